/*
 * Draws the current page of a ReportDesignerDocument as paper with tinted bands and their captions
 * in a gutter on the left, and turns mouse and key input into edits of that document. The page
 * content comes from a cached picture built by designPageImage. That picture is rebuilt whenever
 * the document signals a change, and on every drag step. Page coordinates are pixels of the page
 * at zoom 1; toWidget and toPage convert between them and widget pixels through pageOrigin and
 * scale. A press chooses one drag kind (resize, move, band height or rubber band), moves update
 * the objects or a preview directly, and the release commits through the document using the bounds
 * taken at the press.
 */
#include "reports/ui/ReportDesignerCanvas.h"

#include "reports/PageRenderer.h"
#include "reports/ReportPage.h"
#include "reports/ReportPicture.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/ui/ReportDesignerCaptions.h"
#include "reports/ui/ReportDesignerDocument.h"
#include "reports/ui/ReportDesignerPageImage.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

using ReportUnits::mmToPx;
using ReportUnits::pxToMm;

namespace {
// gutter is the width left of the paper that holds the band captions, and spacing is the margin
// above, below and right of the paper. Both are screen pixels and do not change with zoom.
constexpr double gutter = 150;   // band captions left of the paper
constexpr double spacing = 24;   // around the paper
// Handle size and edge grip are screen pixels, so they are equally easy to hit at any zoom.
constexpr double handleSize = 7; // screen pixels
constexpr double edgeGrip = 4;   // screen pixels around a band's lower edge

QColor bandTint(ReportBand::Kind kind)
{
    // Chooses the fill colour behind a band by its kind; the return after the switch covers kinds
    // the switch does not list.
    switch (kind) {
    case ReportBand::Kind::MasterData:
        return QColor(255, 244, 214);
    case ReportBand::Kind::GroupHeader:
    case ReportBand::Kind::GroupFooter:
        return QColor(226, 240, 217);
    case ReportBand::Kind::PageHeader:
    case ReportBand::Kind::PageFooter:
        return QColor(222, 235, 247);
    case ReportBand::Kind::ReportTitle:
    case ReportBand::Kind::ReportSummary:
        return QColor(237, 226, 246);
    case ReportBand::Kind::ColumnHeader:
    case ReportBand::Kind::ColumnFooter:
    case ReportBand::Kind::Child:
        return QColor(235, 235, 235);
    }
    return QColor(240, 240, 240);
}

QString bandCaptionKey(ReportBand::Kind kind)
{
    // Builds the key under which designerText looks up the caption for a band kind.
    return QStringLiteral("Band") + bandKindName(kind);
}
} // namespace

ReportDesignerCanvas::ReportDesignerCanvas(ReportDesignerDocument &document, const ReportResources *resources,
                                           QWidget *parent)
    : QWidget(parent), document(document), resources(resources)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Any document change rebuilds the page picture and resizes the widget, since the page size or
    // band heights may have changed. A selection change only repaints.
    connect(&document, &ReportDesignerDocument::changed, this, [this] {
        refreshImage();
        updateGeometry();
        adjustSize();
        update();
    });
    connect(&document, &ReportDesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    refreshImage();
    adjustSize();
}

void ReportDesignerCanvas::setZoom(double factor)
{
    // Zoom is kept between 0.25 and 4, so a request for 5 gives 4. The widget is then resized to
    // the newly scaled page.
    scale = std::clamp(factor, 0.25, 4.0);
    updateGeometry();
    adjustSize();
    update();
    emit viewChanged();
}

QPointF ReportDesignerCanvas::pageOrigin() const
{
    return QPointF(gutter, spacing);
}

void ReportDesignerCanvas::startInsert(ReportObject::Kind kind)
{
    pendingInsert = kind;
    setCursor(Qt::CrossCursor);
    setFocus();
}

