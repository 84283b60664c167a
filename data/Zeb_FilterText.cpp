/*
 * Converts filter texts between their stored form and the editors of a filter, in three modes.
 * Simple is a plain condition, AssistedSql a SELECT split into selection, condition and sort, and
 * FreeSql the statement as written. LoadFilterText fills a FilterEditors from a stored text and
 * picks the mode. BuildFilterText joins the editors back into one text, wrapping text fields in
 * UPPER( ) and upper-casing the whole when the filter is not case-sensitive. Field wrapping and
 * the simple-mode rewrite go through outsideLiterals, so single-quoted literals stay untouched
 * there.
 */
#include "data/Zeb_FilterText.h"

#include "data/Zeb_DBSQL.h"

#include <QRegularExpression>

namespace {

// Dot and double quote are not separators, so T.NAME and "NAME" with its quotes each stay one
// token.
bool isSeparator(QChar c)
{
    return c.unicode() < 32 || QStringLiteral(" (),;<=>[]").contains(c);
}

QString cutTrailing(QString text)
{
    while (!text.isEmpty() &&
           (text.back().isSpace() || text.back() == QLatin1Char(',') || text.back() == QLatin1Char(';')))
        text.chop(1);
    return text;
}

// Applies `edit` to the parts of the text outside single-quoted literals.
template <typename Edit> QString outsideLiterals(const QString &text, Edit edit)
{
    QString result;
    QString plain;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('\'')) {
            plain += text.at(i++);
            continue;
        }
        // edit sees each stretch of plain text on its own, possibly empty, and literals are copied
        // unchanged with their quotes. For A='x' OR B edit gets "A=" and " OR B".
        result += edit(plain);
        plain.clear();
        // An unterminated literal runs to the end of the text and is copied as it stands.
        qsizetype end = i + 1;
        // A doubled quote stays inside the literal.
        while (end < text.size() && !(text.at(end) == QLatin1Char('\'') &&
                                      (end + 1 >= text.size() || text.at(end + 1) != QLatin1Char('\''))))
            end += text.at(end) == QLatin1Char('\'') ? 2 : 1;
        result += text.mid(i, end + 1 - i);
        i = end + 1;
    }
    return result + edit(plain);
}

QString firstWord(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ .,;()<>\\[\\]=\\t\\r\\n]+"));
    return text.split(separators, Qt::SkipEmptyParts).value(0);
}

int lineCount(const QString &text)
{
    return int(text.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r"))).size());
}

} // namespace

