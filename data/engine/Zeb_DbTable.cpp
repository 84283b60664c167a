/*
 * Presents one database table as a navigable, editable record set that reads rows in small windows
 * ordered by key instead of loading the whole result. resolveOrder turns the chosen index or field
 * list into order_, a list of key columns that ends with the row id whenever the order alone may
 * not single out a row. rebuildBase merges the master-detail link, the range and the filter into
 * base_. Every read adds to base_ a seek condition built from a row's key, and the navigation
 * methods keep window_ and position_ in step with what was read. edit, insert, post, cancel and
 * remove move the set between Browse, Edit and Insert, lock records by their key text, and refill
 * the window from the row that RETURNING hands back.
 */
#include "data/engine/Zeb_DbTable.h"

#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbDdl.h"
#include "data/engine/Zeb_DbFilter.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Splits a ';'-separated name list, trimming each part and dropping blank ones, so "A; ;B " gives
// ["A", "B"].
QStringList SplitNames(const QString &names)
{
    QStringList result;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            result << trimmed;
    }
    return result;
}

// Puts a backslash before each backslash, '%' and '_' so the text matches itself literally in LIKE
// with "\" as escape, e.g. "50%_off" becomes "50\%\_off".
QString EscapeLike(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

} // namespace

DbTable::DbTable(DbDatabase *database, QObject *parent) : DbDataSet(database, parent)
{
}

// Closing here releases any record lock still held by an unfinished edit.
DbTable::~DbTable()
{
    close();
}

// Copies the database's last error onto this table and returns fail's result, so bool methods can
// return it directly.
bool DbTable::failFromDatabase()
{
    return fail(database()->lastError());
}

// Empty when the order was chosen by index name, because setIndexName clears indexFields_.
QString DbTable::indexFieldNames() const
{
    return indexFields_.join(QLatin1Char(';'));
}

QStringList DbTable::indexNames() const
{
    QStringList names;
    for (const DbIndexDef &index : def_.indexes())
        names << index.name;
    return names;
}

// Reorders by a named index and keeps the record shown before the change: its values and row id
// are keyed again in the new order and the window reopens at that key. Any range is dropped
// because its values belong to the old index's columns.
bool DbTable::setIndexName(const QString &name)
{
    indexName_ = name;
    indexFields_.clear();
    if (!isOpen())
        return true;
    const QVariantList current = buffer_;
    if (!resolveOrder())
        return false;
    hasRange_ = false;
    if (!rebuildBase())
        return false;
    // window_.value returns an empty Row when position_ is -1, so the row id is then simply
    // invalid.
    return isEmpty() ? first() : repositionAt(keyOf(rowFromValues(current, window_.value(position_).rowId)));
}

// Same as setIndexName but orders by the listed fields; the row id is taken before resolveOrder
// runs.
bool DbTable::setIndexFieldNames(const QString &names)
{
    indexName_.clear();
    indexFields_ = SplitNames(names);
    if (!isOpen())
        return true;
    const QVariantList current = buffer_;
    const QVariant rowId = window_.value(position_).rowId;
    if (!resolveOrder())
        return false;
    hasRange_ = false;
    if (!rebuildBase())
        return false;
    return isEmpty() ? first() : repositionAt(keyOf(rowFromValues(current, rowId)));
}

// Only one master connection exists at a time; the old one is cut before the new one is made. The
// detail set is not re-read until the master scrolls or rebuildBase runs.
void DbTable::setMasterSource(DbDataSet *master)
{
    if (masterConnection_)
        disconnect(masterConnection_);
    master_ = master;
    if (master)
        masterConnection_ = connect(master, &DbDataSet::scrolled, this, &DbTable::onMasterScrolled);
}

// Stored only; it takes effect at the next rebuildBase.
void DbTable::setMasterFields(const QString &fields)
{
    masterFields_ = fields;
}

// Skipped while editing so pending changes are not thrown away with the window; if rebuildBase
// fails the old window stays on screen.
void DbTable::onMasterScrolled()
{
    if (!isOpen() || isEditing())
        return;
    if (rebuildBase())
        first();
}

// The trimmed text is kept even while filtering is off and is applied once setFiltered(true) is
// called.
bool DbTable::setFilter(const QString &text)
{
    filter_ = text.trimmed();
    if (!isOpen() || !filtered_)
        return true;
    return rebuildBase() && first();
}

bool DbTable::setFiltered(bool filtered)
{
    filtered_ = filtered;
    if (!isOpen())
        return true;
    return rebuildBase() && first();
}

// Each list holds values for the leading index columns and may be shorter than the index; an empty
// list leaves that side of the range open.
bool DbTable::setRange(const QVariantList &from, const QVariantList &to)
{
    rangeFrom_ = from;
    rangeTo_ = to;
    hasRange_ = true;
    if (!isOpen())
        return true;
    return rebuildBase() && first();
}

bool DbTable::cancelRange()
{
    hasRange_ = false;
    rangeFrom_.clear();
    rangeTo_.clear();
    if (!isOpen())
        return true;
    return rebuildBase() && first();
}

