/*
 * Tests the database data module's command handling and helpers. The commands travel over the
 * message bus to DBDATAMODUL. The helpers covered are data source clones, import confirmation
 * questions, lookup and enabling of tables, packing, table listing and data source events.
 * CommandsTest needs no database: it builds only a bus and a module. ImportTest writes a
 * configuration pointing at a test database for the current engine, stores the session credentials
 * as secrets, registers one two-row table Artikel with a data source, and starts the module.
 * ScriptedAnswers replaces the program's question dialogs with a fixed table of answers, keyed by
 * question number, for as long as it lives.
 */
#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

#include <QMap>

namespace {

// Answers the numbered questions from a table; no answer for anything else.
class ScriptedAnswers {
public:
    explicit ScriptedAnswers(QMap<int, MsgButton> answers) : answers_(std::move(answers))
    {
        // Every asked number is recorded, including those without an answer. For those the hook
        // returns nullopt.
        SetQuestionAnswerHook([this](int number, const QString &) -> std::optional<MsgButton> {
            asked << number;
            if (!answers_.contains(number))
                return std::nullopt;
            return answers_.value(number);
        });
    }
    // The hook captures this, so it is cleared before the object goes away.
    ~ScriptedAnswers() { SetQuestionAnswerHook({}); }
    QList<int> asked;

private:
    QMap<int, MsgButton> answers_;
};

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCoreApplication();
        ResetLogging();
        bus = std::make_unique<TMessageController>();
        module = std::make_unique<TDBM>();
    }
    void TearDown() override
    {
        // The module is reset before the bus, the reverse of creation order.
        module.reset();
        bus.reset();
        ResetLogging();
    }
    // Returns whether some handler took the command. The handler's answer is copied out only when
    // a result pointer is given.
    bool send(const QString &command, const QString &parameters, QString *result = nullptr)
    {
        QString answer;
        const bool handled = SendCommandFull(QStringLiteral("DBDATAMODUL"), command, parameters, answer);
        if (result)
            *result = answer;
        return handled;
    }
    ScopedWorkDir work;
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<TDBM> module;
};

// The command name is matched regardless of case. 1 and 0 set and clear the flag, yet the command
// reports itself unhandled, so other handlers still receive it.
TEST_F(CommandsTest, BulkUpdateIsSetButLeftForOtherHandlers)
{
    EXPECT_FALSE(send(QStringLiteral("bulkupdate"), QStringLiteral("1")));
    EXPECT_TRUE(module->BulkUpdate);
    EXPECT_FALSE(send(QStringLiteral("BULKUPDATE"), QStringLiteral("0")));
    EXPECT_FALSE(module->BulkUpdate);
}

TEST_F(CommandsTest, BackupAndRestoreGoToTheBackupModule)
{
    // Stands in for the backup module. It handles every command and answers "restored".
    RecordingHandler backup(QStringLiteral("DBBACKUPDATAMODUL"), true, QStringLiteral("restored"));
    QString result;
    EXPECT_TRUE(send(QStringLiteral("BackupDatabase"), QStringLiteral("NOASK Tages")));
    EXPECT_TRUE(send(QStringLiteral("RESTOREDATABASE"), QStringLiteral("datei.zip"), &result));
    EXPECT_EQ(result, QStringLiteral("restored"));
    ASSERT_EQ(backup.calls.size(), 2u);
    // The command is forwarded in upper case even when it was sent in mixed case, and the
    // parameters pass through unchanged.
    EXPECT_EQ(backup.calls[0].command, QStringLiteral("BACKUPDATABASE"));
    EXPECT_EQ(backup.calls[0].parameters, QStringLiteral("NOASK Tages"));
    EXPECT_EQ(backup.calls[1].command, QStringLiteral("RESTOREDATABASE"));
    EXPECT_EQ(backup.calls[1].parameters, QStringLiteral("datei.zip"));
}

TEST_F(CommandsTest, ShowInfoIsHandledAndUnknownCommandsAreNot)
{
    // DBSHOWINFO writes at INFO level, so that level must be switched on for its text to reach the
    // log file.
    SetLogLevels(QStringLiteral("STD,INFO"));
    EXPECT_TRUE(send(QStringLiteral("DBSHOWINFO"), QString()));
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("DatabaseBK")))
        << DefaultLogFileName().toStdString();
    EXPECT_FALSE(send(QStringLiteral("NOSUCHCOMMAND"), QString()));
}

