/*
 * Turns the program's SQL into SQL for one engine and takes engine SELECTs apart for the reader.
 * RewriteProgramSql tokenizes and treats SET PASSWORDS as a statement with nothing to run. It
 * records the names after FROM, JOIN, UPDATE and INTO, then rewrites tokens one by one: comments
 * become spaces, quoted names are checked and requoted, date and time literals are checked, IGNORE
 * CASE and UPPER/LOWER map to collations or pg_temp functions, and other words are folded. When
 * field definitions are given it finally lets PlaceMoney adjust money columns.
 * PostgresSessionFunctions gives the statements that define those pg_temp functions. SplitSelect
 * cuts engine SQL into body, ORDER BY items, select-list end and FROM tables.
 */
#include "data/engine/Zeb_DbSqlRewriter.h"

#include "data/engine/Zeb_DbSqlMoney.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace {

int NextSignificant(const QList<SqlToken> &tokens, int from)
{
    for (int i = from; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlTokenKind::Space && tokens[i].kind != SqlTokenKind::Comment)
            return i;
    }
    return -1;
}

int PreviousSignificant(const QList<SqlToken> &tokens, int from)
{
    for (int i = from; i >= 0; --i) {
        if (tokens[i].kind != SqlTokenKind::Space && tokens[i].kind != SqlTokenKind::Comment)
            return i;
    }
    return -1;
}

bool LiteralIsValid(const QString &kind, const QString &value)
{
    // The length check admits only the ten-character YYYY-MM-DD form. TIME may carry milliseconds.
    // A timestamp may use a space or "T" between its date and time.
    if (kind == QLatin1String("DATE"))
        return QDate::fromString(value, Qt::ISODate).isValid() && value.size() == 10;
    if (kind == QLatin1String("TIME"))
        return QTime::fromString(value, Qt::ISODateWithMs).isValid();
    QString v = value;
    v.replace(QLatin1Char(' '), QLatin1Char('T'));
    return QDateTime::fromString(v, Qt::ISODateWithMs).isValid();
}

// Index of the first token of the ORDER BY item that ends before `end`.
int OrderItemStart(const QList<SqlToken> &tokens, int end)
{
    // Walks back from `end`. An unmatched "(" means the item starts inside a group, and a comma or
    // BY at depth zero ends it. From the ")" of "ORDER BY a, lower(b)" the answer is the "lower"
    // token.
    int depth = 0;
    for (int i = end; i >= 0; --i) {
        const SqlToken &t = tokens[i];
        if (t.isSymbol(")"))
            ++depth;
        else if (t.isSymbol("("))
            --depth;
        if (depth < 0)
            return NextSignificant(tokens, i + 1);
        if (depth == 0 && (t.isSymbol(",") || t.isWord("BY")))
            return NextSignificant(tokens, i + 1);
    }
    return NextSignificant(tokens, 0);
}

void CollectTables(const QList<SqlToken> &tokens, RewrittenSql &result)
{
    for (int i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        if (!(t.isWord("FROM") || t.isWord("JOIN") || t.isWord("UPDATE") || t.isWord("INTO")))
            continue;
        // Only the first token after each keyword is looked at. A "(" adds nothing, "schema.t"
        // adds schema, and in "FROM a, b" only a is added.
        const int next = NextSignificant(tokens, i + 1);
        if (next < 0)
            continue;
        const SqlToken &name = tokens[next];
        if (name.kind == SqlTokenKind::QuotedIdent)
            result.tables.append(FoldIdentifier(name.unquoted()));
        else if (name.kind == SqlTokenKind::Word)
            result.tables.append(FoldIdentifier(name.text));
    }
}

bool IsName(const SqlToken &token)
{
    return token.kind == SqlTokenKind::Word || token.kind == SqlTokenKind::QuotedIdent;
}

QString NameOf(const SqlToken &token)
{
    // Quoted names keep their case here and only plain words are folded.
    return token.kind == SqlTokenKind::QuotedIdent ? token.unquoted() : FoldIdentifier(token.text);
}

bool IsAggregate(const SqlToken &token)
{
    static const QStringList names =
        QStringLiteral("count sum avg min max total group_concat string_agg array_agg bool_and bool_or every bit_and "
                       "bit_or json_agg jsonb_agg json_group_array json_group_object stddev variance")
            .split(QLatin1Char(' '));
    return token.kind == SqlTokenKind::Word && names.contains(token.text, Qt::CaseInsensitive);
}

