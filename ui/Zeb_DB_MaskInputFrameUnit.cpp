/*
 * Builds the standard mask screen: a tool bar over a vertical splitter. The splitter's top holds
 * the mask pages (PageControl_A), and its bottom splits again into the list pages (PageControl_B,
 * with the main grid on its first page) and the memo strip. InitMaskFrame fills the memo strip
 * from the table's memo fields before it hands the source and grid to the base class, then names
 * the list page after the table and sets the actions. Execute lets the base class try each command
 * first, and only then handles page selection, tab stepping, refresh and OPTIMIZEFRAME. The
 * splitter sizes are restored from the desktop file once, after the first show, and written back
 * on destruction only if that restore was queued.
 */
#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DataSource.h"
#include "data/Zeb_FieldConfigCaptions.h"
#include "data/Zeb_FieldConfigInput.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_EditTableFrame.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <numeric>

namespace {

// Default lowest width in pixels for each side of Splitter0 when a saved grid width is restored;
// the desktop file's MinWidthXDBGrid overrides it.
constexpr int kMinWidthXDBGrid = 300;
// Minimum height of the memo strip when it has at least one page; with no pages it drops to zero.
constexpr int kMinMemoStripHeight = 30;

// Live count of memo frames, changed only through TMaskDBMemoFrame::InstanceCount; a
// function-local static, so it starts at zero on first use.
int &MemoFrameCount()
{
    static int count = 0;
    return count;
}

// Live count of generic mask frames, changed only through TZeb_DB_GenericMaskFrame::InstanceCount.
int &GenericFrameCount()
{
    static int count = 0;
    return count;
}

// The caption of a page without its "[...]" part, "&" and trailing blanks.
QString PageCaption(const QTabWidget *pages, int index)
{
    QString caption = pages->tabText(index);
    // Example: "Kunden [12]" is cut to "Kunden " and loses the trailing blank below; "&Adresse"
    // becomes "Adresse".
    const int bracket = caption.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        caption.truncate(bracket);
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    return caption;
}

} // namespace

// Counts itself in here and out in the destructor; the tab widget fills the frame without margins
// and stays empty until CreatePages.
TMaskDBMemoFrame::TMaskDBMemoFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    InstanceCount(1);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("MemoPages"));
    (new QVBoxLayout(this))->addWidget(Pages);
    layout()->setContentsMargins(0, 0, 0, 0);
}

TMaskDBMemoFrame::~TMaskDBMemoFrame()
{
    InstanceCount(-1);
}

int TMaskDBMemoFrame::InstanceCount(int delta)
{
    return MemoFrameCount() += delta;
}

// Accepts a data source, whose data set is read and which the memos are bound to, or a data set
// directly. Runs only once: with no data set, or with pages already present, it just answers the
// current page count.
int TMaskDBMemoFrame::CreatePages(QObject *source, tZeb_IniFile *settings)
{
    auto *dataSource = qobject_cast<TZebDataSource *>(source);
    DbDataSet *dataSet = dataSource ? dataSource->DataSet() : qobject_cast<DbDataSet *>(source);
    if (!dataSet || Pages->count() > 0)
        return Pages->count();
    int number = 0;
    // Only memo fields get a page, and a field whose FIELD-<name> section sets MemoVisible false
    // is skipped; without settings every memo field is shown.
    for (const DbFieldDef &def : dataSet->fieldDefs()) {
        if (def.type != DbFieldType::Memo)
            continue;
        const QString section = QStringLiteral("FIELD-") + def.name;
        if (settings && !settings->ReadBool(section, QStringLiteral("MemoVisible"), true))
            continue;
        // The running number keeps object names and page properties apart, e.g. the second shown
        // memo field "Notiz" becomes DBMemo_2_Notiz on a page marked MemoTabSheet2.
        ++number;
        auto *memo = new QPlainTextEdit;
        memo->setObjectName(QStringLiteral("DBMemo_%1_").arg(number) + def.name);
        if (settings && !settings->ReadBool(section, QStringLiteral("MemoScrollBar"), true))
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        BindControl(memo, source, def.name);
        QString caption = settings ? settings->ReadString(section, QStringLiteral("Caption"), def.name) : def.name;
        // Blanks are removed from the caption, so a configured "Interne Notiz" shows as
        // "InterneNotiz".
        caption.remove(QLatin1Char(' '));
        const int index = Pages->addTab(memo, caption);
        Pages->widget(index)->setProperty("memoPage", QStringLiteral("MemoTabSheet%1").arg(number));
    }
    // Without memo fields the strip is hidden and needs no height in Splitter2.
    setVisible(number > 0);
    setMinimumHeight(number > 0 ? kMinMemoStripHeight : 0);
    // The handler name and InitFrame are set up only while NeedsInit answers true.
    if (NeedsInit()) {
        SetHandlerNames(HandlerNameFor(QStringLiteral("DB_MASK_MEMOS")));
        InitFrame();
    }
    return number;
}

