/*
 * Unit tests for the SQL text helpers from data/Zeb_DBSQL.h: identifier quoting, upper-cased
 * conditions, date literals, clause extraction, parameter substitution and replacement outside
 * parentheses. Each test calls a helper directly with fixed input and compares the returned text.
 * Table-driven tests keep their rows in TextCase or ClauseCase arrays and stream the input into
 * each failure message, so a failing row can be found. In the expected results, names come out
 * lower-cased and double-quoted, and a name that cannot be written as a quoted name makes every
 * helper return an empty string. One test also reads the default log file, so it works in its own
 * directory and resets logging around its checks.
 */
#include "core/Zeb_Log.h"
#include "data/Zeb_DBSQL.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDate>

namespace {

// One row of a text-in, text-out table: the helper's argument and the exact string it must return,
// both converted with QString::fromUtf8.
struct TextCase {
    const char *input;
    const char *expected;
};

TEST(SqlBuilder, QuoteIdentifierListQuotesEveryWord)
{
    // Each word between any of the separator characters ';' or ',' loses its blanks, is
    // lower-cased and is wrapped in double quotes. The quotes already around PLZ count as the
    // name's own quotes and are not doubled. The words are joined by a comma with no space.
    EXPECT_EQ(QuoteIdentifierList(QStringLiteral("Name; Ort,\"PLZ\""), QStringLiteral(";,")),
              QStringLiteral("\"name\",\"ort\",\"plz\""));
    // A null list gives a null result, not a pair of empty quotes.
    EXPECT_EQ(QuoteIdentifierList(QString(), QStringLiteral(";")), QString());
}

TEST(SqlBuilder, UpperIdentifierQuotesAndUnwrapsAnExistingUpper)
{
    // Every input form ends in the same shape: a bare name, a name already in quotes, a name
    // already wrapped in UPPER in either letter case, and a non-ASCII name.
    const TextCase cases[] = {
        {"Name", "UPPER(\"name\")"},
        {"\"KundenNummer\"", "UPPER(\"kundennummer\")"},
        {"UPPER(\"Name\")", "UPPER(\"name\")"},
        {"upper(Ort)", "UPPER(\"ort\")"},
        {"Straße", "UPPER(\"straße\")"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(UpperIdentifier(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

// Names as a filter dialog or a setting may hand them over; each would carry
// SQL of its own if it reached the text as it is.
const char *const kHostileNames[] = {
    "x\") OR (\"a\"=\"a",
    "\"x\") OR (\"a\"=\"a\"",
    "\"Name\" --",
    "\"Name\"; DELETE FROM \"Kunden\"",
    "\"a\"\"b\"",
    "a\"b",
    "\"Name",
    "\"\"",
    "Na\nme",
};

// Every entry of kHostileNames must make all four builders return an empty string. In the list
// case the bad name follows the valid "Ort", so one bad entry spoils the whole list.
TEST(SqlBuilder, NamesThatCannotStandInSqlRefuseTheText)
{
    // The log file is read below, so the test runs in its own work directory and starts from a
    // fresh log.
    ScopedWorkDir work;
    ResetLogging();
    for (const char *hostile : kHostileNames) {
        const QString name = QString::fromUtf8(hostile);
        EXPECT_EQ(UpperIdentifier(name), QString()) << hostile;
        EXPECT_EQ(Condition(name, QStringLiteral("="), QStringLiteral("x")), QString()) << hostile;
        EXPECT_EQ(Condition(name, QStringLiteral("IN"), QStringLiteral("x,y")), QString()) << hostile;
        EXPECT_EQ(QuoteIdentifierList(QStringLiteral("Ort;") + name, QStringLiteral(";")), QString()) << hostile;
    }
    // Each refusal is expected to log the function name and the refused name in angle brackets,
    // followed by the German message; only one line per function is checked.
    const QString log = ReadUtf8(DefaultLogFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("Condition: <x\") OR (\"a\"=\"a> kann nicht als Name in SQL stehen")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("UpperIdentifier: <\"Name\" --> kann nicht"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("QuoteIdentifierList: <a\"b> kann nicht"))) << log.toStdString();
    ResetLogging();
}

TEST(SqlBuilder, ConditionComparesUpperCasedValues)
{
    EXPECT_EQ(Condition(QStringLiteral("Name"), QStringLiteral("LIKE"), QStringLiteral("müller%")),
              QStringLiteral("(UPPER(\"name\") LIKE 'MÜLLER%')"));
    // A value made only of blanks gives no condition at all. The fourth argument set to true lets
    // an empty value through as an empty literal.
    EXPECT_EQ(Condition(QStringLiteral("Name"), QStringLiteral("="), QStringLiteral("   ")), QString());
    EXPECT_EQ(Condition(QStringLiteral("Name"), QStringLiteral("="), QString(), true),
              QStringLiteral("(UPPER(\"name\") = '')"));
    // Without an operator no condition is built.
    EXPECT_EQ(Condition(QStringLiteral("Name"), QString(), QStringLiteral("x")), QString());
}

TEST(SqlBuilder, ConditionWithInGivesAListOfQuotedUpperCaseItems)
{
    // The operator is matched in any letter case. The value list is split at commas, and each item
    // is trimmed, upper-cased (ü to Ü) and single-quoted; the items are joined without spaces.
    EXPECT_EQ(Condition(QStringLiteral("Ort"), QStringLiteral("in"), QStringLiteral("Bern, zürich")),
              QStringLiteral("(UPPER(\"ort\") IN ('BERN','ZÜRICH'))"));
}

TEST(SqlBuilder, ConditionValuesCannotLeaveTheirLiteral)
{
    // The single quote is doubled and the backslash is kept as an ordinary character, so the value
    // stays one literal, 'O''BRIEN\'.
    EXPECT_EQ(Condition(QStringLiteral("Name"), QStringLiteral("="), QStringLiteral("O'Brien\\")),
              QStringLiteral("(UPPER(\"name\") = 'O''BRIEN\\')"));
    // Splitting at commas comes before quoting, so a' becomes the complete item 'A''' and cannot
    // run into the next item.
    EXPECT_EQ(Condition(QStringLiteral("Name"), QStringLiteral("IN"), QStringLiteral("a',b")),
              QStringLiteral("(UPPER(\"name\") IN ('A''','B'))"));
    // A line break inside a value cannot be quoted, so the whole condition is refused.
    EXPECT_EQ(Condition(QStringLiteral("Name"), QStringLiteral("="), QStringLiteral("a\nb")), QString());
}

TEST(SqlBuilder, DateLiteral)
{
    // The date is written zero-padded as year-month-day directly after the DATE keyword.
    EXPECT_EQ(DateLiteral(QDate(2024, 2, 9)), QStringLiteral("DATE'2024-02-09'"));
}

// One statement with the WHERE text and the table part that the extractors must return with both
// flags false; an empty expectation means nothing is found.
struct ClauseCase {
    const char *sql;
    const char *where;  // ExtractWhere(sql, false, false)
    const char *tables; // ExtractTables(sql, false, false)
};

TEST(SqlBuilder, ClausesAreFoundByTheKeywordsOfTheStatementOnly)
{
    // Each row puts a keyword where a plain text search would find it: inside a longer name, a
    // quoted name, a literal, a comment or a subquery. The split must happen only at the
    // statement's own WHERE, ORDER BY or GROUP BY. An unterminated literal empties both parts.
    const ClauseCase cases[] = {
        // Keywords inside longer names, quoted names and literals.
        {"SELECT * FROM \"Bestellung\" WHERE \"OrderNr\"=5", "\"OrderNr\"=5", "* FROM \"Bestellung\""},
        {"SELECT * FROM A WHERE OrderNr=5 ORDER BY OrderNr", "OrderNr=5", "* FROM A"},
        {"SELECT \"WHERE_USED\" FROM A WHERE x=1", "x=1", "\"WHERE_USED\" FROM A"},
        {"SELECT * FROM Nowhere WHERE x=1", "x=1", "* FROM Nowhere"},
        {"SELECT 'WHERE' AS w FROM A WHERE x=1", "x=1", "'WHERE' AS w FROM A"},
        {"SELECT * FROM A WHERE Notiz='GROUP 1' ORDER BY Nr", "Notiz='GROUP 1'", "* FROM A"},
        {"SELECT * FROM A WHERE Notiz='x' -- ORDER BY\n AND y=2", "Notiz='x' -- ORDER BY\n AND y=2", "* FROM A"},
        {"SELECT Groups, Orders FROM A WHERE x='''ORDER''' GROUP BY Groups", "x='''ORDER'''", "Groups, Orders FROM A"},
        // Keywords of a subquery belong to it.
        {"SELECT * FROM (SELECT * FROM B WHERE z=0 ORDER BY z) b WHERE x=1", "x=1",
         "* FROM (SELECT * FROM B WHERE z=0 ORDER BY z) b"},
        {"DELETE FROM A WHERE x IN (SELECT y FROM B)", "x IN (SELECT y FROM B)", "FROM A"},
        // Any letter case; line separators of a query's text.
        {"select * from a where x=1 group by x", "x=1", "* from a"},
        {"SELECT * FROM A\001WHERE x=1;\001", "x=1", "* FROM A"},
        // No clause, and a text that cannot be read as SQL.
        {"SELECT * FROM A", "", "* FROM A"},
        {"SELECT * FROM A WHERE x='1", "", ""},
    };
    for (const ClauseCase &c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(ExtractWhere(sql, false, false), QString::fromUtf8(c.where)) << c.sql;
        EXPECT_EQ(ExtractTables(sql, false, false), QString::fromUtf8(c.tables)) << c.sql;
    }
    // With both flags set, the double quotes around names are removed and the upper-case WHERE
    // keyword is put back in front.
    EXPECT_EQ(ExtractWhere(QStringLiteral("SELECT * FROM \"A\" where \"OrderNr\"=5"), true, true),
              QStringLiteral("WHERE OrderNr=5"));
}

TEST(SqlBuilder, ExtractWhereAndTables)
{
    // The trailing semicolon and the ORDER BY clause are left out of both extracted parts.
    const QString sql = QStringLiteral("SELECT * FROM \"Adressen\" WHERE \"Ort\"='Bern' ORDER BY \"Name\";");
    EXPECT_EQ(ExtractWhere(sql, false, false), QStringLiteral("\"Ort\"='Bern'"));
    EXPECT_EQ(ExtractWhere(sql, true, true), QStringLiteral("WHERE Ort='Bern'"));
    // The first flag removes the quotes around names. The second puts the leading keyword back:
    // SELECT for the table part, WHERE for the condition.
    EXPECT_EQ(ExtractTables(sql, true, false), QStringLiteral("* FROM Adressen"));
    EXPECT_EQ(ExtractTables(sql, false, true), QStringLiteral("SELECT * FROM \"Adressen\""));
    // Without a WHERE clause the result stays empty, even when the keyword is asked for.
    EXPECT_EQ(ExtractWhere(QStringLiteral("SELECT * FROM A"), false, true), QString());
    EXPECT_EQ(ExtractWhere(QStringLiteral("SELECT * FROM A\001WHERE x=1;\001"), false, false), QStringLiteral("x=1"));
}

TEST(SqlBuilder, ExtractOrderByAnswersUpperCase)
{
    // Only the first statement is read: the text after the semicolon is ignored, and the order
    // list comes back upper-cased, quoted names included.
    const QString sql = QStringLiteral("select * from adressen order by \"name\", ort; select 1");
    EXPECT_EQ(ExtractOrderBy(sql, false, false), QStringLiteral("\"NAME\", ORT"));
    // With the keyword flag, the result begins with a space before ORDER BY.
    EXPECT_EQ(ExtractOrderBy(sql, true, true), QStringLiteral(" ORDER BY NAME, ORT"));
    EXPECT_EQ(ExtractOrderBy(QStringLiteral("select * from a"), false, true), QString());
}

TEST(SqlBuilder, RemoveWrapperAndIsStatement)
{
    // Every occurrence of the wrapper is removed together with its closing character, and the
    // wrapper is matched in any letter case.
    EXPECT_EQ(RemoveWrapper(QStringLiteral("UPPER(\"A\")=upper(\"B\")"), QStringLiteral("UPPER("), QLatin1Char(')')),
              QStringLiteral("\"A\"=\"B\""));
    // A statement keyword counts as a whole word anywhere in the text and in any letter case, even
    // after a line break or a comma. SELECTED and UPDATES are longer words and do not count.
    EXPECT_TRUE(IsStatement(QStringLiteral("\nselect *,x from a")));
    EXPECT_TRUE(IsStatement(QStringLiteral("x,Delete")));
    EXPECT_FALSE(IsStatement(QStringLiteral("SELECTED UPDATES")));
}

TEST(SqlBuilder, SubstituteParametersQuotesEveryValueOnce)
{
    // Placeholders in two styles, $ words and : names, with string, integer, double, date and null
    // values.
    const QList<SqlParameter> parameters = {
        {QStringLiteral("$FIELDNAME"), QStringLiteral("Name")},
        {QStringLiteral("$FIELDVALUE"), QStringLiteral("O'Brien \\ $FIELDNAME")},
        {QStringLiteral(":nr"), 12},
        {QStringLiteral(":nrAlt"), 7},
        {QStringLiteral(":preis"), 12.5},
        {QStringLiteral(":datum"), QDate(2026, 3, 1)},
        {QStringLiteral(":leer"), QVariant()},
    };
    const TextCase cases[] = {
        // The inserted value holds a quote, a backslash and another placeholder:
        // it stays one literal, and its "$FIELDNAME" is not replaced again.
        {"WHERE X=$FIELDVALUE", "WHERE X='O''Brien \\ $FIELDNAME'"},
        {"WHERE X LIKE $fieldvalue%", "WHERE X LIKE 'O''Brien \\ $FIELDNAME%'"},
        {"$FIELDNAME=$FIELDVALUE", "'Name'='O''Brien \\ $FIELDNAME'"},
        // The longest name wins; a longer word is not a placeholder.
        {"Nr=:NR OR Alt=:nrAlt OR X=:nrx", "Nr=12 OR Alt=7 OR X=:nrx"},
        {"P>:preis AND D=:datum AND L IS :leer", "P>12.5 AND D=DATE'2026-03-01' AND L IS NULL"},
        {"Nr LIKE :nr%", "Nr LIKE '12%'"},
        // Placeholders inside literals and quoted names stay.
        {"X=':nr' AND \":nr\"=:nr", "X=':nr' AND \":nr\"=12"},
    };
    // The rows show the rules. Names match in any letter case. Strings are single-quoted with
    // their quotes doubled. A number followed by % becomes a quoted string. Dates become DATE
    // literals, and a null value becomes NULL.
    for (const TextCase &c : cases)
        EXPECT_EQ(SubstituteParameters(QString::fromUtf8(c.input), parameters), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(SqlBuilder, SubstituteParametersRefusesAValueThatCannotBeQuoted)
{
    // A line break in a string or an infinite double cannot be written as a literal. The whole
    // result is then empty, not a partly substituted statement.
    EXPECT_EQ(SubstituteParameters(QStringLiteral("WHERE X=:v"), {{QStringLiteral(":v"), QStringLiteral("a\nb")}}),
              QString());
    EXPECT_EQ(SubstituteParameters(QStringLiteral("WHERE X=:v"), {{QStringLiteral(":v"), qInf()}}), QString());
}

TEST(SqlBuilder, ReplaceOutsideParentheses)
{
    // Only a % outside parentheses is replaced. In x(%)% the % inside stays and the trailing one
    // becomes *. The first row shows that a % at the very start also stays.
    const TextCase cases[] = {
        {"%abc%", "%abc*"},
        {"a%b", "a*b"},
        {"(%a%)", "(%a%)"},
        {"x(%)%", "x(%)*"},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(ReplaceOutsideParentheses(QString::fromUtf8(c.input), QLatin1Char('%'), QLatin1Char('*')),
                  QString::fromUtf8(c.expected))
            << c.input;
}

} // namespace
