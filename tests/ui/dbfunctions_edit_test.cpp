/*
 * Tests the dataset editing helpers and the access check that runs before an edit, add or delete.
 * EditTest opens Adressen with the two rows K1 and K2 for each engine. It drives DatasetEdit,
 * DatasetPost, BeginEdit/EndEdit and DatasetDelete, and uses a second session from handle to see
 * how a record lock held by another connection is treated. AccessTest adds a message controller, a
 * settings INI in the work dir and an AccessHandler frame that answers CHECKACCESS. It feeds the
 * password prompt from a queue through SetPasswordEntryFunction, and EditTest::TearDown clears
 * that function again after each test.
 */
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/TestSupport.h"
#include "tests/data/support/AddressTableFixture.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "data/Zeb_TableSettings.h"
#include "ui/Zeb_PasswordInput.h"

#include <QFile>

namespace {

// Stands in for the frame of a table: answers CHECKACCESS with its flags.
class AccessHandler : public TAbstractHandler {
public:
    // Registers under the table name so that the access check can reach this handler. It keeps the
    // flags it will answer with.
    AccessHandler(const QString &name, const QString &flags) : flags(flags) { RegisterHandler(name); }
    bool Execute(const QString &command, const QString &, QString &result) override
    {
        // Any other command is reported as not handled.
        if (command != QLatin1String("CHECKACCESS"))
            return false;
        ++asked;
        result = flags;
        return true;
    }
    QString flags;
    // Counts the CHECKACCESS calls, so a test can require exactly one per check.
    int asked = 0;
};

class EditTest : public AddressTableTest {
protected:
    void SetUp() override
    {
        AddressTableTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two rows give the delete test a count to step down through (2, 1, 0) and give the lock
        // test a free record next to the locked one.
        for (const char *number : {"K1", "K2"})
            ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name) VALUES (?, 'n')"),
                                    {QString::fromLatin1(number)}));
        addresses = openTable(QStringLiteral("Adressen"));
    }

    void TearDown() override
    {
        // Clears the password function so that no later test is answered from this test's queue.
        SetPasswordEntryFunction({});
        addresses.reset();
        AddressTableTest::TearDown();
    }

    std::unique_ptr<DbTable> addresses;
};

TEST_P(EditTest, EditPostDeleteAndTheStateBefore)
{
    DbDataSetState before = DbDataSetState::Inactive;
    // before receives the state found on entry: Browse the first time, and Edit on the second
    // call, which also succeeds.
    EXPECT_TRUE(DatasetEdit(addresses.get(), &before));
    EXPECT_EQ(before, DbDataSetState::Browse);
    EXPECT_TRUE(DatasetEdit(addresses.get(), &before));
    EXPECT_EQ(before, DbDataSetState::Edit);
    ASSERT_TRUE(addresses->findField(QStringLiteral("Name"))->setValue(QStringLiteral("neu")));
    EXPECT_TRUE(DatasetPost(addresses.get()));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);
    // Posting in Browse state, with nothing pending, still succeeds.
    EXPECT_TRUE(DatasetPost(addresses.get()));

    // EndEdit posts only what BeginEdit started.
    ASSERT_TRUE(addresses->edit());
    // BeginEdit returns the state it found. EndEdit posts only when that state was Browse, so here
    // the table stays in Edit.
    EXPECT_EQ(BeginEdit(addresses.get()), DbDataSetState::Edit);
    EXPECT_TRUE(EndEdit(addresses.get(), DbDataSetState::Edit));
    EXPECT_EQ(addresses->state(), DbDataSetState::Edit);
    ASSERT_TRUE(addresses->cancel());
    // From Browse, BeginEdit starts the edit and returns Browse. Handing Browse to EndEdit then
    // makes it post.
    const DbDataSetState started = BeginEdit(addresses.get());
    EXPECT_EQ(started, DbDataSetState::Browse);
    EXPECT_EQ(addresses->state(), DbDataSetState::Edit);
    EXPECT_TRUE(EndEdit(addresses.get(), started));
    EXPECT_EQ(addresses->state(), DbDataSetState::Browse);

    // Delete posts pending changes first.
    ASSERT_TRUE(addresses->first());
    ASSERT_TRUE(addresses->edit());
    ASSERT_TRUE(addresses->findField(QStringLiteral("Ort"))->setValue(QStringLiteral("Bern")));
    // The pending change to Ort is posted first, then the record is deleted: the count goes from 2
    // to 1 and then to 0.
    EXPECT_TRUE(DatasetDelete(addresses.get()));
    EXPECT_EQ(addresses->recordCount(), 1);
    EXPECT_TRUE(DatasetDelete(addresses.get()));
    EXPECT_EQ(addresses->recordCount(), 0);
    // On the empty table, delete and edit both fail, and the failed edit is logged as a database
    // error.
    EXPECT_FALSE(DatasetDelete(addresses.get()));
    EXPECT_FALSE(DatasetEdit(addresses.get()));
    EXPECT_TRUE(log().contains(QStringLiteral("Datenbankfehler bei DatasetEdit, Tabelle Adressen")))
        << log().toStdString();
}

