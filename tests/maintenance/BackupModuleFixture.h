/*
 * Shared fixture for the backup module tests, built on ModuleTest's database. It adds a lines
 * table, five customers, one stock row and 40 orders of three lines each, and points the backup
 * path at a folder in the work directory. It then wires a backup module to the database module and
 * to a station network on loopback. SetUp runs in a fixed order: rows, ini, module start,
 * recording interface, stations, backup module, and last the REGISTERGUI that the module must
 * answer with ACCEPTGUI. Tests drive the module directly or through send() over the command bus,
 * and check rows with count().
 */
#pragma once

#include "core/Zeb_UDP_DataModul.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "maintenance/Zeb_DB_BackupDatamodul.h"
#include "support/BusTestSupport.h"
#include "tests/data/support/DbmModuleFixture.h"

#include <QProcess>
#include <QUdpSocket>

// A free UDP port on loopback (taken and let go again).
inline quint16 FreeLoopbackPort()
{
    // Binding port 0 lets the system pick an unused port. The socket closes when the function
    // returns, so the port is free again for the module to bind.
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

inline TUDPSettings LoopbackStations()
{
    TUDPSettings settings;
    // Two separate calls, so each station port gets its own picked port.
    settings.broadcastPort = FreeLoopbackPort();
    settings.newConnectionPort = FreeLoopbackPort();
    // A loopback broadcast address keeps the station traffic on this machine.
    settings.broadcastAddress = QHostAddress(QStringLiteral("127.255.255.255"));
    settings.bindAddress = QHostAddress::LocalHost;
    return settings;
}

// Runs a Python script with arguments; its standard output, or a test failure.
inline QString RunPython(const QString &script, const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    // Waits up to 60 seconds. A timeout or a non-zero exit code records a non-fatal failure with
    // the script's error output and returns an empty string, so the caller keeps running.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3: " << python.readAllStandardError().toStdString();
        return QString();
    }
    // Decoded as UTF-8 and trimmed, so the final newline of a print is dropped.
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The database module of ModuleTest with orders and their lines beside the
// fixture's tables, a backup folder "Backup" in the work directory, the
// station network on loopback and the backup module over both. An interface
// "BACKUPGUI" records what the module sends it.
class BackupModuleTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // A skipped or fatally failed base setup leaves nothing to build on.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->execSql(QStringLiteral("CREATE TABLE \"Positionen\" (\"Nr\" INTEGER PRIMARY KEY, "
                                               "\"BestellNr\" INTEGER, \"Artikel\" VARCHAR(20))")));
        // Customers K1 to K5; restore tests expect this count of 5 back.
        for (int i = 1; i <= 5; ++i)
            ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Kunden\" VALUES (?, ?)"),
                                    {QStringLiteral("K%1").arg(i), QStringLiteral("Kunde %1").arg(i)}));
        ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO \"Lager\" VALUES (1)")));
        // 40 orders with 3 lines each give the 120 rows in Positionen that a restore test checks.
        addOrders(1, 40, 3);
        writeIni(QString(), QStringLiteral("BackupPath=%1\n").arg(work.filePath(QStringLiteral("Backup"))));
        module = std::make_unique<CountingModule>();
        // The module is started before the interface, stations and backup module are made over it.
        ASSERT_TRUE(module->StartUp());
        gui = std::make_unique<RecordingHandler>(QStringLiteral("BACKUPGUI"));
        stations = std::make_unique<TZeb_UDP_DataModul>(LoopbackStations(), OwnAppIdent(QStringLiteral("Kalvorix")));
        // The backup module holds raw pointers to the module and the stations, which is why
        // TearDown drops it before them.
        backup = std::make_unique<TZeb_DB_BackupDatamodul>(module.get(), stations.get(), nullptr, 0);
        ASSERT_TRUE(send(QStringLiteral("REGISTERGUI"), QStringLiteral("BACKUPGUI=LOCALGUI")));
        // Clearing the record afterwards means each test sees only the commands its own steps
        // cause.
        ASSERT_EQ(gui->commands(), QStringList{QStringLiteral("ACCEPTGUI")});
        gui->calls.clear();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the backup module goes before the stations it points at, and all
        // three go before the base fixture's teardown.
        backup.reset();
        stations.reset();
        gui.reset();
        ModuleTest::TearDown();
    }

    // Orders first..last, each with `lines` lines, in one transaction each.
    void addOrders(int first, int last, int lines, DbDatabase *on = nullptr)
    {
        // With no connection given, the fixture's own db is used; the writer thread passes a
        // second connection.
        DbDatabase &target = on ? *on : *db;
        for (int order = first; order <= last; ++order) {
            // An ASSERT failure returns from this helper only, not from the calling test.
            ASSERT_TRUE(target.beginTransaction());
            ASSERT_TRUE(target.execSql(QStringLiteral("INSERT INTO \"Bestellungen\" VALUES (?, ?, ?)"),
                                       {order, QStringLiteral("K1"), lines}));
            for (int line = 1; line <= lines; ++line)
                ASSERT_TRUE(target.execSql(QStringLiteral("INSERT INTO \"Positionen\" VALUES (?, ?, ?)"),
                                           {order * 1000 + line, order, QStringLiteral("A%1").arg(line)}));
            ASSERT_TRUE(target.commit());
        }
    }

    bool send(const QString &command, const QString &parameters, QString *result = nullptr)
    {
        QString answer;
        // Goes over the command bus to DBBACKUPDATAMODUL. The return value says whether the
        // command was handled, and the answer text is copied only when a result pointer is given.
        const bool handled = SendCommandFull(QStringLiteral("DBBACKUPDATAMODUL"), command, parameters, answer);
        if (result)
            *result = answer;
        return handled;
    }

    qint64 count(const QString &table)
    {
        const auto rows = db->selectInternal(QStringLiteral("SELECT count(*) FROM ") + QuoteSqlIdentifier(table));
        // -1 when the query fails or returns no row, a value no real count can take.
        return rows && !rows->isEmpty() ? rows->first().first().toLongLong() : -1;
    }

    QString folder() const { return work.filePath(QStringLiteral("Backup")); }

    const QStringList threeTables{QStringLiteral("Kunden"), QStringLiteral("Bestellungen"),
                                  QStringLiteral("Positionen")};
    std::unique_ptr<RecordingHandler> gui; // "BACKUPGUI", made once the bus exists
    std::unique_ptr<TZeb_UDP_DataModul> stations;
    std::unique_ptr<TZeb_DB_BackupDatamodul> backup;
};
