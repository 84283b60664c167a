/*
 * Runs TXDGridModel against data sets of the database engine, once for each engine that
 * KALVO_INSTANTIATE_ENGINES instantiates. What the model shows is compared with one column read by
 * a plain SQL statement in the same order. SetUp fills Adressen with 1000 rows. A test then opens
 * a DbTable, with an index and optional filter, or a DbQuery, with a statement, and hands it to
 * the model with a TGridMode and columns built from its field definitions. Cells are read through
 * shown, which asks for a cell, loads the pending windows and asks again. Other tests call
 * readRows directly, move the cursor by row number or key, and check that a reload drops a read
 * asked for earlier.
 */
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "support/BusTestSupport.h"
#include "support/TestSupport.h"
#include "tests/data/support/DbTestEnv.h"
#include "ui/Zeb_GridModel.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

namespace {

// Rows are inserted 100 at a time, so a value that is not a multiple of 100 would be rounded up to
// the next hundred. The cursor tests use rows up to 999 and expect row kRows to fail.
constexpr int kRows = 1000;

class GridModelTest : public DbEngineTest {
protected:
    void SetUp() override
    {
        DbEngineTest::SetUp();
        // A skipped engine or a failed base setup leaves no database to fill, so SetUp stops here.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db->createTable(AddressTableDef())) << db->lastError().text().toStdString();
        // Names and towns in another order than the numbers, so that an
        // order that is not followed shows.
        const QStringList towns{QStringLiteral("Bern"), QStringLiteral("Chur"), QStringLiteral("Aarau")};
        for (int chunk = 0; chunk < kRows; chunk += 100) {
            QStringList rows;
            QVariantList params;
            for (int i = chunk; i < chunk + 100; ++i) {
                rows << QStringLiteral("(?, ?, ?)");
                // Worked example for i = 7: KundenNummer K0007, Name N009 (7*37 = 259, and 259 mod
                // 250 = 9), Ort Chur. Because 37 and 250 share no factor, each of the 250 names
                // occurs exactly four times. An order by Name therefore needs a tiebreaker.
                params << QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'))
                       << QStringLiteral("N%1").arg(i * 37 % 250, 3, 10, QLatin1Char('0')) << towns[i % 3];
            }
            // Each chunk is one multi-row INSERT with 100 placeholder groups and 300 bound values.
            ASSERT_TRUE(db->execSql(QStringLiteral("INSERT INTO Adressen (KundenNummer, Name, Ort) VALUES ") +
                                        rows.join(QLatin1Char(',')),
                                    params))
                << db->lastError().text().toStdString();
        }
    }

    // One column of a plain statement, in its order.
    QStringList plainColumn(const QString &sql)
    {
        // selectInternal returns an optional. On failure the error is recorded and value_or yields
        // an empty list, so later size checks fail instead of crashing.
        const auto rows = db->selectInternal(sql);
        EXPECT_TRUE(rows) << db->lastError().text().toStdString();
        QStringList values;
        for (const DbRow &row : rows.value_or(QList<DbRow>()))
            values << row.value(0).toString();
        return values;
    }

    // The text the model shows in a cell once its rows are read.
    static QString shown(TXDGridModel &model, int row, int column)
    {
        const QModelIndex index = model.index(row, column);
        // The first call only asks for the row's window and may return the placeholder.
        // LoadPending reads what was asked for, so the second call returns the real text.
        model.data(index, Qt::DisplayRole);
        model.LoadPending();
        return model.data(index, Qt::DisplayRole).toString();
    }

    // One grid column per field, in field order, captioned with the field name; Boolean fields
    // become check columns.
    static QList<TXDGridColumn> columnsOf(const DbDataSet &dataSet)
    {
        QList<TXDGridColumn> columns;
        for (int i = 0; i < dataSet.fieldCount(); ++i) {
            TXDGridColumn column;
            column.field = i;
            column.caption = dataSet.fieldDefs()[i].name;
            column.check = dataSet.fieldDefs()[i].type == DbFieldType::Boolean;
            columns << column;
        }
        return columns;
    }

