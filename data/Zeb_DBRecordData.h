#pragma once

#include "core/Zeb_TextUtils.h"

#include <QList>
#include <QString>
#include <QVariant>

class DbDataSet;

// A snapshot of some fields of a record, to be written into another (or a
// new) record, as the copy commands of the masks do. Field names are kept
// upper-cased; values keep their kind.
class TDBRecordData {
public:
    enum Kind { TString, TInteger, TFloat, TBoolean, TDate, TMemoString };

    struct Item {
        QString name; // upper-cased
        Kind kind = TString;
        QVariant value; // the field's value; an invalid QVariant for null
    };

    // Keeps the values of the comma list of fields ("*" = all) of the current
    // record, replacing what was kept. Large-integer and binary fields are
    // left out (the former logged). False when the data set is not open.
    bool Store(DbDataSet *dataSet, const QString &fields);

    // Writes the kept fields named in the comma list ("*" = all) into the
    // data set: a browsing data set gets a new record, which is posted at the
    // end; one already inserting is written as it is; any other state fails.
    // Without overwrite, text-like fields that already hold text are kept.
    // Texts are written only when not empty, dates only when set; automatic
    // numbers are never written (the new record draws its own).
    bool Restore(DbDataSet *dataSet, const QString &fields, bool overwrite);

    int Count() const { return int(items_.size()); }
    const QList<Item> &Items() const { return items_; }
    bool Contains(const QString &name) const { return find(name) != nullptr; }
    void Clear() { items_.clear(); }

    // Booleans "TRUE"/"FALSE", dates in the program's date format.
    QString AsText(const QString &name) const;
    qint64 AsInteger(const QString &name) const;
    double AsFloat(const QString &name) const;
    bool AsBool(const QString &name) const;
    // -1 when missing or empty.
    TDateTime AsDate(const QString &name) const;

private:
    const Item *find(const QString &name) const;

    QList<Item> items_;
};
