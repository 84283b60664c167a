/*
 * Wraps the subclass moves with the record counter and the user events. A counted range ends
 * before the source is asked.
 */
#include "reports/ReportDataSet.h"

ReportDataSet::ReportDataSet(const QString &userName) : userName(userName)
{
}

void ReportDataSet::first()
{
    recNo = 0;
    doFirst();
    if (onFirst)
        onFirst(*this);
}

void ReportDataSet::next()
{
    ++recNo;
    doNext();
    if (onNext)
        onNext(*this);
}

bool ReportDataSet::eof() const
{
    // With rangeCount 3, the third next() makes recNo 3, so eof() is true however many records the
    // source still holds.
    if (rangeEnd == RangeEnd::Count && recNo >= rangeCount)
        return true;
    return doEof();
}
