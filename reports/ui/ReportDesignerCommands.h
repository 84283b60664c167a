#pragma once

#include "reports/ReportTemplate.h"

#include <QRectF>
#include <QString>
#include <QUndoCommand>
#include <functional>
#include <vector>

// Undo commands of the designer. Objects and bands are found by name, which
// is unique in a report, so that a command stays valid after other commands
// have rebuilt parts of the design.

// New positions and sizes of objects. Consecutive moves or resizes by the
// arrow keys of the same objects merge into one step.
class DesignerGeometryCommand : public QUndoCommand {
public:
    struct Change {
        QString name;
        QRectF before; // report pixels
        QRectF after;
    };
    enum class Kind { Move, Resize, Other };

    DesignerGeometryCommand(ReportTemplate &design, std::vector<Change> changes, Kind kind, bool fromKeys,
                            const QString &text, std::function<void()> changed);

    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(bool after);

    ReportTemplate &design;
    std::vector<Change> changes;
    Kind kind;
    bool fromKeys;
    std::function<void()> changed;
};

// Any other edit: the design before and after it. Designs are small, so a
// copy per step costs less than one command class per property.
class DesignerSnapshotCommand : public QUndoCommand {
public:
    DesignerSnapshotCommand(ReportTemplate &design, ReportTemplate before, const QString &text,
                            std::function<void()> changed);

    void redo() override;
    void undo() override;

private:
    ReportTemplate &design;
    ReportTemplate before;
    ReportTemplate after;
    bool first = true;
    std::function<void()> changed;
};