// Builds order_ from the index name, the field list or neither, checking every name first. A field
// list that exactly matches an existing index uses that index; one that only matches a longer
// index gets an ad hoc index of just those fields. order_ is never left empty, because whenever it
// would have no fields the row id column is appended.
bool DbTable::resolveOrder()
{
    const DbIndexDef *index = nullptr;
    DbIndexDef byFields;
    if (!indexName_.isEmpty()) {
        index = def_.index(indexName_);
        if (!index)
            return fail(DBERR_INDEX_NOT_FOUND, QStringLiteral("Index %1 not found in %2").arg(indexName_, tableName_));
    } else if (!indexFields_.isEmpty()) {
        for (const QString &name : indexFields_) {
            if (!def_.field(name))
                return fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Field %1 not found in %2").arg(name, tableName_));
        }
        index = def_.indexForFields(indexFields_);
        // An index whose field count differs from the list is not used, since its extra columns
        // would change the order.
        if (!index || index->fields.size() != indexFields_.size()) {
            byFields.name = indexFields_.join(QLatin1Char(';'));
            byFields.fields = indexFields_;
            index = &byFields;
        }
    }
    QStringList fields = OrderingFields(def_, index);
    indexColumnCount_ = index ? int(index->fields.size()) : int(fields.size());
    // Without a primary index the ordering fields may repeat, so the row id is appended as the
    // final tie-breaker.
    useRowId_ = fields.isEmpty() || !def_.primaryIndex();
    if (fields.isEmpty() && index)
        fields = index->fields;
    // indexColumnCount_ counts only the chosen index's own fields, which range and findKey values
    // may address.
    if (!def_.primaryIndex() && !fields.isEmpty() && index)
        indexColumnCount_ = int(index->fields.size());
    order_.clear();
    for (const QString &name : fields) {
        const int i = def_.fieldIndex(name);
        // Each entry pairs the field's position in the definition with its quoted SQL name and
        // nullability; the row id entry below uses -1 as its position.
        order_.append({i, KeyColumn{QuoteSqlIdentifier(name), FieldIsNullable(def_, name)}});
    }
    if (useRowId_)
        order_.append({-1, KeyColumn{RowIdColumn(database()->engine()), false}});
    // identityFields_ holds the primary key's field positions; when it is empty, rows are
    // identified by the row id.
    identityFields_.clear();
    if (const DbIndexDef *primary = def_.primaryIndex()) {
        for (const QString &name : primary->fields)
            identityFields_ << def_.fieldIndex(name);
    }
    buildStatementParts();
    return true;
}

// Converts a field value into the form bound into SQL for this engine and field type.
QVariant DbTable::storageValue(int field, const QVariant &value) const
{
    return ToStorageValue(database()->engine(), def_.fields()[field].type, value);
}

// Rebuilds base_ from scratch and forgets cached counts, because the set of rows may have changed.
// A missing field, a bad value or a bad filter fails the call.
bool DbTable::rebuildBase()
{
    base_ = SqlCondition();
    forgetCounts();
    if (master_ && !masterFields_.isEmpty()) {
        const QStringList masterNames = SplitNames(masterFields_);
        QList<KeyColumn> columns;
        QVariantList values;
        for (int i = 0; i < masterNames.size(); ++i) {
            DbField *source = master_->findField(masterNames[i]);
            if (!source)
                return fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Master field %1 not found").arg(masterNames[i]));
            // With an index or field order, the i-th master field is matched to the i-th order
            // column; otherwise it is matched to the detail field of the same name. E.g. master
            // field CustNo under the detail order "Customer;OrderNo" binds Customer.
            const bool fromIndex = (!indexName_.isEmpty() || !indexFields_.isEmpty()) && i < indexColumnCount_;
            const int detail = fromIndex ? order_[i].field : def_.fieldIndex(masterNames[i]);
            if (detail < 0)
                return fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Detail field for %1 not found").arg(masterNames[i]));
            EDatabaseError error;
            const QVariant value = NormalizeFieldValue(def_.fields()[detail], source->value(), &error);
            if (error)
                return fail(error);
            columns << KeyColumn{QuoteSqlIdentifier(def_.fields()[detail].name), true};
            values << storageValue(detail, value);
        }
        // A closed or empty master makes the detail set empty through the always-false 1 = 0.
        if (master_->isEmpty() || !master_->isOpen())
            base_.andWith({QStringLiteral("1 = 0"), {}});
        else
            base_.andWith(KeyEquality(columns, values));
    }
    if (hasRange_) {
        QList<KeyColumn> columns;
        for (int i = 0; i < indexColumnCount_ && i < order_.size(); ++i)
            columns << order_[i].column;
        auto convert = [this](const QVariantList &in, QVariantList *out) {
            for (int i = 0; i < in.size(); ++i) {
                // A range value past the index columns, or one that lands on the row id column, is
                // refused.
                if (i >= indexColumnCount_ || order_[i].field < 0)
                    return fail(DBERR_BAD_VALUE, QStringLiteral("Range has more values than the index has fields"));
                EDatabaseError error;
                const QVariant value = NormalizeFieldValue(def_.fields()[order_[i].field], in[i], &error);
                if (error)
                    return fail(error);
                out->append(storageValue(order_[i].field, value));
            }
            return true;
        };
        QVariantList from, to;
        if (!convert(rangeFrom_, &from) || !convert(rangeTo_, &to))
            return false;
        if (!from.isEmpty())
            base_.andWith(KeyComparison(columns, from, KeyOp::GreaterEqual));
        if (!to.isEmpty())
            base_.andWith(KeyComparison(columns, to, KeyOp::LessEqual));
    }
    // Parsed against the table definition, with the table's case-sensitivity setting; a parse
    // error fails the whole rebuild.
    if (filtered_ && !filter_.isEmpty()) {
        EDatabaseError error;
        const std::optional<SqlCondition> condition =
            ParseFilterText(filter_, def_, database()->engine(), filterCaseInsensitive_, &error);
        if (!condition)
            return fail(error);
        base_.andWith(*condition);
    }
    return true;
}

