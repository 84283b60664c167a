/*
 * Exercises the database layer on each engine. It covers creating tables and reading their
 * definitions back, and keeping those definitions current after statements or other connections
 * change a table. It also covers the error codes of failed calls, letter case in names and text,
 * bound values, date, time and boolean literals, the auto-increment counter, nested transactions,
 * thread binding and aliases. The DatabaseTest fixture supplies column(), which runs a query and
 * gathers its first column as text, and insertCustomer(), which binds two values into ADRESSEN.
 * Server-only resizing, field type names, damaged SQLite files and PostgreSQL connection failures
 * come last.
 */
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "tests/data/support/DbTestEnv.h"

#include <QFile>
#include <QSqlQuery>

#include <functional>

namespace {

class DatabaseTest : public DbEngineTest {
protected:
    // Values of one column of a program statement, as text, in result order.
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        DbQuery query(db.get());
        query.setSql(sql);
        query.setParams(params);
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        QStringList values;
        // The loop stops on a closed or empty result, at eof, or when next() fails. The guard caps
        // it at 1000 rows, so a cursor that never reaches eof cannot hang the test. A failed open
        // records a failure and returns an empty list.
        for (int guard = 0; guard < 1000 && query.isOpen() && !query.isEmpty() && !query.eof(); ++guard) {
            values << query.field(0)->asString();
            if (!query.next())
                break;
        }
        return values;
    }

    void insertCustomer(const QString &number, const QVariant &name)
    {
        // An ASSERT inside this void helper ends only the helper, not the calling test. The quoted
        // upper-case KUNDENNUMMER and the unquoted name both resolve to the table's fields.
        ASSERT_TRUE(
            db->execSql(QStringLiteral("INSERT INTO ADRESSEN (\"KUNDENNUMMER\", name) VALUES (?, ?)"), {number, name}))
            << db->lastError().text().toStdString();
    }
};

TEST_P(DatabaseTest, ReportsTheServerVersion)
{
    const QString version = db->serverVersion();
    // The version string starts with the engine's name and major version: SQLite 3 or PostgreSQL
    // 15.
    EXPECT_TRUE(version.startsWith(engine() == DbEngine::Sqlite ? QStringLiteral("SQLite 3.")
                                                                : QStringLiteral("PostgreSQL 15")))
        << version.toStdString();
}

TEST_P(DatabaseTest, CreatesATableAndReportsItUnderTheDefinitionsNames)
{
    const DbTableDef def = AddressTableDef();
    ASSERT_TRUE(db->createTable(def)) << db->lastError().text().toStdString();
    // The table is reported under the definition's spelling Adressen, whether it is looked up as
    // ADRESSEN or adressen. The definition read back equals the one given, field descriptions
    // included.
    EXPECT_EQ(db->tableNames(), QStringList{QStringLiteral("Adressen")});
    EXPECT_TRUE(db->tableExists(QStringLiteral("ADRESSEN")));
    const std::optional<DbTableDef> read = db->tableDef(QStringLiteral("adressen"));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, def);
    EXPECT_EQ(read->field(QStringLiteral("rabatt"))->description, QStringLiteral("Rabatt in Franken"));

    // Creating the same table a second time fails and sets DBERR_TABLE_EXISTS.
    EXPECT_FALSE(db->createTable(def));
    EXPECT_EQ(db->lastError().code(), DBERR_TABLE_EXISTS);
}

TEST_P(DatabaseTest, AColumnAddedByAStatementShowsInTheDefinition)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    ASSERT_TRUE(db->tableDef(QStringLiteral("Adressen")));
    // A restructuring script changes the table behind the definition's back.
    ASSERT_TRUE(db->execSql(QStringLiteral("ALTER TABLE \"Adressen\" ADD \"NeuesFeld\" VARCHAR(5)")))
        << db->lastError().text().toStdString();
    // Read again after the ALTER, the definition has the new column as a String of size 5 and one
    // field more than before. The untouched Rabatt is still Money.
    const std::optional<DbTableDef> def = db->tableDef(QStringLiteral("Adressen"));
    ASSERT_TRUE(def);
    const DbFieldDef *added = def->field(QStringLiteral("NEUESFELD"));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->type, DbFieldType::String);
    EXPECT_EQ(added->size, 5);
    EXPECT_EQ(def->fields().size(), AddressTableDef().fields().size() + 1);
    EXPECT_EQ(def->field(QStringLiteral("Rabatt"))->type, DbFieldType::Money);
}

