/*
 * Runs a user SQL statement and browses its result by keyset paging rather than by holding every
 * row. open() rewrites the text, binds the parameters and calls buildPaging. buildPaging wraps the
 * statement in a CTE with columns renamed kalvo_c1 and so on, and adds ORDER BY expressions and
 * row identity columns so each row has a unique key. fetch reads a limited batch after or before a
 * key. The navigation methods keep a window of rows and a position in it, and rowsAt serves reads
 * by row number through DbRowNumberReader.
 */
#include "data/engine/Zeb_DbQuery.h"

#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbDdl.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Gives a type to a result column that no table field describes, going by the driver's value type.
// Integers of each listed width become LargeInt, and any unlisted type becomes Memo.
DbFieldType TypeOfResultColumn(const QSqlField &field)
{
    switch (field.metaType().id()) {
    case QMetaType::Bool:
        return DbFieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return DbFieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return DbFieldType::Float;
    case QMetaType::QDate:
        return DbFieldType::Date;
    case QMetaType::QTime:
        return DbFieldType::Time;
    case QMetaType::QDateTime:
        return DbFieldType::DateTime;
    case QMetaType::QByteArray:
        return DbFieldType::Blob;
    default:
        return DbFieldType::Memo;
    }
}

// Column 0 is named kalvo_c1; every column of the paged statement, added ones included, is named
// this way.
QString ResultColumnName(int column)
{
    return QStringLiteral("kalvo_c%1").arg(column + 1);
}

} // namespace

DbQuery::DbQuery(DbDatabase *database, QObject *parent) : DbDataSet(database, parent)
{
}

DbQuery::~DbQuery()
{
    close();
}

void DbQuery::setSql(const QString &sql)
{
    setSqlLines(sql.split(QLatin1Char('\n')));
}

void DbQuery::setSqlLines(const QStringList &lines)
{
    // Closing and unpreparing make the next open() or execSql() rewrite the new text instead of
    // using the cached rewrite.
    close();
    unprepare();
    lines_ = lines;
}

bool DbQuery::prepare()
{
    // The rewrite is kept until setSqlLines unprepares.
    if (prepared_)
        return true;
    clearError();
    rewritten_ = database()->rewriteSql(sql());
    if (!rewritten_.error.isEmpty())
        return fail(database()->lastError());
    prepared_ = true;
    return true;
}

bool DbQuery::bindParams()
{
    const std::optional<QVariantList> bound = database()->engineParams(rewritten_, params_);
    if (!bound)
        return fail(database()->lastError());
    bound_ = *bound;
    return true;
}

void DbQuery::unprepare()
{
    prepared_ = false;
    rewritten_ = RewrittenSql();
}

bool DbQuery::execSql()
{
    if (!prepare())
        return false;
    close();
    rowsAffected_ = 0;
    // A statement that the rewrite reduced to nothing succeeds with no rows affected.
    if (rewritten_.noOp || rewritten_.sql.isEmpty())
        return true;
    if (!bindParams() || !database()->execInternal(rewritten_.sql, bound_, &rowsAffected_))
        return fail(database()->lastError());
    return true;
}

bool DbQuery::describe(const QSqlRecord &record)
{
    QList<DbTableDef> tables;
    // Named tables that have no definition are skipped, and the lookup's error is cleared so it
    // does not fail the query.
    for (const QString &name : rewritten_.tables) {
        if (const std::optional<DbTableDef> def = database()->tableDef(name))
            tables << *def;
    }
    database()->clearError();
    QList<DbFieldDef> defs;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const DbFieldDef *known = nullptr;
        // A result column takes the definition from the first table that has a field of its name.
        for (const DbTableDef &table : tables) {
            if ((known = table.field(name)))
                break;
        }
        // An aggregate or a renamed money column reads the storage form.
        const DbFieldDef *money = nullptr;
        // moneyResults maps a result column index to the money field it came from. The copy keeps
        // that field's type but takes the result's name and is not required.
        for (int t = 0; t < tables.size() && !known && !money && rewritten_.moneyResults.contains(i); ++t)
            money = tables[t].field(rewritten_.moneyResults.value(i));
        if (known) {
            defs << *known;
        } else if (money) {
            defs << *money;
            defs.last().name = name;
            defs.last().required = false;
        } else {
            DbFieldDef def;
            def.name = name;
            def.type = TypeOfResultColumn(record.field(i));
            defs << def;
        }
    }
    setFieldDefs(defs);
    return true;
}