// The select list is every field in definition order followed by the row id when it is used;
// readRow and the RETURNING readers rely on that column order. orderBy_[0] holds the ascending
// clause and orderBy_[1] the descending one, both built once per order.
void DbTable::buildStatementParts()
{
    QStringList columns;
    for (const DbFieldDef &field : def_.fields())
        columns << QuoteSqlIdentifier(field.name);
    if (useRowId_)
        columns << RowIdColumn(database()->engine());
    selectList_ = columns.join(QStringLiteral(", "));
    selectFrom_ = QStringLiteral("SELECT %1 FROM %2").arg(selectList_, QuoteSqlIdentifier(tableName_));
    QList<KeyColumn> keys;
    for (const OrderColumn &column : order_)
        keys << column.column;
    const bool postgres = database()->engine() == DbEngine::Postgres;
    for (const bool descending : {false, true})
        orderBy_[descending] =
            keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + KeyOrderBy(keys, descending, postgres);
}

// Reads columns by position: field i is column i, and the row id comes right after the last field.
DbTable::Row DbTable::readRow(const QSqlQuery &query) const
{
    const DbEngine engine = database()->engine();
    const qsizetype count = def_.fields().size();
    Row row;
    row.values.resize(count);
    QVariant *values = row.values.data();
    const DbFieldDef *fields = def_.fields().constData();
    for (qsizetype i = 0; i < count; ++i)
        values[i] = FromStorageValue(engine, fields[i].type, query.value(int(i)));
    if (useRowId_)
        row.rowId = query.value(int(count));
    return row;
}

DbTable::Row DbTable::rowFromValues(const QVariantList &values, const QVariant &rowId) const
{
    Row row;
    row.values = values;
    row.rowId = rowId;
    return row;
}

// Gives one value per order_ column, in storage form, so the key can be bound straight into a seek
// condition; the row id column takes row.rowId.
QVariantList DbTable::keyOf(const Row &row) const
{
    QVariantList key;
    key.reserve(order_.size());
    for (const OrderColumn &column : order_)
        key << (column.field < 0 ? row.rowId : storageValue(column.field, row.values.value(column.field)));
    return key;
}

// Called whenever the rows or the set may have changed, so the count and the row-number anchor are
// recomputed.
void DbTable::forgetCounts()
{
    countCache_ = -1;
    readAnchor_.Reset();
}

// Runs SELECT with base_ AND seek, the order for the given direction, and a LIMIT plus an OFFSET
// only when skip is positive. Parameters are bound by position in the order they appear in the
// text: the condition's, then the limit, then the skip.
std::optional<QList<DbTable::Row>> DbTable::fetch(const SqlCondition &seek, bool descending, int limit, qint64 skip)
{
    SqlCondition where = base_;
    where.andWith(seek);
    QString sql = selectFrom_;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.sql;
    sql += orderBy_[descending] + QStringLiteral(" LIMIT ?");
    if (skip > 0)
        sql += QStringLiteral(" OFFSET ?");
    const std::shared_ptr<QSqlQuery> query = database()->preparedQuery(sql);
    if (!query) {
        failFromDatabase();
        return std::nullopt;
    }
    int i = 0;
    for (const QVariant &param : where.params)
        query->bindValue(i++, param);
    query->bindValue(i++, limit);
    if (skip > 0)
        query->bindValue(i, skip);
    // The engine error is first recorded on the database in mapped form, then copied onto this
    // table.
    if (!query->exec()) {
        database()->fail(MapSqlError(database()->engine(), query->lastError(), sql));
        failFromDatabase();
        query->finish();
        return std::nullopt;
    }
    QList<Row> rows;
    rows.reserve(limit);
    // next() returns false both at the end and on an error, so lastError is checked after the
    // loop.
    while (query->next())
        rows.append(readRow(*query));
    const QSqlError error = query->lastError();
    query->finish();
    if (error.isValid() && error.type() != QSqlError::NoError) {
        fail(MapSqlError(database()->engine(), error, sql));
        return std::nullopt;
    }
    return rows;
}

// Builds the condition for rows after key in the ascending order, or at it when inclusive. order_
// is never empty, so columns.first() is always present.
SqlCondition DbTable::afterKey(const QVariantList &key, bool inclusive) const
{
    QList<KeyColumn> columns;
    for (const OrderColumn &column : order_)
        columns << column.column;
    SqlCondition seek;
    // A plain bound on the first column lets the engine start its index walk
    // at the right place; the full comparison follows.
    if (!key.isEmpty() && key.first().isValid() && !key.first().isNull())
        seek = {columns.first().sql + QStringLiteral(" >= ?"), {key.first()}};
    seek.andWith(KeyComparison(columns, key, inclusive ? KeyOp::GreaterEqual : KeyOp::Greater));
    return seek;
}

// Always reads in ascending order.
std::optional<QList<DbTable::Row>> DbTable::fetchAfter(const QVariantList &key, bool inclusive, int limit)
{
    return fetch(afterKey(key, inclusive), false, limit);
}

