#pragma once

#include "reports/PreparedReport.h"
#include "reports/ReportObject.h"
#include "reports/ui/ReportDesignerSnapping.h"

#include <QList>
#include <QPair>
#include <QRectF>
#include <QWidget>
#include <optional>

class ReportDesignerDocument;
class ReportResources;

// The design page drawn as it will print (through the page renderer), with
// the bands, the grid and the selection on it. Mouse: click, Ctrl+click and
// rubber band select; dragging moves, the handles resize, a band's lower
// edge changes its height. Keys: arrows move by one grid step, with Shift
// they resize, with Ctrl the step is 0.1 mm; Delete removes the selection.
class ReportDesignerCanvas : public QWidget {
    Q_OBJECT

public:
    ReportDesignerCanvas(ReportDesignerDocument &document, const ReportResources *resources, QWidget *parent = nullptr);

    double zoom() const { return scale; }
    void setZoom(double factor);
    // Where the paper's top left corner is, in widget coordinates.
    QPointF pageOrigin() const;
    // The next click on a band places a new object of this kind there.
    void startInsert(ReportObject::Kind kind);
    QSize sizeHint() const override;

signals:
    void viewChanged();
    void pointerMoved(const QPointF &pageMm);
    void editTextRequested(const QString &objectName);
    void objectInserted(const QString &objectName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };

    void refreshImage();
    QPointF toPage(const QPointF &widgetPoint) const;
    QRectF toWidget(const QRectF &pageRect) const;
    QList<QPair<DesignerHandle, QRectF>> handlesOf(const QRectF &widgetRect) const;
    void paintBands(QPainter &painter);
    void paintGrid(QPainter &painter, const QRectF &area);
    void paintDesignHints(QPainter &painter);
    void paintSelection(QPainter &painter);
    void finishRubber();

    ReportDesignerDocument &document;
    const ReportResources *resources;
    PreparedReport image;
    double scale = 1.0;
    std::optional<ReportObject::Kind> pendingInsert;

    Drag drag = Drag::None;
    QPointF pressPage; // report pixels on the page
    QPointF pressWidget;
    QList<QPair<QString, QRectF>> dragBefore; // bounds at the start of a drag
    QString dragObject;
    DesignerHandle dragHandle = DesignerHandle::None;
    QString dragBand;
    double bandHeightPx = 0;
    QRectF rubber; // widget coordinates
    bool dragMoved = false;
};