QSize ReportDesignerCanvas::sizeHint() const
{
    // Without a page picture the hint is a fixed 800 by 600. Otherwise it is the scaled first page
    // plus gutter and spacing: a page of 800 by 1100 px at zoom 0.5 gives 150 + 400 + 24 = 574
    // wide and 48 + 550 = 598 high.
    if (image.pages.isEmpty())
        return QSize(800, 600);
    const PreparedPage &page = image.pages.first();
    return QSize(static_cast<int>(gutter + page.width * scale + spacing),
                 static_cast<int>(2 * spacing + page.height * scale));
}

void ReportDesignerCanvas::refreshImage()
{
    // When the document has no current page, the old picture is kept.
    if (const ReportPage *page = document.currentPage())
        image = designPageImage(*page);
}

QPointF ReportDesignerCanvas::toPage(const QPointF &widgetPoint) const
{
    // toPage and toWidget are inverses: at zoom 2, widget point (350, 224) is page point
    // ((350-150)/2, (224-24)/2) = (100, 100).
    return (widgetPoint - pageOrigin()) / scale;
}

QRectF ReportDesignerCanvas::toWidget(const QRectF &pageRect) const
{
    return QRectF(pageOrigin() + pageRect.topLeft() * scale, pageRect.size() * scale);
}

QList<QPair<DesignerHandle, QRectF>> ReportDesignerCanvas::handlesOf(const QRectF &r) const
{
    // Makes eight handle squares of fixed screen size, centred on the corners and edge midpoints,
    // clockwise from the top left. Each index is cast to DesignerHandle, so this point order must
    // follow that enum, which the cursor choice and snappedResize rely on.
    const QPointF points[] = {
        r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),   QPointF(r.right(), r.center().y()),
        r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
    QList<QPair<DesignerHandle, QRectF>> handles;
    for (int i = 0; i < 8; ++i) {
        handles.append({static_cast<DesignerHandle>(i),
                        QRectF(points[i] - QPointF(handleSize / 2, handleSize / 2), QSizeF(handleSize, handleSize))});
    }
    return handles;
}

void ReportDesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Paint order matters: bands go under the rendered content, design hints and margins over it,
    // and selection and drag feedback come last.
    painter.fillRect(rect(), QColor(128, 128, 128));
    const ReportPage *page = document.currentPage();
    if (!page || image.pages.isEmpty())
        return;
    const PreparedPage &sheet = image.pages.first();
    const QRectF paper = toWidget(QRectF(0, 0, sheet.width, sheet.height));
    painter.fillRect(paper.translated(4, 4), QColor(90, 90, 90));
    painter.fillRect(paper, Qt::white);
    // The paper's real size when the bands reach beyond it.
    const double paperHeight = mmToPx(page->paperHeight());
    // The strip is drawn only when the bands make the sheet more than half a pixel taller than the
    // paper, so rounding alone shows nothing.
    if (sheet.height > paperHeight + 0.5) {
        painter.fillRect(toWidget(QRectF(0, paperHeight, sheet.width, sheet.height - paperHeight)),
                         QColor(255, 235, 235));
    }
    paintBands(painter);
    painter.setRenderHint(QPainter::Antialiasing);
    renderPreparedPage(painter, image, 0, scale, pageOrigin());
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintDesignHints(painter);
    // Margins.
    painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // The margin frame takes the sheet height, so it stretches with bands that run past the paper.
    painter.drawRect(toWidget(QRectF(mmToPx(page->leftMargin), mmToPx(page->topMargin), page->printableWidthPx(),
                                     sheet.height - mmToPx(page->topMargin) - mmToPx(page->bottomMargin))));
    paintSelection(painter);
    if (drag == Drag::Rubber) {
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.setBrush(QColor(0, 90, 200, 30));
        painter.drawRect(rubber.normalized());
    }
    // During a band-height drag the band itself is unchanged; a line marks where its lower edge
    // would be, at the band's top plus the dragged height.
    if (drag == Drag::BandHeight) {
        if (const ReportBand *band = document.design().findBand(dragBand)) {
            const QRectF area = document.bandRect(*band);
            const double y = pageOrigin().y() + (area.top() + bandHeightPx) * scale;
            painter.setPen(QPen(QColor(0, 90, 200), 2));
            painter.drawLine(QPointF(paper.left(), y), QPointF(paper.right(), y));
        }
    }
}