bool StartsJoin(const SqlToken &token)
{
    for (const char *word : {"JOIN", "NATURAL", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER"}) {
        if (token.isWord(word))
            return true;
    }
    return false;
}

// The tables of a FROM clause given as its tokens outside parentheses:
// names with optional aliases, separated by commas or joins. False for
// anything else (subqueries, functions, schema names).
bool ReadFromTables(const QList<SqlToken> &tokens, const QList<int> &from, SelectParts &parts)
{
    // k counts positions in `from`, which holds the clause's depth-zero tokens.
    const auto at = [&](int k) -> const SqlToken & { return tokens[from[k]]; };
    const int size = int(from.size());
    int k = 0;
    while (k < size) {
        if (!IsName(at(k)) || StartsJoin(at(k)))
            return false;
        // The qualifier starts as the table name itself and is replaced by an alias when one
        // follows.
        SelectParts::Table table{NameOf(at(k)), NameOf(at(k))};
        ++k;
        // A "." (schema name) or a "(" (table function) after the name answers false.
        if (k < size && (at(k).isSymbol(".") || at(k).isSymbol("(")))
            return false;
        if (k < size && at(k).isWord("AS"))
            ++k;
        if (k < size && IsName(at(k)) && !StartsJoin(at(k)) && !at(k).isWord("ON") && !at(k).isWord("USING"))
            table.qualifier = NameOf(at(k++));
        parts.tables << table;
        if (k < size && (at(k).isWord("ON") || at(k).isWord("USING"))) {
            // The condition runs to the next table; a function named like a
            // join word is followed by its parenthesis.
            while (k < size && !at(k).isSymbol(",") &&
                   !(StartsJoin(at(k)) && !(k + 1 < size && at(k + 1).isSymbol("("))))
                ++k;
        }
        if (k >= size)
            return true;
        if (at(k).isSymbol(",")) {
            ++k;
            continue;
        }
        // Words before JOIN are consumed. Any LEFT, RIGHT or FULL among them marks an outer join.
        while (k < size && StartsJoin(at(k)) && !at(k).isWord("JOIN")) {
            if (at(k).isWord("LEFT") || at(k).isWord("RIGHT") || at(k).isWord("FULL"))
                parts.outerJoin = true;
            ++k;
        }
        if (k >= size || !at(k).isWord("JOIN"))
            return false;
        ++k;
    }
    // Reached only for an empty FROM list.
    return false;
}

// Every item of the select list is *, t.*, column or t.column.
bool OnlyPlainColumns(const QList<SqlToken> &tokens, const QList<int> &list)
{
    // The list holds depth-zero tokens only, so splitting at commas yields the select items.
    QList<QList<const SqlToken *>> items(1);
    for (int index : list) {
        if (tokens[index].isSymbol(","))
            items.append(QList<const SqlToken *>());
        else
            items.last() << &tokens[index];
    }
    for (const QList<const SqlToken *> &item : items) {
        const bool star = item.size() == 1 && item[0]->isSymbol("*");
        const bool name = item.size() == 1 && IsName(*item[0]);
        const bool qualified = item.size() == 3 && IsName(*item[0]) && item[1]->isSymbol(".") &&
                               (IsName(*item[2]) || item[2]->isSymbol("*"));
        if (!star && !name && !qualified)
            return false;
    }
    return true;
}

SelectParts::OrderItem ReadOrderItem(const QList<SqlToken> &tokens, QList<int> top, const QList<int> &ordinal)
{
    SelectParts::OrderItem item;
    const auto last = [&](int back) -> const SqlToken & { return tokens[top[top.size() - 1 - back]]; };
    std::optional<bool> nullsLast;
    // NULLS FIRST/LAST is taken off first, then ASC or DESC, because that is the order they are
    // written in.
    if (top.size() > 2 && last(1).isWord("NULLS")) {
        nullsLast = last(0).isWord("LAST");
        top.resize(top.size() - 2);
    }
    if (top.size() > 1 && (last(0).isWord("ASC") || last(0).isWord("DESC"))) {
        item.descending = last(0).isWord("DESC");
        top.removeLast();
    }
    // Without NULLS FIRST/LAST, NULL sorts below every value on both engines.
    if (nullsLast)
        item.nullsHigh = *nullsLast != item.descending;
    // The expression is all the text from the first to the last remaining token, including nested
    // groups and spaces. The "?" numbers inside it are collected alongside.
    for (int i = top.first(); i <= top.last(); ++i) {
        item.expression += tokens[i].text;
        if (ordinal[i] >= 0)
            item.params << ordinal[i];
    }
    item.expression = item.expression.trimmed();
    QList<int> core = top;
    // A trailing COLLATE x is kept in the expression but left out of the core that is tested for a
    // plain column.
    if (core.size() > 2 && tokens[core[core.size() - 2]].isWord("COLLATE")) {
        item.collate = tokens[core[core.size() - 2]].text + QLatin1Char(' ') + tokens[core.last()].text;
        core.resize(core.size() - 2);
    }
    // A lone number is an output column position, as in ORDER BY 2.
    if (core.size() == 1 && tokens[core[0]].kind == SqlTokenKind::Number)
        item.outputColumn = tokens[core[0]].text.toInt();
    if (core.size() == 1 && IsName(tokens[core[0]])) {
        item.column = NameOf(tokens[core[0]]);
    } else if (core.size() == 3 && IsName(tokens[core[0]]) && tokens[core[1]].isSymbol(".") &&
               IsName(tokens[core[2]])) {
        item.qualifier = NameOf(tokens[core[0]]);
        item.column = NameOf(tokens[core[2]]);
    }
    return item;
}

MoneyColumns MoneyColumnsOf(const QStringList &tables, const TableFieldsOf &fieldsOf)
{
    MoneyColumns columns;
    QSet<QString> others;
    for (const QString &table : tables) {
        for (const DbFieldDef &field : fieldsOf(table)) {
            const QString name = FoldIdentifier(field.name);
            if (field.type == DbFieldType::Money) {
                columns.money.insert(name);
                columns.byTable[table].insert(name);
            } else {
                others.insert(name);
            }
        }
    }
    // A name that is money in one table and something else in another (or in the same table) is
    // ambiguous.
    columns.ambiguous = columns.money & others;
    return columns;
}

} // namespace