TEST_P(DatabaseTest, ADefinitionReadBeforeAnotherConnectionChangedTheTableIsNotReused)
{
    struct Change {
        const char *sql;
        std::function<void(const DbTableDef &)> check;
    };
    // Each change starts from a freshly created table whose definition has been read once. The
    // change is made through a second connection. Both the re-read definition and an opened
    // DbTable are then expected to follow it.
    const int fieldCount = int(AddressTableDef().fields().size());
    const Change changes[] = {
        {"ALTER TABLE \"Adressen\" DROP COLUMN \"Rabatt\"",
         [&](const DbTableDef &def) {
             EXPECT_FALSE(def.field(QStringLiteral("Rabatt")));
             EXPECT_EQ(def.fields().size(), fieldCount - 1);
         }},
        {"ALTER TABLE \"Adressen\" ADD \"Neu\" INTEGER",
         [&](const DbTableDef &def) {
             ASSERT_TRUE(def.field(QStringLiteral("Neu")));
             EXPECT_EQ(def.fields().size(), fieldCount + 1);
         }},
        {"ALTER TABLE \"Adressen\" RENAME COLUMN \"Bemerkung\" TO \"Notiz\"",
         [&](const DbTableDef &def) {
             EXPECT_FALSE(def.field(QStringLiteral("Bemerkung")));
             EXPECT_TRUE(def.field(QStringLiteral("Notiz")));
         }},
        {"DROP TABLE \"Adressen\"; CREATE TABLE \"Adressen\" (\"KundenNummer\" VARCHAR(10))",
         [&](const DbTableDef &def) {
             EXPECT_EQ(def.fields().size(), 1);
             EXPECT_TRUE(def.field(QStringLiteral("KundenNummer")));
         }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.sql);
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        ASSERT_TRUE(db->tableDef(QStringLiteral("Adressen")));
        {
            // The inner block closes the second connection before db reads the definition again.
            const std::unique_ptr<DbDatabase> other = handle->openDatabase();
            // The drop-and-create pair is split at "; " so that each part runs as its own
            // statement.
            for (const QString &statement : QString::fromUtf8(change.sql).split(QStringLiteral("; ")))
                ASSERT_TRUE(other->execSql(statement)) << other->lastError().text().toStdString();
        }
        const std::optional<DbTableDef> def = db->tableDef(QStringLiteral("Adressen"));
        ASSERT_TRUE(def) << db->lastError().text().toStdString();
        change.check(*def);
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Adressen"));
        EXPECT_TRUE(table.open()) << table.lastError().text().toStdString();
        table.close();
        // Dropping the table lets the next iteration create it anew instead of hitting
        // DBERR_TABLE_EXISTS.
        ASSERT_TRUE(db->dropTable(QStringLiteral("Adressen"))) << db->lastError().text().toStdString();
    }
}

TEST_P(DatabaseTest, ATableDroppedByAnotherConnectionIsReportedMissing)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    ASSERT_TRUE(db->tableDef(QStringLiteral("Adressen")));
    const std::unique_ptr<DbDatabase> other = handle->openDatabase();
    ASSERT_TRUE(other->execSql(QStringLiteral("DROP TABLE \"Adressen\"")));
    // The definition read before the drop is not handed back; the lookup fails with
    // DBERR_TABLE_NOT_FOUND.
    EXPECT_FALSE(db->tableDef(QStringLiteral("Adressen")));
    EXPECT_EQ(db->lastError().code(), DBERR_TABLE_NOT_FOUND);
}