// Returns limit rows starting at the zero-based offset. readAnchor_ plans whether to seek after a
// remembered key, read backwards from the end, or read from the start with OFFSET. The count
// callback reports failure through lastError, because recordCount returns 0 on error; clearError
// beforehand keeps an older error from counting.
std::optional<QList<DbTable::Row>> DbTable::rowsAt(qint64 offset, int limit)
{
    if (!isOpen()) {
        fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 is not open").arg(tableName_));
        return std::nullopt;
    }
    clearError();
    const std::optional<DbRowNumberReader::Step> step =
        readAnchor_.Plan(offset, limit, [this]() -> std::optional<qint64> {
            const qint64 count = recordCount();
            return lastError().isError() ? std::nullopt : std::optional<qint64>(count);
        });
    if (!step)
        return std::nullopt;
    // A planned limit of zero returns an empty list without running a query.
    if (step->limit == 0)
        return QList<Row>();
    std::optional<QList<Row>> rows;
    switch (step->from) {
    case DbRowNumberReader::From::Anchor:
        rows = fetch(afterKey(step->key, false), false, step->limit, step->skip);
        break;
    case DbRowNumberReader::From::End:
        // A descending read from the end is reversed so the caller always gets ascending rows.
        rows = fetch(SqlCondition(), true, step->limit, step->skip);
        if (rows)
            std::reverse(rows->begin(), rows->end());
        break;
    case DbRowNumberReader::From::Start:
        rows = fetch(SqlCondition(), false, step->limit, step->skip);
        break;
    }
    // The last row read becomes the anchor, so a following call at the next offset can seek by key
    // instead of skipping rows.
    if (rows && !rows->isEmpty())
        readAnchor_.Stopped(offset, rows->size(), keyOf(rows->last()));
    return rows;
}

// Row ids are dropped; only field values are returned.
std::optional<QList<QVariantList>> DbTable::readRows(qint64 offset, int limit)
{
    const std::optional<QList<Row>> rows = rowsAt(offset, limit);
    if (!rows)
        return std::nullopt;
    QList<QVariantList> values;
    values.reserve(rows->size());
    for (const Row &row : *rows)
        values << row.values;
    return values;
}

// The row number is the count of rows in the set whose key sorts before the current row's key, so
// the first row is 0 and the third is 2.
std::optional<qint64> DbTable::currentRowNumber()
{
    if (!isOpen() || position_ < 0) {
        fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 has no current record").arg(tableName_));
        return std::nullopt;
    }
    QList<KeyColumn> columns;
    for (const OrderColumn &column : order_)
        columns << column.column;
    SqlCondition where = base_;
    where.andWith(KeyComparison(columns, keyOf(window_[position_]), KeyOp::Less));
    const auto rows = database()->selectInternal(
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(QuoteSqlIdentifier(tableName_), where.sql),
        where.params);
    if (!rows) {
        failFromDatabase();
        return std::nullopt;
    }
    return rows->value(0).value(0).toLongLong();
}

// Reads the single row at that number, then opens a full window starting at its key.
bool DbTable::moveToRowNumber(qint64 number)
{
    if (!prepareMove())
        return false;
    const std::optional<QList<Row>> rows = rowsAt(number, 1);
    if (!rows)
        return false;
    if (rows->isEmpty())
        return fail(DBERR_WRONG_STATE, QStringLiteral("Table %1 has no row %2").arg(tableName_).arg(number));
    return repositionAt(keyOf(rows->first()));
}

// Reads rows before key in descending order. Rows whose first column is NULL sort before every
// value. So a NULL first value leaves only other NULL rows to search, while a value needs a second
// read for the NULL rows when the first read came up short. E.g. with limit 20, a first read of 12
// asks for 8 NULL rows. These are appended last, which matches the descending order.
std::optional<QList<DbTable::Row>> DbTable::fetchBefore(const QVariantList &key, int limit)
{
    QList<KeyColumn> columns;
    for (const OrderColumn &column : order_)
        columns << column.column;
    const bool firstIsNull = key.isEmpty() || !key.first().isValid() || key.first().isNull();
    SqlCondition seek;
    if (firstIsNull) {
        seek = {columns.first().sql + QStringLiteral(" IS NULL"), {}};
        seek.andWith(KeyComparison(columns, key, KeyOp::Less));
        return fetch(seek, true, limit);
    }
    // Values first, then the rows whose first column is NULL (they come
    // before every value); two walks keep both on the index.
    seek = {columns.first().sql + QStringLiteral(" <= ?"), {key.first()}};
    seek.andWith(KeyComparison(columns, key, KeyOp::Less));
    std::optional<QList<Row>> rows = fetch(seek, true, limit);
    if (!rows || rows->size() >= limit || !columns.first().nullable)
        return rows;
    const std::optional<QList<Row>> nulls =
        fetch({columns.first().sql + QStringLiteral(" IS NULL"), {}}, true, limit - int(rows->size()));
    if (!nulls)
        return std::nullopt;
    *rows += *nulls;
    return rows;
}

// Rows to read past the window edge. A new direction reads windowSize_; repeated reads the same
// way double the last read, up to the larger of windowSize_ and kMaxReadOnRows. E.g. windowSize_
// 50 gives 50, then 100, then 200, and so on until the cap.
int DbTable::readOnSize(int direction) const
{
    if (streakDirection_ != direction)
        return windowSize_;
    return std::min(streakRows_ * 2, std::max(windowSize_, kMaxReadOnRows));
}

// Replaces the window and resets the read-ahead streak. An empty list sets position_ to -1, blanks
// the buffer to one null per field and raises all flags. It does not notify; callers do.
bool DbTable::showWindow(const QList<Row> &rows, int position)
{
    streakDirection_ = 0;
    window_ = rows;
    position_ = rows.isEmpty() ? -1 : position;
    if (rows.isEmpty()) {
        setCurrent(QVariantList(def_.fields().size()));
        setPositionFlags(true, true, true);
    } else {
        setCurrent(rows[position].values);
    }
    return true;
}

// Loads the table definition, builds the order and base condition, and enters Browse before
// first(), because first's prepareMove needs the table open. first() returning false on an empty
// table is not a failure; only a recorded error closes the table again.
bool DbTable::open()
{
    if (isOpen())
        return true;
    clearError();
    if (!database() || !database()->checkUsable())
        return database() ? failFromDatabase() : fail(DBERR_NOT_OPEN, QStringLiteral("no database"));
    const std::optional<DbTableDef> def = database()->tableDef(tableName_);
    if (!def)
        return failFromDatabase();
    def_ = *def;
    setFieldDefs(def_.fields());
    if (!resolveOrder() || !rebuildBase())
        return false;
    setState(DbDataSetState::Browse);
    if (!first()) {
        if (lastError().isError()) {
            // Copied before close so fail reports the original error.
            const EDatabaseError keep = lastError();
            close();
            return fail(keep);
        }
    }
    return true;
}

