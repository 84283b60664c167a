/*
 * Unit tests for the engine-level SQL text layer: quoting of strings and names, the Money
 * fixed-point type, the tokenizer, the rewrite of the program's SQL dialect into SQLite and
 * PostgreSQL text, and LIKE matching. None of the tests opens a database; each calls a free
 * function or a Money factory and compares the result with a fixed expectation. A refused string
 * comes back as std::nullopt and a refused name as an empty string. The tokenizer and the rewriter
 * report failures through an error text, which the tests check next to the result.
 */
#include "data/engine/Zeb_DbSqlRewriter.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbSqlTokenizer.h"
#include "data/engine/Zeb_DbSqliteFunctions.h"
#include "data/engine/Zeb_DbTypes.h"
#include "tests/data/support/DbTestEnv.h"

#include <gtest/gtest.h>

namespace {

// An expected std::nullopt means QuoteSqlString refuses the value.
struct QuoteCase {
    QString value;
    std::optional<QString> expected;
};

TEST(QuoteSqlString, QuotesOrRefuses)
{
    // Single quotes are doubled; the backslash, the tab and non-ASCII letters pass through
    // unchanged. Line feed, carriage return, NUL, BEL and DEL are refused, so the tab is the only
    // control character these rows let through.
    const QuoteCase cases[] = {
        {QStringLiteral("Tee"), QStringLiteral("'Tee'")},
        {QString(), QStringLiteral("''")},
        {QStringLiteral("O'Brien"), QStringLiteral("'O''Brien'")},
        {QStringLiteral("''"), QStringLiteral("''''''")},
        {QStringLiteral("x'); DROP TABLE t; --"), QStringLiteral("'x''); DROP TABLE t; --'")},
        {QStringLiteral("back\\slash"), QStringLiteral("'back\\slash'")},
        {QStringLiteral("Grüner Tee"), QStringLiteral("'Grüner Tee'")},
        {QStringLiteral("tab\there"), QStringLiteral("'tab\there'")},
        {QStringLiteral("line\nbreak"), std::nullopt},
        {QStringLiteral("carriage\rreturn"), std::nullopt},
        {QString(QChar(0)) + QStringLiteral("nul"), std::nullopt},
        {QStringLiteral("bell\a"), std::nullopt},
        {QStringLiteral("del\x7f"), std::nullopt},
    };
    for (const QuoteCase &c : cases)
        EXPECT_EQ(QuoteSqlString(c.value), c.expected) << c.value.toStdString();
}

TEST(QuoteSqlIdentifier, FoldsAndQuotesValidNames)
{
    // Names are lower-cased (Ö to ö) and double-quoted; a hyphen may stand inside the quotes.
    EXPECT_EQ(QuoteSqlIdentifier(QStringLiteral("Verkauf-Artikel")), QStringLiteral("\"verkauf-artikel\""));
    EXPECT_EQ(QuoteSqlIdentifier(QStringLiteral("GRÖSSE")), QStringLiteral("\"grösse\""));
    EXPECT_EQ(QuoteSqlIdentifier(QStringLiteral("a\"b")), QString());
    EXPECT_EQ(QuoteSqlIdentifier(QString()), QString());
    EXPECT_EQ(QuoteSqlIdentifier(QStringLiteral("a\nb")), QString());
    // A name of 63 characters is accepted and one of 64 is refused.
    EXPECT_EQ(QuoteSqlIdentifier(QString(64, QLatin1Char('x'))), QString());
    EXPECT_EQ(QuoteSqlIdentifier(QString(63, QLatin1Char('x'))),
              QLatin1Char('"') + QString(63, QLatin1Char('x')) + QLatin1Char('"'));
}

struct IdentifierCase {
    const char *name;
    const char *expected; // empty: refused
};

TEST(QuoteSqlIdentifier, TakesAQuotedNameOnlyAsOneWholeQuotedName)
{
    // A name that starts with a quote is taken only when its closing quote is the last character
    // and no other quote stands between them. Its inside is then folded and may hold spaces,
    // parentheses or comment marks. Text after the closing quote, a doubled quote, a lone quote or
    // an empty pair is refused.
    const IdentifierCase cases[] = {
        {"\"Name\"", "\"name\""},
        {"\"Tee Über\"", "\"tee über\""},
        {"\"a-b (alt)\"", "\"a-b (alt)\""},
        {"x\") OR (\"a\"=\"a", ""},
        {"\"x\") OR (\"a\"=\"a\"", ""},
        {"\"Name\" --", ""},
        {"\"Name\"; DELETE FROM \"Kunden\"", ""},
        {"\"a\" \"b\"", ""},
        {"\"a\"x", ""},
        {"\"a\"\"b\"", ""},
        {"\"Name", ""},
        {"Name\"", ""},
        {"\"\"", ""},
        {"\"a\nb\"", ""},
        {"\"/* x */\"", "\"/* x */\""},
    };
    for (const IdentifierCase &c : cases)
        EXPECT_EQ(QuoteSqlIdentifier(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
}

// The expected value counts units of one ten-thousandth, so 12 is 120000; nullopt means the text
// is refused.
struct MoneyCase {
    const char *text;
    std::optional<qint64> units;
};

TEST(Money, ParsesExactDecimals)
{
    // A comma or a point serves as decimal mark, and blanks around the number and one sign are
    // allowed. A point with digits on only one side parses. Refused are more than four decimals,
    // exponents, two marks, a blank after the sign and 15 integer digits; 14 integer digits still
    // fit.
    const MoneyCase cases[] = {
        {"12", 120000},
        {"12,5", 125000},
        {"12.5", 125000},
        {"-0.01", -100},
        {"+3.1415", 31415},
        {" 7.0001 ", 70001},
        {".5", 5000},
        {"5.", 50000},
        {"1.23456", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1e3", std::nullopt},
        {"-", std::nullopt},
        {"99999999999999.9999", 999999999999999999LL},
        {"1,2.3", std::nullopt},
        {".", std::nullopt},
        {"+-5", std::nullopt},
        {"123456789012345", std::nullopt},
        {"- 5", std::nullopt},
        {"007.50", 75000},
    };
    for (const MoneyCase &c : cases) {
        const std::optional<Money> m = Money::fromString(QString::fromUtf8(c.text));
        // ASSERT ends the test on a mismatch, so *c.units is never read when it is empty.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m)
            EXPECT_EQ(m->units(), *c.units) << c.text;
    }
}

TEST(Money, FormatsWithFourPlaces)
{
    // Every row here has four decimals, with a sign only for negatives. The qint64 minimum,
    // -9223372036854775808 units, formats as -922337203685477.5808.
    EXPECT_EQ(Money::fromUnits(125000).toString(), QStringLiteral("12.5000"));
    EXPECT_EQ(Money::fromUnits(-100).toString(), QStringLiteral("-0.0100"));
    EXPECT_EQ(Money::fromUnits(0).toString(), QStringLiteral("0.0000"));
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<qint64>::min()).toString(), QStringLiteral("-922337203685477.5808"));
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it lands on 3000 units. The half-unit case
    // -2.00005 ends at -20001, away from zero.
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).units(), 3000);
    EXPECT_EQ(Money::fromDouble(-2.00005).units(), -20001);
}