TEST_P(EditTest, ARecordLockedByASecondSessionIsLeftAlone)
{
    std::unique_ptr<DbDatabase> second = handle->openDatabase();
    ASSERT_TRUE(second);
    std::unique_ptr<DbTable> other = openTable(QStringLiteral("Adressen"), second.get());
    ASSERT_TRUE(other->first());
    ASSERT_TRUE(addresses->first());
    EXPECT_FALSE(RecordLocked(other.get()));
    ASSERT_TRUE(addresses->edit());

    // The other session sees the lock that addresses holds on the first record, but a table never
    // counts its own lock.
    EXPECT_TRUE(RecordLocked(other.get()));
    EXPECT_FALSE(RecordLocked(addresses.get())); // its own lock
    EXPECT_TRUE(RecordIsLocked(other.get(), false));
    EXPECT_TRUE(log().contains(QStringLiteral("RecordIsLocked::Der Datensatz in Tabelle Adressen ist gesperrt (1)")))
        << log().toStdString();
    EXPECT_FALSE(SetFieldValue(other.get(), QStringLiteral("Name"), QStringLiteral("fremd")));
    EXPECT_FALSE(DatasetEdit(other.get()));
    EXPECT_EQ(BeginEdit(other.get()), DbDataSetState::Browse);
    EXPECT_EQ(other->state(), DbDataSetState::Browse);
    EXPECT_FALSE(DatasetDelete(other.get()));
    EXPECT_EQ(other->recordCount(), 2);
    // With no settings file, both edit and delete access are denied on the locked record.
    EXPECT_FALSE(CheckAccess(other.get(), nullptr, ACCESS_EDIT));
    EXPECT_FALSE(CheckAccess(other.get(), nullptr, ACCESS_DELETE));
    // The record next to it is free.
    ASSERT_TRUE(other->next());
    EXPECT_FALSE(RecordLocked(other.get()));
    EXPECT_TRUE(SetFieldValue(other.get(), QStringLiteral("Name"), QStringLiteral("frei")));

    // Once addresses posts, the lock is gone and the other session's write shows after a refresh.
    ASSERT_TRUE(addresses->post());
    ASSERT_TRUE(other->first());
    EXPECT_FALSE(RecordLocked(other.get()));
    EXPECT_TRUE(SetFieldValue(other.get(), QStringLiteral("Name"), QStringLiteral("jetzt")));
    ASSERT_TRUE(addresses->refresh());
    EXPECT_EQ(addresses->findField(QStringLiteral("Name"))->asString(), QStringLiteral("jetzt"));
    // The lock message was never shown as an engine error.
    EXPECT_FALSE(log().contains(QStringLiteral("Datenbankfehler bei SetFieldValue"))) << log().toStdString();
}

