#pragma once

#include <QPointF>
#include <QRectF>

// Grid maths of the designer. The model keeps report pixels; the grid and
// every step the user sees are millimetres.
namespace DesignerSnapping {
// The nearest multiple of `gridMm` (in report pixels in and out); a grid of
// 0 or less leaves the value as it is.
double snapPx(double valuePx, double gridMm);
// Moving a group: the offset that puts the anchor's top left on the grid.
QPointF snappedOffset(const QPointF &anchorTopLeftPx, const QPointF &offsetPx, double gridMm);
// A rectangle given by a fixed corner and a dragged one, both on the grid,
// never smaller than `minimumPx` in either direction.
QRectF snappedResize(const QRectF &startPx, const QPointF &draggedPx, int handle, double gridMm, double minimumPx);
} // namespace DesignerSnapping

// Resize handles of a rectangle, clockwise from the top left.
enum class DesignerHandle { None = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