RewrittenSql RewriteProgramSql(const QString &sql, DbEngine engine, const TableFieldsOf &fieldsOf)
{
    RewrittenSql result;
    QList<SqlToken> tokens = TokenizeSql(sql, &result.error);
    // A tokenizer error is returned unchanged, with no SQL.
    if (!result.error.isEmpty())
        return result;

    const int first = NextSignificant(tokens, 0);
    if (first >= 0 && tokens[first].isWord("SET")) {
        const int second = NextSignificant(tokens, first + 1);
        if (second >= 0 && tokens[second].isWord("PASSWORDS")) {
            // Table passwords belonged to file encryption of tables; the
            // engines here protect data by access rights instead.
            result.noOp = true;
            return result;
        }
    }
    // A WITH statement counts as a select.
    if (first >= 0)
        result.isSelect = tokens[first].isWord("SELECT") || tokens[first].isWord("WITH");
    CollectTables(tokens, result);

    for (int i = 0; i < tokens.size(); ++i) {
        SqlToken &t = tokens[i];
        switch (t.kind) {
        case SqlTokenKind::Comment:
            // A single space keeps the tokens on either side of the comment apart.
            t.text = QStringLiteral(" ");
            break;
        case SqlTokenKind::QuotedIdent: {
            const QString name = t.unquoted();
            if (!IdentifierIsValid(name)) {
                result.error = QStringLiteral("invalid identifier %1").arg(t.text);
                return result;
            }
            t.text = QuoteSqlIdentifier(name);
            break;
        }
        case SqlTokenKind::Word: {
            const QString upper = t.text.toUpper();
            const int next = NextSignificant(tokens, i + 1);
            if ((upper == QLatin1String("DATE") || upper == QLatin1String("TIME") ||
                 upper == QLatin1String("TIMESTAMP")) &&
                next >= 0 && tokens[next].kind == SqlTokenKind::String) {
                if (!LiteralIsValid(upper, tokens[next].unquoted())) {
                    result.error = QStringLiteral("invalid %1 literal %2").arg(upper, tokens[next].text);
                    return result;
                }
                // SQLite drops the keyword and keeps the string. PostgreSQL keeps it in lower case
                // followed by a space.
                t.text = engine == DbEngine::Sqlite ? QString() : upper.toLower() + QLatin1Char(' ');
                break;
            }
            if (upper == QLatin1String("IGNORE") && next >= 0 && tokens[next].isWord("CASE")) {
                if (engine == DbEngine::Sqlite) {
                    // On SQLite the IGNORE CASE pair becomes a COLLATE clause; CASE is emptied
                    // below.
                    t.text = QStringLiteral("COLLATE kalvo_nocase");
                } else {
                    // On PostgreSQL the preceding ORDER BY item is wrapped: "ORDER BY name IGNORE
                    // CASE" becomes "ORDER BY pg_temp.kalvo_ci(name)". The tokens before IGNORE
                    // have already been rewritten by this loop.
                    const int itemEnd = PreviousSignificant(tokens, i - 1);
                    const int itemStart = itemEnd < 0 ? -1 : OrderItemStart(tokens, itemEnd);
                    // itemStart lies past itemEnd when IGNORE directly follows BY or a comma.
                    if (itemStart < 0 || itemStart > itemEnd) {
                        result.error = QStringLiteral("IGNORE CASE without an expression");
                        return result;
                    }
                    tokens[itemStart].text.prepend(QStringLiteral("pg_temp.kalvo_ci("));
                    tokens[itemEnd].text.append(QLatin1Char(')'));
                    t.text = QString();
                }
                tokens[next].text = QString();
                break;
            }
            if (engine == DbEngine::Postgres && next >= 0 && tokens[next].isSymbol("(") &&
                (upper == QLatin1String("UPPER") || upper == QLatin1String("LOWER"))) {
                // Only UPPER or LOWER followed by "(" is replaced, so a column with one of those
                // names is just folded.
                t.text = QStringLiteral("pg_temp.kalvo_") + upper.toLower();
                break;
            }
            // Every other word is folded, keywords included.
            t.text = FoldIdentifier(t.text);
            break;
        }
        default:
            break;
        }
    }
    if (fieldsOf) {
        const MoneyPlacement money =
            PlaceMoney(tokens, MoneyColumnsOf(result.tables, fieldsOf), engine == DbEngine::Sqlite);
        if (!money.error.isEmpty()) {
            result.error = money.error;
            return result;
        }
        result.moneyParams = money.params;
        result.moneyResults = money.results;
    }
    result.sql = JoinTokens(tokens).trimmed();
    // Any number of trailing semicolons, with the whitespace between them, is removed.
    while (result.sql.endsWith(QLatin1Char(';')))
        result.sql = result.sql.chopped(1).trimmed();
    return result;
}