bool DbQuery::buildPaging()
{
    // The result's columns, from the statement run without reading a row.
    const QString probe = QStringLiteral("SELECT * FROM (%1) kalvo_q LIMIT 0").arg(rewritten_.sql);
    const std::shared_ptr<QSqlQuery> statement = database()->preparedQuery(probe);
    if (!statement)
        return fail(database()->lastError());
    for (int i = 0; i < bound_.size(); ++i)
        statement->bindValue(i, bound_[i]);
    const bool ran = statement->exec();
    const QSqlError error = statement->lastError();
    const QSqlRecord record = statement->record();
    statement->finish();
    if (!ran)
        return fail(MapSqlError(database()->engine(), error, rewritten_.sql));
    if (!describe(record))
        return false;
    const int columns = record.count();

    const SelectParts parts = SplitSelect(rewritten_.sql);
    // Rows map one to one onto table rows only when SplitSelect says so and every listed table has
    // a definition. Otherwise every column becomes part of the key.
    bool byTableRows = parts.rowPerTableRow;
    QList<DbTableDef> tables;
    for (const SelectParts::Table &table : parts.tables) {
        const std::optional<DbTableDef> def = byTableRows ? database()->tableDef(table.name) : std::nullopt;
        if (!def) {
            byTableRows = false;
            break;
        }
        tables << *def;
    }
    database()->clearError();
    // Only a column of one of the tables, outside an outer join, can be
    // known never to be NULL.
    const auto nullable = [&](const QString &qualifier, const QString &column) {
        // A column counts as non-NULL only when exactly one table (the one matching the qualifier,
        // if given) has it and that field is not nullable. Ambiguous or unknown columns count as
        // nullable.
        if (!byTableRows || parts.outerJoin || column.isEmpty())
            return true;
        int found = 0;
        bool result = true;
        for (int t = 0; t < tables.size(); ++t) {
            if ((qualifier.isEmpty() || parts.tables[t].qualifier == qualifier) && tables[t].field(column)) {
                ++found;
                result = FieldIsNullable(tables[t], column);
            }
        }
        return found != 1 || result;
    };

    QStringList added; // columns added behind the select list
    QList<int> addedParams;
    keys_.clear();
    keyColumns_.clear();
    const auto addKey = [this](const KeyColumn &key, int column) {
        keys_ << key;
        keyColumns_ << column;
    };
    for (const SelectParts::OrderItem &item : parts.orderBy) {
        KeyColumn key;
        key.descending = item.descending;
        key.nullsHigh = item.nullsHigh;
        // A number or a result column's name orders by that column.
        int output = item.outputColumn - 1;
        // Example: ORDER BY 2 gives output 1, and an unqualified ORDER BY name matches the result
        // column whose folded name equals name.
        for (int c = 0; c < columns && output < 0 && item.qualifier.isEmpty() && !item.column.isEmpty(); ++c) {
            if (FoldIdentifier(record.fieldName(c)) == item.column)
                output = c;
        }
        if (output >= 0 && output < columns) {
            key.sql = ResultColumnName(output) + (item.collate.isEmpty() ? QString() : QLatin1Char(' ') + item.collate);
            // Without a plain column list the result column may be an expression, so it is treated
            // as nullable.
            key.nullable = !parts.plainColumns || nullable(QString(), item.column);
            addKey(key, output);
        } else if (parts.columnsEnd >= 0) {
            added << item.expression;
            addedParams += item.params;
            const int column = columns + int(added.size()) - 1;
            key.sql = ResultColumnName(column);
            key.nullable = nullable(item.qualifier, item.column);
            addKey(key, column);
        } else {
            return fail(DBERR_SQL_SYNTAX, QStringLiteral("ORDER BY %1 names no result column").arg(item.expression));
        }
    }
    const DbEngine engine = database()->engine();
    // The statement's columns are those of its one table: a primary key
    // field among them needs no copy.
    const bool oneTable = byTableRows && tables.size() == 1 && parts.plainColumns;
    // Returns the only result column with that name. A second match sets found to the sentinel
    // `columns`, so the result is -1 and the field is added as a copy.
    const auto resultColumn = [&](const QString &field) {
        int found = -1;
        for (int c = 0; c < columns; ++c) {
            if (FoldIdentifier(record.fieldName(c)) == FoldIdentifier(field))
                found = found < 0 ? c : columns;
        }
        return found < columns ? found : -1;
    };
    if (byTableRows) {
        for (int t = 0; t < tables.size(); ++t) {
            const QString qualifier = QuoteSqlIdentifier(parts.tables[t].qualifier) + QLatin1Char('.');
            QStringList identity;
            // Each table's primary key fields, or its row id when it has none, make the key
            // unique. They are nullable only under an outer join, where a table's side of a row
            // can be NULL.
            if (const DbIndexDef *primary = tables[t].primaryIndex()) {
                for (const QString &field : primary->fields) {
                    const int column = oneTable ? resultColumn(field) : -1;
                    if (column >= 0)
                        addKey(KeyColumn{ResultColumnName(column), false}, column);
                    else
                        identity << qualifier + QuoteSqlIdentifier(field);
                }
            } else {
                identity << qualifier + RowIdColumn(engine);
            }
            for (const QString &sql : identity) {
                added << sql;
                addKey(KeyColumn{ResultColumnName(columns + int(added.size()) - 1), parts.outerJoin},
                       columns + int(added.size()) - 1);
            }
        }
    }
    const int total = columns + int(added.size());
    QStringList names;
    for (int c = 0; c < total; ++c)
        names << ResultColumnName(c);
    // Without table identities, every column is a nullable key column. kalvo_n then comes last as
    // a non-NULL key column; it numbers the rows within each group of identical rows.
    if (!byTableRows) {
        for (int c = 0; c < total; ++c)
            addKey(KeyColumn{names[c], true}, c);
        addKey(KeyColumn{QStringLiteral("kalvo_n"), false}, total);
    }

    QString body = parts.body;
    pagedParams_ = parts.bodyParams;
    // The added columns go at the end of the select list. Their parameter indexes are spliced in
    // at the same place, so pagedParams_ stays in the order of the ? in the text.
    if (!added.isEmpty()) {
        body.insert(parts.columnsEnd, QStringLiteral(", ") + added.join(QStringLiteral(", ")) + QLatin1Char(' '));
        pagedParams_ = parts.bodyParams.mid(0, parts.paramsBeforeColumnsEnd) + addedParams +
                       parts.bodyParams.mid(parts.paramsBeforeColumnsEnd);
    }
    const QString list = names.join(QStringLiteral(", "));
    pagedSql_ = QStringLiteral("WITH kalvo_q(%1) AS (%2) ").arg(list, body);
    if (byTableRows) {
        pagedSql_ += QStringLiteral("SELECT * FROM kalvo_q");
    } else {
        // Rows equal in every column are told apart by their number among
        // themselves; which of them gets which number does not matter.
        pagedSql_ += QStringLiteral(", kalvo_r AS (SELECT kalvo_q.*, row_number() OVER (PARTITION BY %1) AS kalvo_n "
                                    "FROM kalvo_q) SELECT * FROM kalvo_r")
                         .arg(list);
    }
    resultColumns_ = columns;
    keyFromValues_.clear();
    readKeyColumns_.clear();
    const QList<DbFieldDef> defs = fieldDefs();
    // A key value can be rebuilt from the converted row value only for a column of the single
    // table whose type is unchanged. Other key columns are read raw into Row::read, in keyColumns_
    // order.
    for (const int column : std::as_const(keyColumns_)) {
        const DbFieldDef *field = oneTable && column < columns ? tables.first().field(defs[column].name) : nullptr;
        keyFromValues_ << (field && field->type == defs[column].type);
        if (!keyFromValues_.last())
            readKeyColumns_ << column;
    }
    const bool postgres = engine == DbEngine::Postgres;
    for (const bool descending : {false, true})
        orderBy_[descending] = QStringLiteral(" ORDER BY ") + KeyOrderBy(keys_, descending, postgres);
    return true;
}

