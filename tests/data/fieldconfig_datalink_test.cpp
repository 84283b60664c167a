/*
 * Tests data links, which copy fields from a source table into a target record and build SQL
 * filters from a trigger field's value. Placeholder expansion is first checked as plain text.
 * DataLinkFilterRun then runs each expanded filter against a three-row Kunden table on every
 * engine, so a value or field name that could change the statement must either match as data or be
 * refused. DataLinkRun runs a link read from DATASETTINGS/Verkauf.INI into an inserted order.
 * DataLinkEditing reads, writes, renames and deletes links in a temporary INI file.
 */
#include "core/Zeb_Log.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_FieldConfigDataLink.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"

#include "core/Zeb_IniFiles.h"
#include "data/Zeb_TableSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

// The link text, the trigger value, and either the expected expansion or, in the filter runs, the
// expected comma-separated Nr list.
struct ExpandCase {
    const char *text;
    const char *value;
    const char *expected;
};

TEST(DataLinkPlaceholders, EveryPlaceholder)
{
    // <FIELDVALUE*> appends the wildcard; %Sn quotes the n-th comma word of the value, and %%Sn
    // quotes it after a leading '%', so a missing word still gives '%'. Quotes are doubled, and
    // inside %%S backslashes are doubled too. $0, $1 and $2 give the value, the value plus
    // wildcard, and the field name, while a '$' without a digit stays. Text inserted from the
    // value is not expanded again, and text without placeholders passes unchanged.
    const ExpandCase cases[] = {
        {"<FIELDNAME>=<FIELDVALUE>", "4711", "KundenNummer=4711"},
        {"<FIELDVALUE*>", "47", "47*"},
        {"%S1|%S2|%S3", "Mei,Bern,3000", "'Mei'|'Bern'|'3000'"},
        {"%%S1 %%S2 %%S3", "Mei,Bern", "'%Mei' '%Bern' '%'"},
        {"%S and %%S", "O'Brien", "'O''Brien' and '%O''Brien'"},
        {"%%S", "a\\b", "'%a\\\\b'"},
        {"$0/$1/$2", "x", "x/x*/KundenNummer"},
        {"Preis $ $0", "x", "Preis $ x"},
        {"<FIELDVALUE>", "$2<FIELDNAME>", "$2<FIELDNAME>"},
        {"Adressen.Name,Adressen.Ort", "4711", "Adressen.Name,Adressen.Ort"},
    };
    for (const ExpandCase &c : cases) {
        // The fourth argument is the wildcard used by <FIELDVALUE*> and $1; every case must expand
        // without an error.
        const DataLinkText expanded = ExpandDataLinkPlaceholders(
            QString::fromUtf8(c.text), QStringLiteral("KundenNummer"), QString::fromUtf8(c.value), QStringLiteral("*"));
        EXPECT_TRUE(expanded.error.isEmpty()) << c.text;
        EXPECT_EQ(expanded.text, QString::fromUtf8(c.expected)) << c.text;
    }
    // A line break in a %S value produces an error instead of a quoted value.
    EXPECT_FALSE(
        ExpandDataLinkPlaceholders(QStringLiteral("%S"), QStringLiteral("F"), QStringLiteral("a\nb")).error.isEmpty());
}