// The lock is released only while the database connection is still open.
void DbTable::close()
{
    if (!isOpen())
        return;
    if (!lockedKey_.isEmpty() && database()->isOpen())
        database()->locks().release(tableName_, lockedKey_);
    lockedKey_.clear();
    window_.clear();
    position_ = -1;
    forgetCounts();
    setPositionFlags(true, true, true);
    setState(DbDataSetState::Inactive);
}

// Posts pending changes, then re-reads the window from the current row's key, so changes made
// elsewhere become visible. If that row is gone, the next row by key or the last row takes its
// place.
bool DbTable::refresh()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 is not open").arg(tableName_));
    if (isEditing() && !post())
        return false;
    forgetCounts();
    if (position_ < 0)
        return first() || !lastError().isError();
    return repositionAt(keyOf(window_[position_]));
}

// Opens a window at the first row whose key is at or after key; when there is none, it moves to
// the last row.
bool DbTable::repositionAt(const QVariantList &key)
{
    const std::optional<QList<Row>> rows = fetchAfter(key, true, windowSize_);
    if (!rows)
        return false;
    if (rows->isEmpty())
        return last();
    showFetched(*rows, 0, false, false);
    return true;
}

// Every move first posts a pending edit or insert; a failed post blocks the move.
bool DbTable::prepareMove()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 is not open").arg(tableName_));
    if (isEditing() && !post())
        return false;
    clearError();
    return true;
}

void DbTable::showFetched(const QList<Row> &rows, int position, bool bof, bool eof)
{
    showWindow(rows, position);
    setPositionFlags(bof, eof, rows.isEmpty());
    notifyScrolled();
}