std::optional<QList<DbQuery::Row>> DbQuery::fetch(const QVariantList &key, KeyOp op, int limit, qint64 skip,
                                                  const SqlCondition &where)
{
    // Backward reads sort in reverse so that LIMIT takes the rows nearest the key, then turn them
    // back. Example: keys 1 to 10, key 6, Less and limit 3 read 5, 4, 3 and return 3, 4, 5.
    const bool backward = op == KeyOp::Less || op == KeyOp::LessEqual;
    SqlCondition seek = key.isEmpty() ? SqlCondition() : KeySeek(keys_, key, op);
    seek.andWith(where);
    QString sql = pagedSql_;
    if (!seek.isEmpty())
        sql += QStringLiteral(" WHERE ") + seek.sql;
    sql += orderBy_[backward] + QStringLiteral(" LIMIT ?");
    if (skip > 0)
        sql += QStringLiteral(" OFFSET ?");
    const std::shared_ptr<QSqlQuery> query = database()->preparedQuery(sql);
    if (!query) {
        fail(database()->lastError());
        return std::nullopt;
    }
    // Binding follows the order of the text: the CTE's parameters, then those of the seek
    // condition, then LIMIT, then OFFSET.
    int i = 0;
    for (const int param : std::as_const(pagedParams_))
        query->bindValue(i++, bound_.value(param));
    for (const QVariant &param : seek.params)
        query->bindValue(i++, param);
    query->bindValue(i++, limit);
    if (skip > 0)
        query->bindValue(i, skip);
    const DbEngine engine = database()->engine();
    if (!query->exec()) {
        const QSqlError error = query->lastError();
        query->finish();
        fail(MapSqlError(engine, error, rewritten_.sql));
        return std::nullopt;
    }
    const QList<DbFieldDef> defs = fieldDefs();
    QList<Row> rows;
    rows.reserve(limit);
    while (query->next()) {
        Row row;
        row.values.resize(resultColumns_);
        QVariant *values = row.values.data();
        for (int c = 0; c < resultColumns_; ++c)
            values[c] = FromStorageValue(engine, defs[c].type, query->value(c));
        // Raw query values of the key columns that keyOf cannot rebuild are kept in read, in key
        // order.
        if (!readKeyColumns_.isEmpty()) {
            row.read.reserve(readKeyColumns_.size());
            for (const int column : std::as_const(readKeyColumns_))
                row.read << query->value(column);
        }
        rows.append(std::move(row));
    }
    // An error raised while stepping through the rows shows up only after the loop.
    const QSqlError error = query->lastError();
    query->finish();
    if (error.isValid() && error.type() != QSqlError::NoError) {
        fail(MapSqlError(engine, error, rewritten_.sql));
        return std::nullopt;
    }
    if (backward)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

QVariantList DbQuery::keyOf(const Row &row) const
{
    const QList<DbFieldDef> defs = fieldDefs();
    QVariantList key;
    key.reserve(keyColumns_.size());
    int read = 0;
    for (int k = 0; k < keyColumns_.size(); ++k) {
        const int column = keyColumns_[k];
        // Values are taken from `read` in the same order in which buildPaging filled
        // readKeyColumns_.
        if (keyFromValues_[k])
            key << ToStorageValue(database()->engine(), defs[column].type, row.values[column]);
        else
            key << row.read[read++];
    }
    return key;
}

void DbQuery::showWindow(const QList<Row> &rows, int position, bool atStart, bool atEnd)
{
    window_ = rows;
    // An empty window has no position, and the current record becomes a row of null fields.
    position_ = rows.isEmpty() ? -1 : position;
    windowAtStart_ = atStart;
    windowAtEnd_ = atEnd;
    // Resetting readOnDirection_ makes the next read-on start at the window size; readOn sets it
    // again after it shows its rows.
    readOnDirection_ = 0;
    setCurrent(rows.isEmpty() ? QVariantList(fieldCount()) : rows[position].values);
}

bool DbQuery::checkOpen()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
    clearError();
    return true;
}