TEST(SqlTokenizer, KeepsTextAndTellsKindsApart)
{
    // One statement holds all the tricky parts: a doubled quote and -- inside a literal, a doubled
    // quote in a quoted name, a :: cast, a ? inside each comment kind, and four parameter styles.
    const QString sql = QStringLiteral(
        "SELECT 'it''s -- no' AS \"Col\"\"x\", a::text -- comment ?\n/* block ? */ FROM t WHERE x <> :name "
        "AND y <= :\"Q\" AND z = ? AND w = $1 AND n = 1.5e3");
    QString error;
    const QList<SqlToken> tokens = TokenizeSql(sql, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Joining the token texts gives back the input exactly, so no character, comment or blank is
    // lost or changed.
    EXPECT_EQ(JoinTokens(tokens), sql);
    QStringList strings, idents, comments, params, symbols;
    for (const SqlToken &t : tokens) {
        if (t.kind == SqlTokenKind::String)
            strings << t.unquoted();
        if (t.kind == SqlTokenKind::QuotedIdent)
            idents << t.unquoted();
        if (t.kind == SqlTokenKind::Comment)
            comments << t.text;
        if (t.kind == SqlTokenKind::Parameter)
            params << t.text;
        // Only two-character symbols are collected. They must be ::, <> and <=, which shows the
        // cast is not read as a parameter and <= stays one token.
        if (t.kind == SqlTokenKind::Symbol && t.text.size() == 2)
            symbols << t.text;
    }
    // unquoted() removes the outer quotes and undoes the doubling. The ? marks inside comments are
    // not counted as parameters.
    EXPECT_EQ(strings, QStringList{QStringLiteral("it's -- no")});
    EXPECT_EQ(idents, QStringList{QStringLiteral("Col\"x")});
    EXPECT_EQ(comments.size(), 2);
    EXPECT_EQ(params, (QStringList{QStringLiteral(":name"), QStringLiteral(":\"Q\""), QStringLiteral("?"),
                                   QStringLiteral("$1")}));
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("::"), QStringLiteral("<>"), QStringLiteral("<=")}));
}