// Moves inside the current window without a query; callers ensure that position_ + delta stays
// within window_.
bool DbTable::stepInWindow(int delta)
{
    position_ += delta;
    setCurrent(window_[position_].values);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

// Returns false without an error when the set is empty.
bool DbTable::first()
{
    if (!prepareMove())
        return false;
    const std::optional<QList<Row>> rows = fetch(SqlCondition(), false, windowSize_);
    if (!rows)
        return false;
    showFetched(*rows, 0, true, rows->isEmpty());
    return !rows->isEmpty();
}

// The descending read is reversed so the window stays in ascending order with the position on its
// last row. An empty result yields position -1 through showWindow.
bool DbTable::last()
{
    if (!prepareMove())
        return false;
    std::optional<QList<Row>> rows = fetch(SqlCondition(), true, windowSize_);
    if (!rows)
        return false;
    std::reverse(rows->begin(), rows->end());
    showFetched(*rows, int(rows->size()) - 1, rows->isEmpty(), true);
    return !rows->isEmpty();
}

// Steps within the window when it can; at the window's end it reads the rows after the current
// key. When none follow, it raises eof and keeps the window and position unchanged.
bool DbTable::next()
{
    if (!prepareMove())
        return false;
    if (position_ < 0) {
        setPositionFlags(bof(), true, isEmpty());
        return false;
    }
    if (position_ + 1 < window_.size()) {
        return stepInWindow(1);
    }
    const int size = readOnSize(1);
    const std::optional<QList<Row>> rows = fetchAfter(keyOf(window_[position_]), false, size);
    if (!rows)
        return false;
    if (rows->isEmpty()) {
        setPositionFlags(false, true, false);
        return false;
    }
    showFetched(*rows, 0, false, false);
    // Set after showFetched, which clears the streak, so the next read past the edge in this
    // direction can grow.
    streakDirection_ = 1;
    streakRows_ = size;
    return true;
}

// Mirror of next(): fetchBefore returns rows in descending order, and they are reversed so the
// position lands on the row just before the old first row.
bool DbTable::prior()
{
    if (!prepareMove())
        return false;
    if (position_ < 0) {
        setPositionFlags(true, eof(), isEmpty());
        return false;
    }
    if (position_ > 0) {
        return stepInWindow(-1);
    }
    const int size = readOnSize(-1);
    std::optional<QList<Row>> rows = fetchBefore(keyOf(window_[position_]), size);
    if (!rows)
        return false;
    if (rows->isEmpty()) {
        setPositionFlags(true, false, false);
        return false;
    }
    std::reverse(rows->begin(), rows->end());
    showFetched(*rows, int(rows->size()) - 1, false, false);
    streakDirection_ = -1;
    streakRows_ = size;
    return true;
}

// Counts the rows in base_ and caches the result until forgetCounts runs. On error it returns 0
// with the error recorded, so callers must check lastError.
qint64 DbTable::recordCount()
{
    if (!isOpen()) {
        fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 is not open").arg(tableName_));
        return 0;
    }
    if (countCache_ >= 0)
        return countCache_;
    QString sql = QStringLiteral("SELECT count(*) FROM ") + QuoteSqlIdentifier(tableName_);
    if (!base_.isEmpty())
        sql += QStringLiteral(" WHERE ") + base_.sql;
    const auto rows = database()->selectInternal(sql, base_.params);
    if (!rows) {
        failFromDatabase();
        return 0;
    }
    countCache_ = rows->value(0).value(0).toLongLong();
    return countCache_;
}

// Builds an AND of one test per field. A null value tests IS NULL. Text fields compare either
// exactly or, when partial, as an escaped prefix through LIKE, with both sides upper-cased when
// caseInsensitive. E.g. partial "A_1" binds "A\_1%". Other types are normalized and compared for
// equality.
bool DbTable::buildLocateCondition(const QStringList &fields, const QVariantList &values, bool caseInsensitive,
                                   bool partial, SqlCondition *condition)
{
    if (fields.size() != values.size())
        return fail(DBERR_BAD_VALUE, QStringLiteral("Locate needs one value per field"));
    // On Postgres the case fold goes through the session's pg_temp.kalvo_upper function; elsewhere
    // it uses upper().
    const QString upper =
        database()->engine() == DbEngine::Postgres ? QStringLiteral("pg_temp.kalvo_upper") : QStringLiteral("upper");
    for (int i = 0; i < fields.size(); ++i) {
        const int index = def_.fieldIndex(fields[i]);
        if (index < 0)
            return fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Field %1 not found in %2").arg(fields[i], tableName_));
        const DbFieldDef &field = def_.fields()[index];
        const QString column = QuoteSqlIdentifier(field.name);
        const QVariant raw = values[i];
        if (!raw.isValid() || raw.isNull()) {
            condition->andWith({column + QStringLiteral(" IS NULL"), {}});
            continue;
        }
        if (IsTextFieldType(field.type)) {
            QString text = raw.toString();
            if (text.isNull())
                text = QStringLiteral(""); // bound as '' rather than NULL
            const QString lhs = caseInsensitive ? QStringLiteral("%1(%2)").arg(upper, column) : column;
            if (caseInsensitive)
                text = text.toUpper();
            if (partial)
                condition->andWith({lhs + QStringLiteral(" LIKE ?"), {EscapeLike(text) + QLatin1Char('%')}});
            else
                condition->andWith({lhs + QStringLiteral(" = ?"), {text}});
            continue;
        }
        EDatabaseError error;
        const QVariant value = NormalizeFieldValue(field, raw, &error);
        if (error)
            return fail(error);
        condition->andWith({column + QStringLiteral(" = ?"), {storageValue(index, value)}});
    }
    return true;
}

// Moves to the first row, in the current order, that meets the locate condition. It returns false
// with no error when nothing matches.
bool DbTable::locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive, bool partial)
{
    if (!prepareMove())
        return false;
    SqlCondition condition;
    if (!buildLocateCondition(fields, values, caseInsensitive, partial, &condition))
        return false;
    const std::optional<QList<Row>> found = fetch(condition, false, 1);
    if (!found || found->isEmpty())
        return false;
    // The found row alone is the window; moving on reads the next ones.
    showWindow(*found, 0);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

// Takes one to indexColumnCount_ values for the leading order columns and moves to the first row
// whose leading columns equal them. E.g. under the order Customer;OrderNo, findKey({42}) finds the
// first row with Customer 42. The window then holds only that row.
bool DbTable::findKey(const QVariantList &values)
{
    if (!prepareMove())
        return false;
    if (values.isEmpty() || values.size() > indexColumnCount_)
        return fail(DBERR_BAD_VALUE, QStringLiteral("Key search needs 1 to %1 values").arg(indexColumnCount_));
    QVariantList key;
    for (int i = 0; i < values.size(); ++i) {
        if (order_[i].field < 0)
            return fail(DBERR_BAD_VALUE, QStringLiteral("Key search on the row id"));
        EDatabaseError error;
        const QVariant value = NormalizeFieldValue(def_.fields()[order_[i].field], values[i], &error);
        if (error)
            return fail(error);
        key << storageValue(order_[i].field, value);
    }
    // The first row, in the current order, whose leading fields equal the values.
    QList<KeyColumn> columns;
    for (int i = 0; i < key.size(); ++i)
        columns << order_[i].column;
    const std::optional<QList<Row>> rows = fetch(KeyEquality(columns, key), false, 1);
    if (!rows || rows->isEmpty())
        return false;
    showFetched(*rows, 0, false, false);
    return true;
}

// Selects one stored row by its primary key values or, without a primary key, by its row id.
// postUpdate passes oldBuffer_, so a changed key still finds the stored row.
SqlCondition DbTable::identityCondition(const QVariantList &values, const QVariant &rowId) const
{
    if (identityFields_.isEmpty())
        return {RowIdColumn(database()->engine()) + QStringLiteral(" = ?"), {rowId}};
    SqlCondition condition;
    for (int field : identityFields_)
        condition.andWith({QuoteSqlIdentifier(def_.fields()[field].name) + QStringLiteral(" = ?"),
                           {storageValue(field, values.value(field))}});
    return condition;
}

// The text the lock registry keys records by: "#" plus the row id, or the primary fields' texts
// joined with '|'.
QString DbTable::keyTextOf(const QVariantList &values, const QVariant &rowId) const
{
    if (identityFields_.isEmpty())
        return QStringLiteral("#") + rowId.toString();
    QStringList parts;
    for (int field : identityFields_)
        parts << FieldValueText(def_.fields()[field].type, values.value(field));
    return parts.join(QLatin1Char('|'));
}

QString DbTable::currentKeyText() const
{
    if (position_ < 0)
        return QString();
    return keyTextOf(window_[position_].values, window_[position_].rowId);
}

// In Edit state this table holds the lock itself; otherwise it asks the shared lock registry about
// the current row's key.
DbLockState DbTable::recordLockState()
{
    if (!isOpen() || position_ < 0)
        return DbLockState::Unlocked;
    if (state() == DbDataSetState::Edit)
        return DbLockState::LockedBySelf;
    return database()->locks().state(tableName_, currentKeyText());
}

// Key text is written out even when acquire fails.
bool DbTable::lockRow(const Row &row, QString *key)
{
    *key = keyTextOf(row.values, row.rowId);
    const EDatabaseError lockError = database()->locks().acquire(tableName_, *key);
    return lockError ? fail(lockError) : true;
}

// Locks the current row, then re-reads it by identity so editing starts from the stored values. If
// the row is gone or the read fails, the lock is released again. oldBuffer_ keeps the fresh values
// so postUpdate can find the changed fields and the original identity.
bool DbTable::edit()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 is not open").arg(tableName_));
    if (isEditing())
        return true;
    clearError();
    if (position_ < 0)
        return fail(DBERR_WRONG_STATE, QStringLiteral("Table %1 has no current record").arg(tableName_));
    if (!runBefore(events.beforeEdit, "Edit"))
        return false;
    const Row current = window_[position_];
    QString key;
    if (!lockRow(current, &key))
        return false;
    // Another station may have changed the record since it was read.
    const SqlCondition identity = identityCondition(current.values, current.rowId);
    const QString sql = selectFrom_ + QStringLiteral(" WHERE ") + identity.sql;
    const auto rows = database()->selectInternal(sql, identity.params);
    if (!rows || rows->isEmpty()) {
        database()->locks().release(tableName_, key);
        return rows ? fail(DBERR_GENERAL, QStringLiteral("Record %1 of %2 was deleted").arg(key, tableName_))
                    : failFromDatabase();
    }
    QVariantList fresh;
    for (int i = 0; i < def_.fields().size(); ++i)
        fresh << FromStorageValue(database()->engine(), def_.fields()[i].type, rows->first().value(i));
    window_[position_].values = fresh;
    setCurrent(fresh);
    oldBuffer_ = fresh;
    lockedKey_ = key;
    setState(DbDataSetState::Edit);
    runAfter(events.afterEdit);
    return true;
}

