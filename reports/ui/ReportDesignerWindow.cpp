/*
 * Modal designer window around one Report. The design tab holds the structure tree, the canvas
 * with rulers and the properties panel; the preview tab prepares the report each time it is shown.
 * All views share one ReportDesignerDocument built on the report's design, which holds the
 * selection, undo stack and modified state. Dialog edits are applied through doc->editDesign.
 * buildDesignArea and buildPreviewArea must run before buildActions and the connections, because
 * these use page, panel, preview and tabWidget. designReport runs the window modally and reports
 * whether a save succeeded.
 */
#include "reports/ui/ReportDesignerWindow.h"

#include "reports/Report.h"
#include "reports/ReportDataSet.h"
#include "reports/ReportPage.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/ui/ReportDesignerCanvas.h"
#include "reports/ui/ReportDesignerCaptions.h"
#include "reports/ui/ReportDesignerDocument.h"
#include "reports/ui/ReportDesignerProperties.h"
#include "reports/ui/ReportDesignerRuler.h"
#include "reports/ui/ReportDesignerTextDialog.h"
#include "reports/ui/ReportDesignerTree.h"
#include "reports/ui/ReportPreviewControl.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {
// Band kinds in the order the Insert band menu offers them.
const ReportBand::Kind bandKinds[] = {ReportBand::Kind::ReportTitle,   ReportBand::Kind::PageHeader,
                                      ReportBand::Kind::ColumnHeader,  ReportBand::Kind::GroupHeader,
                                      ReportBand::Kind::MasterData,    ReportBand::Kind::Child,
                                      ReportBand::Kind::GroupFooter,   ReportBand::Kind::ColumnFooter,
                                      ReportBand::Kind::ReportSummary, ReportBand::Kind::PageFooter};
}

