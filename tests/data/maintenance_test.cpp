/*
 * Checks table maintenance on each engine. DbPackTask must give back the space of deleted rows and
 * report a missing table or a cancel. DbBackupController must copy tables into a SQLite or
 * PostgreSQL database, honouring its include, progress, overwrite and cancel callbacks. The
 * fixture creates the address table in SetUp. Its helpers fill rows in one transaction, measure
 * the stored size, wait until no other PostgreSQL session holds a snapshot, and read the first
 * column of a query.
 */
#include "data/engine/Zeb_DbBackupController.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbPackTask.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "tests/data/support/DbTestEnv.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

class MaintenanceTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef()));
    }

    // All rows go in one transaction; i % 17 repeats the names "Name 0" to "Name 16", and the
    // 200-character remark makes the rows take real space.
    void fill(DbDatabase &target, int rows)
    {
        ASSERT_TRUE(target.beginTransaction());
        for (int i = 1; i <= rows; ++i) {
            ASSERT_TRUE(target.execSql(
                QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Bemerkung) VALUES (?, ?, ?)"),
                {QString::number(i), QStringLiteral("Name %1").arg(i % 17), QString(200, QLatin1Char('m'))}));
        }
        ASSERT_TRUE(target.commit());
    }

    qint64 tableSize()
    {
        // On SQLite the size is the whole database file (pages times page size), on PostgreSQL the
        // table with its indexes; -1 when the query fails.
        const auto rows = db->selectInternal(
            engine() == DbEngine::Sqlite ? QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), "
                                                          "pragma_page_size()")
                                         : QStringLiteral("SELECT pg_total_relation_size('adressen')"));
        return rows ? rows->value(0).value(0).toLongLong() : -1;
    }

    bool waitUntilNoOtherSessionHoldsASnapshot()
    {
        // Polls every 50 ms for at most 60 seconds.
        const QDeadlineTimer deadline(60000);
        do {
            if (otherSessions().isEmpty())
                return true;
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return false;
    }

    QString otherSessions()
    {
        // PostgreSQL only: sessions of this database, other than this one, that hold a snapshot or
        // a transaction id. An unreadable view yields a non-empty marker, so waiting on it fails
        // instead of passing.
        const auto rows = db->selectInternal(QStringLiteral(
            "SELECT pid, backend_type, coalesce(query, '') FROM pg_stat_activity WHERE datname = current_database() "
            "AND pid <> pg_backend_pid() AND (backend_xmin IS NOT NULL OR backend_xid IS NOT NULL)"));
        if (!rows)
            return QStringLiteral("<pg_stat_activity unreadable>");
        QStringList sessions;
        for (const auto &row : *rows)
            sessions << QStringLiteral("%1 %2: %3")
                            .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
        return sessions.join(QLatin1Char('\n'));
    }

    QStringList column(DbDatabase &database, const QString &sql)
    {
        DbQuery query(&database);
        query.setSql(sql);
        EXPECT_TRUE(query.open()) << query.lastError().text().toStdString();
        QStringList values;
        // At most 10000 values are read.
        for (bool more = query.first(); more && values.size() < 10000; more = query.next())
            values << query.field(0)->asString();
        return values;
    }
};

