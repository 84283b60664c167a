/*
 * Implements TDBRecordData, a list of named, typed values taken from one record and written into
 * another. Store reads the current record of an open data set into items_, mapping each engine
 * field type to a Kind through KindOf. Restore writes the kept items into a record, inserting one
 * when the data set browses, and passes each item through Writes first. The As… readers find an
 * item by its upper-cased name and convert its QVariant by Kind, answering an empty text, 0, false
 * or -1 for missing or null items.
 */
#include "data/Zeb_DBRecordData.h"

#include "core/Zeb_Log.h"
#include "data/Zeb_DBFunctionsError.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbValueCodec.h"

#include <QDateTime>
#include <optional>

namespace {

// LargeInt and Blob have no Kind; nullopt makes Store skip them.
std::optional<TDBRecordData::Kind> KindOf(DbFieldType type)
{
    switch (type) {
    case DbFieldType::String:
        return TDBRecordData::TString;
    case DbFieldType::Memo:
        return TDBRecordData::TMemoString;
    case DbFieldType::SmallInt:
    case DbFieldType::Integer:
    case DbFieldType::AutoInc:
        return TDBRecordData::TInteger;
    case DbFieldType::Float:
    case DbFieldType::Money:
        return TDBRecordData::TFloat;
    case DbFieldType::Boolean:
        return TDBRecordData::TBoolean;
    case DbFieldType::Date:
    case DbFieldType::Time:
    case DbFieldType::DateTime:
        return TDBRecordData::TDate;
    case DbFieldType::LargeInt:
    case DbFieldType::Blob:
        break;
    }
    return std::nullopt;
}

bool Selected(const QStringList &names, const QString &name)
{
    // A "*" anywhere in the list selects every field; names compare ignoring case.
    return names.contains(QStringLiteral("*")) || names.contains(name, Qt::CaseInsensitive);
}

QStringList NameList(const QString &fields)
{
    // Split at commas and trimmed, so "Name, City" gives "Name" and "City".
    QStringList names;
    for (const QString &name : WordList(fields, QStringLiteral(",")))
        names << name.trimmed();
    return names;
}

bool IsNull(const QVariant &value)
{
    // Both an invalid variant and a typed null count as null.
    return !value.isValid() || value.isNull();
}

// Whether the stored value goes into the field.
bool Writes(const TDBRecordData::Item &item, const DbField &field, bool overwrite)
{
    if (field.type() == DbFieldType::AutoInc)
        return false;
    // Text, memo and date kinds count as text-like; numbers and booleans are written whatever the
    // field holds.
    const bool textLike = item.kind != TDBRecordData::TInteger && item.kind != TDBRecordData::TFloat &&
                          item.kind != TDBRecordData::TBoolean;
    if (!overwrite && textLike && !FieldText(&field).isEmpty())
        return false;
    if (item.kind == TDBRecordData::TString || item.kind == TDBRecordData::TMemoString)
        return !item.value.toString().isEmpty();
    if (item.kind == TDBRecordData::TDate)
        return !IsNull(item.value);
    return true;
}

} // namespace

bool TDBRecordData::Store(DbDataSet *dataSet, const QString &fields)
{
    // The previous snapshot is cleared first, so a failed Store leaves it empty.
    items_.clear();
    if (!dataSet || !dataSet->isOpen())
        return false;
    const QStringList names = NameList(fields);
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
        const DbField *field = dataSet->field(i);
        if (!Selected(names, field->name()))
            continue;
        const std::optional<Kind> kind = KindOf(field->type());
        if (!kind) {
            if (field->type() == DbFieldType::LargeInt)
                Log(0, QStringLiteral("Fieldtype LargeInt not supported"), LOG_WARNING);
            continue;
        }
        // Names are kept upper-cased so find can match them with a plain comparison.
        items_.append({field->name().toUpper(), *kind, field->value()});
    }
    return true;
}