TEST(SqlTokenizer, RefusesUnterminatedParts)
{
    // Each text opens a literal, a quoted name, a block comment or a quoted parameter name and
    // never closes it; the result must be an empty list with an error text.
    for (const char *sql : {"SELECT 'open", "SELECT \"open", "SELECT 1 /* open", "SELECT :\"open"}) {
        QString error;
        EXPECT_TRUE(TokenizeSql(QString::fromUtf8(sql), &error).isEmpty());
        EXPECT_FALSE(error.isEmpty()) << sql;
    }
}

// One program statement with its expected rewrite for SQLite and for PostgreSQL.
struct RewriteCase {
    const char *input;
    const char *sqlite;
    const char *postgres;
};

TEST(RewriteProgramSql, TranslatesTheProgramDialect)
{
    // The rows show the rules. Keywords and names are lower-cased, while literals keep their case.
    // DATE and TIME literals become plain strings for SQLite and typed literals for PostgreSQL.
    // UPPER and IGNORE CASE map to functions or a collation of each engine, and removed words can
    // leave double spaces. The trailing semicolon and comment are dropped, and nothing inside a
    // literal changes.
    const RewriteCase cases[] = {
        {"SELECT * FROM \"Verkauf-Artikel\" WHERE \"ArtikelNummer\"='AbC'",
         "select * from \"verkauf-artikel\" where \"artikelnummer\"='AbC'",
         "select * from \"verkauf-artikel\" where \"artikelnummer\"='AbC'"},
        {"SELECT * FROM T WHERE D >= DATE'2024-02-29' AND Z = TIME'10:30:00'",
         "select * from t where d >= '2024-02-29' and z = '10:30:00'",
         "select * from t where d >= date '2024-02-29' and z = time '10:30:00'"},
        {"SELECT * FROM T WHERE UPPER(Name) = 'ÄRGER'", "select * from t where upper(name) = 'ÄRGER'",
         "select * from t where pg_temp.kalvo_upper(name) = 'ÄRGER'"},
        {"SELECT * FROM T ORDER BY \"Name\" IGNORE CASE", "select * from t order by \"name\" COLLATE kalvo_nocase",
         "select * from t order by pg_temp.kalvo_ci(\"name\")"},
        {"SELECT * FROM T ORDER BY a, Upper(b) IGNORE CASE DESC",
         "select * from t order by a, upper(b) COLLATE kalvo_nocase  desc",
         "select * from t order by a, pg_temp.kalvo_ci(pg_temp.kalvo_upper(b))   desc"},
        {"SELECT 'DATE''x'' IGNORE CASE \"Q\"' FROM T -- tail ?", "select 'DATE''x'' IGNORE CASE \"Q\"' from t",
         "select 'DATE''x'' IGNORE CASE \"Q\"' from t"},
        {"DELETE FROM T WHERE a = true;", "delete from t where a = true", "delete from t where a = true"},
    };
    for (const RewriteCase &c : cases) {
        const RewrittenSql lite = RewriteProgramSql(QString::fromUtf8(c.input), DbEngine::Sqlite);
        const RewrittenSql pg = RewriteProgramSql(QString::fromUtf8(c.input), DbEngine::Postgres);
        // Only the SQLite error is checked; the PostgreSQL result is compared by its text alone.
        EXPECT_TRUE(lite.error.isEmpty()) << lite.error.toStdString();
        EXPECT_EQ(lite.sql, QString::fromUtf8(c.sqlite)) << c.input;
        EXPECT_EQ(pg.sql, QString::fromUtf8(c.postgres)) << c.input;
    }
}

