#pragma once

#include "reports/ReportResources.h"
#include "reports/ui/ReportDesigner.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class Report;
class ReportDesignerCanvas;
class ReportDesignerDocument;
class ReportDesignerProperties;
class ReportDesignerTree;
class ReportPreviewControl;

// The designer window: the structure tree, the page with rulers, the
// properties, and a preview tab that prepares the report as it is now.
class ReportDesignerWindow : public QDialog {
    Q_OBJECT

public:
    ReportDesignerWindow(Report &report, const ReportDesignerOptions &options, QWidget *parent = nullptr);
    ~ReportDesignerWindow() override;

    ReportDesignerDocument &document() const { return *doc; }
    ReportDesignerCanvas *canvas() const { return page; }
    ReportDesignerTree *tree() const { return structure; }
    ReportDesignerProperties *properties() const { return panel; }
    QTabWidget *tabs() const { return tabWidget; }
    QAction *saveAction() const { return saveButton; }
    QAction *saveAsAction() const { return saveAsButton; }
    QAction *openAction() const { return openButton; }
    QAction *pageSetupAction() const { return pageSetupButton; }
    ReportPreviewControl *previewControl() const { return preview; }

    // "Speichern" (false) and "Speichern unter..." (true). True when saved.
    bool save(bool saveAs);
    bool wasSaved() const { return savedOnce; }
    void showPreview();
    void editText(const QString &objectName);

    // The question before closing with unsaved changes (Yes, No or Cancel);
    // a message box unless replaced.
    std::function<QMessageBox::StandardButton()> askSaveChanges;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildActions();
    QWidget *buildDesignArea();
    QWidget *buildPreviewArea();
    void updateTitle();
    void openTemplate();
    void editDescription();
    void editScript();
    void insertObject(int kind);
    void insertBand(int kind);
    bool mayClose();

    Report &report;
    ReportResources builtInTexts; // when the caller gives no resources
    ReportDesignerOptions options;
    ReportDesignerDocument *doc = nullptr;
    ReportDesignerCanvas *page = nullptr;
    QScrollArea *scroller = nullptr;
    ReportDesignerTree *structure = nullptr;
    ReportDesignerProperties *panel = nullptr;
    QTabWidget *tabWidget = nullptr;
    ReportPreviewControl *preview = nullptr;
    QLabel *previewErrors = nullptr;
    QLabel *pointerLabel = nullptr;
    QStatusBar *statusLine = nullptr;
    QAction *saveButton = nullptr;
    QAction *saveAsButton = nullptr;
    QAction *openButton = nullptr;
    QAction *pageSetupButton = nullptr;
    QAction *deleteButton = nullptr;
    QList<QAction *> multiSelectionActions;
    bool savedOnce = false;
    bool zoomFitted = false;
};
