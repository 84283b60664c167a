// The business tables as declared: created on both engines, every field kind
// stored and read back, the unique business keys, and the domain database
// module that creates, extends, opens and links them.
#include "DomainTestSupport.h"

#include "data/Zeb_DataSource.h"
#include "data/engine/Zeb_DbTable.h"

#include <QDir>

namespace {

class CatalogueTest : public DbEngineTest {
protected:
    ScopedWorkDir work{1};
};

TEST_P(CatalogueTest, EveryTableIsCreatedAsDeclared)
{
    // The catalogue declares 20 tables. Each must validate, be created, and read back with exactly
    // its declared fields and indexes, so the stored definition matches the declaration on either
    // engine.
    ASSERT_EQ(KalvoCatalogue().size(), 20);
    for (const KalvoTableEntry &entry : KalvoCatalogue()) {
        SCOPED_TRACE(entry.tableName().toStdString());
        EXPECT_EQ(entry.def.validate(), QString());
        ASSERT_TRUE(db->createTable(entry.def)) << db->lastError().text().toStdString();
        const std::optional<DbTableDef> stored = db->tableDef(entry.tableName());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->fields(), entry.def.fields());
        EXPECT_EQ(stored->indexes(), entry.def.indexes());
        // Every table carries an AutoInc DatasetID, and every Money field keeps at least two
        // decimals.
        ASSERT_NE(entry.def.field(QStringLiteral("DatasetID")), nullptr);
        EXPECT_EQ(entry.def.field(QStringLiteral("DatasetID"))->type, DbFieldType::AutoInc);
        for (const DbFieldDef &field : entry.def.fields())
            if (field.type == DbFieldType::Money)
                EXPECT_GE(field.decimals, 2) << field.name.toStdString();
    }
    // Twenty tables after twenty creates means no two catalogue entries share a table name.
    EXPECT_EQ(db->tableNames().size(), 20);
}

TEST_P(CatalogueTest, EveryFieldKindComesBackAsStored)
{
    // The cases cover plain and multi-line text with non-ASCII characters, booleans both ways, a
    // date, a timestamp with milliseconds, an integer, a float, and positive and negative Money
    // with four decimals.
    CreateCatalogueTables(*db, {QStringLiteral("Verkauf")});
    const QDateTime stamp(QDate(2025, 3, 14), QTime(9, 30, 15, 250));
    struct Case {
        const char *field;
        QVariant value;
    };
    const QList<Case> cases{
        {"AuftragNummer", QStringLiteral("25001")},
        {"RechnungName2", QStringLiteral("Frau\nDr. Regula Aebischer\nZürich – «Teestube»")},
        {"Offerte", true},
        {"Liefersperre", false},
        {"DatumEingang", QDate(2025, 3, 14)},
        {"STATUSDATUM", stamp},
        {"ETZEIT", 12},
        {"MwstSatz", 8.1},
        {"Brutto", QVariant::fromValue(*Money::fromString(QStringLiteral("1234567.8901")))},
        {"Netto", QVariant::fromValue(*Money::fromString(QStringLiteral("-0.0500")))},
    };
    {
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Verkauf"));
        ASSERT_TRUE(table.open());
        ASSERT_TRUE(table.insert());
        for (const Case &c : cases)
            ASSERT_TRUE(table.fieldByName(QString::fromLatin1(c.field))->setValue(c.value)) << c.field;
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    // A second table object reads the row back, so each value is compared after a full store and
    // load rather than from the insert buffer.
    DbTable again(db.get());
    again.setTableName(QStringLiteral("Verkauf"));
    ASSERT_TRUE(again.open());
    ASSERT_FALSE(again.isEmpty());
    // The timestamp must keep its 250 milliseconds, and Money its four decimals.
    for (const Case &c : cases)
        EXPECT_EQ(again.fieldByName(QString::fromLatin1(c.field))->value(), c.value) << c.field;
    // 1234567.8901 is held as 12345678901 units, that is, in ten-thousandths.
    EXPECT_EQ(again.fieldByName(QStringLiteral("Brutto"))->asMoney().units(), 12345678901LL);
    // DatasetID is filled in on post, although no case set it.
    EXPECT_GT(again.fieldByName(QStringLiteral("DatasetID"))->asInteger(), 0);
}

TEST_P(CatalogueTest, BusinessKeysAreUnique)
{
    struct Case {
        const char *table;
        const char *field;
    };
    // Each business key rejects a duplicate. The second post of "4711" fails with
    // DBERR_KEY_VIOLATION, cancel drops the pending insert, and one row remains.
    for (const Case &c :
         {Case{"Verkauf", "AuftragNummer"}, Case{"OPListe", "RechnungNr"}, Case{"Adressen", "KundenNummer"},
          Case{"Lager", "Artikelnummer"}, Case{"Stammdaten", "Schluessel"}}) {
        SCOPED_TRACE(c.table);
        CreateCatalogueTables(*db, {QString::fromLatin1(c.table)});
        DbTable table(db.get());
        table.setTableName(QString::fromLatin1(c.table));
        ASSERT_TRUE(table.open());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(table.insert());
            ASSERT_TRUE(table.fieldByName(QString::fromLatin1(c.field))->setValue(QStringLiteral("4711")));
            if (i == 0) {
                ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
            } else {
                EXPECT_FALSE(table.post());
                EXPECT_EQ(table.lastError().code(), DBERR_KEY_VIOLATION);
                table.cancel();
            }
        }
        EXPECT_EQ(table.recordCount(), 1);
    }
}

