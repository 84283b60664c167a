/*
 * Builds SQL text and takes it apart. Clause extraction tokenizes the statement with TokenizeSql
 * and looks for keywords only at parenthesis depth 0, so literals, quoted names and subqueries
 * cannot end a clause early; ExtractOrderBy instead searches an upper-cased copy as plain text.
 * Names and values enter SQL only through QuoteSqlIdentifier, QuoteSqlString and sqlLiteral. When
 * one of them refuses, the builder logs and answers an empty string, so no statement is built.
 * SubstituteParameters replaces named placeholders outside quotes with literals, trying the
 * longest names first.
 */
#include "data/Zeb_DBSQL.h"

#include "core/Zeb_Log.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Drops trailing characters of the set one at a time; e.g. "a ;; " with " ;" gives "a".
QString stripTrailing(QString text, const QString &characters)
{
    while (!text.isEmpty() && characters.contains(text.back()))
        text.chop(1);
    return text;
}

// position -1 with an empty word means nothing was found.
struct Found {
    qsizetype position = -1;
    QString word;
};

// The first word of the list (in list order) that stands as a keyword of the
// statement itself (outside literals, quoted names, comments and
// parentheses), at or after `from`; positions are those in the text.
Found firstOf(const QList<SqlToken> &tokens, const QStringList &words, qsizetype from)
{
    // The outer loop runs over the words, so list order wins: the first listed word found anywhere
    // is chosen, even when a later-listed word stands earlier in the text.
    for (const QString &word : words) {
        qsizetype position = 0;
        int depth = 0;
        for (const SqlToken &token : tokens) {
            // Depth counts open parentheses; a keyword inside a subquery or function call is
            // ignored.
            if (token.isSymbol("("))
                ++depth;
            else if (token.isSymbol(")"))
                --depth;
            else if (depth == 0 && position >= from && token.kind == SqlTokenKind::Word &&
                     token.text.compare(word, Qt::CaseInsensitive) == 0)
                return {position, word};
            // Positions are the summed lengths of the preceding tokens, which are text offsets as
            // long as the tokens cover the whole text.
            position += token.text.size();
        }
    }
    return {};
}

QString extractClause(const QString &sql, const QStringList &startWords, const QStringList &endWords, bool stripQuotes,
                      bool withKeyword)
{
    // Characters 1 separate the lines of a query's text: they part words.
    QString text = sql;
    text.replace(QChar(1), QLatin1Char(' '));
    QString error;
    const QList<SqlToken> tokens = TokenizeSql(text, &error);
    // Text the tokenizer rejects gives no clause.
    if (!error.isEmpty())
        return QString();
    const Found start = firstOf(tokens, startWords, 0);
    if (start.position < 0)
        return QString();
    // The end search begins right after the start keyword, so that keyword is not found again.
    const qsizetype begin = start.position + start.word.size();
    const Found end = firstOf(tokens, endWords, begin);
    // Without an end word the clause runs to the end; e.g. "SELECT a FROM t WHERE x=1 ORDER BY a"
    // gives "x=1" as its WHERE clause.
    QString clause = text.mid(begin, end.position < 0 ? -1 : end.position - begin);
    if (stripQuotes)
        clause.remove(QLatin1Char('"'));
    clause = clause.trimmed();
    // The keyword is put back in its list spelling, so it is upper-case whatever the source used.
    if (withKeyword && !clause.isEmpty())
        clause = start.word + QLatin1Char(' ') + clause;
    return stripTrailing(clause, QStringLiteral(" ;"));
}

// The text of a value as it stands inside a literal.
QString literalText(const QVariant &value)
{
    // Dates in ISO form, yyyy-MM-dd.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

// A value as an SQL literal: NULL, a date or time stamp literal, a plain
// number, TRUE/FALSE, or a quoted text (nullopt when it cannot be quoted).
std::optional<QString> sqlLiteral(const QVariant &value)
{
    // Null is checked before the type, so a null date gives NULL rather than a date literal.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateLiteral(value.toDate());
    case QMetaType::QDateTime:
        return QStringLiteral("TIMESTAMP'") + literalText(value) + QLatin1Char('\'');
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and infinity have no literal, so the value is refused.
        if (!std::isfinite(value.toDouble()))
            return std::nullopt;
        return value.toString(); // the shortest text that reads back as the same number
    default:
        // Everything else is quoted as text; a refusal by QuoteSqlString gives nullopt.
        return QuoteSqlString(value.toString());
    }
}

} // namespace

void LogRefusedIdentifier(const QString &where, const QString &name)
{
    Log(0,
        where + QStringLiteral(": <") + name +
            QStringLiteral("> kann nicht als Name in SQL stehen, die Anweisung wird nicht ausgeführt"),
        LOG_ERROR);
}

