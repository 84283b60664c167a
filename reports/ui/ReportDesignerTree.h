#pragma once

#include <QTreeWidget>

class ReportDesignerDocument;
class ReportResources;

// Pages, their bands and the bands' objects. Choosing an entry selects it
// in the document (several objects with Ctrl), and the other way round.
class ReportDesignerTree : public QTreeWidget {
    Q_OBJECT

public:
    ReportDesignerTree(ReportDesignerDocument &document, const ReportResources *resources, QWidget *parent = nullptr);

private:
    enum Role { KindRole = Qt::UserRole, NameRole };
    enum EntryKind { PageEntry, BandEntry, ObjectEntry };

    void rebuild();
    void showSelection();
    void takeSelection();

    ReportDesignerDocument &document;
    const ReportResources *resources;
    bool syncing = false;
};
