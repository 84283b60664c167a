/*
 * Checks `DbQuery` reads of the address table through small windows. Rows must come out the same
 * going forward and backward, must match a one-shot select, and must each appear once while
 * another connection changes rows. The fixture inserts 25 addresses with Anzahl = 10 × number in
 * one transaction. `walk` turns a pass over any data set into a list of one field's values. Other
 * cases cover statements without rows, read-only errors, and a cached copy whose edits stay local.
 */
#include "data/engine/Zeb_DbCachedDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlRewriter.h"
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
        // One transaction for the 25 inserts, committed before any test runs.
        ASSERT_TRUE(db->beginTransaction());
        for (int i = 1; i <= 25; ++i) {
            ASSERT_TRUE(
                db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Anzahl) VALUES (?, ?, ?)"),
                            {QString::number(i), QStringLiteral("Name %1").arg(i), i * 10}));
        }
        ASSERT_TRUE(db->commit());
    }

    // Returns an empty list when the set has no first or last row. The 1000-step guard stops a
    // cursor that never reports its end.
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
    // A window of 4 over 16 rows forces several window loads in each direction.
    query.setWindowSize(4);
    query.setSqlLines({QStringLiteral("SELECT KundenNummer, Anzahl"), QStringLiteral("FROM \"Adressen\""),
                       QStringLiteral("WHERE Anzahl > ? ORDER BY Anzahl DESC")});
    query.setParams({95});
    ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
    // Anzahl > 95 keeps 100 to 250, that is 16 rows, delivered in descending order.
    EXPECT_EQ(query.recordCount(), 16);
    const QStringList forward = walk(query, QStringLiteral("Anzahl"));
    ASSERT_EQ(forward.size(), 16);
    EXPECT_EQ(forward.first(), QStringLiteral("250"));
    EXPECT_EQ(forward.last(), QStringLiteral("100"));
    // The field name is given in lowercase here and still resolves.
    QStringList backward = walk(query, QStringLiteral("anzahl"), true);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->type(), DbFieldType::Integer);
    ASSERT_TRUE(query.locate({QStringLiteral("KundenNummer")}, {QStringLiteral("12")}));
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->asInteger(), 120);
    // Row 2 has Anzahl 20 and is filtered out. The failed locate leaves the cursor on row 12, so
    // the next row is 110.
    EXPECT_FALSE(query.locate({QStringLiteral("KundenNummer")}, {QStringLiteral("2")}));
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->asInteger(), 120);
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.fieldByName(QStringLiteral("Anzahl"))->asInteger(), 110);
    // A query's rows cannot be edited.
    EXPECT_FALSE(query.edit());
    EXPECT_EQ(query.lastError().code(), DBERR_READ_ONLY);
}

TEST_P(QueryTest, ExecutesStatementsThatReturnNoRows)
{
    DbQuery query(db.get());
    query.setSql(QStringLiteral("UPDATE Adressen SET Anzahl = Anzahl + 1 WHERE Anzahl <= ?"));
    query.setParams({30});
    // An UPDATE cannot be opened as a result set; it must go through `execSql`.
    EXPECT_FALSE(query.open());
    EXPECT_EQ(query.lastError().code(), DBERR_WRONG_STATE);
    ASSERT_TRUE(query.execSql()) << query.lastError().text().toStdString();
    // Anzahl ≤ 30 matches 10, 20 and 30, which become 11, 21 and 31 as the count confirms.
    EXPECT_EQ(query.rowsAffected(), 3);
    query.setSql(QStringLiteral("SELECT count(*) AS n FROM Adressen WHERE Anzahl IN (11, 21, 31)"));
    query.setParams({});
    ASSERT_TRUE(query.open());
    EXPECT_EQ(query.field(0)->asInteger(), 3);
    query.setSql(QStringLiteral("SELEC * FROM Adressen"));
    // A misspelled keyword fails as a syntax error, not as a generic failure.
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
    // The copy keeps the field description of the table definition, not only the column name.
    EXPECT_EQ(copy.fieldByName(QStringLiteral("Name"))->def().description, QStringLiteral("Name des Kunden"));
    // The locate matches despite different case in both the field name and the value.
    ASSERT_TRUE(copy.locate({QStringLiteral("name")}, {QStringLiteral("NAME 3")}));
    ASSERT_TRUE(copy.edit());
    copy.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("nur in der Kopie"));
    ASSERT_TRUE(copy.post());
    // The inserted row lands after the current row 3, which gives the order 1, 2, 3, neu, 4, 5
    // checked below.
    ASSERT_TRUE(copy.insert());
    copy.fieldByName(QStringLiteral("KundenNummer"))->setValue(QStringLiteral("neu"));
    ASSERT_TRUE(copy.post());
    EXPECT_EQ(walk(copy, QStringLiteral("KundenNummer")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("neu"),
                           QStringLiteral("4"), QStringLiteral("5")}));
    ASSERT_TRUE(copy.first());
    ASSERT_TRUE(copy.remove());
    // Six local rows minus the removed first one leaves five.
    EXPECT_EQ(copy.recordCount(), 5);
    // The database did not change.
    DbQuery check(db.get());
    check.setSql(
        QStringLiteral("SELECT count(*) FROM Adressen WHERE Name = 'nur in der Kopie' OR KundenNummer = 'neu'"));
    ASSERT_TRUE(check.open());
    EXPECT_EQ(check.field(0)->asInteger(), 0);
    // Refresh drops the local changes and reloads the five rows from the query.
    ASSERT_TRUE(copy.refresh());
    EXPECT_EQ(copy.recordCount(), 5);
    EXPECT_EQ(copy.fieldByName(QStringLiteral("KundenNummer"))->asString(), QStringLiteral("1"));
}