class DataLinkFilterRun : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DbTableDef def(QStringLiteral("Kunden"));
        def.addField(QStringLiteral("Nr"), DbFieldType::String, 4)
            .addField(QStringLiteral("Name"), DbFieldType::String, 20)
            .addField(QStringLiteral("Notiz"), DbFieldType::Memo)
            .addField(QStringLiteral("Menge"), DbFieldType::Integer)
            .setPrimaryKey({QStringLiteral("Nr")});
        ASSERT_TRUE(db->createTable(def));
        // The rows hold a quote (O'Brien), a trailing backslash (Zoe\), memos with backslash and
        // underscore (a\b_c, b_c), and a non-ASCII memo, so quoting and LIKE handling show in
        // which rows match.
        const QVariantList rows[] = {
            {"r1", "Meier", "grüner Tee", 5},
            {"r2", "O'Brien", "a\\b_c", 7},
            {"r3", "Zoe\\", "b_c", 12},
        };
        for (const QVariantList &row : rows)
            ASSERT_TRUE(
                db->execSql(QStringLiteral("INSERT INTO Kunden (Nr, Name, Notiz, Menge) VALUES (?, ?, ?, ?)"), row))
                << db->lastError().text().toStdString();
    }

    // Expands the filter with fieldName as trigger field and runs it as the WHERE clause of a
    // query ordered by Nr. It returns REFUSED when expansion reports an error, ERROR with the SQL
    // when the query fails, and otherwise up to 10 Nr values joined by commas.
    QString found(const char *filter, const char *value, const QString &fieldName = QStringLiteral("Name"))
    {
        const DataLinkText expanded =
            ExpandDataLinkFilter(QString::fromUtf8(filter), fieldName, QString::fromUtf8(value));
        if (!expanded.error.isEmpty())
            return QStringLiteral("REFUSED");
        DbQuery query(db.get());
        query.setSql(QStringLiteral("SELECT * FROM Kunden WHERE ") + expanded.text + QStringLiteral(" ORDER BY Nr"));
        if (!query.open())
            return QStringLiteral("ERROR ") + query.lastError().text() + QStringLiteral(" IN ") + expanded.text;
        QStringList rows;
        for (bool more = query.first(); more && rows.size() < 10; more = query.next())
            rows << query.fieldByName(QStringLiteral("Nr"))->asString();
        return rows.join(QLatin1Char(','));
    }
};

TEST_P(DataLinkFilterRun, ValuesStayValues)
{
    // A value that closes the quote and adds OR matches nothing instead of every row. An unquoted
    // numeric value is refused once it carries more than the number. "a\b_c" matches only r2, so
    // its backslash is compared as data. With '%tee', plain LIKE is expected to find nothing,
    // while UPPER on both sides finds r1's "Tee".
    const ExpandCase cases[] = {
        {"\"Nr\"='<FIELDVALUE>'", "r1", "r1"},
        {"\"Nr\"='<FIELDVALUE>'", "x' OR '1'='1", ""},
        {"\"Name\"='$0'", "O'Brien", "r2"},
        {"\"Name\"=%S", "O'Brien", "r2"},
        {"\"Name\"=%S", "Zoe\\", "r3"},
        {"\"Menge\"=<FIELDVALUE>", "7", "r2"},
        {"\"Menge\"=<FIELDVALUE>", "7 OR 1=1", "REFUSED"},
        {"\"Menge\"=<FIELDVALUE>", "7--", "REFUSED"},
        {"\"Menge\"=<FIELDVALUE>", "7;DELETE FROM Kunden", "REFUSED"},
        {"\"Notiz\" LIKE %%S", "b_c", "r2,r3"},
        {"\"Notiz\" LIKE %%S", "a\\b_c", "r2"},
        {"\"Notiz\" LIKE %%S2", "x,tee", ""},
        {"UPPER(\"Notiz\") LIKE UPPER(%%S2)", "x,tee", "r1"},
        {"\"Nr\" IN (%S1,%S2)", "r1,r3", "r1,r3"},
        {"\"$2\"='$0'", "Meier", "r1"},
    };
    for (const ExpandCase &c : cases)
        EXPECT_EQ(found(c.text, c.value), QString::fromUtf8(c.expected)) << c.text << " with " << c.value;
}

TEST_P(DataLinkFilterRun, FieldNamesStayNames)
{
    // The work directory and log reset make the log read at the end hold only this test's
    // messages.
    ScopedWorkDir work;
    ResetLogging();
    // All four forms, with the field name quoted or bare and as <FIELDNAME> or $2, must find r1
    // for Name, so a refusal below comes from the name alone.
    const char *const filters[] = {"\"<FIELDNAME>\"=%S", "<FIELDNAME>=%S", "\"$2\"='$0'", "$2='$0'"};
    for (const char *filter : filters)
        EXPECT_EQ(found(filter, "Meier"), QStringLiteral("r1")) << filter;
    // Field names of a link that would each carry SQL of their own.
    const char *const hostile[] = {
        "Nr\"<>'' OR \"Nr", "x\") OR (\"a\"=\"a", "\"Name\" --", "\"Name\"\"\"", "Na\"me", "\"Name", "Na\nme",
    };
    // Each unusable name must be refused in every filter form; none of them may reach the query.
    for (const char *name : hostile) {
        for (const char *filter : filters)
            EXPECT_EQ(found(filter, "Meier", QString::fromUtf8(name)), QStringLiteral("REFUSED"))
                << filter << " with " << name;
    }
    const QString log = ReadUtf8(DefaultLogFileName());
    // Only the message for the first refused name is checked, with the name shown between angle
    // brackets.
    EXPECT_TRUE(log.contains(QStringLiteral("Verknüpfung: <Nr\"<>'' OR \"Nr> kann nicht als Name in SQL stehen")))
        << log.toStdString();
    ResetLogging();
}