QStringList PostgresSessionFunctions(bool icuAvailable)
{
    // With ICU the case mapping runs under the ICU root collation, and the result is put back to
    // "C", the order the databases are created with.
    const QString collate = icuAvailable ? QStringLiteral(" COLLATE \"und-x-icu\"") : QString();
    const QString textFn =
        QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.kalvo_%1(text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT %2($1%3) COLLATE \"C\" $$");
    const QString anyFn = QStringLiteral(
        "CREATE OR REPLACE FUNCTION pg_temp.kalvo_%1(anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE AS "
        "$$ SELECT $1 $$");
    QStringList statements;
    // Each name gets a text version and an anyelement version; the anyelement version returns its
    // argument as it is.
    statements << textFn.arg(QStringLiteral("upper"), QStringLiteral("upper"), collate)
               << anyFn.arg(QStringLiteral("upper"))
               << textFn.arg(QStringLiteral("lower"), QStringLiteral("lower"), collate)
               << anyFn.arg(QStringLiteral("lower"))
               << textFn.arg(QStringLiteral("ci"), QStringLiteral("lower"), collate) << anyFn.arg(QStringLiteral("ci"));
    return statements;
}

SelectParts SplitSelect(const QString &engineSql)
{
    SelectParts parts;
    QString error;
    // A tokenizer error is not reported here.
    const QList<SqlToken> tokens = TokenizeSql(engineSql, &error);
    const int count = int(tokens.size());
    // The "?" numbers, and the significant tokens outside all parentheses.
    QList<int> ordinal(count, -1);
    QList<int> top;
    int depth = 0;
    int params = 0;
    for (int i = 0; i < count; ++i) {
        const SqlToken &t = tokens[i];
        // The depth is lowered before the test and raised after it, so both parentheses of a
        // depth-zero group are in top but its contents are not.
        if (t.isSymbol(")"))
            --depth;
        if (depth == 0 && t.kind != SqlTokenKind::Space && t.kind != SqlTokenKind::Comment)
            top << i;
        if (t.isSymbol("("))
            ++depth;
        // Only "?" is numbered here.
        if (t.kind == SqlTokenKind::Parameter && t.text == QLatin1String("?"))
            ordinal[i] = params++;
    }
    const int size = int(top.size());
    const auto at = [&](int k) -> const SqlToken & { return tokens[top[k]]; };

    // The main SELECT (after any WITH) and where its clauses start.
    int select = 0;
    // The first SELECT at depth zero. The bodies of a WITH clause are inside parentheses and are
    // passed over.
    while (select < size && !at(select).isWord("SELECT"))
        ++select;
    int listEnd = size, from = -1, fromEnd = size, order = -1, orderEnd = size;
    // With no SELECT the statement is treated as compound, so it gets no column end and no tables.
    bool compound = select == size, grouped = false, limited = false;
    for (int k = select + 1; k < size; ++k) {
        const SqlToken &t = at(k);
        // The FROM in IS DISTINCT FROM does not start a clause.
        const bool isFrom = t.isWord("FROM") && !at(k - 1).isWord("DISTINCT");
        const bool isOrder = t.isWord("ORDER") && k + 1 < size && at(k + 1).isWord("BY");
        const bool isLimit = t.isWord("LIMIT") || t.isWord("OFFSET") || t.isWord("FETCH") || t.isWord("FOR");
        const bool isCompound = t.isWord("UNION") || t.isWord("INTERSECT") || t.isWord("EXCEPT");
        const bool isGrouping = t.isWord("GROUP") || t.isWord("HAVING");
        if (!isFrom && !isOrder && !isLimit && !isCompound && !isGrouping && !t.isWord("WHERE") && !t.isWord("WINDOW"))
            continue;
        // The select list ends at the first clause word, and FROM ends at the clause word after
        // it.
        listEnd = std::min(listEnd, k);
        if (from >= 0 && fromEnd == size)
            fromEnd = k;
        // ORDER BY ends at the first LIMIT, OFFSET, FETCH or FOR after it. When several ORDER BYs
        // appear, order is the last one.
        if (order >= 0 && orderEnd == size && isLimit)
            orderEnd = k;
        // A FROM after UNION, INTERSECT or EXCEPT is not taken.
        if (isFrom && from < 0 && !compound)
            from = k;
        if (isOrder)
            order = k;
        compound = compound || isCompound;
        grouped = grouped || isGrouping;
        limited = limited || isLimit;
    }
    const bool distinct = select + 1 < size && at(select + 1).isWord("DISTINCT");
    // The list starts after SELECT, or after SELECT DISTINCT or SELECT ALL.
    const int listStart = select + (select + 1 < size && (distinct || at(select + 1).isWord("ALL")) ? 2 : 1);

    if (order >= 0) {
        QList<int> item;
        // ORDER BY items are split at depth-zero commas. The closing k == orderEnd ends the last
        // item.
        for (int k = order + 2; k <= orderEnd; ++k) {
            if (k == orderEnd || at(k).isSymbol(",")) {
                if (!item.isEmpty())
                    parts.orderBy << ReadOrderItem(tokens, item, ordinal);
                item.clear();
            } else {
                item << top[k];
            }
        }
    }

    // The body: without the ORDER BY, which the reader replaces by its own,
    // unless LIMIT or OFFSET pick rows by it.
    const int dropFrom = order >= 0 && !limited ? top[order] : count;
    const int dropTo = orderEnd < size ? top[orderEnd] : count;
    // columnsEnd is the body length where the select list ends, and paramsBeforeColumnsEnd counts
    // the "?" before that point. The loop runs to count so that an end at the very last token is
    // recorded too. A compound statement never sets either.
    const int columnsAt = compound ? -1 : (listEnd < size ? top[listEnd] : count);
    for (int i = 0; i <= count; ++i) {
        if (i == columnsAt) {
            parts.columnsEnd = parts.body.size();
            parts.paramsBeforeColumnsEnd = int(parts.bodyParams.size());
        }
        if (i == count || (i >= dropFrom && i < dropTo))
            continue;
        parts.body += tokens[i].text;
        if (ordinal[i] >= 0)
            parts.bodyParams << ordinal[i];
    }

    bool aggregate = false;
    const int listEndToken = listEnd < size ? top[listEnd] : count;
    // Any aggregate name followed by "(" between SELECT and the end of the list counts, including
    // one nested inside a group.
    for (int i = select < size ? top[select] : count; i < listEndToken && !aggregate; ++i)
        aggregate = IsAggregate(tokens[i]) && NextSignificant(tokens, i + 1) >= 0 &&
                    tokens[NextSignificant(tokens, i + 1)].isSymbol("(");
    const QList<int> list = top.mid(listStart, listEnd - listStart);
    parts.plainColumns = !compound && !list.isEmpty() && OnlyPlainColumns(tokens, list);
    if (!compound && !grouped && !limited && !distinct && !aggregate && from >= 0) {
        // Tables are read only when each result row comes from one row of the named tables. A
        // failed read clears whatever it collected.
        parts.rowPerTableRow = ReadFromTables(tokens, top.mid(from + 1, fromEnd - from - 1), parts);
        if (!parts.rowPerTableRow) {
            parts.tables.clear();
            parts.outerJoin = false;
        }
    }
    return parts;
}