TEST_P(MaintenanceTest, PackGivesBackTheSpaceOfDeletedRows)
{
    // The server's background vacuum may cut the emptied end of the table off
    // before the first measure, leaving the pack nothing to give back.
    if (engine() == DbEngine::Postgres)
        ASSERT_TRUE(db->execInternal(QStringLiteral("ALTER TABLE adressen SET (autovacuum_enabled = false)")));
    // 2000 rows, then only DatasetID 1 to 100 are kept, so the pack must report 100 rows in total
    // and processed.
    fill(*db, 2000);
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen WHERE DatasetID > 100")));
    const qint64 before = tableSize();
    // A snapshot that another session of the database took before the delete
    // (the server's background analyse of the new catalogue, say) keeps the
    // deleted rows alive through a pack. Such a pack is repeated once no other
    // session holds a snapshot, a bounded number of times.
    qint64 after = before;
    // At most five packs, repeated while the table has not shrunk below half its size.
    for (int attempt = 0; attempt < 5 && after >= before / 2; ++attempt) {
        if (engine() == DbEngine::Postgres)
            ASSERT_TRUE(waitUntilNoOtherSessionHoldsASnapshot()) << otherSessions().toStdString();
        DbPackTask pack(db->session(), handle->target(), QStringLiteral("Adressen"));
        pack.start();
        // The pack runs once start() is called; wait is bounded at 120 seconds.
        ASSERT_TRUE(pack.wait(120000));
        EXPECT_EQ(pack.errorNumber(), 0) << pack.errorText().toStdString();
        EXPECT_EQ(pack.total(), 100);
        EXPECT_EQ(pack.processed(), 100);
        EXPECT_EQ(pack.percent(), 100);
        after = tableSize();
    }
    EXPECT_LT(after, before / 2);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM Adressen")), QStringList{QStringLiteral("100")});
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    table.setIndexName(QStringLiteral("ByName"));
    ASSERT_TRUE(table.open());
    // The ByName index still finds a kept row after the pack ("Name 5" comes from i = 5).
    EXPECT_TRUE(table.findKey({QStringLiteral("Name 5")}));
}

TEST_P(MaintenanceTest, PackReportsAMissingTableAndACancel)
{
    DbPackTask missing(db->session(), handle->target(), QStringLiteral("Fehlt"));
    missing.start();
    ASSERT_TRUE(missing.wait(60000));
    EXPECT_EQ(missing.errorNumber(), DBERR_TABLE_NOT_FOUND);

    fill(*db, 50);
    DbPackTask cancelled(db->session(), handle->target(), QStringLiteral("Adressen"));
    // Cancelled before it starts: the pack ends with DBERR_CANCELLED under 100 percent and leaves
    // all 50 rows.
    cancelled.cancel();
    cancelled.start();
    ASSERT_TRUE(cancelled.wait(60000));
    EXPECT_EQ(cancelled.errorNumber(), DBERR_CANCELLED);
    EXPECT_LT(cancelled.percent(), 100);
    EXPECT_EQ(column(*db, QStringLiteral("SELECT count(*) FROM Adressen")), QStringList{QStringLiteral("50")});
}

