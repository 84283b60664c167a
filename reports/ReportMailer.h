#pragma once

#include <QString>
#include <QStringList>

class DbDataSet;
class DbTable;

// One e-mail the report module hands to the e-mail module.
struct TReportMailRequest {
    QString recipient;
    QString cc;
    QString bcc;
    QString subject;
    QString text;       // body lines, then signature lines, joined by line breaks
    QString historyKey; // order number, "|", customer number
    DbDataSet *masterTable = nullptr;
    DbTable *historyTable = nullptr;
    QStringList attachments;
    QString company;
    bool confirmReading = false;
    bool highestPriority = false;
};

// What the report module needs of the e-mail module, which lies above it and
// registers itself while it lives. Without it no e-mail leaves a report.
class IReportMailer {
public:
    virtual ~IReportMailer() = default;
    // Sends the mail; an error text, empty when it went out.
    virtual QString SendMailText(const TReportMailRequest &mail) = 0;
};

void RegisterReportMailer(IReportMailer *mailer);
IReportMailer *ReportMailer();
