#pragma once

#include "data/engine/Zeb_DbTableDef.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

class DbDataSet;

// One field of a data set: its definition and the value in the current
// record. Setting a value needs the data set in edit or insert state.
class DbField {
public:
    DbField(DbDataSet *owner, int index) : owner_(owner), index_(index) {}

    const DbFieldDef &def() const;
    const QString &name() const { return def().name; }
    DbFieldType type() const { return def().type; }
    int size() const { return def().size; }
    int decimals() const { return def().decimals; }
    const QString &description() const { return def().description; }
    int index() const { return index_; }
    DbDataSet *dataSet() const { return owner_; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const; // FieldValueText of the value
    qint64 asInteger() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    Money asMoney() const;

    // False (and the data set's lastError) when not editing or the value does not fit.
    bool setValue(const QVariant &value);
    bool clear() { return setValue(QVariant()); }

private:
    DbDataSet *owner_;
    int index_;
};