TEST_P(EditTest, AQueryRowIsLockedWhenItsRecordInTheRegisteredTableIs)
{
    DbTableDef def(QStringLiteral("Belege"));
    def.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
    def.addField(QStringLiteral("Text"), DbFieldType::String, 20);
    def.setPrimaryKey({QStringLiteral("DatasetID")}, QStringLiteral("DatasetID"));
    ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
    for (const char *text : {"eins", "zwei", "drei"})
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Belege (Text) VALUES (?)"), {QString::fromLatin1(text)}));
    tIniVarFile *settings = GetTableSettingsByFileName(QStringLiteral("Belege"));
    ASSERT_NE(settings, nullptr);
    // Maps the column DatasetID under SQLUPDATE for Belege. The lock check uses this mapping to
    // carry a query row over to its table.
    settings->MainFile()->WriteString(QStringLiteral("SQLUPDATE"), QStringLiteral("DATASETID"),
                                      QStringLiteral("DatasetID"));

    // This station edits record 2.
    DbTable editing(db.get());
    editing.setTableName(QStringLiteral("Belege"));
    ASSERT_TRUE(editing.open());
    ASSERT_TRUE(editing.locate({QStringLiteral("DatasetID")}, {2}));
    ASSERT_TRUE(editing.edit());

    // Another station shows the rows in a query; its registered table stands on record 1.
    std::unique_ptr<DbDatabase> second = handle->openDatabase();
    ASSERT_TRUE(second);
    DbTable registered(second.get());
    // The lock check looks up the table component by this TB_ name.
    registered.setObjectName(QStringLiteral("TB_Belege"));
    registered.setTableName(QStringLiteral("Belege"));
    ASSERT_TRUE(registered.open());
    DbQuery query(second.get());
    query.setSql(QStringLiteral("SELECT * FROM \"Belege\" ORDER BY DatasetID"));
    ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
    // The lock check moves the registered table to the query row's DatasetID, 1 here and 2 after
    // next, and then tests that record's lock. Only record 2 is being edited.
    EXPECT_FALSE(RecordIsLocked(&query, false));
    EXPECT_EQ(GetFieldInteger(&registered, QStringLiteral("DatasetID")), 1);
    ASSERT_TRUE(query.next());
    EXPECT_TRUE(RecordIsLocked(&query, false));
    EXPECT_EQ(GetFieldInteger(&registered, QStringLiteral("DatasetID")), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("Der Datensatz in Tabelle Belege ist gesperrt (2)")))
        << log().toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_FALSE(RecordIsLocked(&query, false));
    ASSERT_TRUE(editing.post());
    FreeTableSettings();
}

class AccessTest : public EditTest {
protected:
    void SetUp() override
    {
        EditTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bus = std::make_unique<TMessageController>();
        settings = std::make_unique<tZeb_IniFile>(dir.filePath(QStringLiteral("Adressen.INI")), true, false, false);
        // The access tests all work on the first address record.
        ASSERT_TRUE(addresses->first());
    }

    void TearDown() override
    {
        frame.reset();
        bus.reset();
        settings.reset();
        EditTest::TearDown();
    }

    void writeSecret(const QString &key, const QString &plain)
    {
        settings->WriteString(QStringLiteral("SECURITY"), key, Scramble(plain, SecretKeyFor(key)));
    }

    // The password dialog answers these entries one after the other, then Cancel.
    void answerPasswords(const QStringList &entries)
    {
        // The queue is shared, so every call of the stored function consumes the same entries.
        // Each prompt is recorded, and an empty queue answers nullopt, which stands for Cancel.
        auto queue = std::make_shared<QStringList>(entries);
        SetPasswordEntryFunction([this, queue](const QString &prompt) -> std::optional<QString> {
            prompts << prompt;
            if (queue->isEmpty())
                return std::nullopt;
            return queue->takeFirst();
        });
    }

    std::unique_ptr<TMessageController> bus;
    std::unique_ptr<AccessHandler> frame;
    std::unique_ptr<tZeb_IniFile> settings;
    QStringList prompts;
};

// flags is what the frame answers to CHECKACCESS, editStations is the enciphered EditStations
// list, and allowed is the expected result of the edit check.
struct StationCase {
    const char *flags;
    const char *editStations;
    bool allowed;
};

