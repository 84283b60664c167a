/*
 * Shared setup for engine tests. It reads PostgreSQL connection settings from environment
 * variables, creates and opens a throwaway database for each test, and supplies the Adressen table
 * definition and the helper program's path. DbEngineTest::SetUp makes sure a QCoreApplication
 * exists, skips or fails PostgreSQL runs that lack configuration, then builds a TestDatabaseHandle
 * and opens a DbDatabase on it. TearDown releases the database before the handle, and the handle's
 * destructor drops a PostgreSQL database.
 */
#include "DbTestEnv.h"

#include "data/engine/Zeb_DbSqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

bool PostgresConfigured()
{
    // Both host and port must be set; the user has a default and the password may be empty.
    return !qEnvironmentVariable("KALVO_PG_HOST").isEmpty() && !qEnvironmentVariable("KALVO_PG_PORT").isEmpty();
}

bool PostgresRequired()
{
    // Only the exact value 1 counts.
    return qEnvironmentVariable("KALVO_PG_REQUIRED") == QLatin1String("1");
}

DbSession TestSession(DbEngine engine)
{
    DbSession session(engine);
    // The timeout, in milliseconds, applies to both engines; only PostgreSQL gets host, port, user
    // (default postgres) and password.
    session.setTimeoutMs(20000);
    if (engine == DbEngine::Postgres) {
        session.setHostName(qEnvironmentVariable("KALVO_PG_HOST"));
        session.setPort(qEnvironmentVariable("KALVO_PG_PORT").toInt());
        session.setUserName(qEnvironmentVariable("KALVO_PG_USER", QStringLiteral("postgres")));
        session.setPassword(qEnvironmentVariable("KALVO_PG_PASSWORD"));
    }
    return session;
}

TestDatabaseHandle::TestDatabaseHandle(DbEngine engine) : session_(TestSession(engine))
{
    // SQLite uses a file named data inside the handle's temporary directory. If that directory
    // could not be made, error_ is set and no database is created.
    if (engine == DbEngine::Sqlite) {
        if (!dir_.isValid()) {
            error_ = QStringLiteral("no temporary folder");
            return;
        }
        target_ = dir_.filePath(QStringLiteral("data"));
    } else {
        // PostgreSQL gets a new name: kt_ plus the first 20 of the 32 hex digits of a random UUID,
        // so separate runs do not share a database.
        target_ = QStringLiteral("kt_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    }
    // A failed create keeps its text in error_ for SetUp to report.
    const EDatabaseError error = session_.createDatabase(target_);
    if (error)
        error_ = error.text();
}

TestDatabaseHandle::~TestDatabaseHandle()
{
    // Only a PostgreSQL database that was set up without error is dropped.
    if (session_.engine() == DbEngine::Postgres && ok())
        session_.dropDatabase(target_);
}

std::unique_ptr<DbDatabase> TestDatabaseHandle::openDatabase() const
{
    auto db = std::make_unique<DbDatabase>(session_);
    db->setPath(target_);
    // A failed open is logged as a non-fatal failure and returns null; SetUp's ASSERT_TRUE(db)
    // then turns it into a fatal one.
    if (!db->open()) {
        ADD_FAILURE() << "open failed: " << db->lastError().text().toStdString();
        return nullptr;
    }
    return db;
}

void DbEngineTest::SetUp()
{
    EnsureCoreApplication();
    if (engine() == DbEngine::Postgres && !PostgresConfigured()) {
        if (PostgresRequired())
            FAIL() << "KALVO_PG_REQUIRED is set but the PostgreSQL variables are missing";
        GTEST_SKIP() << "PostgreSQL test cluster not configured (KALVO_PG_HOST/KALVO_PG_PORT missing)";
    }
    handle = std::make_unique<TestDatabaseHandle>(engine());
    ASSERT_TRUE(handle->ok()) << handle->error().toStdString();
    db = handle->openDatabase();
    ASSERT_TRUE(db);
}

void DbEngineTest::TearDown()
{
    // The database is closed before the handle goes, because the handle's destructor may drop the
    // PostgreSQL database it refers to.
    db.reset();
    handle.reset();
}

std::string EngineParamName(const ::testing::TestParamInfo<DbEngine> &info)
{
    return info.param == DbEngine::Sqlite ? "Sqlite" : "Postgres";
}

void EnsureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    // Static argc and argv stay valid for the whole life of the application object, as
    // QCoreApplication requires, and the object is created once per process.
    static int argc = 1;
    static char name[] = "kalvo_data_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

DbTableDef AddressTableDef()
{
    DbTableDef def(QStringLiteral("Adressen"), QStringLiteral("Kunden und Lieferanten"));
    def.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc, 0, QStringLiteral("laufende Nummer"));
    DbFieldDef customer{QStringLiteral("KundenNummer"), DbFieldType::String, 10, 0, true, QStringLiteral("Kunde")};
    def.addField(customer);
    def.addField(QStringLiteral("Name"), DbFieldType::String, 40, QStringLiteral("Name des Kunden"));
    def.addField(QStringLiteral("Ort"), DbFieldType::String, 30);
    def.addField(QStringLiteral("Status"), DbFieldType::String, 2);
    def.addMoney(QStringLiteral("Rabatt"), 2, QStringLiteral("Rabatt in Franken"));
    def.addField(QStringLiteral("Kontrakt"), DbFieldType::Boolean);
    def.addField(QStringLiteral("Geburtstag"), DbFieldType::Date);
    def.addField(QStringLiteral("Uhrzeit"), DbFieldType::Time);
    def.addField(QStringLiteral("Angelegt"), DbFieldType::DateTime);
    def.addField(QStringLiteral("Gewicht"), DbFieldType::Float);
    def.addField(QStringLiteral("Bemerkung"), DbFieldType::Memo);
    def.addField(QStringLiteral("Bild"), DbFieldType::Blob);
    def.addField(QStringLiteral("Anzahl"), DbFieldType::Integer);
    def.addField(QStringLiteral("Klein"), DbFieldType::SmallInt);
    def.addField(QStringLiteral("Gross"), DbFieldType::LargeInt);
    def.setPrimaryKey({QStringLiteral("DatasetID")});
    def.addIndex(QStringLiteral("ByKunde"), {QStringLiteral("KundenNummer")}, true);
    def.addIndex(QStringLiteral("ByName"), {QStringLiteral("Name")});
    def.addIndex(QStringLiteral("ByOrtName"), {QStringLiteral("Ort"), QStringLiteral("Name")});
    return def;
}

QString DbHelperPath()
{
    // KALVO_BUILD_DIR sets the build directory; otherwise it is taken as the parent of the test
    // executable's directory.
    QString dir = qEnvironmentVariable("KALVO_BUILD_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    return QDir(dir).filePath(QStringLiteral("tests/kalvo_db_helper"));
}