ReportDesignerWindow::ReportDesignerWindow(Report &report, const ReportDesignerOptions &designerOptions,
                                           QWidget *parent)
    : QDialog(parent), report(report), options(designerOptions)
{
    // Without resources the built-in texts are used, so later lookups get that table instead of
    // null.
    if (!options.resources)
        options.resources = &builtInTexts;
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(1400, 900);
    // The document must exist before buildDesignArea, whose tree, canvas and panel are all built
    // on it.
    doc = new ReportDesignerDocument(report.design(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tabWidget = new QTabWidget(this);
    tabWidget->setDocumentMode(true);
    tabWidget->addTab(buildDesignArea(), designerText(options.resources, "DesignTab"));
    tabWidget->addTab(buildPreviewArea(), designerText(options.resources, "PreviewTab"));
    // Index 1 is the preview tab; each switch to it prepares the report again.
    connect(tabWidget, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            showPreview();
    });
    // buildActions puts the menu bar and tool bar into the layout created above, inserting the
    // tool bar at index 0 above the tabs.
    buildActions();
    layout->addWidget(tabWidget, 1);
    auto *status = new QStatusBar(this);
    statusLine = status;
    pointerLabel = new QLabel(status);
    status->addWidget(pointerLabel);
    layout->addWidget(status);

    // The pointer position arrives in millimetres and is shown with one decimal in German style,
    // for example 12,5.
    connect(page, &ReportDesignerCanvas::pointerMoved, this, [this](const QPointF &mm) {
        pointerLabel->setText(designerText(options.resources, "Position")
                                  .arg(QLocale(QLocale::German).toString(mm.x(), 'f', 1),
                                       QLocale(QLocale::German).toString(mm.y(), 'f', 1)));
    });
    connect(page, &ReportDesignerCanvas::editTextRequested, this, &ReportDesignerWindow::editText);
    // A newly inserted text object opens the text editor at once; other kinds only clear the
    // insert hint.
    connect(page, &ReportDesignerCanvas::objectInserted, this, [this](const QString &name) {
        statusLine->clearMessage();
        if (ReportObject *object = doc->design().findObject(name); object && object->kind() == ReportObject::Kind::Text)
            editText(name);
    });
    connect(panel, &ReportDesignerProperties::editTextRequested, this, &ReportDesignerWindow::editText);
    connect(panel, &ReportDesignerProperties::editScriptRequested, this, &ReportDesignerWindow::editScript);
    auto *selectionLabel = new QLabel(status);
    status->addPermanentWidget(selectionLabel);
    // One selected object shows its name, position and size in mm, for example "Memo1   10,0 /
    // 20,0 mm   50,0 × 5,0 mm". Several objects show a count. None shows the selected band's name,
    // which may be empty.
    auto showSelection = [this, selectionLabel] {
        const QList<ReportObject *> objects = doc->selectedObjects();
        if (objects.size() != 1) {
            selectionLabel->setText(objects.size() > 1
                                        ? designerText(options.resources, "ObjectsSelected").arg(objects.size())
                                        : doc->selectedBandName());
            return;
        }
        const QLocale german(QLocale::German);
        const QRectF bounds = objects.first()->bounds();
        auto mm = [&german](double px) { return german.toString(ReportUnits::pxToMm(px), 'f', 1); };
        selectionLabel->setText(QStringLiteral("%1   %2 / %3 mm   %4 × %5 mm")
                                    .arg(objects.first()->name, mm(bounds.left()), mm(bounds.top()), mm(bounds.width()),
                                         mm(bounds.height())));
    };
    connect(doc, &ReportDesignerDocument::selectionChanged, this, showSelection);
    // The label is also refreshed on changes, so its numbers follow moves and resizes of the
    // selected object.
    connect(doc, &ReportDesignerDocument::changed, this, showSelection);
    connect(doc, &ReportDesignerDocument::modifiedChanged, this, &ReportDesignerWindow::updateTitle);
    updateTitle();
    page->setFocus();
}

ReportDesignerWindow::~ReportDesignerWindow() = default;

QWidget *ReportDesignerWindow::buildDesignArea()
{
    auto *splitter = new QSplitter(this);
    // The splitter has three panes: tree, canvas with rulers, and properties.
    structure = new ReportDesignerTree(*doc, options.resources, splitter);

    auto *center = new QWidget(splitter);
    auto *grid = new QGridLayout(center);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The canvas is created without a parent; setWidget reparents it to the scroll area, which
    // then owns it.
    page = new ReportDesignerCanvas(*doc, options.resources);
    scroller = new QScrollArea(center);
    scroller->setWidget(page);
    scroller->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroller->setBackgroundRole(QPalette::Dark);
    // The rulers take their scale from the canvas. Both scroll bars repaint both rulers, so the
    // marks follow scrolling.
    auto *horizontal = new ReportDesignerRuler(Qt::Horizontal, page, center);
    auto *vertical = new ReportDesignerRuler(Qt::Vertical, page, center);
    auto *corner = new QWidget(center);
    // The 22 px corner fills the grid cell where the two rulers meet.
    corner->setFixedSize(22, 22);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(horizontal, 0, 1);
    grid->addWidget(vertical, 1, 0);
    grid->addWidget(scroller, 1, 1);
    for (QScrollBar *bar : {scroller->horizontalScrollBar(), scroller->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, horizontal, qOverload<>(&QWidget::update));
        connect(bar, &QScrollBar::valueChanged, vertical, qOverload<>(&QWidget::update));
    }

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(4, 4, 4, 4);
    rightLayout->addWidget(
        new QLabel(QStringLiteral("<b>%1</b>").arg(designerText(options.resources, "Properties")), right));
    panel = new ReportDesignerProperties(*doc, options.resources, right);
    QStringList names;
    // The properties panel receives the data set user names as its choices.
    for (ReportDataSet *set : report.dataSets())
        names << set->userName;
    panel->setDataSetNames(names);
    panel->setPageOptionsAllowed(!options.restrictPageOptions);
    rightLayout->addWidget(panel, 1);

    structure->setMinimumWidth(200);
    // Only the canvas pane grows when the window is resized; the initial widths are 240, 820 and
    // 340 px.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({240, 820, 340});
    return splitter;
}

QWidget *ReportDesignerWindow::buildPreviewArea()
{
    auto *area = new QWidget(this);
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(area);
    preview = new ReportPreviewControl(area);
    const ReportResources *texts = options.resources;
    bar->addAction(designerText(texts, "FirstPage"), preview, &ReportPreviewControl::firstPage);
    bar->addAction(designerText(texts, "PriorPage"), preview, &ReportPreviewControl::priorPage);
    bar->addAction(designerText(texts, "NextPage"), preview, &ReportPreviewControl::nextPage);
    bar->addAction(designerText(texts, "LastPage"), preview, &ReportPreviewControl::lastPage);
    bar->addSeparator();
    // These buttons only change the zoom mode; showPreview resets it to whole page each time.
    bar->addAction(designerText(texts, "WholePage"), this,
                   [this] { preview->setZoomMode(PreviewOptions::ZoomMode::WholePage); });
    bar->addAction(designerText(texts, "PageWidth"), this,
                   [this] { preview->setZoomMode(PreviewOptions::ZoomMode::PageWidth); });
    // Hidden until showPreview finds errors.
    previewErrors = new QLabel(area);
    previewErrors->setWordWrap(true);
    previewErrors->setStyleSheet(QStringLiteral("color: #a00000; padding: 4px;"));
    previewErrors->hide();
    layout->addWidget(bar);
    layout->addWidget(previewErrors);
    layout->addWidget(preview, 1);
    return area;
}

void ReportDesignerWindow::buildActions()
{
    const ReportResources *texts = options.resources;
    auto *menus = new QMenuBar(this);
    // The menu bar goes into the layout's menu bar slot, above every widget in the layout.
    layout()->setMenuBar(menus);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The tool bar is inserted at index 0 of the vertical layout, above the tab widget and the
    // status bar.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bar);
    auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

    QMenu *file = menus->addMenu(designerText(texts, "MenuFile"));
    openButton = file->addAction(icon(QStyle::SP_DialogOpenButton), designerText(texts, "Open"), this,
                                 &ReportDesignerWindow::openTemplate);
    saveButton =
        file->addAction(icon(QStyle::SP_DialogSaveButton), designerText(texts, "Save"), this, [this] { save(false); });
    saveButton->setShortcut(QKeySequence::Save);
    saveAsButton = file->addAction(designerText(texts, "SaveAs"), this, [this] { save(true); });
    file->addSeparator();
    file->addAction(designerText(texts, "PreviewTab"), this, [this] { tabWidget->setCurrentIndex(1); });
    file->addSeparator();
    file->addAction(designerText(texts, "Close"), this, &ReportDesignerWindow::reject);
    // savingAllowed decides the visibility of both save actions; Open is hidden when loading is
    // restricted.
    const bool saving = options.savingAllowed();
    saveButton->setVisible(saving);
    saveAsButton->setVisible(saving);
    openButton->setVisible(!options.restrictLoad);

    QMenu *edit = menus->addMenu(designerText(texts, "MenuEdit"));
    QAction *undo = doc->undoStack()->createUndoAction(this, designerText(texts, "Undo"));
    undo->setIcon(icon(QStyle::SP_ArrowBack));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = doc->undoStack()->createRedoAction(this, designerText(texts, "Redo"));
    redo->setIcon(icon(QStyle::SP_ArrowForward));
    // Redo answers Ctrl+Y as well as the platform's redo key.
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence::Redo});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    // Does nothing unless exactly one object is selected; editText also ignores non-text objects.
    QAction *editTextButton = edit->addAction(designerText(texts, "EditText"), this, [this] {
        if (doc->selectedObjectNames().size() == 1)
            editText(doc->selectedObjectNames().first());
    });
    deleteButton = edit->addAction(icon(QStyle::SP_TrashIcon), designerText(texts, "Delete"), doc,
                                   &ReportDesignerDocument::deleteSelection);
    deleteButton->setShortcut(QKeySequence::Delete);
    // With WidgetWithChildrenShortcut, the key acts only while focus is in a widget the action was
    // added to or in one of its children, such as the canvas.
    deleteButton->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QAction *selectAll = edit->addAction(designerText(texts, "SelectAll"), doc, &ReportDesignerDocument::selectAll);
    selectAll->setShortcut(QKeySequence::SelectAll);
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    QMenu *insert = menus->addMenu(designerText(texts, "MenuInsert"));
    const std::pair<const char *, ReportObject::Kind> objectKinds[] = {
        {"InsertText", ReportObject::Kind::Text},
        {"InsertPicture", ReportObject::Kind::Picture},
        {"InsertLine", ReportObject::Kind::Line},
        {"InsertRectangle", ReportObject::Kind::Rectangle},
        {"InsertBarcode", ReportObject::Kind::Barcode}};
    QList<QAction *> insertActions;
    // The kind is captured as an int; insertObject casts it back.
    for (const auto &[key, kind] : objectKinds) {
        const int value = static_cast<int>(kind);
        insertActions << insert->addAction(designerText(texts, key), this, [this, value] { insertObject(value); });
    }
    QMenu *bands = insert->addMenu(designerText(texts, "InsertBand"));
    for (ReportBand::Kind kind : bandKinds) {
        const int value = static_cast<int>(kind);
        // The caption keys match the tree's: "Band" plus the kind name.
        bands->addAction(designerText(texts, (QStringLiteral("Band") + bandKindName(kind)).toLatin1().constData()),
                         this, [this, value] { insertBand(value); });
    }
    insert->addSeparator();
    insert->addAction(designerText(texts, "AddPage"), doc, &ReportDesignerDocument::addPage);
    insert->addAction(designerText(texts, "DeletePage"), doc, &ReportDesignerDocument::deletePage);

    QMenu *align = menus->addMenu(designerText(texts, "MenuAlign"));
    using A = ReportDesignerDocument::Alignment;
    const std::pair<const char *, A> alignments[] = {{"AlignLeft", A::Left},
                                                     {"AlignRight", A::Right},
                                                     {"AlignTop", A::Top},
                                                     {"AlignBottom", A::Bottom},
                                                     {"AlignHCenter", A::HorizontalCenter},
                                                     {"AlignVCenter", A::VerticalCenter}};
    // Alignment and size actions collect in multiSelectionActions, which updateEnabled below
    // enables only when more than one object is selected.
    for (const auto &[key, alignment] : alignments) {
        const A value = alignment;
        multiSelectionActions << align->addAction(designerText(texts, key), this,
                                                  [this, value] { doc->alignSelection(value); });
    }
    align->addSeparator();
    using S = ReportDesignerDocument::SizeMatch;
    const std::pair<const char *, S> sizes[] = {
        {"SameWidth", S::Width}, {"SameHeight", S::Height}, {"SameSize", S::Both}};
    for (const auto &[key, match] : sizes) {
        const S value = match;
        multiSelectionActions << align->addAction(designerText(texts, key), this,
                                                  [this, value] { doc->matchSize(value); });
    }

    QMenu *reportMenu = menus->addMenu(designerText(texts, "MenuReport"));
    pageSetupButton = reportMenu->addAction(designerText(texts, "PageSetup"), this, [this] {
        doc->clearSelection();
        panel->setFocus();
    });
    // Disabled under restrictPageOptions, like panel->setPageOptionsAllowed in buildDesignArea.
    pageSetupButton->setEnabled(!options.restrictPageOptions);
    reportMenu->addAction(designerText(texts, "Description"), this, &ReportDesignerWindow::editDescription);

    QMenu *view = menus->addMenu(designerText(texts, "MenuView"));
    QAction *showGrid = view->addAction(designerText(texts, "ShowGrid"));
    showGrid->setCheckable(true);
    showGrid->setChecked(doc->showGrid);
    // Grid display and snapping are plain fields on the document. Showing the grid needs a
    // repaint; snapping needs none.
    connect(showGrid, &QAction::toggled, this, [this](bool on) {
        doc->showGrid = on;
        page->update();
    });
    QAction *snap = view->addAction(designerText(texts, "SnapToGrid"));
    snap->setCheckable(true);
    snap->setChecked(doc->snapToGrid);
    connect(snap, &QAction::toggled, this, [this](bool on) { doc->snapToGrid = on; });
    QAction *zoomIn =
        view->addAction(designerText(texts, "ZoomIn"), this, [this] { page->setZoom(page->zoom() * 1.25); });
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction *zoomOut =
        view->addAction(designerText(texts, "ZoomOut"), this, [this] { page->setZoom(page->zoom() / 1.25); });
    zoomOut->setShortcut(QKeySequence::ZoomOut);

    // The tool bar: the everyday steps.
    bar->addAction(openButton);
    bar->addAction(saveButton);
    bar->addSeparator();
    bar->addAction(undo);
    bar->addAction(redo);
    bar->addSeparator();
    for (QAction *action : insertActions)
        bar->addAction(action);
    bar->addAction(deleteButton);
    bar->addSeparator();
    auto *gridChoice = new QComboBox(bar);
    gridChoice->setToolTip(designerText(texts, "Grid"));
    // Item data is the grid size in mm. If doc->gridMm is not one of these values, findData gives
    // -1 and no item is current.
    for (double mm : {0.5, 1.0, 2.5, 5.0, 10.0})
        gridChoice->addItem(designerText(texts, "Grid") + QStringLiteral(" ") + QLocale(QLocale::German).toString(mm) +
                                QStringLiteral(" mm"),
                            mm);
    gridChoice->setCurrentIndex(gridChoice->findData(doc->gridMm));
    // activated fires only on a user choice, not on setCurrentIndex.
    connect(gridChoice, &QComboBox::activated, this, [this, gridChoice] {
        doc->gridMm = gridChoice->currentData().toDouble();
        page->update();
    });
    bar->addWidget(gridChoice);
    auto *zoomChoice = new QComboBox(bar);
    for (int percent : {50, 75, 100, 125, 150, 200})
        zoomChoice->addItem(QStringLiteral("%1 %").arg(percent), percent);
    // Item data is the percentage; 125 becomes the factor 1.25.
    connect(zoomChoice, &QComboBox::activated, this,
            [this, zoomChoice] { page->setZoom(zoomChoice->currentData().toInt() / 100.0); });
    // The choice shows the zoom in use, also one fitted to the window.
    auto showZoom = [this, zoomChoice] {
        const int percent = qRound(page->zoom() * 100);
        int index = zoomChoice->findData(percent);
        if (index < 0) {
            index = 0;
            while (index < zoomChoice->count() && zoomChoice->itemData(index).toInt() < percent)
                ++index;
            zoomChoice->insertItem(index, QStringLiteral("%1 %").arg(percent), percent);
        }
        zoomChoice->setCurrentIndex(index);
    };
    connect(page, &ReportDesignerCanvas::viewChanged, this, showZoom);
    showZoom();
    bar->addWidget(zoomChoice);

    // The canvas's context menu: the steps for what was clicked.
    page->setContextMenuPolicy(Qt::ActionsContextMenu);
    page->addActions({editTextButton, deleteButton, selectAll});
    auto *separator = new QAction(page);
    separator->setSeparator(true);
    page->addAction(separator);
    // These are the same action objects as in the menus, so enabled state and shortcuts are
    // shared.
    page->addActions(multiSelectionActions);

    // Delete is enabled for any selected object or for a selected band.
    auto updateEnabled = [this] {
        const int count = static_cast<int>(doc->selectedObjects().size());
        for (QAction *action : multiSelectionActions)
            action->setEnabled(count > 1);
        deleteButton->setEnabled(count > 0 || doc->selectedBand());
    };
    connect(doc, &ReportDesignerDocument::selectionChanged, this, updateEnabled);
    updateEnabled();
}

void ReportDesignerWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zoom is fitted only on the first show; later shows keep the user's zoom.
    if (zoomFitted)
        return;
    zoomFitted = true;
    // The paper fits the width of the view when it opens, within 50–150 %.
    const ReportPage *current = doc->currentPage();
    if (!current)
        return;
    // room is the viewport width minus the canvas's non-paper width, that is its size hint less
    // the scaled paper width. Example: room = 0.93 × paper px gives fitted 0.93; floor(18.6) / 20
    // = 0.90, so the zoom is 90 %.
    const double room = scroller->viewport()->width() -
                        (page->sizeHint().width() - page->zoom() * ReportUnits::mmToPx(current->paperWidth()));
    const double fitted = room / ReportUnits::mmToPx(current->paperWidth());
    page->setZoom(std::clamp(std::floor(fitted * 20) / 20, 0.5, 1.5));
}

void ReportDesignerWindow::updateTitle()
{
    // The title is DesignerTitle, then the file name or Untitled, then " *" while the document is
    // modified.
    const QString name = report.fileName().isEmpty() ? designerText(options.resources, "Untitled")
                                                     : QFileInfo(report.fileName()).fileName();
    setWindowTitle(designerText(options.resources, "DesignerTitle") + QStringLiteral(" – ") + name +
                   (doc->isModified() ? QStringLiteral(" *") : QString()));
}

