#pragma once

#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbKeyset.h"
#include "data/engine/Zeb_DbSqlRewriter.h"

#include <QStringList>
#include <optional>

class QSqlRecord;

// A statement in the program's SQL dialect with bound values. A SELECT is
// opened and read in windows of rows (never the whole result at once); any
// other statement is executed. Query results are read-only.
//
// Windows are read by key, as the table cursor reads them: each one starts
// after the last row read (WHERE key > last key ORDER BY key LIMIT n), so a
// row that another station inserts or deletes meanwhile moves no other row
// out of or into the pass, and a pass costs one walk over the result. The
// key is the statement's ORDER BY (NULL below every value on both engines)
// followed by what tells the rows apart: the primary key (or the engine's
// row id) of each table when every result row is one row of its tables;
// otherwise every result column, and a number among rows equal in all of
// them. A statement without ORDER BY is read in the order of that tail.
// Reading on in one direction doubles the window up to a bound.
class DbQuery : public DbDataSet {
    Q_OBJECT
public:
    explicit DbQuery(DbDatabase *database, QObject *parent = nullptr);
    ~DbQuery() override;

    void setSql(const QString &sql);
    void setSqlLines(const QStringList &lines);
    QStringList sqlLines() const { return lines_; }
    QString sql() const { return lines_.join(QLatin1Char('\n')); }
    // Values for the "?" of the statement, in order.
    void setParams(const QVariantList &params) { params_ = params; }

    // Checks the statement and turns it into the engine's SQL; open and
    // execSql prepare on their own when needed.
    bool prepare();
    void unprepare();
    bool isPrepared() const { return prepared_; }
    bool isSelect() const { return rewritten_.isSelect; }

    bool open() override;
    void close() override;
    bool refresh() override;
    // Runs a statement that returns no rows.
    bool execSql();
    int rowsAffected() const { return rowsAffected_; }

    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    qint64 recordCount() override;
    bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = true,
                bool partial = false) override;
    // As DbTable's: OFFSET, backward for the second half, and a seek from
    // the last key for a read that goes on where the last one stopped.
    std::optional<QList<QVariantList>> readRows(qint64 offset, int limit) override;
    std::optional<qint64> currentRowNumber() override;
    bool moveToRowNumber(qint64 number) override;
    // Makes the first row (in the order) whose field equals the value
    // current, found by one statement rather than by reading from the top as
    // locate does; false when there is none.
    bool locateKey(const QString &field, const QVariant &value);

    void setWindowSize(int rows) { windowSize_ = std::max(2, rows); }

private:
    struct Row {
        QVariantList values; // canonical values of the result columns
        QVariantList read;   // storage values of the key columns read as they are
    };

    // The values of the "?" as the engine takes them (bound_).
    bool bindParams();
    bool describe(const QSqlRecord &record);
    // Reads the result's columns and builds the statement that reads windows.
    bool buildPaging();
    // Up to `limit` rows nearest to the key on the side `op` gives (from the
    // start for Greater, from the end for Less, without a key), in the key's
    // order.
    // `where` narrows the result further.
    std::optional<QList<Row>> fetch(const QVariantList &key, KeyOp op, int limit, qint64 skip = 0,
                                    const SqlCondition &where = {});
    std::optional<QList<Row>> rowsAt(qint64 offset, int limit);
    // Storage values of the key columns: where the row stands in the order.
    QVariantList keyOf(const Row &row) const;
    // Shows rows read in order with `position` current; `atStart`/`atEnd`:
    // nothing lies before / after them.
    void showWindow(const QList<Row> &rows, int position, bool atStart, bool atEnd);
    bool stepInWindow(int delta);
    bool readOn(int direction);
    bool checkOpen();

    QStringList lines_;
    QVariantList params_;
    QVariantList bound_; // params_ as the engine takes them
    bool prepared_ = false;
    RewrittenSql rewritten_;
    QString pagedSql_;       // "WITH ... SELECT * FROM ..." without WHERE, ORDER BY and LIMIT
    QList<int> pagedParams_; // for each "?" of pagedSql_ the index in params_
    int resultColumns_ = 0;
    QList<KeyColumn> keys_;
    QList<int> keyColumns_; // result column of each key column
    // Key columns that are columns of the statement's one table come from
    // the row's values; the others are read as they are.
    QList<bool> keyFromValues_;
    QList<int> readKeyColumns_;
    QString orderBy_[2];    // in the key's order, reversed
    QList<Row> window_;
    int position_ = -1;
    bool windowAtStart_ = true;
    bool windowAtEnd_ = true;
    int windowSize_ = 100;
    int readOnDirection_ = 0; // the window was read on in this direction
    int readOnRows_ = 0;      // rows asked for by that read
    qint64 countCache_ = -1;
    // Where the last readRows stopped, so that the next read can go on from there.
    DbRowNumberReader readAnchor_;
    int rowsAffected_ = 0;
};
