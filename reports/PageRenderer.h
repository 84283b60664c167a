#pragma once

#include <QPointF>

class PreparedReport;
class QPainter;

// Draws one prepared page. `scale` is device pixels per report pixel; the
// page's top left corner lands on `origin` (device pixels).
void renderPreparedPage(QPainter &painter, const PreparedReport &report, int pageIndex, double scale,
                        const QPointF &origin = QPointF());