TEST_P(QueryTest, APassShowsEveryRowOnceWhileAnotherStationChangesRows)
{
    // After each row this station reads, another station deletes it, inserts
    // a row before it in the statement's order ("n" + its number), or changes
    // it. The rows that were there from the start must each come exactly once.
    struct Case {
        const char *select;
        const char *change;
    };
    const char *const deleteRow = "DELETE FROM Adressen WHERE KundenNummer = ?";
    const char *const insertRow = "INSERT INTO Adressen (KundenNummer, Anzahl) SELECT 'n' || KundenNummer, 0 "
                                  "FROM Adressen WHERE KundenNummer = ?";
    // The server keeps a changed row at a new place: without ORDER BY it
    // would come in another order.
    const char *const changeRow = "UPDATE Adressen SET Name = 'geändert' WHERE KundenNummer = ?";
    const char *const ordered = "SELECT KundenNummer FROM Adressen ORDER BY Anzahl";
    const char *const unordered = "SELECT KundenNummer FROM Adressen";
    const Case cases[] = {{ordered, deleteRow},   {ordered, insertRow},   {ordered, changeRow},
                          {unordered, deleteRow}, {unordered, insertRow}, {unordered, changeRow}};
    // A second connection plays the other station, so its changes are not part of this query's
    // reads.
    std::unique_ptr<DbDatabase> other = handle->openDatabase();
    ASSERT_TRUE(other);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.select) + " / " + c.change);
        // The table is rebuilt for each case, so the previous case's deletes and inserts do not
        // carry over.
        ASSERT_TRUE(db->execSql(QStringLiteral("DELETE FROM Adressen")));
        for (int i = 1; i <= 25; ++i) {
            ASSERT_TRUE(
                db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Anzahl) VALUES (?, ?, ?)"),
                            {QString::number(i), QStringLiteral("Name %1").arg(i), i * 10}));
        }
        DbQuery query(db.get());
        // A window of 3 makes the changes land between window loads.
        query.setWindowSize(3);
        query.setSql(QString::fromUtf8(c.select));
        ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
        QHash<QString, int> seen;
        for (int guard = 0; guard < 200 && !query.eof(); ++guard) {
            const QString number = query.fieldByName(QStringLiteral("KundenNummer"))->asString();
            // Only the first sighting of an original row triggers a change. The inserted 'n' rows
            // are left alone, so they can never start new inserts.
            if (++seen[number] == 1 && !number.startsWith(QLatin1Char('n')))
                ASSERT_TRUE(other->execSql(QString::fromUtf8(c.change), {number}))
                    << other->lastError().text().toStdString();
            query.next();
        }
        // A changed or vanished row must not end the pass with an error.
        ASSERT_FALSE(query.lastError().isError()) << query.lastError().text().toStdString();
        // Each original row exactly once. The second loop also catches any key, including an 'n'
        // row, seen twice.
        for (int i = 1; i <= 25; ++i)
            EXPECT_EQ(seen.value(QString::number(i)), 1) << "row " << i;
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    }
}

