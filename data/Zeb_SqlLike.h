#pragma once

#include <QString>

// Texts that go into LIKE patterns. A backslash escapes the next character
// of a pattern on both engines (the SQLite connection's like function and
// PostgreSQL's default escape).

// The text matched as itself: "%", "_" and "\" escaped.
QString LikeLiteral(const QString &text);

// The pattern of rows beginning with the text: LikeLiteral(text) + "%".
QString LikePrefix(const QString &text);

// A search text whose "%" stays a wildcard and whose "?" stands for one
// character, as users type them in search masks; a backslash is meant as
// itself.
QString LikeSearchText(const QString &text);
