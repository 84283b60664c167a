#pragma once

#include "reports/ReportOptions.h"

#include <QScrollArea>

class PreparedReport;
class QLabel;

// Shows prepared pages one at a time: zoom by factor, whole page or page
// width, and navigation. It does not own the pages.
class ReportPreviewControl : public QScrollArea {
    Q_OBJECT

public:
    explicit ReportPreviewControl(QWidget *parent = nullptr);

    void setPreparedReport(const PreparedReport *report);
    int pageCount() const;
    int currentPage() const { return page; } // 0-based
    void setCurrentPage(int index);
    void firstPage() { setCurrentPage(0); }
    void priorPage() { setCurrentPage(page - 1); }
    void nextPage() { setCurrentPage(page + 1); }
    void lastPage() { setCurrentPage(pageCount() - 1); }

    void setZoomMode(PreviewOptions::ZoomMode mode);
    PreviewOptions::ZoomMode zoomMode() const { return mode; }
    void setZoom(double factor); // switches to ZoomMode::Zoom
    // The factor in use: report pixels to screen pixels.
    double effectiveZoom() const;

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    const PreparedReport *report = nullptr;
    QLabel *canvas = nullptr;
    int page = 0;
    PreviewOptions::ZoomMode mode = PreviewOptions::ZoomMode::WholePage;
    double zoom = 1.0;
};