TEST_P(DatabaseTest, RefusesInvalidDefinitions)
{
    // There are four faults: a String of size 0, two fields whose names differ only in case, an
    // index on the missing field B, and a double quote in the table name. Each is refused with
    // DBERR_BAD_VALUE, and no table is left behind.
    DbTableDef noSize(QStringLiteral("T1"));
    noSize.addField(QStringLiteral("A"), DbFieldType::String, 0);
    DbTableDef twice(QStringLiteral("T2"));
    twice.addField(QStringLiteral("A"), DbFieldType::Integer).addField(QStringLiteral("a"), DbFieldType::Integer);
    DbTableDef badIndex(QStringLiteral("T3"));
    badIndex.addField(QStringLiteral("A"), DbFieldType::Integer).addIndex(QStringLiteral("I"), {QStringLiteral("B")});
    DbTableDef badName(QStringLiteral("T\"4"));
    badName.addField(QStringLiteral("A"), DbFieldType::Integer);
    for (const DbTableDef &def : {noSize, twice, badIndex, badName}) {
        EXPECT_FALSE(db->createTable(def)) << def.name().toStdString();
        EXPECT_EQ(db->lastError().code(), DBERR_BAD_VALUE);
    }
    EXPECT_TRUE(db->tableNames().isEmpty());
}

TEST_P(DatabaseTest, AMissingTableGivesTableNotFound)
{
    // A missing table gives the same code whether it is looked up, emptied, named in a statement,
    // opened as a table or queried.
    EXPECT_FALSE(db->tableDef(QStringLiteral("Fehlt")));
    EXPECT_EQ(db->lastError().code(), DBERR_TABLE_NOT_FOUND);
    EXPECT_FALSE(db->emptyTable(QStringLiteral("Fehlt")));
    EXPECT_EQ(db->lastError().code(), DBERR_TABLE_NOT_FOUND);
    EXPECT_FALSE(db->execSql(QStringLiteral("DELETE FROM \"Fehlt\"")));
    EXPECT_EQ(db->lastError().code(), DBERR_TABLE_NOT_FOUND);
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Fehlt"));
    EXPECT_FALSE(table.open());
    EXPECT_EQ(table.lastError().code(), DBERR_TABLE_NOT_FOUND);
    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT * FROM Fehlt"));
    EXPECT_FALSE(query.open());
    EXPECT_EQ(query.lastError().code(), DBERR_TABLE_NOT_FOUND);
}

TEST_P(DatabaseTest, NamesIgnoreLetterCaseQuotedOrNot)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    insertCustomer(QStringLiteral("4711"), QStringLiteral("Meier"));
    DbQuery query(db.get());
    // Quoted and unquoted names resolve in any case. The result column carries the definition's
    // spelling KundenNummer and the description from the table definition.
    query.setSql(QStringLiteral(
        "SELECT \"KundenNummer\", Name FROM \"ADRESSEN\" WHERE KUNDENNUMMER = ? AND Upper(NAME) = 'MEIER'"));
    query.setParams({QStringLiteral("4711")});
    ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
    ASSERT_FALSE(query.isEmpty());
    EXPECT_EQ(query.field(0)->name(), QStringLiteral("KundenNummer"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("kundennummer"))->asString(), QStringLiteral("4711"));
    EXPECT_EQ(query.field(1)->def().description, QStringLiteral("Name des Kunden"));
}

