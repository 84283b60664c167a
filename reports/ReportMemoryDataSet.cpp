/*
 * Holds rows in memory and answers field lookups for the current record through an index of
 * lower-case field names.
 */
#include "reports/ReportMemoryDataSet.h"

ReportMemoryDataSet::ReportMemoryDataSet(const QString &userName, const QStringList &fields)
    : ReportDataSet(userName), fields(fields)
{
    for (int i = 0; i < fields.size(); ++i)
        columnOf.insert(fields.at(i).toLower(), i);
}

void ReportMemoryDataSet::appendRow(const QVariantList &row)
{
    rows.append(row);
}

QVariant ReportMemoryDataSet::value(const QString &field, bool *found) const
{
    // The name as given is tried first, then in lower case. An unknown field or a record past the
    // last row gives an invalid value.
    auto it = columnOf.constFind(field);
    if (it == columnOf.constEnd())
        it = columnOf.constFind(field.toLower());
    const bool known = it != columnOf.constEnd();
    if (found)
        *found = known;
    if (!known || recordNo() >= rows.size())
        return QVariant();
    return rows.at(recordNo()).value(it.value());
}