// Starts a blank record without moving the window. For a detail table with an open, non-empty
// master, the master's key is copied in using the same field matching as rebuildBase;
// normalization errors here are ignored.
bool DbTable::insert()
{
    if (!prepareMove())
        return false;
    if (!runBefore(events.beforeInsert, "Insert"))
        return false;
    oldBuffer_ = buffer_;
    setCurrent(QVariantList(def_.fields().size()));
    // A detail record takes the master's key.
    if (master_ && !masterFields_.isEmpty() && master_->isOpen() && !master_->isEmpty()) {
        const QStringList masterNames = SplitNames(masterFields_);
        for (int i = 0; i < masterNames.size(); ++i) {
            const bool fromIndex = (!indexName_.isEmpty() || !indexFields_.isEmpty()) && i < indexColumnCount_;
            const int detail = fromIndex ? order_[i].field : def_.fieldIndex(masterNames[i]);
            DbField *source = master_->findField(masterNames[i]);
            if (detail >= 0 && source)
                buffer_[detail] = NormalizeFieldValue(def_.fields()[detail], source->value(), nullptr);
        }
    }
    setState(DbDataSetState::Insert);
    runAfter(events.afterInsert);
    return true;
}

// Inserts the buffer and reads the stored row back through RETURNING. On SQLite an empty
// auto-increment field is filled from the kalvo_autoinc counter inside a transaction that is
// committed only after the insert succeeds. On failure, any transaction opened here is rolled back
// and the drawn number is cleared so a retry draws again.
bool DbTable::postInsert()
{
    const bool lite = database()->engine() == DbEngine::Sqlite;
    const DbFieldDef *autoInc = def_.autoIncField();
    const int autoIndex = autoInc ? def_.fieldIndex(autoInc->name) : -1;
    QStringList columns;
    QStringList marks;
    QVariantList params;
    const int depthBefore = database()->transactionDepth();
    // On SQLite the number is drawn from the counter table in the same
    // transaction as the insert; the server draws it from its sequence.
    const bool drawNumber = lite && autoIndex >= 0 && (!buffer_[autoIndex].isValid() || buffer_[autoIndex].isNull());
    if (drawNumber) {
        if (!database()->beginTransaction())
            return failFromDatabase();
        const auto drawn = database()->selectInternal(
            QStringLiteral("UPDATE kalvo_autoinc SET value = value + 1 WHERE table_name = ? RETURNING value"),
            {FoldIdentifier(tableName_)});
        if (!drawn || drawn->isEmpty()) {
            const EDatabaseError keep = database()->lastError();
            database()->rollback();
            if (drawn)
                return fail(DBERR_GENERAL, QStringLiteral("No counter for %1").arg(tableName_));
            return fail(keep);
        }
        buffer_[autoIndex] = drawn->first().value(0).toLongLong();
    }
    for (int i = 0; i < def_.fields().size(); ++i) {
        const QVariant &value = buffer_[i];
        // Only reached for an empty auto-increment field, which can happen here only when
        // drawNumber did not fill it.
        if (i == autoIndex && (!value.isValid() || value.isNull()))
            continue; // the server's column default draws the value
        columns << QuoteSqlIdentifier(def_.fields()[i].name);
        marks << QStringLiteral("?");
        params << storageValue(i, value);
    }
    // With no columns to set, DEFAULT VALUES is used, because an empty column list is not valid
    // SQL.
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2")
                                                .arg(QuoteSqlIdentifier(tableName_), selectList_)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                                .arg(QuoteSqlIdentifier(tableName_), columns.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", ")), selectList_);
    const auto rows = database()->selectInternal(sql, params);
    if (!rows || rows->isEmpty() || (drawNumber && !database()->commit())) {
        const EDatabaseError keep = database()->lastError();
        if (database()->transactionDepth() > depthBefore)
            database()->rollback();
        if (drawNumber)
            buffer_[autoIndex] = QVariant(); // the number went back with the rollback
        return fail(keep);
    }
    QVariantList stored;
    for (int i = 0; i < def_.fields().size(); ++i)
        stored << FromStorageValue(database()->engine(), def_.fields()[i].type, rows->first().value(i));
    // The window becomes just the new row; moving on reads its neighbours by key.
    const Row row = rowFromValues(stored, useRowId_ ? rows->first().value(int(def_.fields().size())) : QVariant());
    setState(DbDataSetState::Browse);
    forgetCounts();
    showWindow({row}, 0);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

