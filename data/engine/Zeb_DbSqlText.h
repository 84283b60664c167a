#pragma once

#include <QString>
#include <optional>

// Names are case-insensitive in the program's SQL: every table, field and
// index name is stored by the engines in this folded (lower-case) form.
QString FoldIdentifier(const QString &name);

// A name the engines can hold: not empty, at most 63 bytes in UTF-8, no
// double quote and no control character.
bool IdentifierIsValid(const QString &name);

// The one quoting function for identifiers: the name folded and in double
// quotes, "Verkauf-Artikel" -> "verkauf-artikel". A name written in double
// quotes already is taken as the name inside, but only when it is one whole
// quoted name ("Name" yes; "a" OR "b", "a""b" or "a no). Any other name must
// be valid (IdentifierIsValid). A refused name gives an empty text: the
// caller must not build its statement then.
QString QuoteSqlIdentifier(const QString &name);

// The one quoting function for text values that have to stand in SQL text:
// single quotes around, inner single quotes doubled. A control character
// other than tab cannot stand in a literal (statements are handled line by
// line, and NUL ends a text), so such values are refused: bind them instead.
std::optional<QString> QuoteSqlString(const QString &value);