bool TMaskDBMemoFrame::Execute(const QString &command, const QString &, QString &)
{
    // With no pages the command is left to other handlers. Both steps wrap around; adding count-1
    // instead of subtracting 1 keeps the value non-negative, e.g. PREVTAB from index 0 of 3 gives
    // (0+2)%3 = 2.
    const int count = Pages->count();
    if (count == 0)
        return false;
    if (command.compare(QLatin1String("NEXTTAB"), Qt::CaseInsensitive) == 0) {
        Pages->setCurrentIndex((Pages->currentIndex() + 1) % count);
        return true;
    }
    if (command.compare(QLatin1String("PREVTAB"), Qt::CaseInsensitive) == 0) {
        Pages->setCurrentIndex((Pages->currentIndex() + count - 1) % count);
        return true;
    }
    return false;
}

TZeb_DB_MaskInputFrame::TZeb_DB_MaskInputFrame(QWidget *parent) : TMaskEditMainFrame(parent)
{
    buildLayout();
}

TZeb_DB_MaskInputFrame::~TZeb_DB_MaskInputFrame()
{
    // Writes the splitter sizes to the desktop file while the child widgets still exist.
    SaveLayout();
}

// Sets the tips of the inherited actions, then builds the tree: ToolBar1 over Splitter1. Splitter1
// holds Panel1 (PageControl_A) above Splitter2, and Splitter2 holds PageControl_B above the memo
// strip. The first list page holds Splitter0 with the main grid.
void TZeb_DB_MaskInputFrame::buildLayout()
{
    setObjectName(QStringLiteral("Zeb_DB_MaskInputFrame"));
    Action_Add->setToolTip(QStringLiteral("[F1] Datensatz neu anlegen, [Strg F2], [Strg INS]"));
    Action_Edit->setToolTip(QStringLiteral("[F2] Datensatz bearbeiten"));
    Action_Search->setToolTip(QStringLiteral("[F3] Datensatz suchen [Strg-F]"));
    Action_Del->setToolTip(QStringLiteral("Datensatz löschen F4, Strg DEL"));
    Action_PrintForm->setToolTip(QStringLiteral("Drucken"));
    Action_CancelFilter->setText(QStringLiteral("Stop Filter"));
    Action_CancelFilter->setToolTip(QStringLiteral("Suchfilter aufheben Strg G"));
    Action_CopyDataSet->setText(QStringLiteral("Kopieren"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    outer->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    outer->addWidget(Splitter1, 1);
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    PageControl_A = new QTabWidget(Panel1);
    PageControl_A->setObjectName(QStringLiteral("PageControl_A"));
    PageControl_A->setContextMenuPolicy(Qt::CustomContextMenu);
    (new QVBoxLayout(Panel1))->addWidget(PageControl_A);
    Panel1->layout()->setContentsMargins(0, 0, 0, 0);

    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    PageControl_B = new QTabWidget(Splitter2);
    PageControl_B->setObjectName(QStringLiteral("PageControl_B"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    // The placeholder caption "<Name>" is replaced by the table name in InitMaskFrame.
    PageControl_B->addTab(TabSheet1, QStringLiteral("<Name>"));
    Splitter0 = new QSplitter(Qt::Horizontal, TabSheet1);
    Splitter0->setObjectName(QStringLiteral("Splitter0"));
    (new QVBoxLayout(TabSheet1))->addWidget(Splitter0);
    TabSheet1->layout()->setContentsMargins(0, 0, 0, 0);
    m_XDG_MainGrid = new TXDGridEditFrame(Splitter0);
    m_XDG_MainGrid->setObjectName(QStringLiteral("m_XDG_MainGrid"));
    MaskDBMemoFrame1 = new TMaskDBMemoFrame(Splitter2);
    MaskDBMemoFrame1->setObjectName(QStringLiteral("MaskDBMemoFrame1"));
    // Until the user's sizes are read: the mask and the list take most of the room.
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    Splitter2->setStretchFactor(0, 4);
    Splitter2->setStretchFactor(1, 1);

    // Sort and close start hidden; InitMaskFrame shows close only when the frame sits directly in
    // a window.
    Action_SQLSort = new QAction(QStringLiteral("Sortieren"), this);
    Action_SQLSort->setObjectName(QStringLiteral("Action_SQLSort"));
    Action_SQLSort->setToolTip(QStringLiteral("Datensätze sortieren"));
    Action_SQLSort->setVisible(false);
    Action_ShowDBList = new QAction(QStringLiteral("Liste"), this);
    Action_ShowDBList->setObjectName(QStringLiteral("Action_ShowDBList"));
    Action_ShowDBList->setToolTip(QStringLiteral("Daten in Listenmform anzeigen"));
    Action_ShowDBList->setCheckable(true);
    Action_ShowDBList->setChecked(true);
    // The list and memo actions switch their panes' visibility directly; the memo action starts
    // unchecked, and InitMaskFrame checks it when there are memo pages.
    connect(Action_ShowDBList, &QAction::toggled, PageControl_B, &QWidget::setVisible);
    Action_ShowDBMemos = new QAction(QStringLiteral("Memos"), this);
    Action_ShowDBMemos->setObjectName(QStringLiteral("Action_ShowDBMemos"));
    Action_ShowDBMemos->setToolTip(QStringLiteral("Datensatz Memofelder anzeigen"));
    Action_ShowDBMemos->setCheckable(true);
    connect(Action_ShowDBMemos, &QAction::toggled, MaskDBMemoFrame1, &QWidget::setVisible);
    Action_CloseForm = new QAction(QStringLiteral("Schliessen"), this);
    Action_CloseForm->setObjectName(QStringLiteral("Action_CloseForm"));
    Action_CloseForm->setVisible(false);
    ToolBar1->addActions({Action_Add, Action_Edit, Action_Search, Action_Del, Action_PrintForm, Action_CancelFilter,
                          Action_SQLSort, Action_CopyDataSet, Action_ShowDBList, Action_ShowDBMemos,
                          Action_ShowExternalInfoBase, Action_CloseForm});
}

QWidget *TZeb_DB_MaskInputFrame::AddMaskPage(const QString &caption)
{
    // Each mask page scrolls, so a mask taller than the panel can still be reached; the inner
    // widget returned is where the caller puts its controls, and the scroll area's name carries
    // the handler name, which SelectPage compares against.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("TS_") + HandlerName());
    scroll->setWidgetResizable(true);
    auto *page = new QWidget;
    scroll->setWidget(page);
    PageControl_A->addTab(scroll, caption);
    return page;
}

void TZeb_DB_MaskInputFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName)
{
    // The memo pages are built before the base class's InitMaskFrame runs, and the memo action is
    // set only afterwards from the page count; without a grid argument the frame's own main grid
    // is passed on.
    TraceFrame(QStringLiteral("TZeb_DB_MaskInputFrame.InitFrame():") + objectName(), TRACE_INFO);
    if (source && source->DataSet()) {
        tIniVarFile *settings = GetTableSettings(source->DataSet());
        MaskDBMemoFrame1->CreatePages(source, settings ? settings->MainFile() : nullptr);
    }
    TMaskEditMainFrame::InitMaskFrame(source, grid ? grid : m_XDG_MainGrid, handlerName);
    const int memoPages = MaskDBMemoFrame1->Pages->count();
    Action_ShowDBMemos->setVisible(memoPages > 0);
    Action_ShowDBMemos->setChecked(memoPages > 0);
    // Only a caption still at its placeholder, or blank, is replaced with the table name, so a
    // caption set elsewhere is kept.
    const QString caption = PageCaption(PageControl_B, 0);
    if ((caption == QLatin1String("<Name>") || caption.isEmpty()) && DataTable()) {
        PageControl_B->setTabText(0, GetDataTableName(DataTable()));
        if (GridFrame())
            GridFrame()->RecordCount(); // the count behind the caption again
    }
    // Close is offered only when the parent is a top-level window, that is, when the frame fills a
    // window of its own.
    Action_CloseForm->setVisible(parentWidget() && parentWidget()->isWindow());
    // Every child widget of the tool bar gets at least 75 pixels of width; a larger minimum stays.
    for (QWidget *button : ToolBar1->findChildren<QWidget *>())
        button->setMinimumWidth(std::max(button->minimumWidth(), 75));
    // Right-clicking on the mask page control opens the field popup at the pointer.
    connect(PageControl_A, &QTabWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { DBFieldPopup->popup(PageControl_A->mapToGlobal(at)); });
}

QWidget *TZeb_DB_MaskInputFrame::GetMaskFrame()
{
    // Answers the current mask page's scroll area, or the frame itself when PageControl_A has no
    // pages.
    return PageControl_A->currentWidget() ? PageControl_A->currentWidget() : this;
}

bool TZeb_DB_MaskInputFrame::SearchDataSet(DbDataSet *table, const QString &text, bool modal)
{
    // A search needs the list, so a hidden list is shown and its action checked before the base
    // class searches.
    PageControl_B->setVisible(true);
    Action_ShowDBList->setChecked(true);
    return TMaskEditMainFrame::SearchDataSet(table, text, modal);
}

QWidget *TZeb_DB_MaskInputFrame::SelectPage(QTabWidget *pages, const QString &name)
{
    // Matches case-insensitively on the page caption without its bracket part, or on
    // ExtractWord(2) of the page widget's object name with "_" as separator. With no match, page 0
    // is chosen; the chosen page is made visible even if hidden, then made current.
    if (!pages || pages->count() == 0)
        return nullptr;
    int found = 0;
    for (int i = 0; i < pages->count(); ++i) {
        const QString component = pages->widget(i)->objectName();
        if (PageCaption(pages, i).compare(name, Qt::CaseInsensitive) == 0 ||
            ExtractWord(2, component, QStringLiteral("_")).compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    pages->setTabVisible(found, true);
    pages->setCurrentIndex(found);
    return pages->widget(found);
}

void TZeb_DB_MaskInputFrame::OptimizeFrame()
{
    // Example: a frame 600 high with a 40-pixel tool bar gives (600-40)*2/3 = 373 to the mask
    // panel; the list gets the rest of the splitter's current total, never below zero.
    const int panel = (height() - ToolBar1->height()) * 2 / 3;
    QList<int> sizes = Splitter1->sizes();
    const int total = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
    Splitter1->setSizes({panel, std::max(0, total - panel)});
}

bool TZeb_DB_MaskInputFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Commands the base class handles never reach the ones below; the rest are compared in upper
    // case and run inside guarded.
    if (TMaskEditMainFrame::Execute(command, parameters, result))
        return true;
    const QString word = command.toUpper();
    return guarded([&]() -> bool {
        if (word == QLatin1String("ACTIVATE_TS")) {
            // The page name is ExtractWord(1) of the parameters with ';' and '_' as separators;
            // the frame is activated with the full parameters only when another handler is active.
            SelectPage(PageControl_A, ExtractWord(1, parameters, QStringLiteral(";_")));
            if (ActiveHandler() != HandlerName())
                ActivateFrame(parameters);
            return true;
        }
        if (word == QLatin1String("SELECT_TS_A")) {
            SelectPage(PageControl_A, ExtractWord(1, parameters, QStringLiteral(";")));
            ActivateFrame(QString());
            return true;
        }
        // Succeeds whenever the list has pages, since an unmatched name still selects page 0.
        if (word == QLatin1String("SELECT_TS_B"))
            return SelectPage(PageControl_B, parameters.trimmed()) != nullptr;
        // Looks for the list page whose grid shows the named table, and reports TRUE or FALSE in
        // result as well as in the return value.
        if (word == QLatin1String("ACTIVATEDBGRID")) {
            for (int i = 0; i < PageControl_B->count(); ++i) {
                auto *grid = PageControl_B->widget(i)->findChild<TXDGridEditFrame *>();
                if (grid && grid->Table() &&
                    GetDataTableName(grid->Table()).compare(parameters.trimmed(), Qt::CaseInsensitive) == 0) {
                    PageControl_B->setCurrentIndex(i);
                    result = QStringLiteral("TRUE");
                    return true;
                }
            }
            result = QStringLiteral("FALSE");
            return false;
        }
        if (word == QLatin1String("NEXTTAB") || word == QLatin1String("PREVTAB")) {
            const int count = PageControl_A->count();
            if (count == 0)
                return false;
            // A step of count-1 is one back modulo count, without going negative.
            const int step = word == QLatin1String("NEXTTAB") ? 1 : count - 1;
            PageControl_A->setCurrentIndex((PageControl_A->currentIndex() + step) % count);
            return true;
        }
        if (word == QLatin1String("REFRESH")) {
            if (GridFrame())
                GridFrame()->Refresh();
            return true;
        }
        // Answers true whatever the sizes were.
        if (word == QLatin1String("OPTIMIZEFRAME"))
            return OptimizeFrame(), true;
        return false;
    });
}

void TZeb_DB_MaskInputFrame::showEvent(QShowEvent *event)
{
    TMaskEditMainFrame::showEvent(event);
    // The flag is set before queueing, so a later show queues no second restore, and SaveLayout
    // can tell that a restore was queued.
    if (!layoutRestored_) {
        layoutRestored_ = true;
        // Once the frame has its real size, so that the sizes fit it.
        QMetaObject::invokeMethod(this, &TZeb_DB_MaskInputFrame::RestoreLayout, Qt::QueuedConnection);
    }
}

// A value of -1 marks a missing entry; each size is applied only when present and positive.
void TZeb_DB_MaskInputFrame::RestoreLayout()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop)
        return;
    // Activating the layout first makes the splitter sizes current before they are divided.
    layout()->activate();
    const QString section = objectName();
    const int maskHeight = desktop->ReadInteger(section, QStringLiteral("PageControl_A_Height"), -1);
    const int listHeight = desktop->ReadInteger(section, QStringLiteral("PageControl_B_Height"), -1);
    if (maskHeight > 0 && listHeight > 0)
        Splitter1->setSizes({maskHeight, listHeight});
    const int memoHeight = desktop->ReadInteger(section, QStringLiteral("MaskDBMemoFrame1_Height"), -1);
    // The memo height is measured from the bottom of Splitter2 and the list gets the rest, e.g. a
    // Splitter2 400 high with a saved 120 gives 280 and 120.
    if (memoHeight > 0 && MaskDBMemoFrame1->Pages->count() > 0)
        Splitter2->setSizes({std::max(0, Splitter2->height() - memoHeight), memoHeight});
    if (!desktop->ReadBool(section, QStringLiteral("MaskDBMemoFrame1_Visible"), true))
        Action_ShowDBMemos->setChecked(false);
    const int gridWidth = desktop->ReadInteger(section, QStringLiteral("Splitter0"), -1);
    // The saved width is clamped so both sides keep the minimum: with a page of 1000 and a minimum
    // of 300, a saved 900 becomes 700 and a saved 100 becomes 300. For a page narrower than twice
    // the minimum, the upper bound stays at the minimum.
    if (gridWidth > 0 && Splitter0->count() > 1) {
        const int minimum = desktop->ReadInteger(section, QStringLiteral("MinWidthXDBGrid"), kMinWidthXDBGrid);
        const QList<int> sizes = Splitter0->sizes();
        const int page = std::accumulate(sizes.cbegin(), sizes.cend(), 0);
        const int clamped = std::clamp(gridWidth, minimum, std::max(minimum, page - minimum));
        Splitter0->setSizes({clamped, page - clamped});
    }
}

void TZeb_DB_MaskInputFrame::SaveLayout()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    // Nothing is written unless RestoreLayout was queued, so the stored sizes are never replaced
    // by those of a frame that was never shown.
    if (!desktop || !layoutRestored_)
        return;
    // A hidden list is shown again first, so that the sizes are real ones.
    if (!PageControl_B->isVisible() && isVisible())
        PageControl_B->setVisible(true);
    const QString section = objectName();
    const QList<int> sizes = Splitter1->sizes();
    desktop->WriteInteger(section, QStringLiteral("PageControl_A_Height"), sizes.value(0));
    desktop->WriteInteger(section, QStringLiteral("PageControl_B_Height"), sizes.value(1));
    // Memo values are written only by a frame with memo pages, so a frame without memos leaves the
    // stored ones alone.
    if (MaskDBMemoFrame1->Pages->count() > 0) {
        desktop->WriteInteger(section, QStringLiteral("MaskDBMemoFrame1_Height"), MaskDBMemoFrame1->height());
        desktop->WriteBool(section, QStringLiteral("MaskDBMemoFrame1_Visible"), Action_ShowDBMemos->isChecked());
    }
    // The grid width is saved only when Splitter0 has more than one pane, the same condition
    // RestoreLayout checks.
    if (Splitter0->count() > 1)
        desktop->WriteInteger(section, QStringLiteral("Splitter0"), Splitter0->sizes().value(0));
}

TZeb_DB_GenericMaskFrame::TZeb_DB_GenericMaskFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    InstanceCount(1);
}

