/*
 * Holds the design being edited together with the current page index, the selection (either object
 * names or a single band name) and a QUndoStack. Geometry-only edits become
 * DesignerGeometryCommands carrying per-object before and after rectangles. Any other edit goes
 * through editDesign, which copies the whole template, runs the edit on the live design and pushes
 * a DesignerSnapshotCommand. Every command calls back into designChanged, which drops selected
 * names that no longer resolve and emits changed. Millimetre inputs are converted with mmToPx;
 * object bounds are relative to their band, and a band's top is relative to the page's top margin.
 */
#include "reports/ui/ReportDesignerDocument.h"

#include "reports/ReportFactory.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportUnits.h"
#include "reports/ui/ReportDesignerCommands.h"
#include "reports/ui/ReportDesignerSnapping.h"

#include <QUndoStack>
#include <algorithm>

using ReportUnits::mmToPx;

namespace {
// Where a band of each kind goes among the others on a page.
int kindOrder(ReportBand::Kind kind)
{
    // addBand uses this rank to find where a new band goes: below every band whose rank is the
    // same or lower.
    switch (kind) {
    case ReportBand::Kind::ReportTitle:
        return 0;
    case ReportBand::Kind::PageHeader:
        return 1;
    case ReportBand::Kind::ColumnHeader:
        return 2;
    case ReportBand::Kind::GroupHeader:
        return 3;
    case ReportBand::Kind::MasterData:
        return 4;
    case ReportBand::Kind::Child:
        return 5;
    case ReportBand::Kind::GroupFooter:
        return 6;
    case ReportBand::Kind::ColumnFooter:
        return 7;
    case ReportBand::Kind::ReportSummary:
        return 8;
    case ReportBand::Kind::PageFooter:
        return 9;
    }
    return 10;
}

double defaultBandHeightMm(ReportBand::Kind kind)
{
    return kind == ReportBand::Kind::ReportTitle || kind == ReportBand::Kind::ReportSummary ? 20.0 : 8.0;
}

// Default size of a new object in millimetres.
QSizeF defaultSizeMm(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return {50, 5};
    case ReportObject::Kind::Picture:
        return {30, 30};
    case ReportObject::Kind::Line:
        return {50, 0};
    case ReportObject::Kind::Rectangle:
        return {40, 20};
    case ReportObject::Kind::Barcode:
        return {40, 15};
    }
    return {20, 5};
}
} // namespace