bool DbQuery::open()
{
    if (isOpen())
        return true;
    if (!database() || !database()->checkUsable())
        return database() ? fail(database()->lastError()) : fail(DBERR_NOT_OPEN, QStringLiteral("no database"));
    const DbDatabase::DefinitionScope definitions(*database());
    if (!prepare())
        return false;
    if (!rewritten_.isSelect)
        return fail(DBERR_WRONG_STATE, QStringLiteral("The statement returns no rows; execute it instead"));
    countCache_ = -1;
    readAnchor_.Reset();
    if (!bindParams() || !buildPaging())
        return false;
    // The state must be Browse before first(), which goes through checkOpen. An empty result makes
    // first() return false without an error, and the query stays open.
    setState(DbDataSetState::Browse);
    if (!first() && lastError().isError()) {
        // The error is copied before close() so that it can still be returned.
        const EDatabaseError keep = lastError();
        close();
        return fail(keep);
    }
    return true;
}

void DbQuery::close()
{
    if (!isOpen())
        return;
    window_.clear();
    position_ = -1;
    setPositionFlags(true, true, true);
    setState(DbDataSetState::Inactive);
}

bool DbQuery::refresh()
{
    if (!checkOpen())
        return false;
    countCache_ = -1;
    readAnchor_.Reset();
    if (position_ < 0)
        return first() || !lastError().isError();
    // The current record stays current; when another station deleted it,
    // the one after it.
    const std::optional<QList<Row>> rows = fetch(keyOf(window_[position_]), KeyOp::GreaterEqual, windowSize_);
    if (!rows)
        return false;
    if (rows->isEmpty())
        return last() || !lastError().isError();
    showWindow(*rows, 0, false, rows->size() < windowSize_);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

bool DbQuery::first()
{
    if (!checkOpen())
        return false;
    const std::optional<QList<Row>> rows = fetch({}, KeyOp::Greater, windowSize_);
    if (!rows)
        return false;
    showWindow(*rows, 0, true, rows->size() < windowSize_);
    setPositionFlags(true, rows->isEmpty(), rows->isEmpty());
    notifyScrolled();
    return !rows->isEmpty();
}

bool DbQuery::last()
{
    if (!checkOpen())
        return false;
    const std::optional<QList<Row>> rows = fetch({}, KeyOp::Less, windowSize_);
    if (!rows)
        return false;
    showWindow(*rows, int(rows->size()) - 1, rows->size() < windowSize_, true);
    setPositionFlags(rows->isEmpty(), true, rows->isEmpty());
    notifyScrolled();
    return !rows->isEmpty();
}

bool DbQuery::stepInWindow(int delta)
{
    position_ += delta;
    // Callers keep position_ + delta inside the window.
    setCurrent(window_[position_].values);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

bool DbQuery::readOn(int direction)
{
    const bool forward = direction > 0;
    // A window that already reaches that end means there is nothing further in that direction.
    if (forward ? windowAtEnd_ : windowAtStart_) {
        setPositionFlags(!forward, forward, false);
        return false;
    }
    // Read-ons that follow one another in the same direction double in size. Example with a window
    // of 50: 50, then 100, then 200.
    const int size = ReadOnRows(windowSize_, readOnDirection_ == direction ? readOnRows_ : 0);
    const std::optional<QList<Row>> rows =
        fetch(keyOf(window_[position_]), forward ? KeyOp::Greater : KeyOp::Less, size);
    if (!rows)
        return false;
    if (rows->isEmpty()) {
        (forward ? windowAtEnd_ : windowAtStart_) = true;
        setPositionFlags(!forward, forward, false);
        return false;
    }
    const bool complete = rows->size() < size;
    // The new window is positioned on the row nearest the old one. Getting fewer rows than asked
    // means the read reached that end.
    showWindow(*rows, forward ? 0 : int(rows->size()) - 1, !forward && complete, forward && complete);
    readOnDirection_ = direction;
    readOnRows_ = size;
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

bool DbQuery::next()
{
    if (!checkOpen() || position_ < 0)
        return false;
    return position_ + 1 < window_.size() ? stepInWindow(1) : readOn(1);
}

bool DbQuery::prior()
{
    if (!checkOpen() || position_ < 0)
        return false;
    return position_ > 0 ? stepInWindow(-1) : readOn(-1);
}

qint64 DbQuery::recordCount()
{
    if (!isOpen()) {
        fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
        return 0;
    }
    // The count is cached until open() or refresh() resets it. On failure 0 is returned with the
    // error set, and rowsAt's count callback checks for that error.
    if (countCache_ >= 0)
        return countCache_;
    const auto rows =
        database()->selectInternal(QStringLiteral("SELECT count(*) FROM (%1) kalvo_q").arg(rewritten_.sql), bound_);
    if (!rows) {
        fail(database()->lastError());
        return 0;
    }
    countCache_ = rows->value(0).value(0).toLongLong();
    return countCache_;
}

bool DbQuery::locate(const QStringList &fields, const QVariantList &values, bool caseInsensitive, bool partial)
{
    const std::optional<QList<int>> indexes = locateFields(fields, values);
    if (!indexes)
        return false;
    // Reads the result from the top as a pass does; not found: the current
    // record stays.
    QVariantList after;
    int lastRead = 0;
    for (;;) {
        const int size = ReadOnRows(windowSize_, lastRead);
        const std::optional<QList<Row>> rows = fetch(after, KeyOp::Greater, size);
        if (!rows)
            return false;
        for (int i = 0; i < rows->size(); ++i) {
            if (rowMatches(rows->at(i).values, *indexes, values, caseInsensitive, partial)) {
                showWindow(*rows, i, after.isEmpty(), rows->size() < size);
                setPositionFlags(false, false, false);
                notifyScrolled();
                return true;
            }
        }
        // A short batch means the end of the result: the row was not found and no error is set.
        if (rows->size() < size)
            return false;
        after = keyOf(rows->last());
        lastRead = size;
    }
}

std::optional<QList<DbQuery::Row>> DbQuery::rowsAt(qint64 offset, int limit)
{
    if (!checkOpen())
        return std::nullopt;
    const std::optional<DbRowNumberReader::Step> step =
        readAnchor_.Plan(offset, limit, [this]() -> std::optional<qint64> {
            const qint64 count = recordCount();
            return lastError().isError() ? std::nullopt : std::optional<qint64>(count);
        });
    if (!step)
        return std::nullopt;
    // A limit of 0 means the range lies past the end. Example: 100 rows, offset 150 and limit 10
    // give end 100 and limit 0.
    if (step->limit == 0)
        return QList<Row>();
    std::optional<QList<Row>> rows;
    switch (step->from) {
    case DbRowNumberReader::From::Anchor:
        // Example: after a read stopped at row 950 with key K, offset 960 reads after K and skips
        // 10. With 1000 rows and no anchor near, offset 900 with limit 50 reads backwards from the
        // end and skips 50.
        rows = fetch(step->key, KeyOp::Greater, step->limit, step->skip);
        break;
    case DbRowNumberReader::From::End:
        rows = fetch(QVariantList(), KeyOp::Less, step->limit, step->skip);
        break;
    case DbRowNumberReader::From::Start:
        rows = fetch(QVariantList(), KeyOp::Greater, step->limit, step->skip);
        break;
    }
    if (rows && !rows->isEmpty())
        readAnchor_.Stopped(offset, rows->size(), keyOf(rows->last()));
    return rows;
}

std::optional<QList<QVariantList>> DbQuery::readRows(qint64 offset, int limit)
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

std::optional<qint64> DbQuery::currentRowNumber()
{
    if (!checkOpen())
        return std::nullopt;
    if (position_ < 0) {
        fail(DBERR_WRONG_STATE, QStringLiteral("Query has no current record"));
        return std::nullopt;
    }
    // The number of rows strictly before the current key, in forward order, is its zero-based row
    // number.
    const SqlCondition before = KeyComparison(keys_, keyOf(window_[position_]), KeyOp::Less);
    QVariantList params;
    for (const int param : std::as_const(pagedParams_))
        params << bound_.value(param);
    params += before.params;
    const auto rows = database()->selectInternal(
        QStringLiteral("SELECT count(*) FROM (%1 WHERE %2) kalvo_c").arg(pagedSql_, before.sql), params);
    if (!rows) {
        fail(database()->lastError());
        return std::nullopt;
    }
    return rows->value(0).value(0).toLongLong();
}

bool DbQuery::moveToRowNumber(qint64 number)
{
    if (!checkOpen())
        return false;
    const std::optional<QList<Row>> rows = rowsAt(number, 1);
    if (!rows)
        return false;
    if (rows->isEmpty())
        return fail(DBERR_WRONG_STATE, QStringLiteral("Query has no row %1").arg(number));
    // Row numbers are zero-based, and only row 0 is known to be at the start.
    showWindow(*rows, 0, number == 0, false);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

bool DbQuery::locateKey(const QString &field, const QVariant &value)
{
    if (!checkOpen())
        return false;
    const QList<DbFieldDef> defs = fieldDefs();
    int column = 0;
    while (column < defs.size() && defs[column].name.compare(field, Qt::CaseInsensitive) != 0)
        ++column;
    if (column == defs.size())
        return fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Field %1 not found").arg(field));
    EDatabaseError error;
    const QVariant canonical = NormalizeFieldValue(defs[column], value, &error);
    if (error)
        return fail(error);
    // Compares the storage form of the normalized value with the result column. The first matching
    // row in the query's order becomes current, and no match returns false without an error.
    const SqlCondition equal{ResultColumnName(column) + QStringLiteral(" = ?"),
                             {ToStorageValue(database()->engine(), defs[column].type, canonical)}};
    const std::optional<QList<Row>> rows = fetch(QVariantList(), KeyOp::Greater, 1, 0, equal);
    if (!rows || rows->isEmpty())
        return false;
    showWindow(*rows, 0, false, false);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}