TZeb_DB_GenericMaskFrame::~TZeb_DB_GenericMaskFrame()
{
    InstanceCount(-1);
}

int TZeb_DB_GenericMaskFrame::InstanceCount(int delta)
{
    return GenericFrameCount() += delta;
}

void TZeb_DB_GenericMaskFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName)
{
    DbDataSet *dataSet = source ? source->DataSet() : nullptr;
    // When the fields are known now, the controls exist before the base class's InitMaskFrame
    // runs, and the memo pages are made there as for any mask frame.
    const bool hasFields = dataSet && dataSet->fieldCount() > 0;
    if (hasFields)
        buildControls(source);
    TZeb_DB_MaskInputFrame::InitMaskFrame(source, grid, handlerName);
    // Without a data set nothing more can be done, and with fields everything is already built.
    if (!dataSet || hasFields)
        return;
    // The grid may have opened the table meanwhile; otherwise its opening brings the fields.
    if (dataSet->fieldCount() > 0) {
        addLateControls(*source);
        return;
    }
    // The subscription is kept in openedHook_ and dropped at the first state change that shows
    // fields, so the late controls are built only once.
    openedHook_ = source->OnStateChange.subscribe([this](TZebDataSource &opened) {
        if (opened.DataSet() && opened.DataSet()->fieldCount() > 0) {
            openedHook_.reset();
            addLateControls(opened);
        }
    });
}