    // Matches case-insensitively. On a miss it records a failure and returns 0, so the test goes
    // on with the first column.
    static int fieldIndex(const DbDataSet &dataSet, const QString &name)
    {
        const QList<DbFieldDef> defs = dataSet.fieldDefs();
        for (int i = 0; i < defs.size(); ++i) {
            if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        ADD_FAILURE() << "no field " << name.toStdString();
        return 0;
    }

    // Identifiers are quoted for the engine under test, because the plain statements are built
    // separately for each engine.
    QString q(const QString &name) const { return QuoteSqlIdentifier(name); }
};

// An empty statement selects the table path, using index and filter; otherwise the statement is
// opened as a DbQuery.
struct ModeCase {
    const char *name;
    TGridMode mode;
    // The data set under test: an index or filter of the table, or a statement.
    QString index, filter, statement;
    QString shownField;   // compared column
    // The plain order must match the data set's order row for row, including ties. For example,
    // ByName is compared against Name then DatasetID, because names repeat.
    QString plainOrderBy; // WHERE and ORDER BY of the plain statement
};

TEST_P(GridModelTest, FirstMiddleAndLastRowsOfEveryModeEqualPlainSql)
{
    const QList<ModeCase> cases{
        {"table by name", TGridMode::Table, QStringLiteral("ByName"), QString(), QString(),
         QStringLiteral("KundenNummer"), QStringLiteral("ORDER BY %1, %2").arg(q("Name"), q("DatasetID"))},
        {"filtered table", TGridMode::Table, QStringLiteral("ByKunde"), QStringLiteral("Ort='Chur'"), QString(),
         QStringLiteral("KundenNummer"),
         QStringLiteral("WHERE %1 = 'Chur' ORDER BY %2").arg(q("Ort"), q("KundenNummer"))},
        {"copy", TGridMode::Copy, QString(), QString(),
         QStringLiteral("SELECT * FROM Adressen ORDER BY KundenNummer DESC"), QStringLiteral("KundenNummer"),
         QStringLiteral("ORDER BY %1 DESC").arg(q("KundenNummer"))},
        {"query", TGridMode::Query, QString(), QString(),
         QStringLiteral("SELECT Name, Ort FROM Adressen WHERE Ort <> 'Bern' ORDER BY Name, Ort"),
         QStringLiteral("Name"), QStringLiteral("WHERE %1 <> 'Bern' ORDER BY %2, %1").arg(q("Ort"), q("Name"))},
    };
    for (const ModeCase &test : cases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<DbDataSet> dataSet;
        if (test.statement.isEmpty()) {
            auto table = std::make_unique<DbTable>(db.get());
            table->setTableName(QStringLiteral("Adressen"));
            ASSERT_TRUE(table->open()) << table->lastError().text().toStdString();
            ASSERT_TRUE(table->setIndexName(test.index));
            ASSERT_TRUE(table->setFilter(test.filter));
            // Filtering is turned on only when a filter text is given.
            ASSERT_TRUE(table->setFiltered(!test.filter.isEmpty()));
            dataSet = std::move(table);
        } else {
            auto query = std::make_unique<DbQuery>(db.get());
            query->setSql(test.statement);
            ASSERT_TRUE(query->open()) << query->lastError().text().toStdString();
            dataSet = std::move(query);
        }
        const QStringList expected =
            plainColumn(QStringLiteral("SELECT %1 FROM %2 %3")
                            .arg(q(test.shownField), q(QStringLiteral("Adressen")), test.plainOrderBy));
        // More than two windows of rows are needed, so that the first, middle and last rows lie in
        // different windows.
        ASSERT_GT(expected.size(), TXDGridModel::kWindowRows * 2);

        TXDGridModel model;
        // In Fatal mode the tester checks the model's consistency on every change it signals from
        // SetDataSet on.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.SetDataSet(dataSet.get(), test.mode);
        model.SetColumns(columnsOf(*dataSet));
        const int column = fieldIndex(*dataSet, test.shownField);
        ASSERT_EQ(model.rowCount(), expected.size());
        const int last = int(expected.size()) - 1;
        // The rows are visited out of order, at the ends and middle first and then their
        // neighbours, so that windows are not read in sequence.
        for (const int row : {0, last / 2, last, 1, last - 1, TXDGridModel::kWindowRows})
            EXPECT_EQ(shown(model, row, column), expected[row]) << "row " << row;
        // A jump reads the window around the rows asked for, never the rest.
        EXPECT_LE(model.RowsRead(), 5 * TXDGridModel::kWindowRows);
        EXPECT_EQ(model.flags(model.index(0, column)).testFlag(Qt::ItemIsEditable), false)
            << "no cell writer, nothing editable";
    }
}

TEST_P(GridModelTest, ReadingOnWhereTheLastReadStoppedKeepsTheOrderOfTheStatement)
{
    // Windows read one after the other seek from the last key; read in any
    // other order they count from the ends. Both give the plain order.
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    ASSERT_TRUE(table.setIndexName(QStringLiteral("ByOrtName")));
    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT Name, KundenNummer FROM Adressen ORDER BY Name DESC"));
    ASSERT_TRUE(query.open()) << query.lastError().text().toStdString();
    const QStringList byTown =
        plainColumn(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4, %5")
                        .arg(q("KundenNummer"), q("Adressen"), q("Ort"), q("Name"), q("DatasetID")));
    // Descending Name with KundenNummer as tiebreaker, since the query orders only by Name DESC.
    const QStringList byName = plainColumn(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC, %1").arg(q("KundenNummer"), q("Adressen"), q("Name")));
    struct Walk {
        DbDataSet *dataSet;
        int column;
        const QStringList *expected;
    };
    for (const Walk &walk : {Walk{&table, 1, &byTown}, Walk{&query, 1, &byName}}) {
        for (const int step : {97, 128, 333}) {
            QStringList forward;
            // The bound kRows + step includes one read starting past the end, for example offset
            // 1332 for step 333. That read must succeed and return no rows.
            for (int offset = 0; offset < kRows + step; offset += step) {
                const auto rows = walk.dataSet->readRows(offset, step);
                ASSERT_TRUE(rows) << walk.dataSet->lastError().text().toStdString();
                for (const QVariantList &row : *rows)
                    forward << row.value(walk.column).toString();
            }
            EXPECT_EQ(forward, *walk.expected) << "step " << step;
            QStringList backward;
            // Worked example for step 333: 999 / 333 * 333 = 999, so reads start at 999 and then
            // go 666, 333, 0. Each part is prepended to rebuild the whole order.
            for (int offset = (kRows - 1) / step * step; offset >= 0; offset -= step) {
                const auto rows = walk.dataSet->readRows(offset, step);
                ASSERT_TRUE(rows);
                QStringList part;
                for (const QVariantList &row : *rows)
                    part << row.value(walk.column).toString();
                backward = part + backward;
            }
            EXPECT_EQ(backward, *walk.expected) << "step " << step;
        }
    }
}

TEST_P(GridModelTest, RowNumbersOfTheCursorMatchTheRowsShown)
{
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    ASSERT_TRUE(table.setIndexName(QStringLiteral("ByName")));
    DbQuery query(db.get());
    query.setSql(QStringLiteral("SELECT * FROM Adressen ORDER BY Ort, KundenNummer"));
    ASSERT_TRUE(query.open());
    for (DbDataSet *dataSet : std::initializer_list<DbDataSet *>{&table, &query}) {
        TXDGridModel model;
        model.SetDataSet(dataSet, TGridMode::Copy);
        model.SetColumns(columnsOf(*dataSet));
        const int number = fieldIndex(*dataSet, QStringLiteral("KundenNummer"));
        // Rows at both ends and on either side of the middle.
        for (const int row : {0, 1, 499, 500, 998, 999}) {
            ASSERT_TRUE(dataSet->moveToRowNumber(row)) << dataSet->lastError().text().toStdString();
            // After moveToRowNumber, the cursor's field must equal the cell the model shows for
            // that row, and the cursor must report that same row number.
            EXPECT_EQ(dataSet->fieldByName(QStringLiteral("KundenNummer"))->asString(), shown(model, row, number));
            EXPECT_EQ(dataSet->currentRowNumber().value_or(-1), row);
        }
        // kRows is one past the last row, so the move must fail.
        EXPECT_FALSE(dataSet->moveToRowNumber(kRows));
    }
    // The copy finds a row by its key without reading from the top.
    const QStringList byTown = plainColumn(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %1")
                                               .arg(q("KundenNummer"), q("Adressen"), q("Ort")));
    for (const int row : {0, 1, 499, 998, 999}) {
        // The field name is given in lower case; the test expects locateKey to find the field
        // anyway and to set currentRowNumber to the row of the key.
        ASSERT_TRUE(query.locateKey(QStringLiteral("kundennummer"), byTown[row])) << query.lastError().text().toStdString();
        EXPECT_EQ(query.fieldByName(QStringLiteral("KundenNummer"))->asString(), byTown[row]);
        EXPECT_EQ(query.currentRowNumber().value_or(-1), row);
    }
    const int id = fieldIndex(query, QStringLiteral("DatasetID"));
    ASSERT_TRUE(query.locateKey(QStringLiteral("DatasetID"), 700));
    EXPECT_EQ(query.values().value(id).toLongLong(), 700);
    // A value that is absent and a field that does not exist both make locateKey return false.
    EXPECT_FALSE(query.locateKey(QStringLiteral("KundenNummer"), QStringLiteral("fehlt")));
    EXPECT_FALSE(query.locateKey(QStringLiteral("Unbekannt"), 1));
}

TEST_P(GridModelTest, AReadAskedForBeforeAResetIsDropped)
{
    DbTable table(db.get());
    table.setTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(table.open());
    TXDGridModel model;
    model.SetDataSet(&table, TGridMode::Table);
    model.SetColumns(columnsOf(table));
    const QModelIndex cell = model.index(700, 1);
    // Row 700 is not read yet, so the model shows the placeholder and queues a read for that row's
    // window.
    EXPECT_EQ(model.data(cell, Qt::DisplayRole).toString(), TXDGridModel::PlaceholderText());
    const int generation = model.Generation();
    model.Reload();
    EXPECT_GT(model.Generation(), generation);
    // The read queued before Reload runs here and must be dropped, so no rows are counted as read.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.RowsRead(), 0);
    EXPECT_EQ(model.data(cell, Qt::DisplayRole).toString(), TXDGridModel::PlaceholderText());
    // The next turn of the event loop reads what the new generation asked for.
    EXPECT_TRUE(WaitUntil([&] { return model.data(cell, Qt::DisplayRole).toString() == QStringLiteral("K0700"); }));
    // Exactly one window was read for the cell.
    EXPECT_EQ(model.RowsRead(), TXDGridModel::kWindowRows);
}

// Instantiates every GridModelTest case once for each engine.
KALVO_INSTANTIATE_ENGINES(GridModelTest);

} // namespace
