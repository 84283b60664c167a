#pragma once

#include <QString>

// What business code asks of the report module without knowing it: whether
// documents may change now (no preview is showing them) and where report
// variables go. The report module registers itself; without it nothing is
// previewing and no variable can be set.
class IReportLink {
public:
    virtual ~IReportLink() = default;
    // False while a report preview is running.
    virtual bool LivePrint() const = 0;
    virtual void SetReportVariable(const QString &name, const QString &value) = 0;
};

// The registered link, or null. Registering null removes it.
void RegisterReportLink(IReportLink *link);
IReportLink *ReportLink();

// True unless a registered link says a preview is running.
bool LivePrint();