TEST_P(AccessTest, StationsListedInEditStationsAreRefusedWithoutPassword)
{
    // On this station, the lists "5,7" and "" allow the edit while "1,5" refuses it. An entry
    // naming the user tester also refuses, and so does "0". The flags "1,0,1" refuse even with an
    // empty list. With empty flags, the station list alone decides.
    const StationCase cases[] = {
        {"1,1,1", "", true},   {"1,1,1", "5,7", true}, {"1,1,1", "1,5", false}, {"1,1,1", "5, tester", false},
        {"1,1,1", "0", false}, {"1,0,1", "", false},   {"", "2", true},         {"", "1", false},
    };
    for (const StationCase &c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " / " + c.editStations);
        // A new frame for each case starts its asked counter at zero.
        frame = std::make_unique<AccessHandler>(QStringLiteral("Adressen"), QString::fromLatin1(c.flags));
        writeSecret(QStringLiteral("EditStations"), QString::fromLatin1(c.editStations));
        EXPECT_EQ(CheckAccess(addresses.get(), settings.get(), ACCESS_EDIT), c.allowed);
        EXPECT_EQ(frame->asked, 1);
    }
    // No ActionPW entry was written, so each refusal logs that no password is set.
    EXPECT_TRUE(log().contains(QStringLiteral("ist kein Passwort eingerichtet. Zugriff verweigert.")))
        << log().toStdString();
    // The other actions read their own lists.
    frame = std::make_unique<AccessHandler>(QStringLiteral("Adressen"), QStringLiteral("1,1,1"));
    writeSecret(QStringLiteral("EditStations"), QStringLiteral("1"));
    // Add and delete ignore EditStations. Each of them reads its own list, and DeleteStations then
    // refuses the delete.
    EXPECT_TRUE(CheckAccess(addresses.get(), settings.get(), ACCESS_ADD));
    EXPECT_TRUE(CheckAccess(addresses.get(), settings.get(), ACCESS_DELETE));
    writeSecret(QStringLiteral("DeleteStations"), QStringLiteral("1"));
    EXPECT_FALSE(CheckAccess(addresses.get(), settings.get(), ACCESS_DELETE));
    // Stored in clear the list means nothing: it is not enciphered.
    settings->WriteString(QStringLiteral("SECURITY"), QStringLiteral("AddStations"), QStringLiteral("1"));
    EXPECT_TRUE(CheckAccess(addresses.get(), settings.get(), ACCESS_ADD));
}

TEST_P(AccessTest, TheActionPasswordOpensAListedStation)
{
    frame = std::make_unique<AccessHandler>(QStringLiteral("Adressen"), QStringLiteral("1,1,1"));
    writeSecret(QStringLiteral("EditStations"), QStringLiteral("1"));
    writeSecret(QStringLiteral("ActionPW"), QStringLiteral("Geheim"));
    StartLogging();
    // LOG_EDIT is switched on so that the blocked edit is written to the log. The old levels are
    // restored at the end.
    const quint32 levels = ExchangeLogLevels(GetLogLevels() | (1u << LOG_EDIT));

    answerPasswords({QStringLiteral("geheim")});
    // The stored password "Geheim" accepts the entry "geheim", so the comparison ignores case.
    EXPECT_TRUE(CheckAccess(addresses.get(), settings.get(), ACCESS_EDIT));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("Bitte das Passwort für "))) << prompts[0].toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Edit blocked Table:<Adressen> Key:<1>"))) << log().toStdString();

    prompts.clear();
    answerPasswords({QStringLiteral("falsch")});
    EXPECT_FALSE(CheckAccess(addresses.get(), settings.get(), ACCESS_EDIT));
    // A wrong entry asks again. The empty queue then cancels, and the check fails.
    EXPECT_EQ(prompts.size(), 2); // the wrong entry, then Cancel
    EXPECT_TRUE(log().contains(QStringLiteral("Falsches Passwort für Benutzer tester.")));

    // Cancelling the very first prompt refuses the access.
    answerPasswords({});
    EXPECT_FALSE(CheckAccess(addresses.get(), settings.get(), ACCESS_EDIT));
    ExchangeLogLevels(levels);
}

KALVO_INSTANTIATE_ENGINES(EditTest);
KALVO_INSTANTIATE_ENGINES(AccessTest);

} // namespace
