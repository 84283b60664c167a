/*
 * Undo commands that change the report design through a reference to the live ReportTemplate and
 * then call the supplied `changed` callback. DesignerGeometryCommand swaps object bounds between
 * before and after, looking each object up by name. DesignerSnapshotCommand swaps whole copies of
 * the design. When the stack pushes a snapshot command, that first redo does nothing, because the
 * caller has already made the edit.
 */
#include "reports/ui/ReportDesignerCommands.h"

#include "reports/ReportObject.h"

namespace {
// Each id is fixed and distinct, so QUndoStack offers merging only between two key-driven moves or
// two key-driven resizes, never between a move and a resize.
constexpr int keyMoveId = 0x4b4d;
constexpr int keyResizeId = 0x4b52;
} // namespace

DesignerGeometryCommand::DesignerGeometryCommand(ReportTemplate &design, std::vector<Change> changes, Kind kind,
                                                 bool fromKeys, const QString &text, std::function<void()> changed)
    : QUndoCommand(text), design(design), changes(std::move(changes)), kind(kind), fromKeys(fromKeys),
      changed(std::move(changed))
{
}

void DesignerGeometryCommand::apply(bool after)
{
    for (const Change &change : changes) {
        // A name that no longer resolves is skipped, and the other changes are still applied.
        if (ReportObject *object = design.findObject(change.name))
            object->setBounds(after ? change.after : change.before);
    }
    if (changed)
        changed();
}

void DesignerGeometryCommand::redo()
{
    apply(true);
}

void DesignerGeometryCommand::undo()
{
    apply(false);
}

int DesignerGeometryCommand::id() const
{
    // Returning -1 opts out of merging, so mouse edits, alignment and typed positions each stay a
    // separate undo step.
    if (!fromKeys)
        return -1;
    return kind == Kind::Move ? keyMoveId : kind == Kind::Resize ? keyResizeId : -1;
}

bool DesignerGeometryCommand::mergeWith(const QUndoCommand *other)
{
    // The static_cast relies on QUndoStack calling mergeWith only when both ids are equal and not
    // -1, which only this class produces.
    const auto *next = static_cast<const DesignerGeometryCommand *>(other);
    if (next->changes.size() != changes.size())
        return false;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].name != next->changes[i].name)
            return false;
    }
    // The merged step keeps its own `before` and takes the newer `after`, so one undo goes back to
    // where the run of key presses started.
    for (size_t i = 0; i < changes.size(); ++i)
        changes[i].after = next->changes[i].after;
    return true;
}

DesignerSnapshotCommand::DesignerSnapshotCommand(ReportTemplate &design, ReportTemplate before, const QString &text,
                                                 std::function<void()> changed)
    : QUndoCommand(text), design(design), before(std::move(before)), after(design), changed(std::move(changed))
{
}

void DesignerSnapshotCommand::redo()
{
    // The edit itself has already been made when the command is pushed.
    if (first) {
        first = false;
        return;
    }
    design = after;
    if (changed)
        changed();
}

void DesignerSnapshotCommand::undo()
{
    design = before;
    if (changed)
        changed();
}