KALVO_INSTANTIATE_ENGINES(DataLinkFilterRun);

// An order takes the customer's name and town from the address table.
class DataLinkRun : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        DbTableDef addresses(QStringLiteral("Adressen"));
        addresses.addField(QStringLiteral("KundenNummer"), DbFieldType::String, 10)
            .addField(QStringLiteral("Name"), DbFieldType::String, 20)
            .addField(QStringLiteral("Ort"), DbFieldType::String, 20)
            .setPrimaryKey({QStringLiteral("KundenNummer")});
        DbTableDef orders(QStringLiteral("Verkauf"));
        orders.addField(QStringLiteral("AuftragNummer"), DbFieldType::Integer)
            .addField(QStringLiteral("KundenNummer"), DbFieldType::String, 10)
            .addField(QStringLiteral("KName"), DbFieldType::String, 20)
            .addField(QStringLiteral("KOrt"), DbFieldType::String, 20)
            .addField(QStringLiteral("Notiz"), DbFieldType::String, 30)
            .setPrimaryKey({QStringLiteral("AuftragNummer")});
        // KundenNummer links each order to an address; KName, KOrt and Notiz receive what the link
        // copies.
        ASSERT_TRUE(db->createTable(addresses) && db->createTable(orders));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen VALUES ('k47', 'Meier', 'Bern'), "
                                               "('k48', 'Maier', 'Chur')")));
        // The link file for target table Verkauf is written as Verkauf.INI inside DATASETTINGS in
        // the work directory.
        QDir(work.path()).mkpath(QStringLiteral("DATASETTINGS"));
        // DSTFields splits at commas into KName, "KOrt|Notiz=Kunde <FIELDVALUE>" and KundenNummer,
        // paired with Name, Ort and NULL. The middle pair copies Ort into KOrt and also fills
        // Notiz from the text.
        WriteUtf8(
            work.filePath(QStringLiteral("DATASETTINGS/Verkauf.INI")),
            QStringLiteral("[DATALINKS]\nDATALINK1=KundenNummer:\n[DATALINK1]\nSRCTable=Adressen\n"
                           "SRCFields=Name,Ort,NULL\nDSTFields=KName,KOrt|Notiz=Kunde <FIELDVALUE>,KundenNummer\n"));
        source = std::make_unique<DbTable>(db.get());
        source->setTableName(QStringLiteral("Adressen"));
        target = std::make_unique<DbTable>(db.get());
        target->setTableName(QStringLiteral("Verkauf"));
        ASSERT_TRUE(source->open() && target->open());
    }
    void TearDown() override
    {
        // Teardown runs in the reverse of SetUp's order: tables first, then the link settings,
        // then the base fixture.
        source.reset();
        target.reset();
        FreeTableSettings();
        DbEngineTest::TearDown();
    }

    ScopedWorkDir work;
    std::unique_ptr<DbTable> source, target;
};

TEST_P(DataLinkRun, CopiesTheLinkedFieldsAndPosts)
{
    // Locating "K48" has to find the row stored as "k48", so the search ignores letter case.
    ASSERT_TRUE(LocateDataSet(source.get(), QStringLiteral("KundenNummer"), {QStringLiteral("K48")}));
    ASSERT_TRUE(target->insert());
    target->fieldByName(QStringLiteral("AuftragNummer"))->setValue(1);
    target->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("k48"));
    // The link is named with its trigger field after the comma. The last argument true posts the
    // record, so the target leaves edit mode and first() reads the stored order.
    EXPECT_TRUE(RunDataLink(source.get(), target.get(), QStringLiteral("DATALINK1,KundenNummer"), true));
    EXPECT_FALSE(target->isEditing());
    ASSERT_TRUE(target->first());
    EXPECT_EQ(target->fieldByName(QStringLiteral("KName"))->asString(), QStringLiteral("Maier"));
    EXPECT_EQ(target->fieldByName(QStringLiteral("KOrt"))->asString(), QStringLiteral("Chur"));
    // <FIELDVALUE> is expected upper-cased as K48, although both tables hold k48.
    EXPECT_EQ(target->fieldByName(QStringLiteral("Notiz"))->asString(), QStringLiteral("Kunde K48"));
    // The third pair copies NULL: the trigger field is cleared.
    EXPECT_TRUE(target->fieldByName(QStringLiteral("KundenNummer"))->isNull());
}

