/*
 * Holds the machinery that every data set shares: field definitions turned into DbField objects
 * with a name index, the current record buffer, the state and position flags, the before/after
 * hooks, and the error last recorded. DbField objects read and write their owner's buffer_ by
 * index, so a field is only a view of the current record. The editing methods here refuse or do
 * nothing, and the row-number methods fail, until a subclass overrides them. locateFields and
 * rowMatches split a locate into resolving the names once and testing each row.
 */
#include "data/engine/Zeb_DbDataSet.h"

#include "data/engine/Zeb_DbDatabase.h"

#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"

// Registration lets the database list its live data sets; a data set without a database is
// allowed.
DbDataSet::DbDataSet(DbDatabase *database, QObject *parent) : QObject(parent), database_(database)
{
    if (database_)
        database_->registerDataSet(this);
}

DbDataSet::~DbDataSet() = default;

// Returns false so callers can write "return fail(...)".
bool DbDataSet::fail(const EDatabaseError &error)
{
    lastError_ = error;
    return false;
}

// Rebuilds every DbField, so pointers obtained from field() or findField() before this call no
// longer point to live objects.
void DbDataSet::setFieldDefs(const QList<DbFieldDef> &defs)
{
    defs_ = defs;
    fields_.clear();
    fieldIndex_.clear();
    for (int i = 0; i < defs.size(); ++i) {
        fields_.push_back(std::make_unique<DbField>(this, i));
        // Both the folded and the given spelling are indexed; if two names fold alike, the later
        // field takes the folded key.
        fieldIndex_.insert(FoldIdentifier(defs[i].name), i);
        fieldIndex_.insert(defs[i].name, i);
    }
    // One invalid QVariant per field, for both the current and the saved record.
    buffer_ = QVariantList(defs.size());
    oldBuffer_ = buffer_;
}

DbField *DbDataSet::field(int index) const
{
    return index >= 0 && index < int(fields_.size()) ? fields_[size_t(index)].get() : nullptr;
}

DbField *DbDataSet::findField(const QString &name) const
{
    // Rules ask for the same few names over and over, in whatever spelling
    // their authors chose: a spelling is folded once and then found as it is.
    auto it = fieldIndex_.constFind(name);
    if (it == fieldIndex_.constEnd()) {
        it = fieldIndex_.constFind(FoldIdentifier(name));
        if (it == fieldIndex_.constEnd())
            return nullptr;
        // The spelling asked for is stored, so "custNo" is folded only on its first lookup;
        // fieldIndex_ is mutable for this reason.
        it = fieldIndex_.insert(name, it.value());
    }
    return fields_[size_t(it.value())].get();
}

DbField *DbDataSet::fieldByName(const QString &name)
{
    DbField *found = findField(name);
    // Unlike findField, a miss also sets lastError.
    if (!found)
        fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Field %1 not found").arg(name));
    return found;
}

