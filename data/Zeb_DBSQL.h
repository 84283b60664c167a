#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// Small text builders for the statements of grids, masks and filter
// dialogs. Every value that ends up in SQL text goes through QuoteSqlString,
// every name through QuoteSqlIdentifier (data/Zeb_DbSqlText.h). A name that
// cannot be quoted refuses the whole text: the builders then answer empty
// and the refusal is logged.

// Logs (as an error) that `name` cannot stand in the SQL text built by `where`.
void LogRefusedIdentifier(const QString &where, const QString &name);

// Every word of `names` (split at any character of `separators`) quoted and
// joined by ",".
QString QuoteIdentifierList(const QString &names, const QString &separators);

// "UPPER(" + the quoted name + ")". A name that is already wrapped in
// UPPER( ... ) is unwrapped first.
QString UpperIdentifier(const QString &name);

// A comparison of the upper-cased field with the upper-cased value:
// (UPPER("field") op 'VALUE'), or for operator IN (any case) with the comma
// words of the value: (UPPER("field") IN ('A','B')). Empty without an
// operator, for an empty value (trailing blanks cut) unless allowEmpty, and
// for a value that cannot stand in a literal (control characters).
QString Condition(const QString &field, const QString &op, const QString &value, bool allowEmpty = false);

// DATE'yyyy-mm-dd'.
QString DateLiteral(const QDate &date);

// The clause between the first start word that occurs and the end word after
// it, trimmed, without a trailing ";": ExtractWhere from WHERE to GROUP or
// ORDER, ExtractTables from SELECT, UPDATE or DELETE to WHERE, ORDER or GROUP.
// Only keywords of the statement itself count, not words in literals, quoted
// names, comments, subqueries or longer names ("OrderNr"); a text that cannot
// be read as SQL (an open literal) has no clause. stripQuotes removes double
// quotes; withKeyword puts the start word and a blank in front of a non-empty
// clause. Characters 1 (line separators of QuerySqlText) part words like blanks.
QString ExtractWhere(const QString &sql, bool stripQuotes, bool withKeyword);
QString ExtractTables(const QString &sql, bool stripQuotes, bool withKeyword);

// The upper-cased text after "ORDER BY" up to the first ";", trimmed;
// withKeyword puts " ORDER BY " in front. Empty without ORDER BY.
QString ExtractOrderBy(const QString &sql, bool stripQuotes, bool withKeyword);

// Every occurrence of `word` (any case) deleted with the first `closing`
// character after it: RemoveWrapper("UPPER(\"A\")", "UPPER(", ')') -> "\"A\"".
QString RemoveWrapper(const QString &text, const QString &word, QChar closing);

// True when the text contains one of the words SELECT, UPDATE, DELETE (words
// split at blanks, commas and line ends).
bool IsStatement(const QString &text);

// A placeholder of a statement template and the value that replaces it.
struct SqlParameter {
    QString name; // as written in the template, e.g. "$KundenNr" or ":nr"
    QVariant value;
};

// Replaces the placeholders of `sql` in one pass from left to right; what a
// value inserts is never read again, so a value that looks like another
// placeholder stays as it is. A placeholder is a whole name (any case; the
// longest given name wins) outside literals and quoted names. "name%" becomes
// the LIKE pattern of the value: the value with "%" as one text literal;
// "name" alone the value as a literal: texts through QuoteSqlString, dates as
// DateLiteral, numbers plain, a null value NULL. A value that cannot stand
// in a literal refuses the whole text: the answer is empty and the refusal
// is logged.
QString SubstituteParameters(const QString &sql, const QList<SqlParameter> &parameters);

// Every `from` after the first character replaced by `to`, except directly
// after "(" or directly before ")".
QString ReplaceOutsideParentheses(const QString &text, QChar from, QChar to);
