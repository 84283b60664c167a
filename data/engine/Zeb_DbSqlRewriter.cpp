#include "data/engine/Zeb_DbSqlRewriter.h"

#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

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

} // namespace

RewrittenSql RewriteProgramSql(const QString &sql, DbEngine engine)
{
    RewrittenSql result;
    QList<SqlToken> tokens = TokenizeSql(sql, &result.error);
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
    if (first >= 0)
        result.isSelect = tokens[first].isWord("SELECT") || tokens[first].isWord("WITH");
    CollectTables(tokens, result);

    for (int i = 0; i < tokens.size(); ++i) {
        SqlToken &t = tokens[i];
        switch (t.kind) {
        case SqlTokenKind::Comment:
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
                t.text = engine == DbEngine::Sqlite ? QString() : upper.toLower() + QLatin1Char(' ');
                break;
            }
            if (upper == QLatin1String("IGNORE") && next >= 0 && tokens[next].isWord("CASE")) {
                if (engine == DbEngine::Sqlite) {
                    t.text = QStringLiteral("COLLATE kalvo_nocase");
                } else {
                    const int itemEnd = PreviousSignificant(tokens, i - 1);
                    const int itemStart = itemEnd < 0 ? -1 : OrderItemStart(tokens, itemEnd);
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
                t.text = QStringLiteral("pg_temp.kalvo_") + upper.toLower();
                break;
            }
            t.text = FoldIdentifier(t.text);
            break;
        }
        default:
            break;
        }
    }
    result.sql = JoinTokens(tokens).trimmed();
    while (result.sql.endsWith(QLatin1Char(';')))
        result.sql = result.sql.chopped(1).trimmed();
    return result;
}

QStringList PostgresSessionFunctions(bool icuAvailable)
{
    const QString collate = icuAvailable ? QStringLiteral(" COLLATE \"und-x-icu\"") : QString();
    const QString textFn =
        QStringLiteral("CREATE OR REPLACE FUNCTION pg_temp.kalvo_%1(text) RETURNS text LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT %2($1%3) COLLATE \"C\" $$");
    const QString anyFn = QStringLiteral(
        "CREATE OR REPLACE FUNCTION pg_temp.kalvo_%1(anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE AS "
        "$$ SELECT $1 $$");
    QStringList statements;
    statements << textFn.arg(QStringLiteral("upper"), QStringLiteral("upper"), collate)
               << anyFn.arg(QStringLiteral("upper"))
               << textFn.arg(QStringLiteral("lower"), QStringLiteral("lower"), collate)
               << anyFn.arg(QStringLiteral("lower"))
               << textFn.arg(QStringLiteral("ci"), QStringLiteral("lower"), collate) << anyFn.arg(QStringLiteral("ci"));
    return statements;
}
