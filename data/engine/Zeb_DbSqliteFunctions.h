#pragma once

#include <QString>

class QSqlDatabase;

// Gives an open SQLite connection the behaviour of the server engine:
// Unicode-aware upper()/lower() that leave numbers alone, a case-sensitive
// LIKE with "\" as the default escape, the collation kalvo_nocase for
// IGNORE CASE, and no double-quoted string literals. Empty text on success.
QString RegisterSqliteFunctions(QSqlDatabase &db);

// The LIKE matcher behind the SQLite function (exposed for tests):
// % any run, _ one character, `escape` makes the next character literal.
bool SqlLikeMatches(const QString &pattern, const QString &text, QChar escape);