TEST_P(DatabaseTest, UpperLikeAndIgnoreCaseTreatUmlautsAlike)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    const QStringList names{QStringLiteral("straße"), QStringLiteral("Öztürk"), QStringLiteral("müller"),
                            QStringLiteral("émile"),  QStringLiteral("Zebra"),  QStringLiteral("apfel")};
    for (int i = 0; i < names.size(); ++i)
        insertCustomer(QString::number(i), names[i]);
    // The six names get customer numbers 0 to 5. UPPER folds umlauts, so MÜLLER and ÖZ% match, and
    // ß becomes the two letters SS.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen WHERE UPPER(Name) = ?"), {QStringLiteral("MÜLLER")}),
              QStringList{QStringLiteral("müller")});
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen WHERE UPPER(Name) LIKE 'ÖZ%'")),
              QStringList{QStringLiteral("Öztürk")});
    EXPECT_EQ(column(QStringLiteral("SELECT UPPER(Name) FROM Adressen WHERE Name = 'straße'")),
              QStringList{QStringLiteral("STRASSE")});
    EXPECT_EQ(column(QStringLiteral("SELECT LOWER(Name) FROM Adressen WHERE Name = 'Öztürk'")),
              QStringList{QStringLiteral("öztürk")});
    // LIKE itself respects letter case on both engines.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen WHERE Name LIKE 'm%'")),
              QStringList{QStringLiteral("müller")});
    // The plain LIKE respects case, so 'M%' finds nothing although müller exists.
    EXPECT_TRUE(column(QStringLiteral("SELECT Name FROM Adressen WHERE Name LIKE 'M%'")).isEmpty());
    // Text sorts by code point; IGNORE CASE by the lower-case form.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen ORDER BY Name")),
              (QStringList{QStringLiteral("Zebra"), QStringLiteral("apfel"), QStringLiteral("müller"),
                           QStringLiteral("straße"), QStringLiteral("Öztürk"), QStringLiteral("émile")}));
    // Code-point order puts capital Z (0x5A) before every lower-case ASCII letter, and Ö (0xD6)
    // before é (0xE9). By lower-case form, öztürk (0xF6) follows émile, so it comes last in this
    // order.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen ORDER BY \"NAME\" IGNORE CASE")),
              (QStringList{QStringLiteral("apfel"), QStringLiteral("müller"), QStringLiteral("straße"),
                           QStringLiteral("Zebra"), QStringLiteral("émile"), QStringLiteral("Öztürk")}));
    // The same ordering reversed starts with Öztürk. The six inserts give DatasetID values 1 to 6,
    // so the numeric descending check expects 6 first.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen ORDER BY Name IGNORE CASE DESC")).first(),
              QStringLiteral("Öztürk"));
    // IGNORE CASE on a number keeps numeric order.
    EXPECT_EQ(column(QStringLiteral("SELECT DatasetID FROM Adressen ORDER BY DatasetID IGNORE CASE DESC")).first(),
              QStringLiteral("6"));
}

TEST_P(DatabaseTest, ValuesWithQuotesAreBoundNotExecuted)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    const QString evil = QStringLiteral("O'Brien'); DROP TABLE Adressen; --");
    insertCustomer(QStringLiteral("1"), evil);
    // The name with quotes, a semicolon and a DROP is bound, so it is stored and found as plain
    // text, and the table still exists afterwards. In the literal 'O''B%', the doubled quote
    // matches its single quote.
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen WHERE Name = ?"), {evil}), QStringList{evil});
    EXPECT_TRUE(db->tableExists(QStringLiteral("Adressen")));
    EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen WHERE Name LIKE 'O''B%'")), QStringList{evil});
}

