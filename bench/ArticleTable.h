/*
 * Builds the benchmark article table. ArticleDef gives the columns and the two indexes.
 * Fixture::build creates an empty database (a file in a temporary directory for SQLite, a randomly
 * named database for PostgreSQL), fills rowCount rows through a single prepared statement of
 * kBatch row groups inside one transaction, then moves the auto-increment counter and refreshes
 * the planner statistics. The destructor closes the database before it drops a PostgreSQL one.
 */
#pragma once

// The article table of the benchmarks: 1,000,000 rows (or fewer) built once
// per run in one transaction with prepared multi-row inserts, on SQLite or on
// the PostgreSQL server named by KALVO_PG_HOST/KALVO_PG_PORT.

#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSession.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

constexpr int kRows = 1000000;
// Rows per INSERT statement: 500 rows of seven columns make 3,500 bound values per execution, and
// each execution fills all 500 rows.
constexpr int kBatch = 500;

inline QString ArticleNumber(int i)
{
    // 42 becomes "A0000042": seven zero-padded digits, so text order equals numeric order for
    // every row up to 9,999,999.
    return QStringLiteral("A%1").arg(i, 7, 10, QLatin1Char('0'));
}

inline DbTableDef ArticleDef()
{
    DbTableDef def(QStringLiteral("Artikel"));
    def.addField(QStringLiteral("DatasetID"), DbFieldType::AutoInc);
    DbFieldDef number{QStringLiteral("ArtikelNummer"), DbFieldType::String, 20, 0, true, QString()};
    def.addField(number);
    def.addField(QStringLiteral("Bezeichnung"), DbFieldType::String, 60);
    def.addMoney(QStringLiteral("Preis"));
    def.addField(QStringLiteral("Bestand"), DbFieldType::Integer);
    def.addField(QStringLiteral("Datum"), DbFieldType::Date);
    def.addField(QStringLiteral("Aktiv"), DbFieldType::Boolean);
    def.setPrimaryKey({QStringLiteral("DatasetID")});
    // ByNummer is unique; the cursor benchmarks open the table on this index.
    def.addIndex(QStringLiteral("ByNummer"), {QStringLiteral("ArtikelNummer")}, true);
    def.addIndex(QStringLiteral("ByBezeichnung"), {QStringLiteral("Bezeichnung")});
    return def;
}

// ru_maxrss is the peak resident size, in kilobytes on Linux; as a peak it never falls, so
// differences only show new highs.
inline long MaxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One engine's database with the article table.
struct Fixture {
    DbSession session;
    QString target;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<DbDatabase> db;

    int rowCount;

    explicit Fixture(DbEngine engine, int rows = kRows) : session(engine), rowCount(rows) {}
    ~Fixture()
    {
        // The connection closes before the drop, since PostgreSQL refuses to drop a database that
        // still has open connections. The SQLite file goes with the temporary directory.
        db.reset();
        if (session.engine() == DbEngine::Postgres && !target.isEmpty())
            session.dropDatabase(target);
    }

    bool build()
    {
        if (session.engine() == DbEngine::Sqlite) {
            dir = std::make_unique<QTemporaryDir>();
            target = dir->filePath(QStringLiteral("data"));
        } else {
            session.setHostName(qEnvironmentVariable("KALVO_PG_HOST"));
            session.setPort(qEnvironmentVariable("KALVO_PG_PORT").toInt());
            session.setUserName(qEnvironmentVariable("KALVO_PG_USER", QStringLiteral("postgres")));
            session.setPassword(qEnvironmentVariable("KALVO_PG_PASSWORD"));
            // "kb_" plus the first 20 hex digits of a random UUID, so concurrent runs do not
            // collide on the server.
            target = QStringLiteral("kb_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
        }
        // A true result from createDatabase is treated as failure here, and the build stops
        // without calling report.
        if (session.createDatabase(target))
            return false;
        db = std::make_unique<DbDatabase>(session);
        db->setPath(target);
        if (!db->open() || !db->createTable(ArticleDef()))
            return report();
        QElapsedTimer timer;
        timer.start();
        QStringList rows;
        // kBatch groups of seven placeholders, bound by position in the loop below.
        for (int i = 0; i < kBatch; ++i)
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
        const QString sql =
            QStringLiteral("INSERT INTO artikel (datasetid, artikelnummer, bezeichnung, preis, bestand, "
                           "datum, aktiv) VALUES ") +
            rows.join(QStringLiteral(", "));
        if (!db->beginTransaction())
            return report();
        const std::shared_ptr<QSqlQuery> insert = db->preparedQuery(sql);
        if (!insert)
            return report();
        const bool lite = session.engine() == DbEngine::Sqlite;
        for (int start = 0; start < rowCount; start += kBatch) {
            int p = 0;
            for (int i = start; i < start + kBatch; ++i) {
                // p runs from 0 to 3,499 within a batch. Row i gets DatasetID i+1 explicitly,
                // which is why setAutoIncValue later moves the counter to rowCount.
                insert->bindValue(p++, i + 1);
                insert->bindValue(p++, ArticleNumber(i));
                // Every 10th description empty (NULL) so that the index has NULLs.
                insert->bindValue(p++, i % 10 == 0 ? QVariant() : QVariant(QStringLiteral("Tee %1").arg(i % 5000)));
                // For i = 12345, SQLite gets the integer 1234500 (123.45 in ten-thousandths) and
                // PostgreSQL gets the exact text "123.45".
                insert->bindValue(p++, lite ? QVariant(qint64(i % 100000) * 100)
                                            : QVariant(QString::number(i % 100000 / 100.0, 'f', 2)));
                insert->bindValue(p++, i % 1000);
                // Dates cycle through 1,500 days from 2020-01-01, sent as ISO text.
                insert->bindValue(p++, QDate(2020, 1, 1).addDays(i % 1500).toString(Qt::ISODate));
                // SQLite gets the boolean as 0 or 1; PostgreSQL gets a real bool.
                insert->bindValue(p++, lite ? QVariant(i % 2) : QVariant(i % 2 == 1));
            }
            if (!insert->exec()) {
                std::fprintf(stderr, "insert failed: %s\n", insert->lastError().text().toUtf8().constData());
                return false;
            }
        }
        insert->finish();
        if (!db->commit() || !db->setAutoIncValue(QStringLiteral("Artikel"), rowCount))
            return report();
        // VACUUM runs after the commit, because PostgreSQL rejects VACUUM inside a transaction
        // block.
        if (!lite && !db->execInternal(QStringLiteral("VACUUM ANALYZE artikel")))
            return report();
        if (lite && !db->execInternal(QStringLiteral("ANALYZE")))
            return report();
        std::printf("%s: %d rows built in %.1f s\n", EngineName(session.engine()).toUtf8().constData(), rowCount,
                    timer.elapsed() / 1000.0);
        return true;
    }

    // Prints the database's last error, or "no database" before one exists, and returns false so
    // callers can return its result directly.
    bool report()
    {
        std::fprintf(stderr, "setup failed: %s\n", db ? db->lastError().text().toUtf8().constData() : "no database");
        return false;
    }
};

