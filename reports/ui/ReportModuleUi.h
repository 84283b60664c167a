#pragma once

#include "reports/Zeb_PrintMenus.h"
#include "reports/Zeb_ReportGrid.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TXDGridEditFrame;

// A grid frame as the report module sees it: its data set, the rows
// selected in selection order, the visible columns and its repainting.
class TGridReportAdapter : public IReportGrid {
public:
    explicit TGridReportAdapter(TXDGridEditFrame *frame);
    DbDataSet *GridDataSet() override;
    bool GridIsQuery() const override;
    QList<qint64> SelectedRows() override;
    void SelectCurrentRowOnly() override;
    QList<TReportGridColumn> VisibleColumns() override;
    void BeginPrint() override;
    void EndPrint() override;

private:
    QPointer<TXDGridEditFrame> frame;
};

// The print dialog "Drucken...": the print forms and reports of a table's
// print menu, the printer and copies; it answers a job text (empty for the
// list printout of the grid).
class TPrintMenuDialog : public QDialog {
    Q_OBJECT
public:
    // `hide`: captions of print forms not to show (";"-separated);
    // `automaticAction` 1 print, 2 preview, 3 prepare, triggered once right
    // after the dialog opens; `preselection`: a caption, optionally with a
    // parameter in parentheses or brackets.
    TPrintMenuDialog(const QString &section, const QString &hide, int automaticAction, const QString &preselection,
                     QWidget *parent = nullptr);

    QString JobText() const { return jobText; }
    QTreeWidget *FormList() const { return forms; }
    QTreeWidget *ReportList() const { return reports; }
    QComboBox *PrinterBox() const { return printerBox; }
    QComboBox *CopiesBox() const { return copiesBox; }
    QPushButton *EditButton() const { return editButton; }

    // The buttons: "&Drucken", "&Vorschau", the hidden "Prepare".
    void PrintJob();
    void PreviewJob();
    void PrepareJob();

private:
    void fill(QTreeWidget *list, const QList<TPrintJob> &jobs, const QStringList &hidden);
    const TPrintJob *selectedJob() const;
    void rowChanged();
    void rebuildJobText();
    void finish(const QString &action);

    QString section;
    TPopUpItems items;
    TPrintPreselection preselected;
    int automatic = 0;
    bool printMenuLocked = false;
    bool reportsLocked = false;
    QString jobText;
    QTabWidget *tabs = nullptr;
    QTreeWidget *forms = nullptr;
    QTreeWidget *reports = nullptr;
    QComboBox *printerBox = nullptr;
    QComboBox *copiesBox = nullptr;
    QPushButton *printButton = nullptr;
    QPushButton *previewButton = nullptr;
    QPushButton *editButton = nullptr;
    QLabel *statusLine = nullptr;
};

// Opens "Drucken..." for a section (table); true when the user (or the
// automatic action) chose print, preview with commands or prepare, with the
// job text in *jobText (empty: the list printout).
bool ShowPrintMenu(const QString &section, QString *jobText, const QString &hide = QString(), int automaticAction = 0,
                   const QString &preselection = QString(), QWidget *parent = nullptr);

// Runs a job text for a grid: the stored commands to the bus one by one,
// then the report file over the grid (or the grid list when the text names
// no file). `handler` gets "CANCELSUBFILTER" first when given.
bool RunPrintJob(TXDGridEditFrame *grid, const QString &handler, const QString &jobText, bool automaticAction,
                 const QString &param1);

// Installs the report module's windows and the print hooks of grid and mask
// frames; call once at start-up before the first frame is made.
void InstallReportUi();