QString QuoteIdentifierList(const QString &names, const QString &separators)
{
    QStringList quoted;
    QString word;
    bool refused = false;
    // Quotes the gathered word when it is not blank, then resets it; an empty quote marks the list
    // refused, logged once only.
    const auto flush = [&] {
        if (!word.trimmed().isEmpty()) {
            quoted << QuoteSqlIdentifier(word.trimmed());
            if (quoted.last().isEmpty() && !refused) {
                LogRefusedIdentifier(QStringLiteral("QuoteIdentifierList"), word.trimmed());
                refused = true;
            }
        }
        word.clear();
    };
    for (const QChar c : names) {
        if (separators.contains(c))
            flush();
        else
            word += c;
    }
    flush();
    // One refused name empties the whole result; e.g. "a;b" with ";" as separator gives both
    // quoted names joined by a comma.
    return refused ? QString() : quoted.join(QLatin1Char(','));
}

QString UpperIdentifier(const QString &name)
{
    QString inner = name;
    // When the name already reads UPPER(...), the part up to the next ")" is taken, so the wrapper
    // is not doubled.
    const qsizetype wrapped = name.indexOf(QStringLiteral("UPPER("), 0, Qt::CaseInsensitive);
    if (wrapped >= 0) {
        // open is the index of "(", five characters after the start of UPPER.
        const qsizetype open = wrapped + 5;
        const qsizetype close = name.indexOf(QLatin1Char(')'), open + 1);
        inner = name.mid(open + 1, close < 0 ? -1 : close - open - 1);
    }
    // Names are folded anyway: upper-casing them would only turn "ß" into "SS".
    const QString quoted = QuoteSqlIdentifier(inner.trimmed());
    if (quoted.isEmpty()) {
        LogRefusedIdentifier(QStringLiteral("UpperIdentifier"), name);
        return QString();
    }
    return QStringLiteral("UPPER(") + quoted + QLatin1Char(')');
}

QString Condition(const QString &field, const QString &op, const QString &value, bool allowEmpty)
{
    const QString trimmedOp = op.trimmed();
    // A blank op, or a blank value unless allowEmpty, gives no condition; a value of only blanks
    // counts as blank.
    if (trimmedOp.isEmpty() || (stripTrailing(value, QStringLiteral(" ")).isEmpty() && !allowEmpty))
        return QString();
    const QString quotedField = QuoteSqlIdentifier(field);
    if (quotedField.isEmpty()) {
        LogRefusedIdentifier(QStringLiteral("Condition"), field);
        return QString();
    }
    // The column is upper-cased and every value is upper-cased too, so the test ignores letter
    // case.
    const QString column = QStringLiteral("(UPPER(") + quotedField + QStringLiteral(") ");
    if (trimmedOp.compare(QStringLiteral("IN"), Qt::CaseInsensitive) == 0) {
        QStringList items;
        // IN splits the value at commas; each item is trimmed, upper-cased and quoted, and one
        // refused item drops the whole condition.
        for (const QString &word : value.split(QLatin1Char(','))) {
            const std::optional<QString> quoted = QuoteSqlString(word.trimmed().toUpper());
            if (!quoted) {
                Log(0, QStringLiteral("Condition(): value not usable in SQL for ") + field, LOG_WARNING);
                return QString();
            }
            items << *quoted;
        }
        return column + QStringLiteral("IN (") + items.join(QLatin1Char(',')) + QStringLiteral("))");
    }
    const std::optional<QString> quoted = QuoteSqlString(value.toUpper());
    if (!quoted) {
        Log(0, QStringLiteral("Condition(): value not usable in SQL for ") + field, LOG_WARNING);
        return QString();
    }
    // e.g. op "=" and value "abc" gives "(UPPER(" + quoted field + ") = " + quoted ABC + ")".
    return column + trimmedOp + QLatin1Char(' ') + *quoted + QLatin1Char(')');
}

