#pragma once

#include "reports/ReportDataSet.h"

// A data set whose records exist only through its events: a list of field
// names, a record count, first/next events and a value handler.
class ReportUserDataSet : public ReportDataSet {
public:
    explicit ReportUserDataSet(const QString &userName);

    QStringList fieldNames() const override { return fields; }
    QVariant value(const QString &field, bool *found) const override;

    QStringList fields;
    // Answers a field of the current record; without it fields are empty.
    std::function<QVariant(const QString &field, int recordNo)> onGetValue;
    // With RangeEnd::Last: whether the records are used up; without it the
    // data set ends at once.
    std::function<bool(int recordNo)> onCheckEof;

protected:
    void doFirst() override {}
    void doNext() override {}
    bool doEof() const override;
};