TEST_P(CatalogueTest, AddedFieldsJoinTableAndDictionary)
{
    // This bare Postleitzahlen table, holding one row, lacks four of the declared fields.
    DbTableDef narrow(QStringLiteral("Postleitzahlen"));
    narrow.addField(QStringLiteral("Postleitzahl"), DbFieldType::String, 10);
    narrow.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
    narrow.setPrimaryKey({QStringLiteral("DatasetID")});
    ASSERT_TRUE(db->createTable(narrow));
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Postleitzahlen\" (\"Postleitzahl\") VALUES ('3011')")));
    const DbTableDef declared = CatalogueEntryOfTable(QStringLiteral("Postleitzahlen"))->def;
    const QList<DbFieldDef> missing = MissingDeclaredFields(declared, narrow);
    ASSERT_EQ(missing.size(), 4);
    // addFields adds just those columns. Afterwards nothing is missing, and Ort has its declared
    // size of 60.
    ASSERT_TRUE(db->addFields(QStringLiteral("Postleitzahlen"), missing)) << db->lastError().text().toStdString();
    const std::optional<DbTableDef> extended = db->tableDef(QStringLiteral("Postleitzahlen"));
    ASSERT_TRUE(extended);
    EXPECT_TRUE(MissingDeclaredFields(declared, *extended).isEmpty());
    EXPECT_EQ(extended->field(QStringLiteral("Ort"))->size, 60);

    // A field it has, an auto-increment or a required field is refused and
    // changes nothing.
    DbFieldDef required{QStringLiteral("Pflicht"), DbFieldType::String, 5, 0, true, QString()};
    // The first list holds the second declared field, which the table now has. All three refusals
    // report DBERR_BAD_VALUE.
    for (const QList<DbFieldDef> &refused :
         {QList<DbFieldDef>{declared.fields().value(1)}, QList<DbFieldDef>{required},
          QList<DbFieldDef>{DbFieldDef{QStringLiteral("Zweite"), DbFieldType::AutoInc, 0, 0, false, QString()}}}) {
        EXPECT_FALSE(db->addFields(QStringLiteral("Postleitzahlen"), refused));
        EXPECT_EQ(db->lastError().code(), DBERR_BAD_VALUE);
    }
    // The new column takes values by its declared type; the row kept its own.
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Postleitzahlen"));
    ASSERT_TRUE(table.open());
    EXPECT_EQ(table.recordCount(), 1);
    // Editing the old row can set the new Ort column, while its Postleitzahl stays 3011.
    ASSERT_TRUE(table.edit());
    ASSERT_TRUE(table.fieldByName(QStringLiteral("Ort"))->setValue(QStringLiteral("Bern")));
    ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    EXPECT_EQ(table.fieldByName(QStringLiteral("Postleitzahl"))->asString(), QStringLiteral("3011"));
}

KALVO_INSTANTIATE_ENGINES(CatalogueTest);

