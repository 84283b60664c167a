#pragma once

#include "reports/ReportOptions.h"
#include "reports/ReportResources.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QListWidget;
class Report;
class ReportPreviewControl;

// The preview window of a report: the pages with thumbnails, navigation,
// zoom, and the print, export and e-mail buttons that callers can turn off.
// Printing uses the report's print options, export writes a PDF file; the
// e-mail button calls onEmail.
class ReportPreviewWindow : public QDialog {
    Q_OBJECT

public:
    ReportPreviewWindow(Report &report, const ReportResources &resources, QWidget *parent = nullptr);

    ReportPreviewControl *control() const { return preview; }
    QAction *printAction() const { return printButton; }
    QAction *exportAction() const { return exportButton; }
    QAction *emailAction() const { return emailButton; }
    QListWidget *thumbnails() const { return thumbnailList; }
    QString pageText() const;
    void applyOptions(const PreviewOptions &options);

    std::function<void()> onEmail;

protected:
    void showEvent(QShowEvent *event) override;
    // Keeps the zoom and window state in the report's preview options and
    // tells the report that the preview closed.
    void done(int result) override;

private:
    void buildThumbnails();
    void updatePageText();
    void print();
    void exportPdf();

    Report &report;
    const ReportResources &resources;
    ReportPreviewControl *preview = nullptr;
    QListWidget *thumbnailList = nullptr;
    QLabel *pageLabel = nullptr;
    QAction *printButton = nullptr;
    QAction *exportButton = nullptr;
    QAction *emailButton = nullptr;
};

// Prepares the report when it has no pages and shows it in a modal preview.
void showReportPreview(Report &report, const ReportResources &resources, QWidget *parent = nullptr);