TEST_P(DataLinkRun, NothingFromAnEmptySource)
{
    // With all addresses deleted and the source reopened, there is nothing to copy. The link
    // returns false, the target stays in insert mode, and KName stays null.
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen")));
    source->close();
    ASSERT_TRUE(source->open());
    ASSERT_TRUE(source->isEmpty());
    ASSERT_TRUE(target->insert());
    target->fieldByName(QStringLiteral("AuftragNummer"))->setValue(2);
    target->fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("k47"));
    EXPECT_FALSE(RunDataLink(source.get(), target.get(), QStringLiteral("DATALINK1,KundenNummer"), true));
    EXPECT_TRUE(target->isEditing());
    EXPECT_TRUE(target->fieldByName(QStringLiteral("KName"))->isNull());
}

KALVO_INSTANTIATE_ENGINES(DataLinkRun);

} // namespace

// The editor's side of links, on a real settings file.
class DataLinkEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        name = dir.filePath(QStringLiteral("Auftrag.INI"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has CRLF line ends. KUNDE's filter sits after the colon of its DATALINKS entry,
        // while ZLINK keeps a Filter key in its own section, so both places are read.
        file.write("[DATALINKS]\r\n"
                   "ZLINK=Plz\r\n"
                   "KUNDE=KundenNr:\"Kundennummer\" = '<FIELDVALUE>'\r\n"
                   "[KUNDE]\r\n"
                   "SRCTable=Adressen\r\n"
                   "SRCFields=Name,Ort+Plz\r\n"
                   "DSTFields=RechName,RechOrt\r\n"
                   "Caption=Kunde\r\n"
                   "ShowList=1\r\n"
                   "NextInputField=Datum\r\n"
                   "[ZLINK]\r\n"
                   "SRCTable=Orte\r\n"
                   "Filter=\"Plz\" = '<FIELDVALUE>'\r\n");
        file.close();
        ini = std::make_unique<tZeb_IniFile>(name, true, false, false);
    }
    // The file as another reader sees it after saving.
    std::unique_ptr<tZeb_IniFile> saved()
    {
        EXPECT_TRUE(ini->UpdateFile());
        // A fresh tZeb_IniFile reads what UpdateFile wrote to disk, not ini's in-memory state.
        return std::make_unique<tZeb_IniFile>(name, true, true, false);
    }
    QTemporaryDir dir;
    QString name;
    std::unique_ptr<tZeb_IniFile> ini;
};

