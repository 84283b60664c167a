#pragma once

#include "data/engine/Zeb_DbError.h"
#include "data/engine/Zeb_DbTableDef.h"

#include <QVariantList>
#include <functional>

class DbDatabase;

// The fields of one record as the atomic update hands them to its caller.
class DbRecordValues {
public:
    DbRecordValues(const QList<DbFieldDef> &defs, const QVariantList &values) : defs_(defs), values_(values) {}

    QVariant value(const QString &field) const;
    // False when the field is missing or the value does not fit.
    bool setValue(const QString &field, const QVariant &value);
    const QList<DbFieldDef> &defs() const { return defs_; }
    const QVariantList &values() const { return values_; }

private:
    // The field's index, -1 when missing (case-insensitive).
    int indexOf(const QString &field) const;

    QList<DbFieldDef> defs_;
    QVariantList values_;
};

// Reads one record, lets `modify` change it and writes it back, all under
// the record's lock and in one transaction, so that several stations can
// draw numbers from one counter record: none is handed out twice, none is
// lost. The lock is the one a cursor takes for editing (same key text); a
// record someone is editing is waited for up to the session's time-out, then
// DBERR_RECORD_LOCKED. `modify` answering false leaves the record unchanged
// (DBERR_CANCELLED). `result` (may be null) gets the record as written.
EDatabaseError UpdateRowAtomically(DbDatabase &database, const QString &table, const QStringList &keyFields,
                                   const QVariantList &keyValues, const std::function<bool(DbRecordValues &)> &modify,
                                   DbRecordValues *result = nullptr);

// The text naming a record in locks: key values as text joined by "|".
QString RecordKeyText(const DbTableDef &def, const QStringList &keyFields, const QVariantList &canonicalValues);