QString FilterFieldList(const QStringList &fieldNames)
{
    QStringList quoted;
    for (const QString &name : fieldNames)
        quoted << QLatin1Char('"') + name.toUpper() + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

QString WrapFieldNames(const QString &text, const FilterFields &fields, bool wrap, bool matchUnquoted)
{
    const QStringList all = fields.all.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList textFields = fields.text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // afterOrder lives outside wrapPlain, so the state set by ORDER carries across literals until
    // a ")" or ";" ends it.
    bool afterOrder = false;
    const auto wrapPlain = [&](const QString &plain) {
        QString result;
        QString token;
        const auto flush = [&] {
            if (token.compare(QStringLiteral("ORDER"), Qt::CaseInsensitive) == 0)
                afterOrder = true;
            const bool quoted =
                token.size() > 2 && token.startsWith(QLatin1Char('"')) && token.endsWith(QLatin1Char('"'));
            // With matchUnquoted a bare NAME is compared as "NAME" and, when it matches, written
            // quoted. Otherwise only tokens written as the list holds them match, case ignored.
            const QString name = quoted || !matchUnquoted ? token : QLatin1Char('"') + token + QLatin1Char('"');
            // Example: with wrap and NAME a text field, "NAME" = 'x' ORDER BY "NAME" becomes
            // UPPER("NAME") = 'x' ORDER BY "NAME".
            if (!token.isEmpty() && all.contains(name, Qt::CaseInsensitive))
                result += wrap && !afterOrder && textFields.contains(name, Qt::CaseInsensitive)
                              ? QStringLiteral("UPPER(") + name + QLatin1Char(')')
                              : name;
            else
                result += token;
            token.clear();
        };
        for (const QChar c : plain) {
            if (!isSeparator(c)) {
                token += c;
                continue;
            }
            flush();
            if (c == QLatin1Char(')') || c == QLatin1Char(';'))
                afterOrder = false;
            result += c;
        }
        flush();
        return result;
    };
    return outsideLiterals(text, wrapPlain);
}

QString BuildFilterText(const FilterEditors &editors, const FilterFields &fields)
{
    const QString upper = QStringLiteral("UPPER(");
    QString text;
    switch (editors.mode) {
    case FilterMode::FreeSql: {
        const bool wrap = !editors.caseSensitive;
        // The condition passes RemoveWrapper for "UPPER(" and ")" before WrapFieldNames adds
        // UPPER( ) to text fields again when not case-sensitive.
        text = cutTrailing(WrapFieldNames(RemoveWrapper(editors.condition, upper, QLatin1Char(')')), fields, wrap));
        break;
    }
    case FilterMode::AssistedSql: {
        const bool wrap = !editors.caseSensitive;
        QString condition =
            cutTrailing(WrapFieldNames(RemoveWrapper(editors.condition, upper, QLatin1Char(')')), fields, wrap));
        const QString first = firstWord(condition).toUpper();
        // A condition not starting with WHERE or GROUP gets "WHERE " in front: "CITY"='X' becomes
        // WHERE "CITY"='X'.
        if (!condition.trimmed().isEmpty() && first != QLatin1String("WHERE") && first != QLatin1String("GROUP"))
            condition = QStringLiteral("WHERE ") + condition.trimmed();
        // Sort names are never wrapped but bare ones are quoted. With both as fields, NAME, CITY
        // DESC gives ORDER BY "NAME", "CITY" DESC.
        QString sort = cutTrailing(WrapFieldNames(editors.sort.trimmed(), fields, false, true));
        if (!sort.isEmpty())
            sort = QStringLiteral("ORDER BY ") + sort;
        // The three parts are joined by line breaks even when empty. The final trim only removes
        // blank lines at the two ends.
        text = editors.selection.trimmed() + QLatin1Char('\n') + condition.trimmed() + QLatin1Char('\n') + sort;
        break;
    }
    case FilterMode::Simple:
        // Outside literals, " LIKE" (case ignored) becomes "=" and double quotes go, so "NAME"
        // LIKE 'a*' ends as NAME= 'A*' after the upper-casing below.
        text = outsideLiterals(RemoveWrapper(editors.condition, upper, QLatin1Char(')')), [](QString plain) {
            return plain.replace(QStringLiteral(" LIKE"), QStringLiteral("="), Qt::CaseInsensitive)
                .remove(QLatin1Char('"'));
        });
        break;
    }
    // Simple filters are always upper-cased, SQL ones when not case-sensitive. That upper-cases
    // literals too, to match the UPPER( ) wrapping.
    if (!editors.caseSensitive || editors.mode == FilterMode::Simple)
        text = text.toUpper();
    return text.trimmed();
}

void LoadFilterText(FilterEditors &editors, const QString &text, bool forceFree, bool detect, const QString &selectAll)
{
    editors.selection.clear();
    editors.sort.clear();
    const bool sql = IsStatement(text);
    if (!text.trimmed().isEmpty() && !sql) {
        QString condition = ReplaceOutsideParentheses(text, QLatin1Char('%'), QLatin1Char('*'));
        editors.condition = condition.remove(QChar(1));
        editors.mode = FilterMode::Simple;
    } else if (sql) {
        // With detect, a SELECT of six lines or any statement whose first word is not SELECT opens
        // as free SQL. forceFree always does.
        const bool free =
            forceFree || (detect && (lineCount(text.trimmed()) > 5 ||
                                     firstWord(text).compare(QStringLiteral("SELECT"), Qt::CaseInsensitive) != 0));
        editors.mode = free ? FilterMode::FreeSql : FilterMode::AssistedSql;
        if (free) {
            editors.condition = text;
        } else {
            editors.selection = ExtractTables(text, false, true);
            if (editors.selection.isEmpty())
                editors.selection = selectAll;
            editors.condition = ExtractWhere(text, false, true);
            editors.sort = ExtractOrderBy(text, false, false);
        }
    } else {
        // An empty text keeps the mode: the SQL modes start from the SELECT of all fields.
        editors.condition = editors.mode == FilterMode::FreeSql ? selectAll : QString();
        if (editors.mode == FilterMode::AssistedSql)
            editors.selection = selectAll;
    }
    editors.descending = editors.sort.contains(QStringLiteral("DESC"), Qt::CaseInsensitive);
    editors.caseSensitive = editors.mode != FilterMode::Simple && !editors.condition.trimmed().isEmpty() &&
                            !editors.condition.contains(QStringLiteral("UPPER"), Qt::CaseInsensitive);
}

QString SortWithDirection(const QString &sort, bool descending)
{
    QStringList items;
    // Only the first blank-separated word of each item stays, dropping any ASC or DESC: "A DESC,
    // B" gives "A,B", or "A DESC,B DESC" when descending.
    for (const QString &item : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString word = item.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!word.isEmpty())
            items << (descending ? word + QStringLiteral(" DESC") : word);
    }
    return items.join(QLatin1Char(','));
}

QString FilterDropText(const QString &entry, bool keyword, FilterMode mode, int editor)
{
    if (entry.isEmpty() || (keyword && editor == FILTER_SORT))
        return QString();
    const QString quoted = QLatin1Char('"') + entry + QLatin1Char('"');
    // A field name in assisted mode goes in quoted, and in the sort editor it is followed by a
    // comma for the next name.
    if (mode == FilterMode::AssistedSql && !keyword)
        return editor == FILTER_SORT ? quoted + QLatin1Char(',') : quoted;
    // Other drops are padded with blanks, and a keyword starting with "$" is quoted, giving "
    // "$TABLENAME" ".
    return QLatin1Char(' ') + (keyword && entry.startsWith(QLatin1Char('$')) ? quoted : entry) + QLatin1Char(' ');
}

QStringList FilterKeywords(FilterMode mode)
{
    // Entries are split at commas and blanks, so "GROUP BY" gives two.
    static const QRegularExpression separators(QStringLiteral("[, ]+"));
    const QString list = mode == FilterMode::Simple
                             ? QStringLiteral(" AND,OR,NOT,>,<,=")
                             : QStringLiteral("$TABLENAME,$FIELDVALUE,$FIELDNAME,AND,OR,UPPER,NOT,SELECT,LIKE,"
                                              "DISTINCT,HAVING,COUNT(*),JOIN,GROUP BY,>,<,=");
    return list.split(separators, Qt::SkipEmptyParts);
}