bool TDBRecordData::Restore(DbDataSet *dataSet, const QString &fields, bool overwrite)
{
    if (!dataSet)
        return false;
    // Browse means a new record is inserted here and posted at the end; Insert means the caller's
    // record is filled and left unposted.
    const bool inserted = dataSet->state() == DbDataSetState::Browse;
    if (!inserted && dataSet->state() != DbDataSetState::Insert)
        return false;
    if (inserted && !dataSet->insert())
        return false;
    const QStringList names = NameList(fields);
    for (const Item &item : items_) {
        DbField *field = dataSet->findField(item.name);
        // A field the target lacks, one not in the list, or one Writes rejects is skipped
        // silently.
        if (!field || !Selected(names, item.name) || !Writes(item, *field, overwrite))
            continue;
        // A failed setValue is logged and the remaining fields are still written.
        if (!field->setValue(item.value))
            Log(0, QStringLiteral("Restore ") + item.name + QStringLiteral(": ") + dataSet->lastError().text(),
                LOG_WARNING);
    }
    // Only a record inserted here is posted, and the answer is the post's success; otherwise true.
    return !inserted || dataSet->post();
}

const TDBRecordData::Item *TDBRecordData::find(const QString &name) const
{
    // Upper-cased once, since every item already holds an upper-case name.
    const QString upper = name.toUpper();
    for (const Item &item : items_) {
        if (item.name == upper)
            return &item;
    }
    return nullptr;
}

QString TDBRecordData::AsText(const QString &name) const
{
    const Item *item = find(name);
    if (!item || IsNull(item->value))
        return QString();
    switch (item->kind) {
    case TBoolean:
        return item->value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TDate:
        // A date-kind value may hold a QDate, a QTime or a QDateTime; each gets its own text form.
        if (item->value.typeId() == QMetaType::QDate)
            return item->value.toDate().toString(ProgramDateFormat());
        if (item->value.typeId() == QMetaType::QTime)
            return item->value.toTime().toString(QStringLiteral("hh:mm:ss"));
        return item->value.toDateTime().toString(ProgramDateFormat() + QStringLiteral(" hh:mm:ss"));
    case TFloat:
        // Goes through AsFloat, so a Money value is turned into a double first.
        return QString::number(AsFloat(name));
    default:
        return item->value.toString();
    }
}

qint64 TDBRecordData::AsInteger(const QString &name) const
{
    const Item *item = find(name);
    if (!item || IsNull(item->value))
        return 0;
    // The cast truncates toward zero; e.g. 2.9 gives 2 and -2.9 gives -2.
    if (item->kind == TFloat)
        return qint64(AsFloat(name));
    // Text kinds are parsed with 0 as default; other kinds convert directly.
    return item->kind == TString || item->kind == TMemoString ? TextToInt64(item->value.toString(), 0)
                                                              : item->value.toLongLong();
}

double TDBRecordData::AsFloat(const QString &name) const
{
    const Item *item = find(name);
    if (!item || IsNull(item->value))
        return 0;
    if (item->value.typeId() == qMetaTypeId<Money>())
        return item->value.value<Money>().toDouble();
    return item->kind == TString || item->kind == TMemoString ? TextToDecimal(item->value.toString(), 0)
                                                              : item->value.toDouble();
}

bool TDBRecordData::AsBool(const QString &name) const
{
    const Item *item = find(name);
    if (!item || IsNull(item->value))
        return false;
    // Other kinds are parsed as text, with false as default.
    return item->kind == TBoolean ? item->value.toBool() : TextToBool(item->value.toString(), false);
}

TDateTime TDBRecordData::AsDate(const QString &name) const
{
    const Item *item = find(name);
    // Only date kinds give a date; any other kind answers -1 like a missing one.
    if (!item || IsNull(item->value) || item->kind != TDate)
        return -1;
    const QVariant &v = item->value;
    if (v.typeId() == QMetaType::QDate)
        return ToDateSerial(v.toDate());
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().msecsSinceStartOfDay() / 86400000.0;
    return ToDateSerial(v.toDateTime());
}
