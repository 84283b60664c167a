/*
 * Keeps one process-wide mailer pointer, replaced by each registration and returned as it is.
 */
#include "reports/ReportMailer.h"

namespace {

IReportMailer *registeredMailer = nullptr;

} // namespace

void RegisterReportMailer(IReportMailer *mailer)
{
    registeredMailer = mailer;
}

IReportMailer *ReportMailer()
{
    return registeredMailer;
}