ReportDesignerDocument::ReportDesignerDocument(ReportTemplate &design, QObject *parent)
    : QObject(parent), layout(design), history(new QUndoStack(this))
{
    // QUndoStack reports clean (true when saved), while the document reports modified, so the flag
    // is inverted.
    connect(history, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
    // Guarantees a page, so currentPage and addPage, which reads pages().front(), have something
    // to work on.
    if (layout.pages().empty())
        layout.addPage();
}

bool ReportDesignerDocument::isModified() const
{
    return !history->isClean();
}

void ReportDesignerDocument::markSaved()
{
    history->setClean();
}

void ReportDesignerDocument::reset()
{
    // Clearing the stack makes the loaded design the new clean baseline; modifiedChanged(false) is
    // still emitted explicitly so the view updates even if the clean state did not change.
    history->clear();
    if (layout.pages().empty())
        layout.addPage();
    pageIndex = 0;
    objectSelection.clear();
    bandSelection.clear();
    emit changed();
    emit selectionChanged();
    emit modifiedChanged(false);
}

ReportPage *ReportDesignerDocument::currentPage() const
{
    const auto &pages = layout.pages();
    if (pages.empty())
        return nullptr;
    // The clamp keeps a stale pageIndex from indexing past the end, for example after an undo that
    // removed pages.
    return pages.at(std::clamp(pageIndex, 0, static_cast<int>(pages.size()) - 1)).get();
}

void ReportDesignerDocument::setCurrentPage(int index)
{
    const int count = static_cast<int>(layout.pages().size());
    // The std::max keeps the upper bound at or above 0; without it, std::clamp would get bounds in
    // the wrong order when there are no pages.
    index = std::clamp(index, 0, std::max(0, count - 1));
    if (index == pageIndex)
        return;
    pageIndex = index;
    objectSelection.clear();
    bandSelection.clear();
    emit selectionChanged();
    emit changed();
}

QStringList ReportDesignerDocument::selectedObjectNames() const
{
    return objectSelection;
}

QList<ReportObject *> ReportDesignerDocument::selectedObjects() const
{
    QList<ReportObject *> objects;
    // Names that no longer resolve are skipped silently, so the result can be shorter than
    // selectedObjectNames.
    for (const QString &name : objectSelection) {
        if (ReportObject *object = layout.findObject(name))
            objects << object;
    }
    return objects;
}

ReportBand *ReportDesignerDocument::selectedBand() const
{
    return bandSelection.isEmpty() ? nullptr : layout.findBand(bandSelection);
}

void ReportDesignerDocument::selectObjects(const QStringList &names)
{
    QStringList valid;
    for (const QString &name : names) {
        ReportObject *object = layout.findObject(name);
        // Unknown names and duplicates are dropped, and each entry is stored as the object's own
        // name.
        if (object && !valid.contains(object->name))
            valid << object->name;
    }
    // No signal is emitted when neither the object list nor the band selection actually changes.
    if (valid == objectSelection && bandSelection.isEmpty())
        return;
    objectSelection = valid;
    bandSelection.clear();
    emit selectionChanged();
}

void ReportDesignerDocument::toggleObject(const QString &name)
{
    QStringList names = objectSelection;
    if (names.contains(name))
        names.removeAll(name);
    else
        names << name;
    // Clearing first means the comparison in selectObjects is made against an empty list. When the
    // toggle leaves nothing selected, for example toggling "A" out of {"A"}, selectObjects returns
    // early without emitting, so the signal below is needed.
    objectSelection.clear();
    selectObjects(names);
    if (names.isEmpty())
        emit selectionChanged();
}

void ReportDesignerDocument::selectBand(const QString &name)
{
    ReportBand *band = layout.findBand(name);
    // An unknown name leaves the band selection empty rather than keeping the old band.
    const QString found = band ? band->name : QString();
    if (found == bandSelection && objectSelection.isEmpty())
        return;
    objectSelection.clear();
    bandSelection = found;
    emit selectionChanged();
}

void ReportDesignerDocument::clearSelection()
{
    if (objectSelection.isEmpty() && bandSelection.isEmpty())
        return;
    objectSelection.clear();
    bandSelection.clear();
    emit selectionChanged();
}

void ReportDesignerDocument::selectAll()
{
    QStringList names;
    if (ReportPage *page = currentPage()) {
        for (const auto &band : page->bands()) {
            for (const auto &object : band->objects())
                names << object->name;
        }
    }
    selectObjects(names);
}

void ReportDesignerDocument::designChanged()
{
    pruneSelection();
    emit changed();
}

void ReportDesignerDocument::pruneSelection()
{
    const QStringList before = objectSelection;
    const QString band = bandSelection;
    // Only objects deleted from the design are removed; the rest keep their order, and the first
    // entry stays the anchor for alignment.
    objectSelection.erase(std::remove_if(objectSelection.begin(), objectSelection.end(),
                                         [this](const QString &name) { return !layout.findObject(name); }),
                          objectSelection.end());
    if (!bandSelection.isEmpty() && !layout.findBand(bandSelection))
        bandSelection.clear();
    const int count = static_cast<int>(layout.pages().size());
    // After undoing a page addition, the index may point past the last page.
    if (pageIndex >= count)
        pageIndex = std::max(0, count - 1);
    if (before != objectSelection || band != bandSelection)
        emit selectionChanged();
}

void ReportDesignerDocument::pushGeometry(const QList<QPair<QString, QRectF>> &after, int kind, bool fromKeys,
                                          const QString &text)
{
    std::vector<DesignerGeometryCommand::Change> changes;
    for (const auto &[name, bounds] : after) {
        ReportObject *object = layout.findObject(name);
        // Unchanged bounds produce no change, so a push that would do nothing never creates an
        // undo step.
        if (!object || object->bounds() == bounds)
            continue;
        changes.push_back({name, object->bounds(), bounds});
    }
    if (changes.empty())
        return;
    // QUndoStack::push calls redo at once, which applies the after bounds and then runs
    // designChanged.
    history->push(new DesignerGeometryCommand(layout, std::move(changes),
                                              static_cast<DesignerGeometryCommand::Kind>(kind), fromKeys, text,
                                              [this] { designChanged(); }));
}

void ReportDesignerDocument::moveSelection(double dxMm, double dyMm, bool fromKeys)
{
    QList<QPair<QString, QRectF>> after;
    for (ReportObject *object : selectedObjects())
        after.append({object->name, object->bounds().translated(mmToPx(dxMm), mmToPx(dyMm))});
    pushGeometry(after, static_cast<int>(DesignerGeometryCommand::Kind::Move), fromKeys, tr("Verschieben"));
}

void ReportDesignerDocument::resizeSelection(double dwMm, double dhMm, bool fromKeys)
{
    QList<QPair<QString, QRectF>> after;
    for (ReportObject *object : selectedObjects()) {
        QRectF bounds = object->bounds();
        // Shrinking stops at zero width and height instead of producing a negative rectangle.
        bounds.setWidth(std::max(0.0, bounds.width() + mmToPx(dwMm)));
        bounds.setHeight(std::max(0.0, bounds.height() + mmToPx(dhMm)));
        after.append({object->name, bounds});
    }
    pushGeometry(after, static_cast<int>(DesignerGeometryCommand::Kind::Resize), fromKeys, tr("Größe ändern"));
}

// This is the mirror of pushGeometry. During a drag the objects are already moved live, so
// `before` holds the starting bounds, and the after bounds are read from the objects as they are
// now.
void ReportDesignerDocument::commitGeometry(const QList<QPair<QString, QRectF>> &before, const QString &text)
{
    std::vector<DesignerGeometryCommand::Change> changes;
    for (const auto &[name, bounds] : before) {
        ReportObject *object = layout.findObject(name);
        if (object && object->bounds() != bounds)
            changes.push_back({name, bounds, object->bounds()});
    }
    if (changes.empty())
        return;
    history->push(new DesignerGeometryCommand(layout, std::move(changes), DesignerGeometryCommand::Kind::Other, false,
                                              text, [this] { designChanged(); }));
}

void ReportDesignerDocument::setObjectBoundsMm(const QString &name, const QRectF &boundsMm)
{
    const QRectF px(mmToPx(boundsMm.left()), mmToPx(boundsMm.top()), mmToPx(boundsMm.width()),
                    mmToPx(boundsMm.height()));
    pushGeometry({{name, px}}, static_cast<int>(DesignerGeometryCommand::Kind::Other), false, tr("Position"));
}

void ReportDesignerDocument::alignSelection(Alignment alignment)
{
    const QList<ReportObject *> objects = selectedObjects();
    if (objects.size() < 2)
        return;
    // The first selected object is the anchor. For HorizontalCenter, an anchor at left 10 with
    // width 40 has its centre at 30, so an object of width 20 moves to left 20.
    const QRectF anchor = objects.first()->bounds();
    QList<QPair<QString, QRectF>> after;
    for (ReportObject *object : objects) {
        QRectF bounds = object->bounds();
        switch (alignment) {
        case Alignment::Left:
            bounds.moveLeft(anchor.left());
            break;
        case Alignment::Right:
            bounds.moveRight(anchor.right());
            break;
        case Alignment::Top:
            bounds.moveTop(anchor.top());
            break;
        case Alignment::Bottom:
            bounds.moveBottom(anchor.bottom());
            break;
        case Alignment::HorizontalCenter:
            bounds.moveLeft(anchor.center().x() - bounds.width() / 2);
            break;
        case Alignment::VerticalCenter:
            bounds.moveTop(anchor.center().y() - bounds.height() / 2);
            break;
        }
        after.append({object->name, bounds});
    }
    pushGeometry(after, static_cast<int>(DesignerGeometryCommand::Kind::Other), false, tr("Ausrichten"));
}

void ReportDesignerDocument::matchSize(SizeMatch match)
{
    const QList<ReportObject *> objects = selectedObjects();
    if (objects.size() < 2)
        return;
    const QRectF anchor = objects.first()->bounds();
    QList<QPair<QString, QRectF>> after;
    for (ReportObject *object : objects) {
        QRectF bounds = object->bounds();
        // Width copies only the width and Height only the height; any other value copies both.
        if (match != SizeMatch::Height)
            bounds.setWidth(anchor.width());
        if (match != SizeMatch::Width)
            bounds.setHeight(anchor.height());
        after.append({object->name, bounds});
    }
    pushGeometry(after, static_cast<int>(DesignerGeometryCommand::Kind::Other), false, tr("Gleiche Größe"));
}

QString ReportDesignerDocument::addObject(ReportObject::Kind kind, const QString &bandName, const QPointF &positionPx)
{
    ReportBand *band = layout.findBand(bandName);
    if (!band)
        return QString();
    // The name is fixed before the edit so it can be selected once the snapshot has been pushed.
    const QString name = layout.uniqueName(objectNamePrefix(kind));
    editDesign(tr("Einfügen"), [&](ReportTemplate &design) {
        ReportBand *target = design.findBand(bandName);
        std::unique_ptr<ReportObject> object = newReportObject(kind);
        // A rectangle placed by hand shows its outline.
        if (kind == ReportObject::Kind::Rectangle)
            static_cast<ReportRectangle &>(*object).frame.lines = FrameAll;
        object->name = name;
        const QSizeF size = defaultSizeMm(kind);
        // The default width is capped at the printable width, but that cap never drops below 5 mm.
        // For example, a 50 mm text on a 30 mm printable width becomes 30 mm wide.
        const double width = std::min(mmToPx(size.width()), std::max(mmToPx(5), target->page()->printableWidthPx()));
        // The height is capped at the band height, so an object in a band with zero height gets
        // zero height.
        const double height = std::min(mmToPx(size.height()), std::max(0.0, target->height));
        // The position is snapped to the grid and then clamped so the object stays inside the
        // printable width and the band height; std::max keeps the upper bound at or above 0 when
        // the object fills the space.
        const double left = std::clamp(DesignerSnapping::snapPx(positionPx.x(), effectiveGridMm()), 0.0,
                                       std::max(0.0, target->page()->printableWidthPx() - width));
        const double top = std::clamp(DesignerSnapping::snapPx(positionPx.y(), effectiveGridMm()), 0.0,
                                      std::max(0.0, target->height - height));
        object->setBounds(QRectF(left, top, width, height));
        target->addObject(std::move(object));
    });
    selectObjects({name});
    return name;
}

void ReportDesignerDocument::deleteSelection()
{
    // The selection is copied first, because designChanged prunes it and clearSelection empties it
    // while or after the edit runs.
    const QStringList names = objectSelection;
    const QString band = bandSelection;
    // Selected objects take priority; a band is only deleted when no object is selected.
    if (!names.isEmpty()) {
        editDesign(tr("Löschen"), [&](ReportTemplate &design) {
            for (const QString &name : names) {
                if (ReportObject *object = design.findObject(name))
                    object->band()->takeObject(object);
            }
        });
    } else if (!band.isEmpty()) {
        editDesign(tr("Band löschen"), [&](ReportTemplate &design) {
            ReportBand *target = design.findBand(band);
            if (!target)
                return;
            ReportPage *page = target->page();
            // The bottom is read before takeBand, which removes the band from the page.
            const double bottom = target->top + target->height;
            const double height = target->height;
            page->takeBand(target);
            for (const auto &other : page->bands()) {
                // Bands at or below the removed band's bottom move up by its height, with 0.01 px
                // of tolerance. Any band that named it as its child band loses that link.
                if (other->top >= bottom - 0.01)
                    other->top -= height;
                if (other->childBand.compare(band, Qt::CaseInsensitive) == 0)
                    other->childBand.clear();
            }
        });
    }
    clearSelection();
}

QString ReportDesignerDocument::addBand(ReportBand::Kind kind, const QString &dataSetName)
{
    ReportPage *page = currentPage();
    if (!page)
        return QString();
    const QString name = layout.uniqueName(bandKindName(kind));
    // A child band hangs below the selected band. If no band is selected, or it no longer exists,
    // it is placed by kind like any other band.
    const QString parent = kind == ReportBand::Kind::Child ? bandSelection : QString();
    const int pageNumber = pageIndex;
    editDesign(tr("Band einfügen"), [&](ReportTemplate &design) {
        ReportPage *target = design.pages().at(pageNumber).get();
        // The new band goes below the last band that comes before it (or
        // below its parent for a child band); the bands below move down.
        double top = 0;
        ReportBand *parentBand = parent.isEmpty() ? nullptr : design.findBand(parent);
        if (parentBand) {
            top = parentBand->top + parentBand->height;
        } else {
            for (const auto &band : target->bands()) {
                // The new band starts at the lowest bottom among bands of equal or lower rank.
                // With PageHeader 0–30, MasterData 30–60 and PageFooter 60–90, a GroupHeader
                // starts at 30, and MasterData and PageFooter move down by its height.
                if (kindOrder(band->kind()) <= kindOrder(kind))
                    top = std::max(top, band->top + band->height);
            }
        }
        auto band = std::make_unique<ReportBand>(kind, name);
        band->top = top;
        band->height = mmToPx(defaultBandHeightMm(kind));
        band->dataSetName = kind == ReportBand::Kind::MasterData ? dataSetName : QString();
        // The shift runs before addBand, so the new band, whose top equals `top`, is not moved as
        // well.
        for (const auto &other : target->bands()) {
            if (other->top >= top - 0.01)
                other->top += band->height;
        }
        if (parentBand)
            parentBand->childBand = name;
        target->addBand(std::move(band));
    });
    selectBand(name);
    return name;
}

void ReportDesignerDocument::setBandHeightMm(const QString &name, double heightMm)
{
    ReportBand *band = layout.findBand(name);
    // The 1.0 offset lets qFuzzyCompare work when a height is 0, which it cannot compare directly.
    if (!band || qFuzzyCompare(1.0 + band->height, 1.0 + mmToPx(heightMm)))
        return;
    editDesign(tr("Bandhöhe"), [&](ReportTemplate &design) {
        ReportBand *target = design.findBand(name);
        const double bottom = target->top + target->height;
        // Negative input is treated as 0; delta can be negative, in which case the bands below
        // move up.
        const double delta = mmToPx(std::max(0.0, heightMm)) - target->height;
        target->height += delta;
        // Bands below keep their distance to this one.
        for (const auto &other : target->page()->bands()) {
            // The band itself is excluded because at zero height its top equals its bottom and it
            // would otherwise shift itself.
            if (other.get() != target && other->top >= bottom - 0.01)
                other->top += delta;
        }
    });
}

void ReportDesignerDocument::addPage()
{
    editDesign(tr("Seite hinzufügen"), [](ReportTemplate &design) {
        // Paper, orientation and margins are copied from the first page; columns and visibility
        // are not.
        const ReportPage *first = design.pages().front().get();
        ReportPage *page = design.addPage();
        page->setPaperSize(first->paperWidth(), first->paperHeight());
        page->setOrientation(first->orientation());
        page->leftMargin = first->leftMargin;
        page->topMargin = first->topMargin;
        page->rightMargin = first->rightMargin;
        page->bottomMargin = first->bottomMargin;
    });
    // The newly added last page becomes current, which also clears the selection.
    setCurrentPage(static_cast<int>(layout.pages().size()) - 1);
}

void ReportDesignerDocument::deletePage()
{
    // At least one page always remains.
    if (layout.pages().size() < 2)
        return;
    const QString name = currentPage()->name;
    // ReportTemplate offers no removal of one page; the others are copied
    // into a fresh design in their order.
    editDesign(tr("Seite löschen"), [&](ReportTemplate &design) {
        ReportTemplate rebuilt;
        rebuilt.description = design.description;
        rebuilt.script = design.script;
        rebuilt.variables = design.variables;
        rebuilt.decimalSeparator = design.decimalSeparator;
        for (const auto &page : design.pages()) {
            if (page->name == name)
                continue;
            ReportPage *copy = rebuilt.addPage(page->name);
            copy->setPaperSize(page->paperWidth(), page->paperHeight());
            copy->setOrientation(page->orientation());
            copy->leftMargin = page->leftMargin;
            copy->topMargin = page->topMargin;
            copy->rightMargin = page->rightMargin;
            copy->bottomMargin = page->bottomMargin;
            copy->columns = page->columns;
            copy->columnWidth = page->columnWidth;
            copy->visible = page->visible;
            // Each band is copy-constructed, so the copy carries its objects into the rebuilt
            // page.
            for (const auto &band : page->bands())
                copy->addBand(std::make_unique<ReportBand>(*band));
        }
        design = rebuilt;
    });
}

void ReportDesignerDocument::editDesign(const QString &text, const std::function<void(ReportTemplate &)> &edit)
{
    // The edit runs on the live design after this copy. The pushed command's first redo is a
    // no-op, so designChanged is called here instead.
    ReportTemplate before(layout);
    edit(layout);
    history->push(new DesignerSnapshotCommand(layout, std::move(before), text, [this] { designChanged(); }));
    designChanged();
}

void ReportDesignerDocument::editSelectedObjects(const QString &text, const std::function<void(ReportObject &)> &edit)
{
    // The names are copied before the edit, because the lambda runs while the selection may be
    // pruned afterwards.
    const QStringList names = objectSelection;
    if (names.isEmpty())
        return;
    editDesign(text, [&](ReportTemplate &design) {
        for (const QString &name : names) {
            if (ReportObject *object = design.findObject(name))
                edit(*object);
        }
    });
}

void ReportDesignerDocument::editBand(const QString &name, const QString &text,
                                      const std::function<void(ReportBand &)> &edit)
{
    if (!layout.findBand(name))
        return;
    // The existence check above makes the dereference valid, since the lambda runs on the same
    // design straight away.
    editDesign(text, [&](ReportTemplate &design) { edit(*design.findBand(name)); });
}

void ReportDesignerDocument::editPage(const QString &text, const std::function<void(ReportPage &)> &edit)
{
    // The index is captured before the edit, so the edit applies to the page that was current when
    // it was requested.
    const int pageNumber = pageIndex;
    editDesign(text, [&](ReportTemplate &design) { edit(*design.pages().at(pageNumber)); });
}

QRectF ReportDesignerDocument::bandRect(const ReportBand &band) const
{
    const ReportPage *page = band.page();
    // This gives the band's rectangle in page pixels. For example, with a 10 mm top margin and
    // band top 50, the band starts at mmToPx(10) + 50, spanning the printable width.
    return QRectF(mmToPx(page->leftMargin), mmToPx(page->topMargin) + band.top, page->printableWidthPx(), band.height);
}

QRectF ReportDesignerDocument::objectRect(const ReportObject &object) const
{
    // Object bounds are stored relative to their band, so they are shifted by the band's top-left
    // corner on the page.
    return object.bounds().translated(bandRect(*object.band()).topLeft());
}

ReportObject *ReportDesignerDocument::objectAt(const QPointF &pagePointPx) const
{
    ReportPage *page = currentPage();
    if (!page)
        return nullptr;
    // Objects drawn last lie on top; lines get a few pixels to be hit.
    const auto &bands = page->bands();
    for (auto band = bands.rbegin(); band != bands.rend(); ++band) {
        const auto &objects = (*band)->objects();
        for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
            // Bands and objects are searched from last to first, so the one painted on top wins.
            // The 3 px margin on each side lets a line with zero height be hit.
            if (objectRect(**object).adjusted(-3, -3, 3, 3).contains(pagePointPx))
                return object->get();
        }
    }
    return nullptr;
}

ReportBand *ReportDesignerDocument::bandAt(const QPointF &pagePointPx) const
{
    ReportPage *page = currentPage();
    if (!page)
        return nullptr;
    for (const auto &band : page->bands()) {
        QRectF area = bandRect(*band);
        // The hit area spans the whole paper width, so a click in the side margins still finds the
        // band.
        area.setLeft(0);
        area.setRight(ReportUnits::mmToPx(page->paperWidth()));
        if (area.contains(pagePointPx))
            return band.get();
    }
    return nullptr;
}