void TZeb_DB_GenericMaskFrame::addLateControls(TZebDataSource &source)
{
    // The controls and memo pages arrive after the base initialisation here, so the memo action is
    // set again and BindDataControls is called for the new controls.
    buildControls(&source);
    tIniVarFile *settings = GetTableSettings(source.DataSet());
    const int memoPages = MaskDBMemoFrame1->CreatePages(&source, settings ? settings->MainFile() : nullptr);
    Action_ShowDBMemos->setVisible(memoPages > 0);
    Action_ShowDBMemos->setChecked(memoPages > 0);
    BindDataControls();
}

void TZeb_DB_GenericMaskFrame::buildControls(TZebDataSource *source)
{
    DbDataSet *dataSet = source->DataSet();
    tZeb_IniFile *settings = nullptr;
    if (tIniVarFile *file = GetTableSettings(dataSet))
        settings = file->MainFile();
    QList<DbFieldDef> fields = dataSet->fieldDefs();
    // The configured tab order first, the rest in the table's order.
    std::stable_sort(fields.begin(), fields.end(), [settings](const DbFieldDef &a, const DbFieldDef &b) {
        const int left = settings ? GetTabOrder(QStringLiteral("FIELD-") + a.name, QString(), settings) : -1;
        const int right = settings ? GetTabOrder(QStringLiteral("FIELD-") + b.name, QString(), settings) : -1;
        return (left < 0 ? INT_MAX : left) < (right < 0 ? INT_MAX : right);
    });
    // All controls go onto one new mask page captioned with the table name.
    QWidget *page = AddMaskPage(GetDataTableName(dataSet));
    auto *layout = new QGridLayout(page);
    int row = 0;
    for (const DbFieldDef &def : std::as_const(fields)) {
        // Blob and memo fields get no control here; memo fields appear in the memo strip instead.
        if (def.type == DbFieldType::Blob || def.type == DbFieldType::Memo)
            continue;
        QWidget *control = nullptr;
        if (def.type == DbFieldType::Boolean) {
            control = new QCheckBox(page);
        } else {
            auto *edit = new TxMaskEdit(page);
            edit->xFieldLabel = GetFieldTitle(dataSet, def.name, settings);
            control = edit;
        }
        control->setObjectName(QStringLiteral("DBEdit_") + def.name);
        BindControl(control, source, def.name);
        auto *label = new QLabel(GetFieldTitle(dataSet, def.name, settings), page);
        label->setBuddy(control);
        // Two fields per grid row: the n-th shown field goes to row n/2, with its label in column
        // 0 or 2 and its control next to it, e.g. the field with row 4 sits in grid row 2, columns
        // 0 and 1.
        const int column = (row % 2) * 2;
        layout->addWidget(label, row / 2, column);
        layout->addWidget(control, row / 2, column + 1);
        ++row;
    }
    // An empty stretching row below the last one keeps the controls at the top of the page.
    layout->setRowStretch(row / 2 + 1, 1);
}