TEST_P(DatabaseTest, DateAndTimeLiteralsCompareWithStoredValues)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    const QDate dates[] = {QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2024, 2, 29)};
    // Row i stores the i-th date and the time 10:i:00. So TIME'10:02:00' finds row 2, and
    // DATE'2000-01-01' with >= finds rows 1 and 2. Dates read back as ISO text.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(table.insert());
        table.fieldByName(QStringLiteral("KundenNummer"))->setValue(QString::number(i));
        table.fieldByName(QStringLiteral("Geburtstag"))->setValue(dates[i]);
        table.fieldByName(QStringLiteral("Uhrzeit"))->setValue(QTime(10, i, 0));
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
    }
    EXPECT_EQ(
        column(QStringLiteral("SELECT KundenNummer FROM Adressen WHERE Geburtstag >= DATE'2000-01-01' ORDER BY 1")),
        (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(QStringLiteral("SELECT KundenNummer FROM Adressen WHERE Uhrzeit = TIME'10:02:00'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(column(QStringLiteral("SELECT Geburtstag FROM Adressen WHERE KundenNummer IN ('0', '2') ORDER BY 1")),
              (QStringList{QStringLiteral("1999-12-31"), QStringLiteral("2024-02-29")}));
}

TEST_P(DatabaseTest, BooleansCompareWithTrueAndFalse)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    // Literal true and false and a bound true all compare with the boolean literals, and a stored
    // true reads back as the text TRUE.
    ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Kontrakt) VALUES ('1', true), "
                                           "('2', false), ('3', ?)"),
                            {true}));
    EXPECT_EQ(column(QStringLiteral("SELECT KundenNummer FROM Adressen WHERE Kontrakt = true ORDER BY 1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(column(QStringLiteral("SELECT KundenNummer FROM Adressen WHERE (Kontrakt=false)")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(column(QStringLiteral("SELECT Kontrakt FROM Adressen WHERE KundenNummer = '3'")),
              QStringList{QStringLiteral("TRUE")});
}

TEST_P(DatabaseTest, AutoIncrementCounterCanBeReadAndSet)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    // The counter starts at 0 and follows the inserts to 2. Once set to 100, the next insert takes
    // id 101. Emptying the table keeps 101, and a negative value is refused.
    EXPECT_EQ(db->autoIncValue(QStringLiteral("Adressen")), 0);
    insertCustomer(QStringLiteral("A"), QStringLiteral("a"));
    insertCustomer(QStringLiteral("B"), QStringLiteral("b"));
    EXPECT_EQ(db->autoIncValue(QStringLiteral("Adressen")), 2);
    ASSERT_TRUE(db->setAutoIncValue(QStringLiteral("adressen"), 100));
    insertCustomer(QStringLiteral("C"), QStringLiteral("c"));
    EXPECT_EQ(column(QStringLiteral("SELECT DatasetID FROM Adressen ORDER BY DatasetID")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("101")}));
    EXPECT_EQ(db->autoIncValue(QStringLiteral("Adressen")), 101);
    // Emptying keeps the counter.
    ASSERT_TRUE(db->emptyTable(QStringLiteral("Adressen")));
    EXPECT_TRUE(column(QStringLiteral("SELECT * FROM Adressen")).isEmpty());
    EXPECT_EQ(db->autoIncValue(QStringLiteral("Adressen")), 101);
    EXPECT_FALSE(db->setAutoIncValue(QStringLiteral("Adressen"), -1));
}

TEST_P(DatabaseTest, DropTableRemovesTableAndCounter)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    insertCustomer(QStringLiteral("A"), QStringLiteral("a"));
    // Dropping removes the counter along with the table. A second drop fails with
    // DBERR_TABLE_NOT_FOUND, and the recreated table counts from 0 again.
    ASSERT_TRUE(db->dropTable(QStringLiteral("ADRESSEN")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("Adressen")));
    EXPECT_FALSE(db->dropTable(QStringLiteral("Adressen")));
    EXPECT_EQ(db->lastError().code(), DBERR_TABLE_NOT_FOUND);
    ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
    EXPECT_EQ(db->autoIncValue(QStringLiteral("Adressen")), 0);
}

TEST_P(DatabaseTest, SetPasswordsIsAcceptedAndDoesNothing)
{
    // execSql returns true for SET PASSWORDS on either engine.
    EXPECT_TRUE(db->execSql(QStringLiteral("SET PASSWORDS 'geheim';")));
}

TEST_P(DatabaseTest, StatementsSqliteAcceptsButTheServerRefusesAreRefusedOnBoth)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    // Each statement breaks a rule of the table. The first puts a 41-character name into a field
    // of size 40. The others put text into Rabatt, give the 31st of February, put 40000 into
    // Klein, insert a row without KundenNummer, and refer to an unknown column. All fail with an
    // error and leave the table empty.
    const char *statements[] = {
        "INSERT INTO Adressen (KundenNummer, Name) VALUES ('1', '12345678901234567890123456789012345678901')",
        "INSERT INTO Adressen (KundenNummer, Rabatt) VALUES ('2', 'viel')",
        "INSERT INTO Adressen (KundenNummer, Geburtstag) VALUES ('3', '31.02.2024')",
        "INSERT INTO Adressen (KundenNummer, Klein) VALUES ('4', 40000)",
        "INSERT INTO Adressen (Name) VALUES ('ohne Kunde')",
        "SELECT * FROM Adressen WHERE \"Unbekannt\" = 1",
    };
    for (const char *sql : statements) {
        EXPECT_FALSE(db->execSql(QString::fromUtf8(sql))) << sql;
        EXPECT_TRUE(db->lastError().isError());
    }
    EXPECT_TRUE(column(QStringLiteral("SELECT * FROM Adressen")).isEmpty());
}