TEST_P(DomainModuleTest, StartCreatesEveryTableAndOpensTheDeclaredOnes)
{
    // LOGLEVEL=ALL lets the log checks below see every message the start writes.
    startModule(QStringLiteral("[DEBUG]\nLOGLEVEL=ALL\n"));
    // Each entry is reached by object name, which can differ from its table name. Its data source
    // is named DS_ plus the object name and wraps that same table, and the table's master source
    // is the master object's table, or null when the entry names no master.
    for (const KalvoTableEntry &entry : KalvoCatalogue()) {
        SCOPED_TRACE(entry.objectName.toStdString());
        EXPECT_TRUE(db->tableExists(entry.tableName()));
        DbTable *table = dbm->Table(entry.objectName);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->tableName(), entry.tableName());
        EXPECT_EQ(table->isOpen(), entry.openAtStart);
        TZebDataSource *source = dbm->DataSourceOfObject(entry.objectName);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->objectName(), QStringLiteral("DS_") + entry.objectName);
        EXPECT_EQ(source->DataSet(), table);
        EXPECT_EQ(table->masterSource(), entry.masterObject.isEmpty() ? nullptr : dbm->Table(entry.masterObject));
    }
    // These seven objects must be open right after start.
    const QStringList openAtStart{QStringLiteral("Postleitzahl"),  QStringLiteral("Preisstaffel"),
                                  QStringLiteral("Verkauf"),       QStringLiteral("VerkaufMaterial"),
                                  QStringLiteral("VerkaufStatus"), QStringLiteral("VerkaufDruckStatus"),
                                  QStringLiteral("EMAIL")};
    for (const QString &object : openAtStart)
        EXPECT_TRUE(dbm->Table(object)->isOpen()) << object.toStdString();
    // After start, e-mail history is on, neither message number 11010 nor 11014 was logged, and
    // VerkaufMaterial has an afterPost handler.
    EXPECT_TRUE(dbm->EMailHistoryEnabled);
    EXPECT_FALSE(logText().contains(QStringLiteral("No:11010"))) << logText().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("No:11014"))) << logText().toStdString();
    EXPECT_TRUE(dbm->Table(QStringLiteral("VerkaufMaterial"))->events.afterPost);

    // A second start on the same database creates nothing.
    dbm.reset();
    const QString before = logText();
    dbm = std::make_unique<TDBM1>();
    ASSERT_TRUE(dbm->StartUp());
    EXPECT_FALSE(logText().mid(before.size()).contains(QStringLiteral("CreateTable")));
}

TEST_P(DomainModuleTest, DetailsFollowTheirMaster)
{
    startModule();
    DbTable *orders = dbm->Table(QStringLiteral("Verkauf"));
    DbTable *lines = dbm->Table(QStringLiteral("VerkaufMaterial"));
    // Lines posted while an order is current take its AuftragNummer. A1 gets three lines, numbered
    // 10, 20 and 30, and A2 gets one.
    for (const QString &number : {QStringLiteral("A1"), QStringLiteral("A2")}) {
        ASSERT_TRUE(orders->insert());
        orders->fieldByName(QStringLiteral("AuftragNummer"))->setValue(number);
        ASSERT_TRUE(orders->post());
        for (int pos = 1; pos <= (number == QLatin1String("A1") ? 3 : 1); ++pos) {
            ASSERT_TRUE(lines->insert());
            lines->fieldByName(QStringLiteral("Posnummer"))->setValue(QString::number(pos * 10));
            ASSERT_TRUE(lines->post()) << lines->lastError().text().toStdString();
            EXPECT_EQ(lines->fieldByName(QStringLiteral("AuftragNummer"))->asString(), number);
        }
    }
    // Moving the order cursor re-filters the lines: three for A1 and one for A2.
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("A1")}));
    EXPECT_EQ(lines->recordCount(), 3);
    ASSERT_TRUE(orders->locate({QStringLiteral("AuftragNummer")}, {QStringLiteral("A2")}));
    EXPECT_EQ(lines->recordCount(), 1);

    // A table not opened at start opens on demand, its master first.
    DbTable *contacts = dbm->OpenCatalogueTable(QStringLiteral("Ansprechpartner"));
    // Opening Ansprechpartner also opens its master Adressen, and the table then counts as
    // enabled.
    ASSERT_NE(contacts, nullptr);
    EXPECT_TRUE(contacts->isOpen());
    EXPECT_TRUE(dbm->Table(QStringLiteral("Adressen"))->isOpen());
    EXPECT_TRUE(dbm->IsTableEnabled(contacts));
}

