#include "data/engine/Zeb_DbQuery.h"

#include "data/engine/Zeb_DbConnection.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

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
    close();
    unprepare();
    lines_ = lines;
}

bool DbQuery::prepare()
{
    if (prepared_)
        return true;
    clearError();
    rewritten_ = RewriteProgramSql(sql(), database()->engine());
    if (!rewritten_.error.isEmpty())
        return fail(DBERR_SQL_SYNTAX, rewritten_.error);
    prepared_ = true;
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
    if (rewritten_.noOp || rewritten_.sql.isEmpty())
        return true;
    if (!database()->execInternal(rewritten_.sql, params_, &rowsAffected_))
        return fail(database()->lastError());
    return true;
}

bool DbQuery::describe(const QSqlRecord &record)
{
    QList<DbTableDef> tables;
    for (const QString &name : rewritten_.tables) {
        if (const std::optional<DbTableDef> def = database()->tableDef(name))
            tables << *def;
    }
    database()->clearError();
    QList<DbFieldDef> defs;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = record.fieldName(i);
        const DbFieldDef *known = nullptr;
        for (const DbTableDef &table : tables) {
            if ((known = table.field(name)))
                break;
        }
        if (known) {
            defs << *known;
        } else {
            DbFieldDef def;
            def.name = name;
            def.type = TypeOfResultColumn(record.field(i));
            defs << def;
        }
    }
    setFieldDefs(defs);
    described_ = true;
    return true;
}

bool DbQuery::fetchWindow(qint64 offset)
{
    const QString sql = QStringLiteral("SELECT * FROM (%1) kalvo_q LIMIT ? OFFSET ?").arg(rewritten_.sql);
    const std::shared_ptr<QSqlQuery> statement = database()->preparedQuery(sql);
    if (!statement)
        return fail(database()->lastError());
    QSqlQuery &query = *statement;
    int i = 0;
    for (; i < params_.size(); ++i)
        query.bindValue(i, params_[i]);
    query.bindValue(i++, windowSize_);
    query.bindValue(i, offset);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        query.finish();
        return fail(MapSqlError(database()->engine(), error, rewritten_.sql));
    }
    // Every row is read before describe() runs statements of its own on the
    // same connection; a forward-only SQLite statement is still stepping.
    const QSqlRecord record = query.record();
    QList<QVariantList> raw;
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row << query.value(c);
        raw << row;
    }
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid() && error.type() != QSqlError::NoError)
        return fail(MapSqlError(database()->engine(), error, rewritten_.sql));
    if (!described_ && !describe(record))
        return false;
    QList<QVariantList> rows;
    const QList<DbFieldDef> defs = fieldDefs();
    for (const QVariantList &in : raw) {
        QVariantList row;
        row.reserve(defs.size());
        for (int c = 0; c < defs.size(); ++c)
            row << FromStorageValue(database()->engine(), defs[c].type, in.value(c));
        rows << row;
    }
    window_ = rows;
    windowOffset_ = offset;
    return true;
}

bool DbQuery::open()
{
    if (isOpen())
        return true;
    if (!database() || !database()->checkUsable())
        return database() ? fail(database()->lastError()) : fail(DBERR_NOT_OPEN, QStringLiteral("no database"));
    if (!prepare())
        return false;
    if (!rewritten_.isSelect)
        return fail(DBERR_WRONG_STATE, QStringLiteral("The statement returns no rows; execute it instead"));
    described_ = false;
    countCache_ = -1;
    if (!fetchWindow(0))
        return false;
    setState(DbDataSetState::Browse);
    position_ = window_.isEmpty() ? -1 : 0;
    setCurrent(window_.value(0, QVariantList(fieldCount())));
    setPositionFlags(true, window_.isEmpty(), window_.isEmpty());
    notifyScrolled();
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
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
    const qint64 at = windowOffset_ + std::max(0, position_);
    countCache_ = -1;
    if (!fetchWindow(windowOffset_))
        return false;
    if (window_.isEmpty())
        return first();
    position_ = int(std::min<qint64>(at - windowOffset_, window_.size() - 1));
    setCurrent(window_[position_]);
    notifyScrolled();
    return true;
}

bool DbQuery::first()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
    if (!fetchWindow(0))
        return false;
    position_ = window_.isEmpty() ? -1 : 0;
    setCurrent(window_.value(0, QVariantList(fieldCount())));
    setPositionFlags(true, window_.isEmpty(), window_.isEmpty());
    notifyScrolled();
    return !window_.isEmpty();
}

bool DbQuery::last()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
    const qint64 count = recordCount();
    if (lastError().isError())
        return false;
    if (!fetchWindow(std::max<qint64>(0, count - windowSize_)))
        return false;
    position_ = int(window_.size()) - 1;
    setCurrent(window_.value(position_, QVariantList(fieldCount())));
    setPositionFlags(window_.isEmpty(), true, window_.isEmpty());
    notifyScrolled();
    return !window_.isEmpty();
}

bool DbQuery::next()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
    if (position_ < 0)
        return false;
    if (position_ + 1 >= window_.size()) {
        if (window_.size() < windowSize_) {
            setPositionFlags(false, true, false);
            return false;
        }
        const QList<QVariantList> keep = window_;
        const qint64 keepOffset = windowOffset_;
        if (!fetchWindow(windowOffset_ + window_.size()))
            return false;
        if (window_.isEmpty()) {
            window_ = keep;
            windowOffset_ = keepOffset;
            setPositionFlags(false, true, false);
            return false;
        }
        position_ = -1;
    }
    ++position_;
    setCurrent(window_[position_]);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

bool DbQuery::prior()
{
    if (!isOpen())
        return fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
    if (position_ < 0)
        return false;
    if (position_ == 0) {
        if (windowOffset_ == 0) {
            setPositionFlags(true, false, false);
            return false;
        }
        const qint64 offset = std::max<qint64>(0, windowOffset_ - windowSize_);
        const qint64 target = windowOffset_ - 1;
        if (!fetchWindow(offset))
            return false;
        position_ = int(target - offset) + 1;
        if (position_ > window_.size())
            position_ = int(window_.size());
    }
    --position_;
    setCurrent(window_[position_]);
    setPositionFlags(false, false, false);
    notifyScrolled();
    return true;
}

qint64 DbQuery::recordCount()
{
    if (!isOpen()) {
        fail(DBERR_NOT_OPEN, QStringLiteral("Query is not open"));
        return 0;
    }
    if (countCache_ >= 0)
        return countCache_;
    const auto rows =
        database()->selectInternal(QStringLiteral("SELECT count(*) FROM (%1) kalvo_q").arg(rewritten_.sql), params_);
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
    // Walks the result window by window from the top; bounded by its size.
    // Not found: the current record stays.
    const QList<QVariantList> keepWindow = window_;
    const qint64 keepOffset = windowOffset_;
    const int keepPosition = position_;
    const qint64 total = recordCount();
    for (qint64 offset = 0; offset < total; offset += windowSize_) {
        if (!fetchWindow(offset))
            return false;
        for (int i = 0; i < window_.size(); ++i) {
            if (rowMatches(window_[i], *indexes, values, caseInsensitive, partial)) {
                position_ = i;
                setCurrent(window_[i]);
                setPositionFlags(false, false, false);
                notifyScrolled();
                return true;
            }
        }
    }
    window_ = keepWindow;
    windowOffset_ = keepOffset;
    position_ = keepPosition;
    return false;
}