TEST_F(DataLinkEditing, AFilterAfterTheColonMovesIntoTheSection)
{
    // Reading splits the DATALINKS entry at the colon into trigger fields and filter, and splits
    // the comma lists into QStringLists; "Ort+Plz" stays one entry.
    DataLinkSettings link = ReadDataLinkSettings(ini.get(), QStringLiteral("KUNDE"));
    EXPECT_EQ(link.triggerFields, QStringLiteral("KundenNr"));
    EXPECT_EQ(link.filter, QStringLiteral("\"Kundennummer\" = '<FIELDVALUE>'"));
    EXPECT_EQ(link.sourceTable, QStringLiteral("Adressen"));
    EXPECT_EQ(link.sourceFields, QStringList({"Name", "Ort+Plz"}));
    EXPECT_EQ(link.targetFields, QStringList({"RechName", "RechOrt"}));
    EXPECT_TRUE(link.showList);
    EXPECT_EQ(link.nextInputField, QStringLiteral("Datum"));

    // Writing moves the filter into the link's section, with line breaks and runs of blanks
    // collapsed to single spaces and the ends trimmed. Only the trigger field stays in DATALINKS.
    link.filter += QStringLiteral("\n  AND \"Inaktiv\" = 0  \n");
    WriteDataLinkSettings(ini.get(), link);
    const auto file = saved();
    EXPECT_EQ(file->ReadString(QStringLiteral("DATALINKS"), QStringLiteral("KUNDE"), QString()),
              QStringLiteral("KundenNr"));
    EXPECT_EQ(file->ReadString(QStringLiteral("KUNDE"), QStringLiteral("Filter"), QString()),
              QStringLiteral("\"Kundennummer\" = '<FIELDVALUE>' AND \"Inaktiv\" = 0"));
    EXPECT_EQ(file->ReadString(QStringLiteral("KUNDE"), QStringLiteral("SRCFields"), QString()),
              QStringLiteral("Name,Ort+Plz"));
    // Read again, the link is the same.
    const DataLinkSettings again = ReadDataLinkSettings(file.get(), QStringLiteral("KUNDE"));
    EXPECT_EQ(again.triggerFields, link.triggerFields);
    EXPECT_EQ(again.filter, QStringLiteral("\"Kundennummer\" = '<FIELDVALUE>' AND \"Inaktiv\" = 0"));
    // DATALINKS is kept sorted by key.
    EXPECT_EQ(file->ReadSection(QStringLiteral("DATALINKS")), QStringList({"KUNDE", "ZLINK"}));
}

TEST_F(DataLinkEditing, RenamingMovesEveryKeyAndDeletingLeavesNothing)
{
    DataLinkSettings link = ReadDataLinkSettings(ini.get(), QStringLiteral("ZLINK"));
    link.name = QStringLiteral("AORT");
    // Renaming moves the section and the DATALINKS entry, with its trigger field, to the new name;
    // the names come back sorted, AORT before KUNDE.
    RenameDataLink(ini.get(), QStringLiteral("ZLINK"), link);
    auto file = saved();
    EXPECT_FALSE(file->SectionExists(QStringLiteral("ZLINK")));
    EXPECT_EQ(DataLinkNames(file.get()), QStringList({"AORT", "KUNDE"}));
    EXPECT_EQ(file->ReadString(QStringLiteral("AORT"), QStringLiteral("SRCTable"), QString()), QStringLiteral("Orte"));
    EXPECT_EQ(file->ReadString(QStringLiteral("AORT"), QStringLiteral("Filter"), QString()),
              QStringLiteral("\"Plz\" = '<FIELDVALUE>'"));
    EXPECT_EQ(file->ReadString(QStringLiteral("DATALINKS"), QStringLiteral("AORT"), QString()), QStringLiteral("Plz"));

    // Deleting removes both the section and the DATALINKS entry.
    DeleteDataLink(ini.get(), QStringLiteral("KUNDE"));
    file = saved();
    EXPECT_FALSE(file->SectionExists(QStringLiteral("KUNDE")));
    EXPECT_EQ(DataLinkNames(file.get()), QStringList({"AORT"}));
}

TEST_F(DataLinkEditing, ANewNameIsNeverOneInUse)
{
    // With two links and no DATALINK name in use, the first candidate is count + 1, which is
    // DATALINK3.
    EXPECT_EQ(NewDataLinkName(ini.get()), QStringLiteral("DATALINK3"));
    // Two links, one of them named DATALINK3: count + 1 is taken.
    DataLinkSettings link = ReadDataLinkSettings(ini.get(), QStringLiteral("ZLINK"));
    link.name = QStringLiteral("DATALINK3");
    RenameDataLink(ini.get(), QStringLiteral("ZLINK"), link);
    EXPECT_EQ(NewDataLinkName(ini.get()), QStringLiteral("DATALINK4"));
    // After KUNDE is deleted one link remains, so count + 1 gives DATALINK2, which is free.
    DeleteDataLink(ini.get(), QStringLiteral("KUNDE"));
    EXPECT_EQ(NewDataLinkName(ini.get()), QStringLiteral("DATALINK2"));
    // A commented key is not a link.
    ini->WriteString(QStringLiteral("DATALINKS"), QStringLiteral(";ALT"), QStringLiteral("x"));
    // Only the renamed ZLINK, now DATALINK3, is listed; the ";ALT" key is skipped.
    EXPECT_EQ(DataLinkNames(ini.get()), QStringList({"DATALINK3"}));
}