bool ReportDesignerWindow::save(bool saveAs)
{
    // Refused whenever saving is not allowed, whatever triggered the call.
    if (!options.savingAllowed())
        return false;
    QString error;
    if (!saveDesignedReport(report, options, saveAs, &error)) {
        // An empty error means a cancelled dialog or a declining custom hook, so no message is
        // shown.
        if (!error.isEmpty())
            QMessageBox::warning(this, designerText(options.resources, "DesignerTitle"),
                                 designerText(options.resources, "SaveFailed").arg(error));
        return false;
    }
    // savedOnce is what wasSaved returns to designReport.
    savedOnce = true;
    doc->markSaved();
    updateTitle();
    return true;
}

void ReportDesignerWindow::showPreview()
{
    // The report is prepared again on every switch to the preview tab. The errors collected are
    // listed, at most the first 8.
    report.prepare();
    const QStringList problems = report.errors();
    previewErrors->setVisible(!problems.isEmpty());
    previewErrors->setText(designerText(options.resources, "PreviewErrors") + QStringLiteral("\n") +
                           problems.mid(0, 8).join(QLatin1Char('\n')));
    preview->setPreparedReport(&report.preparedPages());
    // Each preview starts on the first page at whole-page zoom.
    preview->setZoomMode(PreviewOptions::ZoomMode::WholePage);
    preview->firstPage();
}

