#pragma once

#include <QString>

// Document information of a PDF file.
struct PdfInfo {
    QString title;
    QString author;
    QString subject;
    QString creator;
    QString producer = QStringLiteral("Kalvorix");
};

// Appends an incremental update to a finished PDF file that replaces its
// document information dictionary (Qt's writer knows no author or subject).
bool addPdfInfo(const QString &path, const PdfInfo &info, QString *error);
