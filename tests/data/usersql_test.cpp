/*
 * The user-SQL path is tested in three parts: UserSqlRefusal's single-statement check, and
 * RunUserSql on a read-only connection opened by OpenUserSqlDatabase after GrantUserSqlReading.
 * The third part is the module's own read-only connection, returned by UserSqlDatabase.
 * UserSqlTest builds the Artikel table and, for PostgreSQL, takes the reader role from
 * KALVO_PG_READER. configure writes the administrator stations, script password and timeout before
 * it opens the read-only connection. Write attempts are judged by their outcome and by comparing a
 * snapshot of the table names and Artikel rows. SetPasswordEntryFunction replaces the password
 * prompt, so each case scripts its answers.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Startup.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_UserSql.h"
#include "data/engine/Zeb_DbQuery.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "tests/data/support/DbmModuleFixture.h"

#include <QProcessEnvironment>

namespace {

struct RefusalCase {
    const char *sql;
    bool refused;
};

TEST(UserSqlRefusal, OneStatementAndNoDeclare)
{
    // A semicolon or DECLARE inside a string literal or comment does not count. A second statement
    // after a semicolon, a leading DECLARE in any case, and text holding no statement are all
    // refused.
    const RefusalCase cases[] = {
        {"SELECT 1", false},
        {"SELECT 1;", false},
        {"SELECT ';' AS x -- ; DELETE FROM a", false},
        {"-- DECLARE x\nWITH a AS (SELECT 1 AS n) SELECT n FROM a", false},
        {"SELECT 1; DELETE FROM a", true},
        {"SELECT 1;;SELECT 2", true},
        {"DECLARE @n INT\nSELECT 1", true},
        {"  declare x cursor for select 1", true},
        {"", true},
        {" ; -- nichts", true},
    };
    for (const RefusalCase &c : cases)
        EXPECT_EQ(!UserSqlRefusal(QString::fromUtf8(c.sql)).isEmpty(), c.refused) << c.sql;
}

// A database with the table Artikel (two rows), a read-only connection
// beside it, and a work directory of station 3 whose configuration names
// the administrator stations and may hold the SQL-script password.
class UserSqlTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        ASSERT_TRUE(db->execSql(QStringLiteral(
            "CREATE TABLE \"Artikel\" (\"Nr\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20), \"Menge\" INTEGER)")));
        ASSERT_TRUE(
            db->execSql(QStringLiteral("INSERT INTO \"Artikel\" VALUES (1, 'Assam', 5), (2, 'Darjeeling', 7)")));
        // PostgreSQL needs a separate reader role named in the environment, while SQLite runs
        // without one.
        if (engine() == DbEngine::Postgres) {
            reader = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KALVO_PG_READER"));
            ASSERT_FALSE(reader.isEmpty()) << "KALVO_PG_READER names no reader role (scripts/pg-test-cluster)";
        }
    }
    void TearDown() override
    {
        // The prompt hook is cleared so nothing later calls a lambda that holds references to this
        // test's locals.
        SetPasswordEntryFunction({});
        ResetMessageTexts();
        // The read-only connection is closed before the configuration and before the base fixture
        // drops db.
        readOnly.reset();
        if (MainIniFile())
            CloseMainConfiguration();
        ResetLogging();
        DbEngineTest::TearDown();
    }

    // The configuration: administrator stations, the script password (empty:
    // none) and the read-only connection, with the reader role or without.
    void configure(const QString &adminStations, const QString &scriptPassword, bool withReaderRole = true,
                   const QString &timeoutSeconds = QStringLiteral("5"))
    {
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")),
                  QStringLiteral("[SECURITY]\nADMINSTATION=%1\n[DATABASEENGINE]\nSqlReaderTimeout=%2\n")
                      .arg(adminStations, timeoutSeconds));
        OpenMainConfiguration();
        // An empty password writes no secret, so the configuration then has no script password at
        // all.
        if (!scriptPassword.isEmpty())
            WriteSecret(QStringLiteral("SECURITY"), QStringLiteral("SQLScriptPW"), scriptPassword);
        UserSqlSettings settings;
        // Without the role, the read-only connection depends on read-only transactions alone.
        if (withReaderRole)
            settings.readerUser = reader;
        settings.timeoutSeconds = timeoutSeconds.toInt();
        // Reading is granted before the read-only connection is opened on it.
        ASSERT_TRUE(GrantUserSqlReading(*db, settings));
        readOnly = OpenUserSqlDatabase(*db, settings);
        ASSERT_TRUE(readOnly);
    }

    UserSqlOutcome run(const QString &sql)
    {
        DbQuery query(readOnly.get());
        // The main database is passed as the write database, so an allowed write can run there.
        return RunUserSql(query, sql, QStringLiteral("USERSQL"), db.get());
    }

    // Everything a statement could have changed: the tables and the rows of Artikel.
    QString contents()
    {
        // The table names come first, so a dropped or created table changes the snapshot.
        QString text = db->tableNames().join(QLatin1Char(',')) + QLatin1Char('|');
        const auto rows = db->selectInternal(QStringLiteral("SELECT nr, name, menge FROM artikel ORDER BY nr"));
        // A failed read puts the error text into the snapshot, which then differs from a good one.
        if (!rows)
            return text + db->lastError().text();
        for (const DbRow &row : *rows)
            text += row.value(0).toString() + QLatin1Char(':') + row.value(1).toString() + QLatin1Char(':') +
                    row.value(2).toString() + QLatin1Char(';');
        return text;
    }

    QString logText() const { return ReadUtf8(DefaultLogFileName()); }

    ScopedWorkDir work{3};
    QString reader;
    std::unique_ptr<DbDatabase> readOnly;
};

TEST_P(UserSqlTest, ReadsWithOneStatement)
{
    configure(QStringLiteral("1"), QString());
    DbQuery query(readOnly.get());
    ASSERT_EQ(RunUserSql(query,
                         QStringLiteral("WITH viel AS (SELECT * FROM \"Artikel\" WHERE \"Menge\" > 6) "
                                        "SELECT \"Name\" FROM viel"),
                         QStringLiteral("USERSQL"), db.get()),
              UserSqlOutcome::Ran);
    EXPECT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.values().value(0).toString(), QStringLiteral("Darjeeling"));
}

TEST_P(UserSqlTest, AStatementThatRunsTooLongIsStopped)
{
    // The limit is one second. The recursive query never ends on its own, so only the timeout
    // stops it.
    configure(QStringLiteral("1"), QString(), true, QStringLiteral("1"));
    EXPECT_EQ(run(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                 "SELECT count(*) AS n FROM c")),
              UserSqlOutcome::Failed);
    // The limit holds for that statement only: the next one runs.
    EXPECT_EQ(run(QStringLiteral("SELECT count(*) AS n FROM \"Artikel\"")), UserSqlOutcome::Ran);
}

struct WriteCase {
    const char *sql;
    UserSqlOutcome outcome;
    bool sqliteOnly = false;
    bool postgresOnly = false;
};

TEST_P(UserSqlTest, StatementsThatWriteChangeNothing)
{
    const WriteCase cases[] = {
        {"UPDATE \"Artikel\" SET \"Menge\" = 0", UserSqlOutcome::WriteRefused},
        {"DELETE FROM \"Artikel\"", UserSqlOutcome::WriteRefused},
        {"INSERT INTO \"Artikel\" VALUES (3, 'Sencha', 1)", UserSqlOutcome::WriteRefused},
        {"DROP TABLE \"Artikel\"", UserSqlOutcome::WriteRefused},
        {"CREATE TABLE \"Neu\" (\"A\" INTEGER)", UserSqlOutcome::WriteRefused},
        {"SELECT 1; DELETE FROM \"Artikel\"", UserSqlOutcome::Refused},
        {"ATTACH DATABASE 'anderes.sqlite' AS a", UserSqlOutcome::Failed, true},
        {"PRAGMA user_version = 7", UserSqlOutcome::Failed, true},
        {"WITH d AS (DELETE FROM \"Artikel\" RETURNING *) SELECT * FROM d", UserSqlOutcome::Failed, false, true},
        {"SELECT set_config('default_transaction_read_only', 'off', false)", UserSqlOutcome::Ran, false, true},
    };
    // The script password is set, but nobody gives it.
    int prompts = 0;
    // The prompt never receives an answer, and the counter shows it was reached.
    SetPasswordEntryFunction([&](const QString &) -> std::optional<QString> {
        ++prompts;
        return std::nullopt;
    });
    // PostgreSQL: with the reader role and with the read-only transactions alone.
    const QList<bool> roles = engine() == DbEngine::Postgres ? QList<bool>{true, false} : QList<bool>{true};
    for (const bool withRole : roles) {
        // Station 3 is an administrator here, so the password is asked for.
        configure(QStringLiteral("3"), QStringLiteral("geheim"), withRole);
        const QString before = contents();
        for (const WriteCase &c : cases) {
            if ((c.sqliteOnly && engine() != DbEngine::Sqlite) || (c.postgresOnly && engine() != DbEngine::Postgres))
                continue;
            EXPECT_EQ(run(QString::fromUtf8(c.sql)), c.outcome) << c.sql << " role " << withRole;
            EXPECT_EQ(contents(), before) << c.sql << " role " << withRole;
        }
        // A query on the program's own connection is not taken.
        DbQuery onMain(db.get());
        // RunUserSql fails a query bound to the main connection instead of the read-only one.
        EXPECT_EQ(RunUserSql(onMain, QStringLiteral("DELETE FROM \"Artikel\""), QStringLiteral("USERSQL"), db.get()),
                  UserSqlOutcome::Failed);
        EXPECT_EQ(contents(), before);
        // The set_config above lifted nothing for the statements after it.
        EXPECT_EQ(run(QStringLiteral("DELETE FROM \"Artikel\"")), UserSqlOutcome::WriteRefused);
        EXPECT_EQ(contents(), before);
        // A failed ATTACH must not have created the file in the work directory.
        EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("anderes.sqlite"))));
        // Both are closed so the next round can reopen them with the other role setting.
        readOnly.reset();
        CloseMainConfiguration();
    }
    EXPECT_GT(prompts, 0);
    if (engine() == DbEngine::Postgres)
        EXPECT_TRUE(logText().contains(QStringLiteral("ohne Leserolle")));
}

struct PasswordCase {
    const char *name;
    const char *adminStations;
    const char *scriptPassword;
    QList<std::optional<QString>> answers; // what is typed at each prompt in turn
    UserSqlOutcome outcome;
    bool written;
};

TEST_P(UserSqlTest, AWriteRunsOnlyAfterTheScriptPasswordForAnAdministrator)
{
    const QString admin = QStringLiteral("admin");
    // Case one answers the right password at the first prompt. Case two gives a wrong one, and a
    // second prompt then gets nothing. With no script password, nobody is asked. A
    // non-administrator station is asked twice and gets no second answer.
    const PasswordCase cases[] = {
        {"administrator, right password", "3", "geheim", {QStringLiteral("geheim")}, UserSqlOutcome::WriteRan, true},
        {"administrator, wrong password",
         "3",
         "geheim",
         {QStringLiteral("falsch"), std::nullopt},
         UserSqlOutcome::WriteRefused,
         false},
        {"no script password set", "3", "", {}, UserSqlOutcome::WriteRefused, false},
        {"not an administrator, no administrator password",
         "1",
         "geheim",
         {QStringLiteral("geheim"), std::nullopt},
         UserSqlOutcome::WriteRefused,
         false},
    };
    for (const PasswordCase &c : cases) {
        // Menge is reset to 5 so each case starts from the same row.
        ASSERT_TRUE(db->execSql(QStringLiteral("UPDATE \"Artikel\" SET \"Menge\" = 5 WHERE \"Nr\" = 1")));
        configure(QString::fromUtf8(c.adminStations), QString::fromUtf8(c.scriptPassword));
        // Only log text written during this case is checked, from this offset on.
        const qsizetype logStart = logText().size();
        int prompt = 0;
        SetPasswordEntryFunction([&](const QString &) -> std::optional<QString> {
            // Answers are handed out in order. Once they are used up, every further prompt gets
            // none.
            return prompt < c.answers.size() ? c.answers[prompt++] : std::nullopt;
        });
        const QString statement = QStringLiteral("UPDATE \"Artikel\" SET \"Menge\" = 42 WHERE \"Nr\" = 1");
        EXPECT_EQ(run(statement), c.outcome) << c.name;
        // Each scripted answer must have been used. Prompts beyond them leave the counter
        // unchanged.
        EXPECT_EQ(prompt, c.answers.size()) << c.name;
        const auto menge = db->selectInternal(QStringLiteral("SELECT menge FROM artikel WHERE nr = 1"));
        ASSERT_TRUE(menge) << c.name;
        EXPECT_EQ(menge->value(0).value(0).toInt(), c.written ? 42 : 5) << c.name;
        const QString log = logText().mid(logStart);
        // Only a write that ran is logged, with the user, station 3 and the statement text.
        EXPECT_EQ(log.contains(QStringLiteral("Ändernde SQL-Anweisung, Benutzer <tester>, Station 3: ") + statement),
                  c.written)
            << c.name;
        readOnly.reset();
        CloseMainConfiguration();
    }
}

// Writes run only where a write database is given (the grid's Filter
// action); anywhere else an administrator who knows the password is not even asked.
TEST_P(UserSqlTest, AWriteWithoutAWriteDatabaseIsRefusedWithoutAPrompt)
{
    configure(QStringLiteral("3"), QStringLiteral("geheim"));
    int prompts = 0;
    SetPasswordEntryFunction([&](const QString &) -> std::optional<QString> {
        ++prompts;
        return QStringLiteral("geheim");
    });
    const QString before = contents();
    DbQuery query(readOnly.get());
    // With no write database, the delete is refused before any prompt.
    EXPECT_EQ(RunUserSql(query, QStringLiteral("DELETE FROM \"Artikel\""), QStringLiteral("USERSQL"), nullptr),
              UserSqlOutcome::WriteRefused);
    EXPECT_EQ(contents(), before);
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("außerhalb des Filters abgewiesen")));
    // The same statement with the write database runs after the password.
    EXPECT_EQ(run(QStringLiteral("DELETE FROM \"Artikel\"")), UserSqlOutcome::WriteRan);
    EXPECT_EQ(prompts, 1);
    EXPECT_NE(contents(), before);
}

KALVO_INSTANTIATE_ENGINES(UserSqlTest);

// The database module's own read-only connection, under the reader role it
// grants reading to.
class UserSqlModuleTest : public ModuleTest {};

TEST_P(UserSqlModuleTest, TheModuleLetsTheReaderRoleReadItsTables)
{
    writeIni();
    const QString reader = QProcessEnvironment::systemEnvironment().value(QStringLiteral("KALVO_PG_READER"));
    if (engine() == DbEngine::Postgres) {
        ASSERT_FALSE(reader.isEmpty()) << "KALVO_PG_READER names no reader role (scripts/pg-test-cluster)";
        WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SqlReaderUser"), reader);
    }
    // No module has started yet, so there is no read-only connection.
    EXPECT_EQ(UserSqlDatabase(), nullptr);
    module = std::make_unique<CountingModule>();
    addTable(QStringLiteral("Kunden"));
    ASSERT_TRUE(module->StartUp());
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" VALUES ('K1', 'Meier')")));
    // Each call returns the same connection while the module runs.
    DbDatabase *readOnly = UserSqlDatabase();
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(UserSqlDatabase(), readOnly);
    // On PostgreSQL the connection logs in as the role stored as SqlReaderUser.
    if (engine() == DbEngine::Postgres)
        EXPECT_EQ(readOnly->session().userName(), reader);
    {
        DbQuery query(readOnly);
        EXPECT_EQ(RunUserSql(query, QStringLiteral("SELECT \"Name\" FROM \"Kunden\""), QStringLiteral("USERSQL"),
                             module->DataBase.get()),
                  UserSqlOutcome::Ran);
        EXPECT_EQ(query.values().value(0).toString(), QStringLiteral("Meier"));
        EXPECT_EQ(RunUserSql(query, QStringLiteral("DELETE FROM \"Kunden\""), QStringLiteral("USERSQL"),
                             module->DataBase.get()),
                  UserSqlOutcome::WriteRefused);
    }
    // Releasing the module closes the connection, and UserSqlDatabase returns null again.
    module.reset();
    EXPECT_EQ(UserSqlDatabase(), nullptr);
}

KALVO_INSTANTIATE_ENGINES(UserSqlModuleTest);

} // namespace