TEST_F(CommandsTest, FreeCloneDataSourceFreesOnlyClones)
{
    TZebDataSource registered(module.get());
    registered.setObjectName(QStringLiteral("DS_Kunden"));
    TZebDataSource *pointer = &registered;
    // A data source that is not a clone is left alone, and the pointer keeps its value.
    module->FreeCloneDataSource(pointer);
    EXPECT_EQ(pointer, &registered);

    TZebDataSource *clone =
        module->CloneDataSource(QStringLiteral("Verkauf-Artikel Ü"), false, nullptr, &registered, false);
    // The clone's name drops the dash, the blank and the Ü from "Verkauf-Artikel Ü" and adds the
    // counter _1. The data set gets the same name without DS_.
    EXPECT_EQ(clone->objectName(), QStringLiteral("CLONE_DS_VerkaufArtikel_1"));
    EXPECT_EQ(clone->DataSet()->objectName(), QStringLiteral("CLONE_VerkaufArtikel_1"));
    module->FreeCloneDataSource(clone);
    // Freeing a clone sets the caller's pointer to null.
    EXPECT_EQ(clone, nullptr);
}

class ImportTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetLogging();
        ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Artikel\" (\"Nr\" INTEGER PRIMARY KEY)")));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Artikel\" VALUES (1), (2)")));
        QString ini;
        // SQLite finds its database through DataPath with the remote server switched off.
        // PostgreSQL uses the alias and a ServerName of host and port.
        if (engine() == DbEngine::Sqlite)
            ini =
                QStringLiteral("[DATABASE]\nDataPath=%1\n[DATABASEENGINE]\nUseRemoteServer=0\n").arg(handle->target());
        else
            ini = QStringLiteral("[DATABASE]\nAliasName=%1\n[DATABASEENGINE]\nServerName=PostgreSQL@%2:%3\n")
                      .arg(handle->target(), handle->session().hostName())
                      .arg(handle->session().port());
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), ini);
        OpenMainConfiguration();
        WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SessionUser"), handle->session().userName());
        WriteSecret(QStringLiteral("DATABASEENGINE"), QStringLiteral("SessionPassword"), handle->session().password());
        bus = std::make_unique<TMessageController>();
        module = std::make_unique<TDBM>();
        table = new DbTable(module->DataBase.get(), module.get());
        table->setTableName(QStringLiteral("Artikel"));
        source = new TZebDataSource(module.get(), table);
        // StartUp must open the table registered just before it.
        ASSERT_TRUE(module->StartUp());
        ASSERT_TRUE(table->isOpen());
    }
    void TearDown() override
    {
        module.reset();
        bus.reset();
        // The configuration is closed only if it was opened, since SetUp can return before opening
        // it.
        FreeTableSettings();
        if (MainIniFile())
            CloseMainConfiguration();
        ResetLogging();
        DbEngineTest::TearDown();
    }
    ScopedWorkDir work;
    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<TDBM> module;
    DbTable *table = nullptr;
    TZebDataSource *source = nullptr;
};

// With both flags true, question 2125 comes first and then 2127. Yes to both keeps the rows and
// returns 1. With both flags false, only 2127 is asked, and No returns 0.
TEST_P(ImportTest, KeepingTheRowsNeedsTheSecondConfirmation)
{
    {
        ScriptedAnswers answers({{2125, MsgButton::Yes}, {2127, MsgButton::Yes}});
        EXPECT_EQ(module->ConfirmImport(table, QStringLiteral("Import"), true, true), 1);
        EXPECT_EQ(answers.asked, (QList<int>{2125, 2127}));
    }
    {
        ScriptedAnswers answers({{2127, MsgButton::No}});
        EXPECT_EQ(module->ConfirmImport(table, QStringLiteral("Import"), false, false), 0);
        EXPECT_EQ(answers.asked, QList<int>{2127});
    }
    EXPECT_EQ(table->recordCount(), 2);
}

// With the first flag true and the second false, question 2126 decides. No returns 0 and keeps
// both rows. Yes returns 2 and empties the table, which stays open.
TEST_P(ImportTest, EmptyingTheTableNeedsItsConfirmationAndReopensTheTables)
{
    {
        ScriptedAnswers answers({{2126, MsgButton::No}});
        EXPECT_EQ(module->ConfirmImport(table, QStringLiteral("Import"), true, false), 0);
        EXPECT_EQ(table->recordCount(), 2);
    }
    ScriptedAnswers answers({{2126, MsgButton::Yes}});
    EXPECT_EQ(module->ConfirmImport(table, QStringLiteral("Import"), true, false), 2);
    EXPECT_TRUE(table->isOpen());
    EXPECT_EQ(table->recordCount(), 0);
}

