#pragma once

#include "reports/ReportDataSet.h"

#include <QHash>
#include <QList>
#include <QVariantList>

// Records held in memory: a list of fields and rows of values in field order.
class ReportMemoryDataSet : public ReportDataSet {
public:
    ReportMemoryDataSet(const QString &userName, const QStringList &fields);

    void appendRow(const QVariantList &row);
    int rowCount() const { return static_cast<int>(rows.size()); }

    QStringList fieldNames() const override { return fields; }
    QVariant value(const QString &field, bool *found) const override;

protected:
    void doFirst() override {}
    void doNext() override {}
    bool doEof() const override { return recordNo() >= rows.size(); }

private:
    QStringList fields;
    QHash<QString, int> columnOf; // lower-case field name
    QList<QVariantList> rows;
};