// Ort follows Anzahl modulo 40: 0 gives NULL, 10 gives 'Bern', 20 gives 'bern', and 30 gives
// 'Zug'. Klein is Anzahl modulo 30. For example, row 8 has Anzahl 80, so Ort is NULL and Klein is
// 20.
TEST_P(QueryTest, ReadsStatementsOfEveryShapeInSmallWindows)
{
    // Places with NULLs and letter case, small numbers with repeats.
    ASSERT_TRUE(db->execSql(QStringLiteral(
        "UPDATE Adressen SET Ort = CASE WHEN Anzahl % 40 = 0 THEN NULL WHEN Anzahl % 40 = 10 THEN 'Bern' "
        "WHEN Anzahl % 40 = 20 THEN 'bern' ELSE 'Zug' END, Klein = Anzahl % 30")));
    struct Case {
        const char *sql;
        QVariantList params;
        const char *first; // the first row, or nullptr
        bool totalOrder;   // the engine's own order is the only one
    };
    // First rows traced. NULL Ort belongs to rows 4, 8, 12, 16, 20 and 24, and the highest Klein
    // among them is 20, shared by rows 8 and 20; the tie rule puts 8 first. 'Bern' has 7 rows
    // (Anzahl 10, 50 to 250) against 6 for each other group. Klein 0 belongs to rows 3, 6 up to
    // 24, and as text "12" sorts first.
    const Case cases[] = {
        // NULL first on both engines; ties broken by the primary key.
        {"SELECT KundenNummer, Ort, Klein FROM Adressen ORDER BY Ort IGNORE CASE, Klein DESC", {}, "8||20", false},
        {"SELECT * FROM Adressen a WHERE a.Anzahl >= ? ORDER BY 3", {50}, nullptr, true},
        {"SELECT Ort, count(*) AS n FROM Adressen GROUP BY Ort ORDER BY n DESC, Ort", {}, "Bern|7", false},
        {"SELECT Klein FROM Adressen UNION ALL SELECT Klein FROM Adressen WHERE Anzahl > ?", {100}, nullptr, false},
        {"SELECT DISTINCT Ort FROM Adressen", {}, nullptr, false},
        {"SELECT a.KundenNummer, b.KundenNummer AS other FROM Adressen a JOIN Adressen b ON b.Klein = a.Klein "
         "WHERE a.Anzahl < ? ORDER BY a.Name",
         {150},
         nullptr,
         false},
        {"SELECT a.KundenNummer, b.Name FROM Adressen a LEFT JOIN Adressen b ON b.Anzahl = a.Anzahl + 200 "
         "ORDER BY b.Name DESC",
         {},
         "5|Name 25",
         false},
        // Values bound in the select list's ORDER BY expression and in WHERE.
        {"SELECT KundenNummer FROM Adressen WHERE Anzahl <> ? ORDER BY CASE WHEN Anzahl > ? THEN 0 ELSE 1 END, "
         "Name DESC",
         {30, 120},
         "25",
         true},
        {"SELECT count(*) FROM Adressen", {}, "25", true},
        {"SELECT KundenNummer, Klein FROM Adressen ORDER BY Klein, KundenNummer LIMIT 7", {}, "12|0", true},
    };
    // NULL becomes an empty string, which makes the NULL Ort of the first case show as "8||20".
    const auto text = [](const QVariantList &row) {
        QStringList values;
        for (const QVariant &value : row)
            values << (value.isNull() ? QString() : value.toString());
        return values.join(QLatin1Char('|'));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        DbQuery query(db.get());
        // A window of 2 is smaller than most results, so every shape crosses window edges.
        query.setWindowSize(2);
        query.setSql(QString::fromUtf8(c.sql));
        query.setParams(c.params);
        ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
        QStringList forward, backward;
        for (bool more = query.first(); more && forward.size() < 1000; more = query.next())
            forward << text(query.values());
        // Prepending while reading backward must rebuild the forward order exactly.
        for (bool more = query.last(); more && backward.size() < 1000; more = query.prior())
            backward.prepend(text(query.values()));
        EXPECT_FALSE(query.lastError().isError()) << query.lastError().text().toStdString();
        EXPECT_EQ(backward, forward);
        EXPECT_EQ(query.recordCount(), forward.size());
        if (c.first)
            EXPECT_EQ(forward.value(0), QString::fromUtf8(c.first));
        // The same rows as the statement read at once.
        const auto rows = db->selectInternal(RewriteProgramSql(QString::fromUtf8(c.sql), engine()).sql, c.params);
        // The comparison uses the statement as the rewriter produces it for this engine, with the
        // same parameters, read in one go.
        ASSERT_TRUE(rows) << db->lastError().text().toStdString();
        QStringList expected;
        for (const DbRow &row : *rows)
            expected << text(row);
        // Without a total order, ties may come in any order, so both lists are sorted before
        // comparing only their rows.
        if (!c.totalOrder) {
            std::sort(expected.begin(), expected.end());
            std::sort(forward.begin(), forward.end());
        }
        EXPECT_EQ(forward, expected);
    }
}

KALVO_INSTANTIATE_ENGINES(QueryTest);

} // namespace
