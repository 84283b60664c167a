#pragma once

#include "reports/ReportBand.h"
#include "reports/ReportObject.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <functional>

class QUndoStack;
class ReportPage;
class ReportTemplate;

// What the designer edits: the design of one report, the page shown, the
// selection and the undo history. Every change of the design goes through
// here as one undo step; the widgets only call these operations and redraw
// on changed().
class ReportDesignerDocument : public QObject {
    Q_OBJECT

public:
    enum class Alignment { Left, Right, Top, Bottom, HorizontalCenter, VerticalCenter };
    enum class SizeMatch { Width, Height, Both };

    explicit ReportDesignerDocument(ReportTemplate &design, QObject *parent = nullptr);

    ReportTemplate &design() const { return layout; }
    QUndoStack *undoStack() const { return history; }
    bool isModified() const;
    // After saving: the design as it is now counts as unchanged.
    void markSaved();
    // After loading another design: no selection, no history.
    void reset();

    int currentPageIndex() const { return pageIndex; }
    ReportPage *currentPage() const;
    void setCurrentPage(int index);

    // Selection: objects (by name), or one band, or nothing (the page).
    QStringList selectedObjectNames() const;
    QList<ReportObject *> selectedObjects() const;
    QString selectedBandName() const { return bandSelection; }
    ReportBand *selectedBand() const;
    void selectObjects(const QStringList &names);
    void toggleObject(const QString &name);
    void selectBand(const QString &name);
    void clearSelection();
    void selectAll();

    // Grid in millimetres; snapping applies to mouse edits.
    double gridMm = 1.0;
    bool snapToGrid = true;
    bool showGrid = true;
    double effectiveGridMm() const { return snapToGrid ? gridMm : 0.0; }

    // Geometry in millimetres. Moves by keys of the same objects merge into
    // one undo step.
    void moveSelection(double dxMm, double dyMm, bool fromKeys = true);
    void resizeSelection(double dwMm, double dhMm, bool fromKeys = true);
    // Mouse edits: the new bounds (report pixels) of the named objects, made
    // already during the drag; one undo step from `before`.
    void commitGeometry(const QList<QPair<QString, QRectF>> &before, const QString &text);
    void setObjectBoundsMm(const QString &name, const QRectF &boundsMm);
    void alignSelection(Alignment alignment);
    void matchSize(SizeMatch match);

    // Objects and bands. New names are unique in the report.
    QString addObject(ReportObject::Kind kind, const QString &bandName, const QPointF &positionPx);
    void deleteSelection();
    QString addBand(ReportBand::Kind kind, const QString &dataSetName = QString());
    void setBandHeightMm(const QString &name, double heightMm);
    void addPage();
    void deletePage();

    // One undo step for any other edit: `edit` changes the design in place.
    void editDesign(const QString &text, const std::function<void(ReportTemplate &)> &edit);
    // Applies `edit` to every selected object.
    void editSelectedObjects(const QString &text, const std::function<void(ReportObject &)> &edit);
    void editBand(const QString &name, const QString &text, const std::function<void(ReportBand &)> &edit);
    void editPage(const QString &text, const std::function<void(ReportPage &)> &edit);

    ReportObject *objectAt(const QPointF &pagePointPx) const;
    ReportBand *bandAt(const QPointF &pagePointPx) const;
    // Where a band and an object of the current page lie on the page (report pixels).
    QRectF bandRect(const ReportBand &band) const;
    QRectF objectRect(const ReportObject &object) const;

signals:
    void changed();
    void selectionChanged();
    void modifiedChanged(bool modified);

private:
    void designChanged();
    void pruneSelection();
    void pushGeometry(const QList<QPair<QString, QRectF>> &after, int kind, bool fromKeys, const QString &text);

    ReportTemplate &layout;
    QUndoStack *history;
    int pageIndex = 0;
    QStringList objectSelection;
    QString bandSelection;
};
