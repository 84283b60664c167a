#pragma once

#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbKeyset.h"
#include "data/engine/Zeb_DbRecordLocks.h"

#include <QPointer>
#include <optional>

class QSqlQuery;

// A cursor on one table. Rows are read in windows as the caller moves,
// "seeking" on the current index (WHERE key > last key ORDER BY key LIMIT n),
// never by loading the table or counting rows: opening a table of a million
// rows costs as much as opening one of a hundred. Reading on in one direction
// doubles the window each time up to kMaxReadOnRows, so a scan needs few
// statements and its memory stays bounded. The order is the current
// index followed by the primary key (or the engine's row id), so it is
// complete and stable.
//
// Editing takes the record lock of the row (see DbRecordLocks) and re-reads
// it; post writes only what changed and frees the lock; cancel frees it.
class DbTable : public DbDataSet {
    Q_OBJECT
public:
    explicit DbTable(DbDatabase *database, QObject *parent = nullptr);
    ~DbTable() override;

    void setTableName(const QString &name) { tableName_ = name; }
    const QString &tableName() const { return tableName_; }
    const DbTableDef &tableDef() const { return def_; }

    // The order: an index by name, or field names separated by ";" (an index
    // starting with them is used when there is one). Setting one on an open
    // table keeps the current record and cancels a range.
    bool setIndexName(const QString &name);
    const QString &indexName() const { return indexName_; }
    bool setIndexFieldNames(const QString &names);
    QString indexFieldNames() const;
    QStringList indexNames() const;

    // Master/detail: the table shows the rows whose leading index fields (or,
    // without an index, the fields of the same names) equal the master's
    // fields given here, separated by ";". The table follows the master.
    void setMasterSource(DbDataSet *master);
    DbDataSet *masterSource() const { return master_; }
    void setMasterFields(const QString &fields);
    const QString &masterFields() const { return masterFields_; }

    // A filter text in the program's filter language (see DbFilter), applied
    // while filtered is on. A text that cannot be parsed is refused.
    bool setFilter(const QString &text);
    const QString &filter() const { return filter_; }
    bool setFiltered(bool filtered);
    bool filtered() const { return filtered_; }
    void setFilterCaseInsensitive(bool on) { filterCaseInsensitive_ = on; }
    bool filterCaseInsensitive() const { return filterCaseInsensitive_; }

    // Key range on the current index: rows from `from` to `to` inclusive;
    // both may be shorter than the index (partial keys).
    bool setRange(const QVariantList &from, const QVariantList &to);
    bool cancelRange();
    bool hasRange() const { return hasRange_; }

    bool open() override;
    void close() override;
    bool refresh() override;

    bool first() override;
    bool last() override;
    bool next() override;
    bool prior() override;
    qint64 recordCount() override;
    bool locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive = true,
                bool partial = false) override;
    // Exact search on the leading fields of the current index.
    bool findKey(const QVariantList &values);

    // Row numbers come from OFFSET, read backward from the end for the second
    // half; a read that goes on where the last one stopped seeks from its
    // last key instead, so scrolling through a large table stays cheap.
    std::optional<QList<QVariantList>> readRows(qint64 offset, int limit) override;
    std::optional<qint64> currentRowNumber() override;
    bool moveToRowNumber(qint64 number) override;

    bool edit() override;
    bool insert() override;
    bool post() override;
    bool cancel() override;
    bool remove() override;

    DbLockState recordLockState();
    // Text naming the current record in locks and messages.
    QString currentKeyText() const;

    std::optional<qint64> autoIncValue();
    bool setAutoIncValue(qint64 value);
    // See DbDatabase::advanceAutoIncValue.
    std::optional<qint64> advanceAutoIncValue();

    void setWindowSize(int rows) { windowSize_ = std::max(2, rows); }

private:
    struct Row {
        QVariantList values; // canonical values
        QVariant rowId;      // engine row id when the table has no primary key
    };
    struct OrderColumn {
        int field; // -1: the engine's row id
        KeyColumn column;
    };

    bool resolveOrder();
    bool rebuildBase();
    bool buildLocateCondition(const QStringList &fields, const QVariantList &values, bool caseInsensitive, bool partial,
                              SqlCondition *condition);
    std::optional<QList<Row>> fetch(const SqlCondition &seek, bool descending, int limit, qint64 skip = 0);
    // The rows after `key` in the current order (from it with `inclusive`).
    SqlCondition afterKey(const QVariantList &key, bool inclusive) const;
    std::optional<QList<Row>> rowsAt(qint64 offset, int limit);
    void forgetCounts();
    std::optional<QList<Row>> fetchAfter(const QVariantList &key, bool inclusive, int limit);
    std::optional<QList<Row>> fetchBefore(const QVariantList &key, int limit);
    Row rowFromValues(const QVariantList &values, const QVariant &rowId) const;
    // Storage values of the order columns: where the row stands in the order.
    QVariantList keyOf(const Row &row) const;
    Row readRow(const QSqlQuery &query) const;
    bool showWindow(const QList<Row> &rows, int position);
    // Rows to read when moving on past the window in `direction` (1 next,
    // -1 prior).
    int readOnSize(int direction) const;
    // Open check, pending edit posted, error cleared: how every move, search
    // and insert starts.
    bool prepareMove();
    // A freshly fetched window shown with `position` current.
    void showFetched(const QList<Row> &rows, int position, bool bof, bool eof);
    // Moves inside the window already read.
    bool stepInWindow(int delta);
    // Takes the record lock of `row` for this session; `key` gets its key text.
    bool lockRow(const Row &row, QString *key);
    bool repositionAt(const QVariantList &key);
    SqlCondition identityCondition(const QVariantList &values, const QVariant &rowId) const;
    QString keyTextOf(const QVariantList &values, const QVariant &rowId) const;
    QVariant storageValue(int field, const QVariant &value) const;
    bool postInsert();
    bool postUpdate();
    bool failFromDatabase();
    void onMasterScrolled();
    // The select list, "SELECT ... FROM table" and both ORDER BY clauses of
    // the current order, built once per order instead of once per fetch.
    void buildStatementParts();

    QString tableName_;
    QString indexName_;
    QStringList indexFields_;
    DbTableDef def_;
    QList<OrderColumn> order_;
    int indexColumnCount_ = 0; // leading order columns that belong to the index
    QList<int> identityFields_;
    bool useRowId_ = false;

    QPointer<DbDataSet> master_;
    QString masterFields_;
    QString filter_;
    bool filtered_ = false;
    bool filterCaseInsensitive_ = false;
    bool hasRange_ = false;
    QVariantList rangeFrom_, rangeTo_;
    SqlCondition base_;

    QList<Row> window_;
    int position_ = -1;
    int windowSize_ = 100;
    static constexpr int kMaxReadOnRows = 4096;
    int streakDirection_ = 0; // the window was read on in this direction
    int streakRows_ = 0;      // rows asked for by that read
    qint64 countCache_ = -1;
    // Where the last readRows stopped, so that the next read can go on from there.
    DbRowNumberReader readAnchor_;
    QString lockedKey_;
    QMetaObject::Connection masterConnection_;
    QString selectList_, selectFrom_;
    QString orderBy_[2]; // ascending, descending
};
