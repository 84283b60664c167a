/*
 * Checks RunQuery and SplitSqlScript against a two-row Adressen table, once per engine. The return
 * value is the row count for a SELECT that opens, 0 for a statement or script that runs, and -1
 * for a failure. Each run writes the statement to Debug under the given log name with the station
 * number appended, and a failing run also writes SQLFailure with a header. Placeholders $tablename
 * and $TABLENAME are replaced by the table name passed in. Surrounding whitespace is trimmed and
 * text is split into lines, and scripts are cut at semicolons outside literals and comments.
 */
#include "core/Zeb_Log.h"
#include "data/Zeb_DBSQLRun.h"
#include "data/engine/Zeb_DbQuery.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

namespace {

class RunQueryTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // Logging is reset both before and after each test so that log state cannot leak from one
        // test into the next.
        ResetLogging();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Adressen\" (\"Nr\" INTEGER, \"Name\" VARCHAR(40))")))
            << db->lastError().text().toStdString();
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Adressen\" VALUES (1, 'Meier'), (2, 'Huber')")));
    }
    void TearDown() override
    {
        ResetLogging();
        DbEngineTest::TearDown();
    }
    // The 3 given here matches the _3 suffix of every log file the tests expect.
    ScopedWorkDir work{3};
};

TEST_P(RunQueryTest, OpensASelectAndWritesTheStatementLogOfTheStation)
{
    DbQuery query(db.get());
    // The placeholder is replaced, the whitespace around the newline is dropped, and the trailing
    // spaces are trimmed, which leaves two clean lines.
    EXPECT_EQ(RunQuery(&query, QStringLiteral("SELECT * FROM $tablename   \t\nORDER BY \"Nr\"  "), QString(),
                       QStringLiteral("\"Adressen\""), true, QStringLiteral("SELECT.SQL")),
              2);
    EXPECT_TRUE(query.isOpen());
    EXPECT_EQ(query.sqlLines(),
              (QStringList{QStringLiteral("SELECT * FROM \"Adressen\""), QStringLiteral("ORDER BY \"Nr\"")}));
    EXPECT_EQ(ReadUtf8(work.filePath(QStringLiteral("Debug/SELECT_3.SQL"))),
              QStringLiteral("SELECT * FROM \"Adressen\"\nORDER BY \"Nr\"\n"));
}

TEST_P(RunQueryTest, ExecutesOtherStatementsAndLogsThemBeforeTheyRun)
{
    DbQuery query(db.get());
    EXPECT_EQ(RunQuery(&query, QStringLiteral("DELETE FROM \"Adressen\" WHERE \"Nr\"=1"), QString(), QString(), true,
                       QStringLiteral("DELETE.SQL")),
              0);
    EXPECT_EQ(ReadUtf8(work.filePath(QStringLiteral("Debug/DELETE_3.SQL"))),
              QStringLiteral("DELETE FROM \"Adressen\" WHERE \"Nr\"=1\n"));
    // A statement that succeeds leaves no failure file.
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("Debug/SQLFailure_3.SQL"))));
    DbQuery count(db.get());
    // One of the two rows is left after the DELETE, so the SELECT returns 1.
    EXPECT_EQ(RunQuery(&count, QStringLiteral("SELECT * FROM \"Adressen\""), QString(), QString(), true, QString()), 1);
}

TEST_P(RunQueryTest, AFailingStatementLeavesTheFailureFileWithDateAndQueryLinesOnTop)
{
    DbQuery query(db.get());
    EXPECT_EQ(RunQuery(&query, QStringLiteral("DELETE FROM \"Fehlt\""), QString(), QString(), true,
                       QStringLiteral("DELETE.SQL")),
              -1);
    EXPECT_FALSE(query.isOpen());
    // The statement log is written even though the statement fails.
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("Debug/DELETE_3.SQL"))));
    const QStringList lines =
        ReadUtf8(work.filePath(QStringLiteral("Debug/SQLFailure_3.SQL"))).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    // The first line holds the date as dd.MM.yyyy followed by the time as hh:mm:ss after a slash.
    const QRegularExpression dateLine(QStringLiteral("^-- Date : (\\d\\d\\.\\d\\d\\.\\d{4})/\\d\\d:\\d\\d:\\d\\d$"));
    const QRegularExpressionMatch match = dateLine.match(lines[0]);
    ASSERT_TRUE(match.hasMatch()) << lines[0].toStdString();
    // One day of slack either way keeps a run that crosses midnight from failing.
    EXPECT_LE(qAbs(QDate::fromString(match.captured(1), QStringLiteral("dd.MM.yyyy")).daysTo(QDate::currentDate())), 1);
    EXPECT_EQ(lines[1], QStringLiteral("-- Query: DELETE.SQL"));
    EXPECT_EQ(lines[2], QStringLiteral("DELETE FROM \"Fehlt\""));
}

TEST_P(RunQueryTest, RunsAScriptFileStatementByStatement)
{
    WriteUtf8(work.filePath(QStringLiteral("script.sql")),
              QStringLiteral("-- two steps; one comment\nALTER TABLE $TABLENAME ADD \"Ort\" VARCHAR(30);\n"
                             "UPDATE $TABLENAME SET \"Ort\"='Bern;Thun' WHERE \"Nr\"=2;\n"));
    DbQuery query(db.get());
    // The return of 0 rather than a row count shows that the script file ran in place of the
    // SELECT, and the log takes the script's log name.
    EXPECT_EQ(RunQuery(&query, QStringLiteral("SELECT 1"), work.filePath(QStringLiteral("script.sql")),
                       QStringLiteral("\"Adressen\""), true, QStringLiteral("Restruct_Adressen")),
              0);
    DbQuery check(db.get());
    ASSERT_EQ(RunQuery(&check, QStringLiteral("SELECT \"Ort\" FROM \"Adressen\" WHERE \"Nr\"=2"), QString(), QString(),
                       true, QString()),
              1);
    // The semicolon inside the quoted literal did not split the UPDATE.
    EXPECT_EQ(check.field(0)->asString(), QStringLiteral("Bern;Thun"));
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("Debug/Restruct_Adressen_3.SQL"))));
}

TEST(SplitSqlScript, SplitsOnlyAtSemicolonsOutsideLiteralsAndComments)
{
    // The semicolons inside quotes and inside the comment do not split the text, the empty pieces
    // from ;; and from the trailing spaces are dropped, and the comment stays with the statement
    // that follows it.
    EXPECT_EQ(SplitSqlScript(QStringLiteral("A 'x;y'; -- c;d\n B \"q;r\" ;;  ")),
              (QStringList{QStringLiteral("A 'x;y'"), QStringLiteral("-- c;d\n B \"q;r\"")}));
}

KALVO_INSTANTIATE_ENGINES(RunQueryTest);

} // namespace