// Writes only the fields whose value or nullness changed, so '' to NULL still counts as a change.
// With no changes no SQL runs, but the lock is still released and the set returns to Browse. On a
// failed update the lock and the Edit state remain.
bool DbTable::postUpdate()
{
    const Row &current = window_[position_];
    QStringList assignments;
    QVariantList params;
    for (int i = 0; i < def_.fields().size(); ++i) {
        if (buffer_[i] == oldBuffer_[i] && buffer_[i].isNull() == oldBuffer_[i].isNull())
            continue;
        assignments << QuoteSqlIdentifier(def_.fields()[i].name) + QStringLiteral(" = ?");
        params << storageValue(i, buffer_[i]);
    }
    Row updated = current;
    updated.values = buffer_;
    if (!assignments.isEmpty()) {
        const SqlCondition identity = identityCondition(oldBuffer_, current.rowId);
        params += identity.params;
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                .arg(QuoteSqlIdentifier(tableName_), assignments.join(QStringLiteral(", ")), identity.sql, selectList_);
        const auto rows = database()->selectInternal(sql, params);
        if (!rows)
            return failFromDatabase();
        if (rows->isEmpty())
            return fail(DBERR_GENERAL, QStringLiteral("Record %1 of %2 was deleted").arg(lockedKey_, tableName_));
        QVariantList stored;
        for (int i = 0; i < def_.fields().size(); ++i)
            stored << FromStorageValue(database()->engine(), def_.fields()[i].type, rows->first().value(i));
        updated = rowFromValues(stored, useRowId_ ? rows->first().value(int(def_.fields().size())) : QVariant());
    }
    database()->locks().release(tableName_, lockedKey_);
    lockedKey_.clear();
    setState(DbDataSetState::Browse);
    forgetCounts();
    const QVariantList key = keyOf(updated);
    // Only a change in the row's order key forces the window to be re-read at its new place.
    if (key == keyOf(current)) {
        // Same place in the order: the window stays as it is.
        window_[position_] = updated;
        setCurrent(updated.values);
        return true;
    }
    return repositionAt(key);
}

// Runs postInsert or postUpdate according to the state; afterPost runs only on success.
bool DbTable::post()
{
    if (!isEditing())
        return true;
    clearError();
    if (!runBefore(events.beforePost, "Post"))
        return false;
    const bool ok = state() == DbDataSetState::Insert ? postInsert() : postUpdate();
    if (ok)
        runAfter(events.afterPost);
    return ok;
}

// Only Edit holds a lock to release. The buffer is restored from the window row, or blanked when
// there is no current row.
bool DbTable::cancel()
{
    if (!isEditing())
        return true;
    if (!runBefore(events.beforeCancel, "Cancel"))
        return false;
    if (state() == DbDataSetState::Edit) {
        database()->locks().release(tableName_, lockedKey_);
        lockedKey_.clear();
    }
    setCurrent(position_ >= 0 ? window_[position_].values : QVariantList(def_.fields().size()));
    setState(DbDataSetState::Browse);
    runAfter(events.afterCancel);
    return true;
}

// In Insert this just cancels. In Edit the edit is cancelled first. The row is locked for the
// DELETE so a record locked elsewhere is not removed, and the lock is released whether or not the
// delete worked. The window then opens at the row after the deleted key, or at the last row when
// none follows.
bool DbTable::remove()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Table %1 is not open").arg(tableName_));
    if (state() == DbDataSetState::Insert)
        return cancel();
    if (state() == DbDataSetState::Edit && !cancel())
        return false;
    clearError();
    if (position_ < 0)
        return fail(DBERR_WRONG_STATE, QStringLiteral("Table %1 has no current record").arg(tableName_));
    if (!runBefore(events.beforeDelete, "Delete"))
        return false;
    const Row current = window_[position_];
    QString key;
    if (!lockRow(current, &key))
        return false;
    const SqlCondition identity = identityCondition(current.values, current.rowId);
    const bool ok = database()->execInternal(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteSqlIdentifier(tableName_), identity.sql), identity.params);
    database()->locks().release(tableName_, key);
    if (!ok)
        return failFromDatabase();
    forgetCounts();
    const std::optional<QList<Row>> rows = fetchAfter(keyOf(current), false, windowSize_);
    if (!rows)
        return false;
    // last()'s result is not checked, so afterDelete still runs on an empty set.
    if (rows->isEmpty())
        last();
    else
        showFetched(*rows, 0, false, false);
    runAfter(events.afterDelete);
    return true;
}

// These auto-increment wrappers pass the database's result through and copy its error onto this
// table on failure.
std::optional<qint64> DbTable::autoIncValue()
{
    const std::optional<qint64> value = database()->autoIncValue(tableName_);
    if (!value)
        failFromDatabase();
    return value;
}

bool DbTable::setAutoIncValue(qint64 value)
{
    return database()->setAutoIncValue(tableName_, value) || failFromDatabase();
}

std::optional<qint64> DbTable::advanceAutoIncValue()
{
    const std::optional<qint64> value = database()->advanceAutoIncValue(tableName_);
    if (!value)
        failFromDatabase();
    return value;
}