TEST(RewriteProgramSql, RefusesBadLiteralsAndNamesSetPasswords)
{
    // An impossible date, hour 25, a date in another format, an open literal and an empty quoted
    // name must each give an error text for both engines.
    for (const char *sql : {"SELECT * FROM t WHERE d = DATE'2024-02-30'", "SELECT * FROM t WHERE z = TIME'25:00:00'",
                            "SELECT * FROM t WHERE d = DATE'01.02.2024'", "SELECT 'open", "SELECT \"\" FROM t"}) {
        EXPECT_FALSE(RewriteProgramSql(QString::fromUtf8(sql), DbEngine::Sqlite).error.isEmpty()) << sql;
        EXPECT_FALSE(RewriteProgramSql(QString::fromUtf8(sql), DbEngine::Postgres).error.isEmpty()) << sql;
    }
    // SET PASSWORDS turns into an empty statement marked noOp.
    const RewrittenSql set = RewriteProgramSql(QStringLiteral("SET PASSWORDS 'geheim';"), DbEngine::Postgres);
    EXPECT_TRUE(set.noOp);
    EXPECT_TRUE(set.sql.isEmpty());
}

TEST(RewriteProgramSql, CollectsTables)
{
    // Table names appear in the order they occur, quoted or not, lower-cased and without their
    // aliases.
    const RewrittenSql r =
        RewriteProgramSql(QStringLiteral("SELECT * FROM \"Verkauf\" v JOIN Adressen a ON a.K = v.K"), DbEngine::Sqlite);
    EXPECT_EQ(r.tables, (QStringList{QStringLiteral("verkauf"), QStringLiteral("adressen")}));
    EXPECT_TRUE(r.isSelect);
}

struct LikeCase {
    const char *pattern;
    const char *text;
    bool matches;
};

TEST(SqlLikeMatches, MatchesLikeTheServer)
{
    // Matching is case-sensitive. % takes any run of characters, including none, and _ takes
    // exactly one (Ü counts as one). A backslash makes the next % or _ literal, and an emoji in
    // the pattern matches itself.
    const LikeCase cases[] = {
        {"MEI%", "MEIER", true},     {"MEI%", "mei", false},   {"%ÜLLER", "MÜLLER", true}, {"M_LLER", "MÜLLER", true},
        {"M_LLER", "MLLER", false},  {"%", "", true},          {"_", "", false},           {"a%b%c", "aXXbYYc", true},
        {"a%b%c", "aXXcYYb", false}, {"100\\%", "100%", true}, {"100\\%", "1000", false},  {"a\\_b", "a_b", true},
        {"a\\_b", "axb", false},     {"%%x", "abx", true},     {"😀_", "😀x", true},
    };
    for (const LikeCase &c : cases) {
        EXPECT_EQ(SqlLikeMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text), QLatin1Char('\\')), c.matches)
            << c.pattern << " / " << c.text;
    }
}

} // namespace
