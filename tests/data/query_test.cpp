#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbTable.h"
#include "tests/data/support/DbTestEnv.h"

namespace {

class QueryTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef()));
        ASSERT_TRUE(db->beginTransaction());
        for (int i = 1; i <= 25; ++i) {
            ASSERT_TRUE(
                db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Anzahl) VALUES (?, ?, ?)"),
                            {QString::number(i), QStringLiteral("Name %1").arg(i), i * 10}));
        }
        ASSERT_TRUE(db->commit());
    }

    static QStringList walk(DbDataSet &set, const QString &field, bool backward = false)
    {
        QStringList values;
        if (!(backward ? set.last() : set.first()))
            return values;
        for (int guard = 0; guard < 1000; ++guard) {
            values << set.fieldByName(field)->asString();
            if (!(backward ? set.prior() : set.next()))
                break;
        }
        return values;
    }
};

TEST_P(QueryTest, ReadsAResultInWindows)
{
    DbQuery query(db.get());
    query.setWindowSize(4);
    query.setSqlLines({QStringLiteral("SELECT KundenNummer, Anzahl"), QStringLiteral("FROM \"Adressen\""),
                       QStringLiteral("WHERE Anzahl > ? ORDER BY Anzahl DESC")});
    query.setParams({95});
    ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
    EXPECT_EQ(query.recordCount(), 16);
    const QStringList forward = walk(query, QStringLiteral("Anzahl"));
    ASSERT_EQ(forward.size(), 16);
    EXPECT_EQ(forward.first(), QStringLiteral("250"));
    EXPECT_EQ(forward.last(), QStringLiteral("100"));
    QStringList backward = walk(query, QStringLiteral("anzahl"), true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->type(), DbFieldType::Integer);
    ASSERT_TRUE(query.locate({QStringLiteral("KundenNummer")}, {QStringLiteral("12")}));
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->asInteger(), 120);
    EXPECT_FALSE(query.locate({QStringLiteral("KundenNummer")}, {QStringLiteral("2")}));
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->asInteger(), 120);
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->asInteger(), 110);
    EXPECT_FALSE(query.edit());
    EXPECT_EQ(query.lastError().code(), DBERR_READ_ONLY);
}

TEST_P(QueryTest, ExecutesStatementsThatReturnNoRows)
{
    DbQuery query(db.get());
    query.setSql(QStringLiteral("UPDATE Adressen SET Anzahl = Anzahl + 1 WHERE Anzahl <= ?"));
    query.setParams({30});
    EXPECT_FALSE(query.open());
    EXPECT_EQ(query.lastError().code(), DBERR_WRONG_STATE);
    ASSERT_TRUE(query.execSql()) << query.lastError().text().toStdString();
    EXPECT_EQ(query.rowsAffected(), 3);
    query.setSql(QStringLiteral("SELECT count(*) AS n FROM Adressen WHERE Anzahl IN (11, 21, 31)"));
    query.setParams({});
    ASSERT_TRUE(query.open());
    EXPECT_EQ(query.field(0)->asInteger(), 3);
    query.setSql(QStringLiteral("SELEC * FROM Adressen"));
    EXPECT_FALSE(query.execSql());
    EXPECT_EQ(query.lastError().code(), DBERR_SQL_SYNTAX);
}

TEST_P(QueryTest, ACachedCopyHoldsTheRowsLocally)
{
    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT * FROM Adressen WHERE Anzahl <= 50 ORDER BY Anzahl"));
    DbCachedDataSet copy(db.get());
    copy.setSource(&query);
    ASSERT_TRUE(copy.open()) << copy.lastError().text().toStdString();
    EXPECT_EQ(copy.recordCount(), 5);
    EXPECT_EQ(copy.fieldByName(QStringLiteral("Name"))->def().description, QStringLiteral("Name des Kunden"));
    ASSERT_TRUE(copy.locate({QStringLiteral("name")}, {QStringLiteral("NAME 3")}));
    ASSERT_TRUE(copy.edit());
    copy.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("nur in der Kopie"));
    ASSERT_TRUE(copy.post());
    ASSERT_TRUE(copy.insert());
    copy.fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("neu"));
    ASSERT_TRUE(copy.post());
    EXPECT_EQ(walk(copy, QStringLiteral("KundenNummer")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("neu"),
                           QStringLiteral("4"), QStringLiteral("5")}));
    ASSERT_TRUE(copy.first());
    ASSERT_TRUE(copy.remove());
    EXPECT_EQ(copy.recordCount(), 5);
    // The database did not change.
    DbQuery check(db.get());
    check.setSql(
        QStringLiteral("SELECT count(*) FROM Adressen WHERE Name = 'nur in der Kopie' OR KundenNummer = 'neu'"));
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.field(0)->asInteger(), 0);
    ASSERT_TRUE(copy.refresh());
    EXPECT_EQ(copy.recordCount(), 5);
    EXPECT_EQ(copy.fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("1"));
}

KALVO_INSTANTIATE_ENGINES(QueryTest);

} // namespace