void DbDataSet::setState(DbDataSetState state)
{
    // An unchanged state emits no signal.
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

void DbDataSet::setCurrent(const QVariantList &values)
{
    buffer_ = values;
    // Shorter rows are padded with invalid values and longer ones cut to the field count.
    if (buffer_.size() != defs_.size())
        buffer_.resize(defs_.size());
}

void DbDataSet::setPositionFlags(bool bof, bool eof, bool empty)
{
    bof_ = bof;
    eof_ = eof;
    empty_ = empty;
}

void DbDataSet::notifyScrolled()
{
    // The afterScroll hooks run before the scrolled signal.
    runAfter(events.afterScroll);
    emit scrolled();
}

bool DbDataSet::runBefore(DbBeforeHooks &hooks, const char *what)
{
    if (hooks(*this))
        return true;
    // For example "post stopped by the application" when a beforePost subscriber answers false.
    return fail(DBERR_CANCELLED, QStringLiteral("%1 stopped by the application").arg(QLatin1String(what)));
}

void DbDataSet::runAfter(DbAfterHooks &hooks)
{
    hooks(*this);
}

bool DbDataSet::moveBy(int count)
{
    // A count of 0 succeeds without moving; the first failed step stops the loop and leaves the
    // cursor where it got to.
    for (int i = 0; i < std::abs(count); ++i) {
        if (!(count > 0 ? next() : prior()))
            return false;
    }
    return true;
}

bool DbDataSet::setFieldValue(int index, const QVariant &value)
{
    if (!isEditing())
        return fail(DBERR_WRONG_STATE, QStringLiteral("Dataset not in edit or insert mode"));
    EDatabaseError error;
    // On a normalization error the buffer keeps its previous value.
    const QVariant normalized = NormalizeFieldValue(defs_[index], value, &error);
    if (error)
        return fail(error);
    buffer_[index] = normalized;
    return true;
}

bool DbDataSet::edit()
{
    return fail(DBERR_READ_ONLY, QStringLiteral("Dataset is read-only"));
}

bool DbDataSet::insert()
{
    return fail(DBERR_READ_ONLY, QStringLiteral("Dataset is read-only"));
}

bool DbDataSet::post()
{
    // Outside edit or insert state there is nothing to post, so it succeeds.
    return isEditing() ? fail(DBERR_READ_ONLY, QStringLiteral("Dataset is read-only")) : true;
}

bool DbDataSet::cancel()
{
    return true;
}

bool DbDataSet::remove()
{
    return fail(DBERR_READ_ONLY, QStringLiteral("Dataset is read-only"));
}

const DbFieldDef &DbField::def() const
{
    return owner_->defs_[index_];
}

QVariant DbField::value() const
{
    // QList::value gives an invalid QVariant for an index out of range.
    return owner_->buffer_.value(index_);
}

bool DbField::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString DbField::asString() const
{
    return FieldValueText(type(), value());
}

qint64 DbField::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().units() / 10000;
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

double DbField::asFloat() const
{
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

bool DbField::asBoolean() const
{
    return value().toBool();
}

QDate DbField::asDate() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QTime DbField::asTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
}

QDateTime DbField::asDateTime() const
{
    const QVariant v = value();
    // A plain date becomes that date at midnight.
    return v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

Money DbField::asMoney() const
{
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    if (v.typeId() == QMetaType::Double)
        return Money::fromDouble(v.toDouble());
    // Integers are scaled to units by the same factor asInteger divides by: 5 gives 50000 units.
    return Money::fromUnits(v.toLongLong() * 10000);
}

bool DbField::setValue(const QVariant &value)
{
    return owner_->setFieldValue(index_, value);
}

std::optional<QList<int>> DbDataSet::locateFields(const QStringList &fields, const QVariantList &values)
{
    if (!isOpen()) {
        fail(DBERR_NOT_OPEN, QStringLiteral("Data set %1 is not open").arg(objectName()));
        return std::nullopt;
    }
    // Fields and values pair up by position, so the counts must agree.
    if (fields.size() != values.size()) {
        fail(DBERR_BAD_VALUE, QStringLiteral("Locate needs one value per field"));
        return std::nullopt;
    }
    QList<int> indexes;
    for (const QString &name : fields) {
        const DbField *field = findField(name);
        if (!field) {
            fail(DBERR_FIELD_NOT_FOUND, QStringLiteral("Field %1 not found").arg(name));
            return std::nullopt;
        }
        // Indexes keep the order of the field names, matching the values list.
        indexes << field->index();
    }
    return indexes;
}

bool DbDataSet::rowMatches(const QVariantList &row, const QList<int> &fields, const QVariantList &values,
                           bool caseInsensitive, bool partial) const
{
    for (int i = 0; i < fields.size(); ++i) {
        const DbFieldDef def = fieldDefs()[fields[i]];
        EDatabaseError error;
        // The wanted value is normalized as setFieldValue would store it, so both sides compare as
        // canonical values; a value that cannot be normalized simply matches no row.
        const QVariant wanted = NormalizeFieldValue(def, values[i], &error);
        if (error)
            return false;
        const QVariant have = row[fields[i]];
        if (IsTextFieldType(def.type)) {
            const QString a = have.toString();
            const QString b = wanted.toString();
            const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // With partial, "Mü" matches "Müller"; an empty partial value matches every row.
            if (partial ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                return false;
        } else if (have != wanted) {
            return false;
        }
    }
    return true;
}

std::optional<QList<QVariantList>> DbDataSet::readRows(qint64, int)
{
    // The message names the concrete class, for example a cached copy that has no row numbers.
    fail(DBERR_WRONG_STATE, QStringLiteral("%1 has no row numbers").arg(QLatin1String(metaObject()->className())));
    return std::nullopt;
}

std::optional<qint64> DbDataSet::currentRowNumber()
{
    fail(DBERR_WRONG_STATE, QStringLiteral("%1 has no row numbers").arg(QLatin1String(metaObject()->className())));
    return std::nullopt;
}

bool DbDataSet::moveToRowNumber(qint64)
{
    return fail(DBERR_WRONG_STATE,
                QStringLiteral("%1 has no row numbers").arg(QLatin1String(metaObject()->className())));
}
