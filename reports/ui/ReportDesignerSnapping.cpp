/*
 * Rounds report-pixel positions to a millimetre grid. snapPx converts to mm, rounds to the nearest
 * grid multiple and converts back; the move and resize helpers both build on it.
 */
#include "reports/ui/ReportDesignerSnapping.h"

#include "reports/ReportUnits.h"

#include <cmath>

namespace DesignerSnapping {
double snapPx(double valuePx, double gridMm)
{
    if (gridMm <= 0)
        return valuePx;
    const double mm = ReportUnits::pxToMm(valuePx);
    // For example, 7.3 mm on a 2.5 mm grid: 7.3 / 2.5 = 2.92 rounds to 3, giving 7.5 mm.
    return ReportUnits::mmToPx(std::round(mm / gridMm) * gridMm);
}

QPointF snappedOffset(const QPointF &anchorTopLeftPx, const QPointF &offsetPx, double gridMm)
{
    const QPointF target = anchorTopLeftPx + offsetPx;
    // Only the anchor's corner is snapped. The same offset moves every object of the group, so the
    // objects keep their positions relative to each other.
    return QPointF(snapPx(target.x(), gridMm), snapPx(target.y(), gridMm)) - anchorTopLeftPx;
}

QRectF snappedResize(const QRectF &startPx, const QPointF &draggedPx, int handle, double gridMm, double minimumPx)
{
    // `handle` arrives as an int. None, or a value outside the enum, matches none of the tests
    // below, so the start rectangle comes back unchanged.
    const auto which = static_cast<DesignerHandle>(handle);
    double left = startPx.left();
    double top = startPx.top();
    double right = startPx.right();
    double bottom = startPx.bottom();
    const double x = snapPx(draggedPx.x(), gridMm);
    const double y = snapPx(draggedPx.y(), gridMm);
    const bool movesLeft =
        which == DesignerHandle::TopLeft || which == DesignerHandle::Left || which == DesignerHandle::BottomLeft;
    const bool movesRight =
        which == DesignerHandle::TopRight || which == DesignerHandle::Right || which == DesignerHandle::BottomRight;
    const bool movesTop =
        which == DesignerHandle::TopLeft || which == DesignerHandle::Top || which == DesignerHandle::TopRight;
    const bool movesBottom =
        which == DesignerHandle::BottomLeft || which == DesignerHandle::Bottom || which == DesignerHandle::BottomRight;
    // Each clamp keeps the moved edge at least minimumPx from the opposite edge. When the clamp
    // applies, the moved edge may end up off the grid.
    if (movesLeft)
        left = std::min(x, right - minimumPx);
    if (movesRight)
        right = std::max(x, left + minimumPx);
    if (movesTop)
        top = std::min(y, bottom - minimumPx);
    if (movesBottom)
        bottom = std::max(y, top + minimumPx);
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
} // namespace DesignerSnapping
