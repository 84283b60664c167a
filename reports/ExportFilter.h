#pragma once

#include "reports/ReportOptions.h"

#include <QList>
#include <QString>
#include <memory>

class PreparedReport;

// Writes prepared pages to a file of one format.
class ExportFilter {
public:
    virtual ~ExportFilter() = default;
    virtual QString defaultExtension() const = 0; // without "."
    // `pages` are 0-based indexes into the prepared report. False with
    // *error when the file cannot be written.
    virtual bool write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                       const ExportOptions &options, QString *error) = 0;
};

// "PDF", "CSV", "HTML", "TXT", "ODT", "PNG", "JPG", "BMP", "TIFF" (any case);
// null for a format that is not built.
std::unique_ptr<ExportFilter> createExportFilter(const QString &format);

class PdfExportFilter : public ExportFilter {
public:
    QString defaultExtension() const override { return QStringLiteral("pdf"); }
    bool write(const PreparedReport &report, const QList<int> &pages, const QString &path, const ExportOptions &options,
               QString *error) override;
};

class CsvExportFilter : public ExportFilter {
public:
    QString defaultExtension() const override { return QStringLiteral("csv"); }
    bool write(const PreparedReport &report, const QList<int> &pages, const QString &path, const ExportOptions &options,
               QString *error) override;
    QChar separator = QLatin1Char(';');
};

class HtmlExportFilter : public ExportFilter {
public:
    QString defaultExtension() const override { return QStringLiteral("html"); }
    bool write(const PreparedReport &report, const QList<int> &pages, const QString &path, const ExportOptions &options,
               QString *error) override;
};

class TextExportFilter : public ExportFilter {
public:
    QString defaultExtension() const override { return QStringLiteral("txt"); }
    bool write(const PreparedReport &report, const QList<int> &pages, const QString &path, const ExportOptions &options,
               QString *error) override;
};

// OpenDocument text: one paragraph per text row of a page, its cells
// separated by tabs, and a page break before every page after the first.
class OdtExportFilter : public ExportFilter {
public:
    QString defaultExtension() const override { return QStringLiteral("odt"); }
    bool write(const PreparedReport &report, const QList<int> &pages, const QString &path, const ExportOptions &options,
               QString *error) override;
};

// One image file per page: the file name itself for a single page, else
// the name followed by "_" and the page number.
class ImageExportFilter : public ExportFilter {
public:
    explicit ImageExportFilter(const QString &format) : imageFormat(format) {}
    QString defaultExtension() const override { return imageFormat.toLower(); }
    bool write(const PreparedReport &report, const QList<int> &pages, const QString &path, const ExportOptions &options,
               QString *error) override;
    int dotsPerInch = 150;

private:
    QString imageFormat;
};

// Groups the text items of a page into rows by their top edge, each row
// ordered from left to right (used by the CSV and text exports).
struct TextRow {
    double top = 0;
    QList<const struct PreparedItem *> cells;
};
QList<TextRow> textRowsOf(const PreparedReport &report, int page);