void ReportDesignerWindow::editText(const QString &objectName)
{
    ReportObject *object = doc->design().findObject(objectName);
    if (!object || object->kind() != ReportObject::Kind::Text)
        return;
    // QMap orders its keys, so the dialog's tree lists the data sets alphabetically by user name.
    QMap<QString, QStringList> fields;
    for (ReportDataSet *set : report.dataSets())
        fields.insert(set->userName, set->fieldNames());
    // The dialog reads from the live object. Its changes are applied inside editDesign, which
    // looks the object up by name again in the design it passes.
    ReportDesignerTextDialog dialog(static_cast<ReportText &>(*object), fields, report.variables().names(),
                                    options.resources, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    doc->editDesign(designerText(options.resources, "EditText"), [&](ReportTemplate &design) {
        if (ReportObject *target = design.findObject(objectName))
            dialog.applyTo(static_cast<ReportText &>(*target));
    });
}

void ReportDesignerWindow::openTemplate()
{
    // Loading is refused when restricted, or when the user cancels the save-changes question or a
    // save attempt fails.
    if (options.restrictLoad || !mayClose())
        return;
    // The start folder is the save folder if set, else the current file's folder.
    const QString start =
        options.saveFolder.isEmpty() ? QFileInfo(report.fileName()).absolutePath() : options.saveFolder;
    const QString filter = designerText(options.resources, "SaveFilter");
    const QString path = QFileDialog::getOpenFileName(this, designerText(options.resources, "Open"), start,
                                                      filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") +
                                                          filter.section(QLatin1Char('|'), 1, 1) + ')');
    if (path.isEmpty())
        return;
    // On failure, the last error message is shown and the document is not reset.
    if (!report.loadFromFile(path)) {
        QMessageBox::warning(
            this, designerText(options.resources, "DesignerTitle"),
            designerText(options.resources, "LoadFailed").arg(report.errors().value(report.errors().size() - 1)));
        return;
    }
    doc->reset();
    updateTitle();
}

void ReportDesignerWindow::editDescription()
{
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(this, designerText(options.resources, "DescriptionTitle"),
                                                        designerText(options.resources, "DescriptionTitle"),
                                                        doc->design().description, &ok);
    // Cancel or an unchanged text records no edit.
    if (ok && text != doc->design().description)
        doc->editDesign(designerText(options.resources, "DescriptionTitle"),
                        [&text](ReportTemplate &design) { design.description = text; });
}

void ReportDesignerWindow::editScript()
{
    // The script of the one selected object, else of the selected band.
    const QList<ReportObject *> objects = doc->selectedObjects();
    ReportBand *band = doc->selectedBand();
    // Needs exactly one selected object or a selected band. With several objects and a band, the
    // band's script is edited.
    if (objects.size() != 1 && !band)
        return;
    const QString name = objects.size() == 1 ? objects.first()->name : band->name;
    const QString current = objects.size() == 1 ? objects.first()->beforePrint : band->beforePrint;
    bool ok = false;
    const QString text =
        QInputDialog::getMultiLineText(this, designerText(options.resources, "BeforePrint"), name, current, &ok);
    if (!ok || text == current)
        return;
    // The name is looked up again inside editDesign, as an object name first and then as a band
    // name.
    doc->editDesign(designerText(options.resources, "BeforePrint"), [&](ReportTemplate &design) {
        if (ReportObject *object = design.findObject(name))
            object->beforePrint = text;
        else if (ReportBand *target = design.findBand(name))
            target->beforePrint = text;
    });
}

void ReportDesignerWindow::insertObject(int kind)
{
    tabWidget->setCurrentIndex(0);
    // The design tab is shown first, because the canvas does the inserting. The hint stays for 10
    // s unless objectInserted clears it.
    page->startInsert(static_cast<ReportObject::Kind>(kind));
    statusLine->showMessage(designerText(options.resources, "InsertHint"), 10000);
}

void ReportDesignerWindow::insertBand(int kind)
{
    tabWidget->setCurrentIndex(0);
    const auto bandKind = static_cast<ReportBand::Kind>(kind);
    // A new master data band is bound to the report's first data set. Other kinds, or a report
    // without data sets, get an empty name.
    const QString dataSet = bandKind == ReportBand::Kind::MasterData && !report.dataSets().isEmpty()
                                ? report.dataSets().first()->userName
                                : QString();
    doc->addBand(bandKind, dataSet);
}

bool ReportDesignerWindow::mayClose()
{
    // No question is asked when nothing changed, or when saving is not allowed at all; changes are
    // then left unsaved.
    if (!doc->isModified() || !options.savingAllowed())
        return true;
    QMessageBox::StandardButton answer;
    // A set askSaveChanges callback replaces the message box.
    if (askSaveChanges) {
        answer = askSaveChanges();
    } else {
        const QString name = report.fileName().isEmpty() ? designerText(options.resources, "Untitled")
                                                         : QFileInfo(report.fileName()).fileName();
        answer = QMessageBox::question(this, designerText(options.resources, "SaveChangesTitle"),
                                       designerText(options.resources, "SaveChanges").arg(name),
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    }
    // Yes closes only if the save succeeds, so a cancelled save dialog keeps the window open.
    // Cancel does the same.
    if (answer == QMessageBox::Yes)
        return save(false);
    return answer == QMessageBox::No;
}

// The Close menu, Escape and the window's close button all reach reject, so unsaved changes are
// asked about first.
void ReportDesignerWindow::reject()
{
    if (mayClose())
        QDialog::reject();
}

// `modified` receives the document's modified flag at close. The result is whether any save
// succeeded during the session.
bool designReport(Report &report, const ReportDesignerOptions &options, QWidget *parent, bool *modified)
{
    ReportDesignerWindow window(report, options, parent);
    window.exec();
    if (modified)
        *modified = window.document().isModified();
    return window.wasSaved();
}