void ReportDesignerCanvas::paintBands(QPainter &painter)
{
    const ReportPage *page = document.currentPage();
    const QString selected = document.selectedBandName();
    QFont captionFont = font();
    captionFont.setPointSizeF(8.5);
    painter.setFont(captionFont);
    for (const auto &band : page->bands()) {
        const QRectF area = toWidget(document.bandRect(*band));
        QColor tint = bandTint(band->kind());
        painter.fillRect(area, tint);
        if (document.showGrid)
            paintGrid(painter, area);
        painter.setPen(QPen(tint.darker(135), 1));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        // The caption beside the paper, as tall as the band.
        const QRectF caption(4, area.top(), gutter - 12, std::max(area.height(), 14.0));
        // The selected band is found by a case-insensitive comparison of its name.
        const bool isSelected = band->name.compare(selected, Qt::CaseInsensitive) == 0;
        painter.fillRect(caption, isSelected ? QColor(0, 90, 200) : tint.darker(108));
        painter.setPen(isSelected ? Qt::white : QColor(40, 40, 40));
        const QString kindText = designerText(resources, bandCaptionKey(band->kind()).toLatin1().constData());
        QString text = kindText + QStringLiteral(": ") + band->name;
        // Master data captions add the data set name, and group headers their condition, on a
        // second line.
        if (band->kind() == ReportBand::Kind::MasterData && !band->dataSetName.isEmpty())
            text += QStringLiteral("\n") + band->dataSetName;
        else if (band->kind() == ReportBand::Kind::GroupHeader && !band->condition.isEmpty())
            text += QStringLiteral("\n") + band->condition;
        painter.drawText(caption.adjusted(4, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
}

void ReportDesignerCanvas::paintGrid(QPainter &painter, const QRectF &area)
{
    // Dots on the grid, thinned out when they would crowd.
    double step = mmToPx(document.gridMm) * scale;
    // A grid step of zero or less would never advance the loops below.
    if (step <= 0)
        return;
    // The step is multiplied by 5 until dots are at least 6 px apart, so a 1.5 px step becomes 7.5
    // px.
    while (step < 6)
        step *= 5;
    // Columns start at the left margin and rows at the band's top, so no dots are drawn left of
    // the margin.
    const QPointF origin = toWidget(QRectF(mmToPx(document.currentPage()->leftMargin), 0, 0, 0)).topLeft();
    painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
    QVector<QPointF> dots;
    for (double y = area.top(); y <= area.bottom() + 0.01; y += step) {
        for (double x = origin.x(); x <= area.right() + 0.01; x += step)
            dots.append(QPointF(x, y));
    }
    painter.drawPoints(dots.constData(), static_cast<int>(dots.size()));
}

void ReportDesignerCanvas::paintDesignHints(QPainter &painter)
{
    // Objects without frame get a faint outline so that they can be found;
    // pictures without an image a placeholder.
    for (const auto &band : document.currentPage()->bands()) {
        for (const auto &object : band->objects()) {
            const QRectF r = toWidget(document.objectRect(*object));
            if (object->kind() == ReportObject::Kind::Picture) {
                const auto &picture = static_cast<const ReportPicture &>(*object);
                if (picture.imageData.isEmpty() && picture.fileName.isEmpty()) {
                    painter.fillRect(r, QColor(230, 230, 230));
                    painter.setPen(QColor(110, 110, 110));
                    painter.drawText(r, Qt::AlignCenter,
                                     picture.dataField.isEmpty() ? designerText(resources, "InsertPicture")
                                                                 : picture.dataField);
                }
            }
            // Lines are skipped, and so are objects with all four frame lines, whose edge already
            // shows.
            if (object->frame.lines != FrameAll && object->kind() != ReportObject::Kind::Line) {
                painter.setPen(QPen(QColor(120, 120, 120, 140), 1, Qt::DotLine));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
        }
    }
}

void ReportDesignerCanvas::paintSelection(QPainter &painter)
{
    const QList<ReportObject *> selected = document.selectedObjects();
    for (int i = 0; i < selected.size(); ++i) {
        const QRectF r = toWidget(document.objectRect(*selected.at(i)));
        painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        // The first of several is the reference for aligning: filled dark.
        const QColor fill = i == 0 && selected.size() > 1 ? QColor(0, 50, 140) : QColor(0, 90, 200);
        for (const auto &[handle, box] : handlesOf(r)) {
            // A single selected object gets white handles; with several, every handle is filled,
            // and the first object's handles are darker.
            painter.fillRect(box, selected.size() == 1 ? Qt::white : fill);
            painter.setPen(QPen(fill, 1));
            painter.drawRect(box);
        }
    }
    // A selected band gets a 2 px outline around its whole area.
    if (const ReportBand *band = document.selectedBand()) {
        painter.setPen(QPen(QColor(0, 90, 200), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(toWidget(document.bandRect(*band)));
    }
}

void ReportDesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    // A right click starts no drag. An object already in the selection keeps the whole selection,
    // so a group stays selected; any other object becomes the only selected one.
    if (event->button() == Qt::RightButton) {
        // The context menu acts on the object under the pointer.
        ReportObject *object = document.objectAt(toPage(event->position()));
        if (object && !document.selectedObjectNames().contains(object->name))
            document.selectObjects({object->name});
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    // The press point is kept in widget coordinates for the 3-pixel move threshold, and in page
    // coordinates as the origin of drag offsets.
    pressWidget = event->position();
    pressPage = toPage(event->position());
    dragMoved = false;
    // An insert tool is used once and cleared before placing. The object goes into the band under
    // the point, at a position relative to that band's top left; a point outside every band
    // inserts nothing. An empty name from addObject means nothing was added.
    if (pendingInsert) {
        const ReportObject::Kind kind = *pendingInsert;
        pendingInsert.reset();
        unsetCursor();
        if (ReportBand *band = document.bandAt(pressPage)) {
            const QPointF inBand = pressPage - document.bandRect(*band).topLeft();
            const QString name = document.addObject(kind, band->name, inBand);
            if (!name.isEmpty())
                emit objectInserted(name);
        }
        return;
    }
    // A handle of a selected object.
    const QList<ReportObject *> selected = document.selectedObjects();
    for (ReportObject *object : selected) {
        for (const auto &[handle, box] : handlesOf(toWidget(document.objectRect(*object)))) {
            // Handles are tested before objects, with a 2-pixel margin, so a handle lying over a
            // neighbour or outside its object still starts a resize. Only the resized object's
            // start bounds are kept.
            if (box.adjusted(-2, -2, 2, 2).contains(event->position())) {
                drag = Drag::Resize;
                dragObject = object->name;
                dragHandle = handle;
                dragBefore = {{object->name, object->bounds()}};
                return;
            }
        }
    }
    if (ReportObject *object = document.objectAt(pressPage)) {
        // Ctrl or Shift adds the object to the selection or removes it, and starts no drag.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            document.toggleObject(object->name);
            return;
        }
        // Pressing an already selected object keeps the whole selection so the group moves
        // together. The start bounds of every selected object are kept for snapping and for the
        // commit.
        if (!document.selectedObjectNames().contains(object->name))
            document.selectObjects({object->name});
        drag = Drag::Move;
        dragObject = object->name;
        dragBefore.clear();
        for (ReportObject *moving : document.selectedObjects())
            dragBefore.append({moving->name, moving->bounds()});
        return;
    }
    // The lower edge of a band.
    for (const auto &band : document.currentPage()->bands()) {
        const QRectF area = toWidget(document.bandRect(*band));
        // A band edge is hit within edgeGrip pixels of its lower edge and up to 4 pixels beyond
        // its sides. Objects were tested first, so an object covering the edge wins.
        if (std::abs(event->position().y() - area.bottom()) <= edgeGrip && event->position().x() >= area.left() - 4 &&
            event->position().x() <= area.right() + 4) {
            drag = Drag::BandHeight;
            dragBand = band->name;
            bandHeightPx = band->height;
            document.selectBand(band->name);
            return;
        }
    }
    // Any other press starts a rubber band in widget coordinates at the press point.
    drag = Drag::Rubber;
    rubber = QRectF(event->position(), QSizeF());
}

void ReportDesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pagePoint = toPage(event->position());
    // The pointer position is reported in millimetres of the page on every move; mouse tracking
    // makes this happen even with no button pressed.
    emit pointerMoved(QPointF(pxToMm(pagePoint.x()), pxToMm(pagePoint.y())));
    if (drag == Drag::None) {
        // Without a drag, only the cursor is chosen. The order of priority is a handle of a
        // selected object, then any object, then a band's lower edge, which is tested by height
        // only.
        Qt::CursorShape shape = pendingInsert ? Qt::CrossCursor : Qt::ArrowCursor;
        for (ReportObject *object : document.selectedObjects()) {
            for (const auto &[handle, box] : handlesOf(toWidget(document.objectRect(*object)))) {
                if (box.adjusted(-2, -2, 2, 2).contains(event->position())) {
                    const bool diagonalDown =
                        handle == DesignerHandle::TopLeft || handle == DesignerHandle::BottomRight;
                    const bool diagonalUp = handle == DesignerHandle::TopRight || handle == DesignerHandle::BottomLeft;
                    const bool vertical = handle == DesignerHandle::Top || handle == DesignerHandle::Bottom;
                    shape = diagonalDown ? Qt::SizeFDiagCursor
                            : diagonalUp ? Qt::SizeBDiagCursor
                            : vertical   ? Qt::SizeVerCursor
                                         : Qt::SizeHorCursor;
                }
            }
        }
        if (shape == Qt::ArrowCursor && document.objectAt(pagePoint))
            shape = Qt::SizeAllCursor;
        if (shape == Qt::ArrowCursor) {
            for (const auto &band : document.currentPage()->bands()) {
                if (std::abs(event->position().y() - toWidget(document.bandRect(*band)).bottom()) <= edgeGrip)
                    shape = Qt::SplitVCursor;
            }
        }
        setCursor(shape);
        return;
    }
    // A drag takes effect only once the pointer is 3 pixels (Manhattan) from the press point.
    // dragMoved then stays set until the next press, so a plain click changes nothing.
    if ((event->position() - pressWidget).manhattanLength() >= 3)
        dragMoved = true;
    if (!dragMoved)
        return;
    const QPointF offset = pagePoint - pressPage;
    const double grid = document.effectiveGridMm();
    // Every object is placed from its start bounds with the same offset, so steps do not add up
    // and a group keeps its layout. The offset is snapped for the grabbed object's start corner,
    // so that object lands on the grid and the others follow it.
    if (drag == Drag::Move) {
        QPointF anchor;
        for (const auto &[name, bounds] : dragBefore) {
            if (name == dragObject)
                anchor = bounds.topLeft();
        }
        const QPointF snapped = DesignerSnapping::snappedOffset(anchor, offset, grid);
        for (const auto &[name, bounds] : dragBefore) {
            if (ReportObject *object = document.design().findObject(name))
                object->setBounds(bounds.translated(snapped));
        }
    } else if (drag == Drag::Resize) {
        // The pointer is taken relative to the object's band. The minimum size is 0 for lines,
        // which may be flat, and 1 mm for everything else.
        ReportObject *object = document.design().findObject(dragObject);
        if (object) {
            const QRectF start = dragBefore.first().second;
            const QPointF dragged = pagePoint - document.bandRect(*object->band()).topLeft();
            const double minimum = object->kind() == ReportObject::Kind::Line ? 0.0 : mmToPx(1);
            object->setBounds(
                DesignerSnapping::snappedResize(start, dragged, static_cast<int>(dragHandle), grid, minimum));
        }
    } else if (drag == Drag::BandHeight) {
        // Only the previewed height changes here, snapped to the grid and never below 0; the band
        // itself changes on release.
        if (const ReportBand *band = document.design().findBand(dragBand)) {
            const double top = document.bandRect(*band).top();
            bandHeightPx = std::max(0.0, DesignerSnapping::snapPx(pagePoint.y() - top, grid));
        }
    } else if (drag == Drag::Rubber) {
        rubber.setBottomRight(event->position());
    }
    // The page picture is rebuilt on each step so moved and resized objects show before they are
    // committed.
    refreshImage();
    update();
}

void ReportDesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Drag finished = drag;
    drag = Drag::None;
    // Moves and resizes are committed with the bounds from the press and a caption, and the band
    // height is committed in millimetres. In each case nothing is committed when the pointer never
    // passed the threshold.
    switch (finished) {
    case Drag::Move:
        if (dragMoved)
            document.commitGeometry(dragBefore, tr("Verschieben"));
        break;
    case Drag::Resize:
        if (dragMoved)
            document.commitGeometry(dragBefore, tr("Größe ändern"));
        break;
    case Drag::BandHeight:
        if (dragMoved)
            document.setBandHeightMm(dragBand, pxToMm(bandHeightPx));
        break;
    case Drag::Rubber:
        finishRubber();
        break;
    case Drag::None:
        break;
    }
    update();
}

void ReportDesignerCanvas::finishRubber()
{
    const QRectF area = rubber.normalized();
    // A rubber band under 3 pixels in both directions counts as a click: it selects the band under
    // the press point, or clears the selection when the point is outside every band. Otherwise
    // each object touching the rectangle is selected; the object rectangle is widened by a pixel
    // so that flat lines can be caught.
    if (area.width() < 3 && area.height() < 3) {
        if (ReportBand *band = document.bandAt(pressPage))
            document.selectBand(band->name);
        else
            document.clearSelection();
        return;
    }
    QStringList names;
    for (const auto &band : document.currentPage()->bands()) {
        for (const auto &object : band->objects()) {
            if (area.intersects(toWidget(document.objectRect(*object)).adjusted(-1, -1, 1, 1)))
                names << object->name;
        }
    }
    document.selectObjects(names);
    if (names.isEmpty())
        document.clearSelection();
}

void ReportDesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects only that object and asks for text editing through editTextRequested.
    if (ReportObject *object = document.objectAt(toPage(event->position()))) {
        document.selectObjects({object->name});
        emit editTextRequested(object->name);
    }
}

void ReportDesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys move the selection by one grid step, or by 0.1 with Ctrl; with Shift they resize
    // it instead.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 0.1 : document.gridMm;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        document.deleteSelection();
        return;
    case Qt::Key_Escape:
        // Escape first cancels a pending insert tool, and clears the selection only when no tool
        // is pending.
        if (pendingInsert) {
            pendingInsert.reset();
            unsetCursor();
        } else {
            document.clearSelection();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens text editing only when exactly one object is selected.
        if (document.selectedObjects().size() == 1)
            emit editTextRequested(document.selectedObjectNames().first());
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys with nothing selected go to the base class, which leaves them to the parent
    // widget.
    if (document.selectedObjects().isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        document.resizeSelection(dx, dy);
    else
        document.moveSelection(dx, dy);
}
