/*
 * Holds one process-wide link pointer; each registration replaces it, and LivePrint treats a
 * missing link as live.
 */
#include "reports/ReportLink.h"

namespace {

IReportLink *registeredLink = nullptr;

} // namespace

void RegisterReportLink(IReportLink *link)
{
    registeredLink = link;
}

IReportLink *ReportLink()
{
    return registeredLink;
}

bool LivePrint()
{
    return !registeredLink || registeredLink->LivePrint();
}