TEST_P(MaintenanceTest, BackupCopiesTablesToAnotherDatabaseOfEitherEngine)
{
    fill(*db, 120);
    DbTable source(db.get());
    source.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(source.open() && source.edit());
    // Four decimals, milliseconds and a boolean are set so the comparison of the copied first
    // record checks that none of them is lost.
    source.fieldByName(QStringLiteral("Rabatt"))->setValue(QStringLiteral("12.3456"));
    source.fieldByName(QStringLiteral("Angelegt"))->setValue(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10)));
    source.fieldByName(QStringLiteral("Kontrakt"))->setValue(true);
    ASSERT_TRUE(source.post());
    // Checked on the copy: the auto-increment counter must come across as 500.
    ASSERT_TRUE(db->setAutoIncValue(QStringLiteral("Adressen"), 500));
    DbTableDef other(QStringLiteral("Leer"));
    other.addField(QStringLiteral("A"), DbFieldType::Integer);
    ASSERT_TRUE(db->createTable(other));

    for (const DbEngine copyEngine : {DbEngine::Sqlite, DbEngine::Postgres}) {
        if (copyEngine == DbEngine::Postgres && !PostgresConfigured())
            continue;
        SCOPED_TRACE(copyEngine == DbEngine::Sqlite ? "copy on SQLite" : "copy on PostgreSQL");
        TestDatabaseHandle copyHandle(copyEngine);
        ASSERT_TRUE(copyHandle.ok()) << copyHandle.error().toStdString();
        std::unique_ptr<DbDatabase> copy = copyHandle.openDatabase();
        ASSERT_TRUE(copy);
        DbBackupController controller(*db, *copy);
        QStringList reported;
        DbBackupCallbacks callbacks;
        // Leer is left out through include and comes back as skipped.
        callbacks.include = [](const QString &table) { return table != QLatin1String("Leer"); };
        callbacks.progress = [&reported](const QString &table, qint64 done, qint64 total, int percent) {
            reported << QStringLiteral("%1 %2/%3 %4").arg(table).arg(done).arg(total).arg(percent);
        };
        DbBackupOptions options;
        // With batches of 50 of 120 rows, progress is reported at 50, 100 and 120, each as percent
        // done × 100 / total, cut down: 50 × 100 / 120 = 41, 100 × 100 / 120 = 83, then 100.
        options.batchRows = 50;
        const QList<DbBackupTableResult> results = controller.copyTables(
            {QStringLiteral("Adressen"), QStringLiteral("Leer"), QStringLiteral("Fehlt")}, options, callbacks);
        // One result per requested table, in request order; Fehlt fails with
        // DBERR_TABLE_NOT_FOUND.
        ASSERT_EQ(results.size(), 3);
        EXPECT_FALSE(results[0].error) << results[0].error.text().toStdString();
        EXPECT_EQ(results[0].rows, 120);
        EXPECT_TRUE(results[1].skipped);
        EXPECT_EQ(results[2].error.code(), DBERR_TABLE_NOT_FOUND);
        EXPECT_EQ(reported, (QStringList{QStringLiteral("Adressen 50/120 41"), QStringLiteral("Adressen 100/120 83"),
                                         QStringLiteral("Adressen 120/120 100")}));
        // The copy holds only Adressen: Leer was skipped and Fehlt does not exist.
        EXPECT_EQ(copy->tableNames(), QStringList{QStringLiteral("Adressen")});
        EXPECT_EQ(*copy->tableDef(QStringLiteral("Adressen")), *db->tableDef(QStringLiteral("Adressen")));
        EXPECT_EQ(copy->autoIncValue(QStringLiteral("Adressen")), 500);
        const QString everything = QStringLiteral("SELECT KundenNummer || '|' || coalesce(Name, '') FROM Adressen "
                                                  "ORDER BY DatasetID");
        EXPECT_EQ(column(*copy, everything), column(*db, everything));
        DbTable copied(copy.get());
        copied.setTableName(QStringLiteral("Adressen"));
        ASSERT_TRUE(copied.open());
        EXPECT_EQ(copied.values(), source.values());
        // A second run replaces the copy only when asked to.
        callbacks.overwrite = [](const QString &) { return false; };
        EXPECT_TRUE(controller.copyTables({QStringLiteral("Adressen")}, options, callbacks).first().skipped);
    }
}

TEST_P(MaintenanceTest, ACancelledCopyKeepsThePreviousCopy)
{
    fill(*db, 100);
    // The copy is on SQLite whatever engine the source uses.
    TestDatabaseHandle copyHandle(DbEngine::Sqlite);
    std::unique_ptr<DbDatabase> copy = copyHandle.openDatabase();
    ASSERT_TRUE(copy);
    DbBackupController controller(*db, *copy);
    DbBackupOptions options;
    options.batchRows = 10;
    // A first full copy of all 100 rows.
    ASSERT_FALSE(controller.copyTables({QStringLiteral("Adressen")}, options).first().error);
    ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen WHERE DatasetID > 50")));
    DbBackupCallbacks callbacks;
    int polls = 0;
    // cancelled answers true from the third poll on; with batches of 10 and 50 rows left, the copy
    // is stopped early, and the earlier copy of 100 rows must still be there.
    callbacks.cancelled = [&polls] { return ++polls > 2; };
    const DbBackupTableResult result = controller.copyTables({QStringLiteral("Adressen")}, options, callbacks).first();
    EXPECT_EQ(result.error.code(), DBERR_CANCELLED);
    EXPECT_EQ(column(*copy, QStringLiteral("SELECT count(*) FROM Adressen")), QStringList{QStringLiteral("100")});
}

KALVO_INSTANTIATE_ENGINES(MaintenanceTest);

} // namespace
