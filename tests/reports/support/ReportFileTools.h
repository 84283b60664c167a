#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// Helpers of the report tests that do not print values; tests that get
// their value printers elsewhere (the database fixtures) include only these.

class ReportTemplate;
class ReportBand;
class ReportText;

// One word that pdftotext -bbox found, in PDF points from the page's top left.
struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF box;
};

// Output of a command; fails the current test when it does not finish in
// time or exits with an error.
QString runTool(const QString &program, const QStringList &args);
QString pdfToText(const QString &pdfPath);
QList<PdfWord> pdfWords(const QString &pdfPath);
int pdfPageCount(const QString &pdfPath);

// A text object placed on a band.
ReportText *addText(ReportBand *band, const QString &name, const QString &text, const QRectF &bounds);