// Cancel on 2125 ends the questions before 2127, returns 0, and writes the import's title to the
// log.
TEST_P(ImportTest, CancelReportsAndAnswersZero)
{
    ScriptedAnswers answers({{2125, MsgButton::Cancel}});
    EXPECT_EQ(module->ConfirmImport(table, QStringLiteral("Lieferanten-Import"), true, true), 0);
    EXPECT_EQ(answers.asked, QList<int>{2125});
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("Lieferanten-Import")));
    EXPECT_EQ(table->recordCount(), 2);
}

TEST_P(ImportTest, DataSourcesAreFoundByTableNameAndEnabledFlag)
{
    // The table name is matched regardless of case and quotes, and the text after the dot is
    // ignored.
    EXPECT_EQ(module->FindDataSource(QStringLiteral("\"artikel\".Nr")), source);
    EXPECT_EQ(module->FindDataSourceOf(table), source);
    EXPECT_EQ(module->FindDataSource(QStringLiteral("Kunden")), nullptr);
    // The names are tried in ';' order, so the missing Fehlt is passed over.
    EXPECT_EQ(module->FindTableByNames(QStringLiteral("Fehlt;ARTIKEL"), false, true, false), table);
    EXPECT_TRUE(module->IsTableEnabled(table));
    // Disabling sets the table's Tag to -1. Enabling again sets it to the given number, here 5.
    module->EnableTable(source, false, 5);
    EXPECT_FALSE(module->IsTableEnabled(table));
    EXPECT_EQ(table->property("Tag").toInt(), -1);
    module->EnableTable(source, true, 5);
    EXPECT_EQ(table->property("Tag").toInt(), 5);
    EXPECT_EQ(module->ListTableComponents(), QStringList{QStringLiteral("Artikel.Artikel")});
}

TEST_P(ImportTest, PackDatabaseRebuildsTheOpenTablesAndKeepsThemOpen)
{
    SetLogLevels(QStringLiteral("STD,INFO"));
    QString result;
    // PACKDATABASE is handled. The open table is rebuilt and reopened with its two rows, and each
    // table is logged at INFO level.
    EXPECT_TRUE(SendCommandFull(QStringLiteral("DBDATAMODUL"), QStringLiteral("PACKDATABASE"), QString(), result));
    EXPECT_TRUE(table->isOpen());
    EXPECT_EQ(table->recordCount(), 2);
    EXPECT_TRUE(ReadUtf8(DefaultLogFileName()).contains(QStringLiteral("PackdataTable: <Artikel>")))
        << ReadUtf8(DefaultLogFileName()).toStdString();
}

TEST_P(ImportTest, ListTablesFromTheEngineOrFromTheRegistry)
{
    // Lose is created after StartUp and has no data source, yet it is still listed.
    ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Lose\" (\"Nr\" INTEGER)")));
    EXPECT_TRUE(module->ListTables(false, 0, true).contains(QStringLiteral("Artikel"), Qt::CaseInsensitive));
    EXPECT_TRUE(module->ListTables(false, 0, true).contains(QStringLiteral("Lose"), Qt::CaseInsensitive));
}

TEST_P(ImportTest, TheDataSourceReportsStateAndRecordChanges)
{
    QStringList events;
    const DbSubscription state =
        source->OnStateChange.subscribe([&](TZebDataSource &) { events << QStringLiteral("state"); });
    const DbSubscription data =
        source->OnDataChange.subscribe([&](TZebDataSource &) { events << QStringLiteral("data"); });
    ASSERT_TRUE(table->first());
    ASSERT_TRUE(table->next());
    table->close();
    // Moving the cursor reports data changes, and closing ends with a state change.
    EXPECT_TRUE(events.contains(QStringLiteral("data")));
    EXPECT_EQ(events.last(), QStringLiteral("state"));
    // Once the data source is detached from its data set, reopening the table reports nothing.
    source->SetDataSet(nullptr);
    events.clear();
    ASSERT_TRUE(table->open());
    EXPECT_TRUE(events.isEmpty());
}

KALVO_INSTANTIATE_ENGINES(ImportTest);

} // namespace