TEST_P(DatabaseTest, TransactionsNestAndTheGuardRollsBack)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    ASSERT_TRUE(db->beginTransaction());
    insertCustomer(QStringLiteral("outer"), QStringLiteral("o"));
    ASSERT_TRUE(db->beginTransaction());
    insertCustomer(QStringLiteral("inner"), QStringLiteral("i"));
    // The inner rollback undoes only the inner insert, and the outer commit keeps the outer one.
    // That leaves depth 0 and only "outer".
    ASSERT_TRUE(db->rollback());
    ASSERT_TRUE(db->commit());
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT KundenNummer FROM Adressen")), QStringList{QStringLiteral("outer")});
    {
        // A DbTransaction destroyed without commit rolls back, so "lost" is gone; after
        // guard.commit(), "kept" stays.
        DbTransaction guard(*db);
        ASSERT_TRUE(guard.isActive());
        insertCustomer(QStringLiteral("lost"), QStringLiteral("l"));
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(column(QStringLiteral("SELECT KundenNummer FROM Adressen")), QStringList{QStringLiteral("outer")});
    {
        DbTransaction guard(*db);
        insertCustomer(QStringLiteral("kept"), QStringLiteral("k"));
        EXPECT_TRUE(guard.commit());
    }
    EXPECT_EQ(column(QStringLiteral("SELECT KundenNummer FROM Adressen ORDER BY 1")),
              (QStringList{QStringLiteral("kept"), QStringLiteral("outer")}));
    // With no transaction open, commit returns false.
    EXPECT_FALSE(db->commit());
}

TEST_P(DatabaseTest, ADatabaseIsUsedOnlyByTheThreadThatOpenedIt)
{
    EDatabaseError seen;
    // The other thread reads lastError itself right after its own call, and finds
    // DBERR_WRONG_THREAD there.
    std::thread other([&] {
        db->tableNames();
        seen = db->lastError();
    });
    other.join();
    EXPECT_EQ(seen.code(), DBERR_WRONG_THREAD);
}

TEST_P(DatabaseTest, AliasesNameDatabases)
{
    DbSession session = handle->session();
    // Alias names match in any case but are listed in the spelling and order they were added.
    // Kalvorix names the test database, so a DbDatabase opened through it sees the table created
    // via db. KalvorixBak names anderswo, for which databaseExists is false.
    session.addAlias(QStringLiteral("Kalvorix"), handle->target());
    session.addAlias(QStringLiteral("KalvorixBak"), QStringLiteral("anderswo"));
    EXPECT_TRUE(session.hasAlias(QStringLiteral("KALVORIX")));
    EXPECT_EQ(session.aliasNames(), (QStringList{QStringLiteral("Kalvorix"), QStringLiteral("KalvorixBak")}));
    EXPECT_TRUE(session.databaseExists(QStringLiteral("kalvorix")));
    DbDatabase byAlias(session);
    byAlias.setAliasName(QStringLiteral("kalvorix"));
    EXPECT_EQ(byAlias.target(), handle->target());
    ASSERT_TRUE(byAlias.open()) << byAlias.lastError().text().toStdString();
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    EXPECT_EQ(byAlias.tableNames(), QStringList{QStringLiteral("Adressen")});
    session.deleteAlias(QStringLiteral("KALVORIX"));
    EXPECT_FALSE(session.hasAlias(QStringLiteral("Kalvorix")));
    EXPECT_FALSE(session.databaseExists(QStringLiteral("KalvorixBak")));
}

