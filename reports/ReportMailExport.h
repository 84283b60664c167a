#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the e-mail export hands to the sender.
struct ReportMail {
    QString recipient;
    QString cc;
    QString bcc;
    QString subject;
    QStringList body;
    QStringList signature;
    QString company;
    QStringList attachments; // files; the exported report comes first
    QString smtpServer;
    int port = 25;
    QString account;
    QString password;
    QString sender;
    int timeoutSeconds = 60;
};

// The e-mail export of a report: the prepared pages are exported through
// an inner filter into a file, which the send event hands on together with
// the mail's fields. Sending is the business of the caller (the program's
// e-mail module); the event answers an error text, empty when the mail went.
class ReportMailExport {
public:
    ReportMail mail;
    bool showDialog = true;
    bool showSender = false;
    QString innerFormat = QStringLiteral("PDF");
    QString innerFileName;         // without folder; empty: "Report"
    QString innerDefaultExtension; // added to a name without one; empty: the inner filter's
    bool deleteExportedFiles = true;

    // Runs before the inner export (and may still change the file name).
    std::function<void(ReportMailExport &)> onBeginExport;
    // The mail dialog: may change the fields; false cancels.
    std::function<bool(ReportMail &mail, bool showSender)> onDialog;
    std::function<QString(const ReportMail &mail)> onSendMail;
};
