/*
 * Draws a millimetre ruler along one edge of the designer canvas, lined up with the canvas page
 * origin and scaled by its zoom. It repaints whenever the canvas emits viewChanged, and labels
 * every tenth millimetre in centimetres.
 */
#include "reports/ui/ReportDesignerRuler.h"

#include "reports/ReportUnits.h"
#include "reports/ui/ReportDesignerCanvas.h"

#include <QPainter>

namespace {
// Fixed cross size in pixels; the tallest mark is derived from it.
constexpr int thickness = 22;
}

ReportDesignerRuler::ReportDesignerRuler(Qt::Orientation orientation, ReportDesignerCanvas *canvas, QWidget *parent)
    : QWidget(parent), orientation(orientation), canvas(canvas)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(thickness);
    else
        setFixedWidth(thickness);
    connect(canvas, &ReportDesignerCanvas::viewChanged, this, qOverload<>(&QWidget::update));
}

QSize ReportDesignerRuler::sizeHint() const
{
    return orientation == Qt::Horizontal ? QSize(200, thickness) : QSize(thickness, 200);
}

void ReportDesignerRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(245, 245, 240));
    painter.setPen(QColor(150, 150, 150));
    if (orientation == Qt::Horizontal)
        painter.drawLine(0, height() - 1, width(), height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height());
    // Goes through global coordinates so the page origin lands in this ruler's own coordinates
    // wherever the two widgets sit.
    const QPointF zero = mapFromGlobal(canvas->mapToGlobal(canvas->pageOrigin()));
    const double origin = orientation == Qt::Horizontal ? zero.x() : zero.y();
    const double length = orientation == Qt::Horizontal ? width() : height();
    const double perMm = ReportUnits::mmToPx(1) * canvas->zoom();
    // Every millimetre only when the marks do not crowd.
    const int minorStep = perMm >= 3 ? 1 : 5;
    QFont small = font();
    small.setPointSizeF(7);
    painter.setFont(small);
    painter.setPen(QColor(60, 60, 60));
    // One extra millimetre on each side so marks cut by the edges are still drawn, e.g. origin 50
    // px at 4 px/mm gives first = floor(-12.5) - 1 = -14.
    const int first = static_cast<int>(std::floor(-origin / perMm)) - 1;
    const int last = static_cast<int>(std::ceil((length - origin) / perMm)) + 1;
    // Starts on a multiple of minorStep, e.g. first 23 with step 5 starts at 20, so the 5 and 10
    // mm marks fall on the loop.
    for (int mm = first - (first % minorStep); mm <= last; mm += minorStep) {
        const double at = origin + mm * perMm;
        // Centimetre marks are 18 px, half-centimetre 8 px, others 4 px.
        const int mark = mm % 10 == 0 ? thickness - 4 : mm % 5 == 0 ? 8 : 4;
        if (orientation == Qt::Horizontal)
            painter.drawLine(QPointF(at, thickness - mark), QPointF(at, thickness));
        else
            painter.drawLine(QPointF(thickness - mark, at), QPointF(thickness, at));
        if (mm % 10 == 0) {
            // Centimetres, so mm 30 shows "3".
            const QString label = QString::number(mm / 10);
            if (orientation == Qt::Horizontal)
                painter.drawText(QPointF(at + 2, 9), label);
            else
                painter.drawText(QPointF(2, at + 10), label);
        }
    }
}