KALVO_INSTANTIATE_ENGINES(DatabaseTest);

// Only the server changes the type of a column in place, as a restructuring
// script may do.
class ServerDatabaseTest : public DatabaseTest {};

// Name starts at size 40. The rows are deleted before each ALTER so that no stored value is in the
// way. At size 80 the 70-character name is kept whole. At size 10 the post still succeeds and only
// the first 10 characters are stored. The description survives each type change.
TEST_P(ServerDatabaseTest, AColumnResizedByAScriptTakesTheSizeTheServerKeeps)
{
    ASSERT_TRUE(db->createTable(AddressTableDef()));
    ASSERT_EQ(db->tableDef(QStringLiteral("Adressen"))->field(QStringLiteral("Name"))->size, 40);
    const QString longName(70, QLatin1Char('n'));
    struct Resize {
        int size;
        QString stored;
    };
    for (const Resize &resize : {Resize{80, longName}, Resize{10, longName.left(10)}}) {
        SCOPED_TRACE(resize.size);
        ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen")));
        ASSERT_TRUE(db->execSql(
            QStringLiteral("ALTER TABLE \"Adressen\" ALTER COLUMN \"Name\" TYPE VARCHAR(%1)").arg(resize.size)))
            << db->lastError().text().toStdString();
        const std::optional<DbTableDef> def = db->tableDef(QStringLiteral("Adressen"));
        ASSERT_TRUE(def);
        EXPECT_EQ(def->field(QStringLiteral("Name"))->size, resize.size);
        EXPECT_EQ(def->field(QStringLiteral("Name"))->description, QStringLiteral("Name des Kunden"));
        DbTable table(db.get());
        table.setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(table.open() && table.insert()) << table.lastError().text().toStdString();
        table.fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("1"));
        table.fieldByName(QStringLiteral("Name"))->setValue(longName);
        ASSERT_TRUE(table.post()) << table.lastError().text().toStdString();
        EXPECT_EQ(column(QStringLiteral("SELECT Name FROM Adressen")), QStringList{resize.stored});
    }
}

// Instantiated for PostgreSQL only, with test names from EngineParamName.
INSTANTIATE_TEST_SUITE_P(Server, ServerDatabaseTest, ::testing::Values(DbEngine::Postgres), EngineParamName);

TEST(FieldTypes, NamesAndGroups)
{
    const DbFieldType numeric[] = {DbFieldType::SmallInt, DbFieldType::Integer, DbFieldType::LargeInt,
                                   DbFieldType::AutoInc,  DbFieldType::Money,   DbFieldType::Float};
    const DbFieldType other[] = {DbFieldType::String,   DbFieldType::Boolean, DbFieldType::Date, DbFieldType::Time,
                                 DbFieldType::DateTime, DbFieldType::Memo,    DbFieldType::Blob};
    // The numeric names are read back after upper-casing, so FieldTypeFromName must ignore case.
    // An unknown name such as Currency gives no type.
    for (DbFieldType type : numeric) {
        EXPECT_TRUE(IsNumericFieldType(type)) << FieldTypeName(type).toStdString();
        EXPECT_EQ(FieldTypeFromName(FieldTypeName(type).toUpper()), type);
    }
    for (DbFieldType type : other) {
        EXPECT_FALSE(IsNumericFieldType(type)) << FieldTypeName(type).toStdString();
        EXPECT_EQ(FieldTypeFromName(FieldTypeName(type)), type);
    }
    EXPECT_FALSE(FieldTypeFromName(QStringLiteral("Currency")));
}