QString DateLiteral(const QDate &date)
{
    return QStringLiteral("DATE'") + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString ExtractWhere(const QString &sql, bool stripQuotes, bool withKeyword)
{
    // The WHERE clause ends at GROUP or ORDER standing at depth 0.
    return extractClause(sql, {QStringLiteral("WHERE")}, {QStringLiteral("GROUP"), QStringLiteral("ORDER")},
                         stripQuotes, withKeyword);
}

QString ExtractTables(const QString &sql, bool stripQuotes, bool withKeyword)
{
    // The text after SELECT, UPDATE or DELETE up to WHERE, ORDER or GROUP; for a SELECT it holds
    // the column list and the FROM part.
    return extractClause(sql, {QStringLiteral("SELECT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")},
                         {QStringLiteral("WHERE"), QStringLiteral("ORDER"), QStringLiteral("GROUP")}, stripQuotes,
                         withKeyword);
}

QString ExtractOrderBy(const QString &sql, bool stripQuotes, bool withKeyword)
{
    // Searches an upper-cased copy, so the answer is upper-case, and an ORDER BY inside a subquery
    // or literal is found as well.
    const QString upper = sql.toUpper();
    const QString keyword = QStringLiteral("ORDER BY");
    const qsizetype position = upper.indexOf(keyword);
    if (position < 0)
        return QString();
    QString clause = upper.mid(position + keyword.size()).trimmed();
    // indexOf answers -1 without a ";", and left(-1) keeps the whole text.
    clause = clause.left(clause.indexOf(QLatin1Char(';'))).trimmed();
    if (stripQuotes)
        clause = clause.remove(QLatin1Char('"')).trimmed();
    if (withKeyword && !clause.isEmpty())
        clause = QStringLiteral(" ORDER BY ") + clause;
    return clause;
}

QString RemoveWrapper(const QString &text, const QString &word, QChar closing)
{
    if (word.isEmpty())
        return text;
    QString result = text;
    // Each occurrence of word goes, together with the next closing character after it; the search
    // resumes where the word stood. e.g. "UPPER(a)" with "UPPER(" and ')' gives "a".
    for (qsizetype position = result.indexOf(word, 0, Qt::CaseInsensitive); position >= 0;
         position = result.indexOf(word, position, Qt::CaseInsensitive)) {
        result.remove(position, word.size());
        const qsizetype close = result.indexOf(closing, position);
        if (close >= 0)
            result.remove(close, 1);
    }
    return result;
}

bool IsStatement(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ ,\\r\\n]+"));
    // True when any word split at blanks, commas or line breaks is SELECT, UPDATE or DELETE in any
    // case, anywhere in the text.
    for (const QString &word : text.split(separators, Qt::SkipEmptyParts)) {
        const QString upper = word.toUpper();
        if (upper == QLatin1String("SELECT") || upper == QLatin1String("UPDATE") || upper == QLatin1String("DELETE"))
            return true;
    }
    return false;
}

QString SubstituteParameters(const QString &sql, const QList<SqlParameter> &parameters)
{
    QList<SqlParameter> byLength = parameters;
    // Blank names are dropped and the rest sorted longest first, keeping list order among equal
    // lengths, so :ab is tried before :a.
    byLength.removeIf([](const SqlParameter &parameter) { return parameter.name.trimmed().isEmpty(); });
    std::stable_sort(byLength.begin(), byLength.end(),
                     [](const SqlParameter &a, const SqlParameter &b) { return a.name.size() > b.name.size(); });
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    const auto placeholderAt = [&](qsizetype at) -> const SqlParameter * {
        for (const SqlParameter &parameter : std::as_const(byLength)) {
            const qsizetype end = at + parameter.name.size();
            if (QStringView(sql).mid(at, parameter.name.size()).compare(parameter.name, Qt::CaseInsensitive) != 0)
                continue;
            // A match followed by a name character is passed over only when the parameter name
            // itself ends in one; e.g. :a does not match inside :ab.
            if (end < sql.size() && isNameChar(sql.at(end)) && isNameChar(parameter.name.back()))
                continue;
            return &parameter;
        }
        return nullptr;
    };

    QString result;
    QChar quote; // the quote character of the literal or name being copied
    for (qsizetype i = 0; i < sql.size();) {
        const QChar c = sql.at(i);
        // Quoted literals and names are copied unchanged; a doubled quote closes and reopens,
        // which copies the same text.
        if (!quote.isNull() || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            if (quote.isNull())
                quote = c;
            else if (c == quote)
                quote = QChar();
            result += c;
            ++i;
            continue;
        }
        const SqlParameter *parameter = placeholderAt(i);
        if (!parameter) {
            result += c;
            ++i;
            continue;
        }
        i += parameter->name.size();
        // A placeholder directly followed by % becomes one quoted text ending in %, as LIKE
        // patterns need, and the % is consumed.
        const bool pattern = i < sql.size() && sql.at(i) == QLatin1Char('%');
        const std::optional<QString> literal =
            pattern ? QuoteSqlString(literalText(parameter->value) + QLatin1Char('%')) : sqlLiteral(parameter->value);
        if (!literal) {
            Log(0,
                QStringLiteral("SubstituteParameters(): value of ") + parameter->name +
                    QStringLiteral(" cannot stand in SQL, the statement is not built"),
                LOG_WARNING);
            // One value that cannot stand in SQL discards the whole statement.
            return QString();
        }
        result += *literal;
        if (pattern)
            ++i;
    }
    return result;
}

QString ReplaceOutsideParentheses(const QString &text, QChar from, QChar to)
{
    QString result = text;
    // Starts at 1 so that i - 1 is valid; a character at index 0 is never replaced.
    for (qsizetype i = 1; i < result.size(); ++i) {
        if (result.at(i) != from)
            continue;
        const bool afterOpen = result.at(i - 1) == QLatin1Char('(');
        const bool beforeClose = i + 1 < result.size() && result.at(i + 1) == QLatin1Char(')');
        // Only the direct neighbours are checked, not the nesting depth; e.g. ',' to ';' turns
        // "a,b" into "a;b" but leaves "(,x" as it is.
        if (!afterOpen && !beforeClose)
            result[i] = to;
    }
    return result;
}