TEST_P(DomainModuleTest, ATableLackingDeclaredFieldsIsExtended)
{
    const DbTableDef declared = CatalogueEntryOfTable(QStringLiteral("Postleitzahlen"))->def;
    // Postleitzahlen is created with every declared field except HausNrBis and Strasse, and holds
    // one row.
    DbTableDef narrow(QStringLiteral("Postleitzahlen"));
    for (const DbFieldDef &field : declared.fields())
        if (field.name != QLatin1String("HausNrBis") && field.name != QLatin1String("Strasse"))
            narrow.addField(field);
    narrow.setPrimaryKey({QStringLiteral("DatasetID")});
    ASSERT_TRUE(db->createTable(narrow));
    ASSERT_TRUE(db->execSql(
        QStringLiteral("INSERT INTO \"Postleitzahlen\" (\"Postleitzahl\", \"Ort\") VALUES ('3011', 'Bern')")));
    // Stammdaten is opened only on demand: it is extended then.
    DbTableDef stamm(QStringLiteral("Stammdaten"));
    // This Stammdaten lacks the declared Gruppe and Beschreibung.
    stamm.addField(QStringLiteral("Schluessel"), DbFieldType::String, 40);
    stamm.addField(QStringLiteral("Wert"), DbFieldType::String, 255);
    stamm.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
    stamm.setPrimaryKey({QStringLiteral("DatasetID")});
    ASSERT_TRUE(db->createTable(stamm));

    // Start extends Postleitzahlen in place. Both fields appear, the row and its Ort survive, the
    // log names the added fields, and NeedsRestructure is false afterwards.
    startModule(QStringLiteral("[DEBUG]\nLOGLEVEL=ALL\n"));
    DbTable *codes = dbm->Table(QStringLiteral("Postleitzahl"));
    ASSERT_TRUE(codes->isOpen());
    EXPECT_NE(codes->findField(QStringLiteral("HausNrBis")), nullptr);
    EXPECT_NE(codes->findField(QStringLiteral("Strasse")), nullptr);
    EXPECT_EQ(codes->recordCount(), 1);
    EXPECT_EQ(codes->fieldByName(QStringLiteral("Ort"))->asString(), QStringLiteral("Bern"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Restruct Datatable: Postleitzahlen + Strasse,HausNrBis")))
        << logText().toStdString();
    EXPECT_FALSE(dbm->NeedsRestructure(codes));

    // Stammdaten is still narrow after start, and opening it on demand adds Gruppe and
    // Beschreibung.
    EXPECT_FALSE(db->tableDef(QStringLiteral("Stammdaten"))->field(QStringLiteral("Gruppe")));
    DbTable *stammdaten = dbm->OpenCatalogueTable(QStringLiteral("Stammdaten"));
    ASSERT_NE(stammdaten, nullptr);
    EXPECT_NE(stammdaten->findField(QStringLiteral("Gruppe")), nullptr);
    EXPECT_NE(stammdaten->findField(QStringLiteral("Beschreibung")), nullptr);
}

TEST_P(DomainModuleTest, ARestructuringScriptWinsOverTheCatalogue)
{
    const DbTableDef declared = CatalogueEntryOfTable(QStringLiteral("Postleitzahlen"))->def;
    // This Postleitzahlen lacks only HausNrBis.
    DbTableDef narrow(QStringLiteral("Postleitzahlen"));
    for (const DbFieldDef &field : declared.fields())
        if (field.name != QLatin1String("HausNrBis"))
            narrow.addField(field);
    narrow.setPrimaryKey({QStringLiteral("DatasetID")});
    ASSERT_TRUE(db->createTable(narrow));
    // A script named Restruct_<table>.sql in the work directory's SQLRestruct folder runs instead
    // of the catalogue's own extension. HausNrBis therefore gets the script's size of 12, and
    // Kanton is added as well.
    QDir().mkpath(work.filePath(QStringLiteral("SQLRestruct")));
    WriteUtf8(work.filePath(QStringLiteral("SQLRestruct/Restruct_Postleitzahlen.sql")),
              QStringLiteral("ALTER TABLE \"Postleitzahlen\" ADD \"HausNrBis\" VARCHAR(12);\n"
                             "ALTER TABLE \"Postleitzahlen\" ADD \"Kanton\" VARCHAR(2);\n"));
    startModule();
    DbTable *codes = dbm->Table(QStringLiteral("Postleitzahl"));
    ASSERT_TRUE(codes->isOpen());
    ASSERT_NE(codes->findField(QStringLiteral("Kanton")), nullptr);
    EXPECT_EQ(codes->findField(QStringLiteral("HausNrBis"))->size(), 12);
    // Start also leaves Restruct_Postleitzahlen_3.SQL in the Debug folder of the work directory.
    EXPECT_TRUE(QFile::exists(work.filePath(QStringLiteral("Debug/Restruct_Postleitzahlen_3.SQL"))));
}

TEST_P(DomainModuleTest, TheArticleTableTakesItsConfiguredName)
{
    // LAGERFileName under [LAGER] renames the table behind the Lager object, so Artikel is created
    // and Lager is not. The object still opens that table with the declared fields and the
    // Artikelnummer index.
    startModule(QStringLiteral("[LAGER]\nLAGERFileName=Artikel\n"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("Artikel")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Lager")));
    DbTable *articles = dbm->OpenCatalogueTable(QStringLiteral("Lager"));
    ASSERT_NE(articles, nullptr);
    EXPECT_EQ(articles->tableName(), QStringLiteral("Artikel"));
    EXPECT_NE(articles->findField(QStringLiteral("Liefaktiv5")), nullptr);
    EXPECT_NE(db->tableDef(QStringLiteral("Artikel"))->index(QStringLiteral("Artikelnummer")), nullptr);
}

// Runs every DomainModuleTest case once on each database engine.
KALVO_INSTANTIATE_ENGINES(DomainModuleTest);

} // namespace