TEST(SqliteDatabase, ADamagedFileGivesTheDamagedTableCode)
{
    EnsureCoreApplication();
    TestDatabaseHandle handle(DbEngine::Sqlite);
    qint64 rootPage = 0;
    {
        std::unique_ptr<DbDatabase> db = handle.openDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->createTable(AddressTableDef()));
        // Two hundred rows with 300-character remarks make the table far larger than one 4096-byte
        // page.
        for (int i = 0; i < 200; ++i) {
            ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Bemerkung) VALUES (?, ?)"),
                                    {QString::number(i), QString(300, QLatin1Char('x'))}));
        }
        // sqlite_master holds the table name in lower case, and its rootpage column gives the page
        // number of the table's root.
        const auto rows =
            db->selectInternal(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'adressen'"));
        ASSERT_TRUE(rows && !rows->isEmpty());
        rootPage = rows->first().value(0).toLongLong();
    }
    const QString file = handle.session().sqliteFilePath(handle.target());
    // Leaving the block closes the connection, and no pending -wal content may remain, so the
    // write lands in the data the next connection reads.
    ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal")) && QFile(file + QStringLiteral("-wal")).size() > 0);
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so with 4096-byte pages root page 3 starts at byte 8192.
        // Sixty-four bytes of 0xff overwrite the start of that page.
        ASSERT_TRUE(damaged.seek((rootPage - 1) * 4096));
        damaged.write(QByteArray(64, '\xff'));
    }
    std::unique_ptr<DbDatabase> db = handle.openDatabase();
    ASSERT_TRUE(db);
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    // Opening may still succeed, but reading to the last row must fail, leaving
    // DBERR_TABLE_DAMAGED.
    EXPECT_FALSE(table.open() && table.last());
    EXPECT_EQ(table.lastError().code(), DBERR_TABLE_DAMAGED) << table.lastError().text().toStdString();
}

TEST(SqliteDatabase, AFileThatIsNoDatabaseGivesTheDamagedTableCode)
{
    EnsureCoreApplication();
    TestDatabaseHandle handle(DbEngine::Sqlite);
    QFile file(handle.session().sqliteFilePath(handle.target()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file of 8192 'x' bytes is not a SQLite database, and opening it gives DBERR_TABLE_DAMAGED
    // rather than a connect error.
    file.write(QByteArray(8192, 'x'));
    file.close();
    DbDatabase db(handle.session());
    db.setPath(handle.target());
    EXPECT_FALSE(db.open());
    EXPECT_EQ(db.lastError().code(), DBERR_TABLE_DAMAGED) << db.lastError().text().toStdString();
}

TEST(PostgresSession, AMissingDatabaseClosedPortOrMissingTlsFailsWithTheConnectCode)
{
    EnsureCoreApplication();
    // Without the cluster variables the test is skipped, unless PostgresRequired turns the skip
    // into a failure.
    if (!PostgresConfigured()) {
        if (PostgresRequired())
            FAIL() << "PostgreSQL variables missing";
        GTEST_SKIP() << "PostgreSQL test cluster not configured";
    }
    DbSession session = TestSession(DbEngine::Postgres);
    DbDatabase missing(session);
    missing.setPath(QStringLiteral("kt_does_not_exist"));
    // A database name that does not exist on the server gives DBERR_CONNECT.
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.lastError().code(), DBERR_CONNECT) << missing.lastError().text().toStdString();
    // TLS is asked for through sslmode; the test cluster offers none.
    DbSession tls = TestSession(DbEngine::Postgres);
    tls.setSslMode(QStringLiteral("require"));
    DbDatabase secured(tls);
    secured.setPath(QStringLiteral("postgres"));
    EXPECT_FALSE(secured.open());
    EXPECT_EQ(secured.lastError().code(), DBERR_CONNECT) << secured.lastError().text().toStdString();
    // With sslmode disable the same postgres database opens, so the failure above came from the
    // TLS request.
    tls.setSslMode(QStringLiteral("disable"));
    DbDatabase plain(tls);
    plain.setPath(QStringLiteral("postgres"));
    EXPECT_TRUE(plain.open()) << plain.lastError().text().toStdString();
    // closedPort is built after the port is set to 1 and must fail with DBERR_CONNECT.
    session.setPort(1);
    DbDatabase closedPort(session);
    closedPort.setPath(QStringLiteral("postgres"));
    EXPECT_FALSE(closedPort.open());
    EXPECT_EQ(closedPort.lastError().code(), DBERR_CONNECT);
}

} // namespace
