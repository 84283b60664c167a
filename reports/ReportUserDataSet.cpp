/*
 * Serves records entirely through callbacks: value answers only listed fields through onGetValue,
 * and doEof asks onCheckEof unless the range ends by count.
 */
#include "reports/ReportUserDataSet.h"

ReportUserDataSet::ReportUserDataSet(const QString &userName) : ReportDataSet(userName)
{
    rangeEnd = RangeEnd::Count;
}

QVariant ReportUserDataSet::value(const QString &field, bool *found) const
{
    const bool known = fields.contains(field, Qt::CaseInsensitive);
    if (found)
        *found = known;
    if (!known || !onGetValue)
        return QVariant();
    return onGetValue(field, recordNo());
}

bool ReportUserDataSet::doEof() const
{
    // Under RangeEnd::Count the end is never signalled here.
    if (rangeEnd == RangeEnd::Count)
        return false;
    return !onCheckEof || onCheckEof(recordNo());
}
