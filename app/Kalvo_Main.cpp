/*
 * Builds the business main window. The constructor adds the paid-order filter action and the setup
 * handler, registers under MAIN, and creates one tab per entry of the stored tab order. Each tab
 * holds its business frame, or a generic table mask when it has no frame. The first showEvent runs
 * the start sequence once. After that, each tab change sends ACTIVATE_TS to the new tab's caption
 * and moves the text highlight. highlighted_ holds the coloured tab's index, so at most one tab is
 * coloured at a time.
 */
#include "app/Kalvo_Main.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MainTabs.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_DataSource.h"
#include "domain/ui/Kalvo_TabFrames.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"
#include "ui/Zeb_SetupForm.h"
#include "ui/Zeb_TraceForm.h"

#include <QAction>
#include <QMenu>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// What "setzte Scrollbalken" gives the business window: room for the widest masks.
constexpr int kBusinessScrollWidth = 1490;
constexpr int kBusinessScrollHeight = 800;
// The tag of "Bezahlte Aufträge ausblenden", after the tags of the main window's own actions.
constexpr int kTagFilterPaid = 17;

// A tab without a business frame shows its table in a generic mask (fields
// above, list below), answering under the tab's caption.
QWidget *ShowTableMask(QWidget *page, const QString &caption, const QString &tableName)
{
    // Without a database module, or when the name lookup fails, the tab gets no mask.
    DbTable *table = DBM() ? DBM()->FindTableByNames(tableName, false, false, false) : nullptr;
    // A closed table is opened on demand; a table that cannot be opened also leaves the tab
    // without a frame.
    if (!table || (!table->isOpen() && !DBM()->OpenTable(table, tableName, true)))
        return nullptr;
    auto *frame = new TZeb_DB_GenericMaskFrame(page);
    frame->setObjectName(QStringLiteral("MASK_") + tableName);
    frame->InitMaskFrame(new TZebDataSource(frame, table), nullptr, caption);
    return frame;
}

} // namespace

TKalvo_Main::TKalvo_Main(QWidget *parent) : TMainForm(QStringLiteral("Kalvo_Main"), parent)
{
    setWindowTitle(QStringLiteral("Kalvorix"));

    // Triggering the action sends HideAuftragData with TRUE to the active tab; it goes into the
    // View menu just before Action_OptimizeView.
    Action_FilterBezahlt = AddAction(
        QStringLiteral("Action_FilterBezahlt"), QStringLiteral("Bezahlte Aufträge ausblenden"), kTagFilterPaid,
        [this] { SendToActiveTab(QStringLiteral("HideAuftragData"), QStringLiteral("TRUE")); });
    MenuView->insertAction(Action_OptimizeView, Action_FilterBezahlt);
    SetActionHandler(Action_Setup,
                     [this] { OpenSettings(this, [](QWidget *owner) { return new TKalvo_SetupForm(owner); }); });

    // Read and set again, so that the stored order takes the current form.
    if (tASCII *order = CoreVars().tabSheetOrder)
        order->SetCommaText(order->GetCommaText());
    RegisterHandler(QStringLiteral("MAIN"));
    createTabs();
    connect(PageControl, &QTabWidget::currentChanged, this, &TKalvo_Main::tabChanged);
}

TKalvo_Main::~TKalvo_Main() = default;

void TKalvo_Main::createTabs()
{
    // The stored tab-order variable wins; when it does not exist, the tab list comes from the
    // settings' tabSheets text.
    const QString order = CoreVars().tabSheetOrder ? CoreVars().tabSheetOrder->GetCommaText() : Settings().tabSheets;
    for (const MainTabEntry &tab : TabsToCreate(order)) {
        auto *page = new QWidget(PageControl);
        page->setObjectName(QStringLiteral("TS_") + MainTabTable(tab.number));
        PageControl->addTab(page, tab.caption);
        const QString table = MainTabTable(tab.number);
        // The business frame comes first. Only when the tab number has none does the generic mask
        // stand in. When neither exists the page stays empty and has no layout.
        QWidget *frame = CreateTabFrame(tab.number, page, tab.caption, table);
        if (!frame)
            frame = ShowTableMask(page, tab.caption, table);
        if (frame)
            (new QVBoxLayout(page))->addWidget(frame);
    }
    // A developer's trace tab behind the business tabs; the first business
    // tab stays the active one.
    if (CoreVars().traceFrame && CoreVars().traceFrame->Value()) {
        auto *trace = new TTraceFrame(PageControl, QStringLiteral("TRACEMAIN"), QStringLiteral("<app>"));
        PageControl->addTab(trace, QStringLiteral("Trace"));
        PageControl->setCurrentIndex(0);
    }
}

QStringList TKalvo_Main::TabCaptions() const
{
    QStringList captions;
    for (int i = 0; i < PageControl->count(); ++i)
        captions << PageControl->tabText(i);
    return captions;
}

bool TKalvo_Main::ActivateTab(const QString &caption)
{
    for (int i = 0; i < PageControl->count(); ++i) {
        // The caption is trimmed and compared without case, so " adressen " selects the tab
        // "Adressen"; the first matching tab wins.
        if (PageControl->tabText(i).compare(caption.trimmed(), Qt::CaseInsensitive) == 0) {
            PageControl->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool TKalvo_Main::Execute(const QString &command, const QString &parameters, QString &result)
{
    if (command == QLatin1String("ACTIVATE_TS")) {
        // ACTIVATE_TS is reported as handled even when no tab has that caption; every other
        // command falls through to the base window.
        ActivateTab(parameters);
        return true;
    }
    return TMainForm::Execute(command, parameters, result);
}

void TKalvo_Main::showEvent(QShowEvent *event)
{
    // Only the first show runs the start sequence; every later show goes straight to the base
    // class.
    if (firstShown_) {
        TMainForm::showEvent(event);
        return;
    }
    firstShown_ = true;
    const QString active = ActiveTabCaption();
    // currentChanged was connected only after the tabs were added, so tabChanged never sent
    // ACTIVATE_TS to the initial tab; it is sent here.
    if (!active.isEmpty())
        SendCommand(active, QStringLiteral("ACTIVATE_TS"), active);
    SetMainCaption(QStringLiteral("Kalvorix"));
    TMainForm::showEvent(event);
    InitFrames();
    RegisterHandler(QStringLiteral("MAIN"));
    SetMainStatusBar(StatusBar1);
    // The start-up window is closed only now, once the main window is on screen and its frames are
    // initialised.
    SendCommand(QStringLiteral("STARTUP"), QStringLiteral("CLOSEFORM"), QString());
    EnableAdminActions();
    highlightTab(PageControl->currentIndex(), true);
}

void TKalvo_Main::tabChanged(int index)
{
    // The old highlight is cleared first. highlightTab ignores -1, so the first change clears
    // nothing. An index of -1 (no tab left) leaves no tab highlighted.
    highlightTab(highlighted_, false);
    if (index < 0)
        return;
    const QString caption = PageControl->tabText(index);
    SendCommand(caption, QStringLiteral("ACTIVATE_TS"), caption);
    highlightTab(index, true);
}

void TKalvo_Main::highlightTab(int index, bool on)
{
    if (index < 0 || index >= PageControl->count())
        return;
    if (!on) {
        PageControl->tabBar()->setTabTextColor(index, QColor());
        highlighted_ = -1;
        return;
    }
    // Switching off always clears the colour. Switching on colours the tab only when
    // highLightActiveTabsheet is set; otherwise highlighted_ stays -1.
    if (!Settings().highLightActiveTabsheet)
        return;
    PageControl->tabBar()->setTabTextColor(index, palette().color(QPalette::Highlight));
    highlighted_ = index;
}

void TKalvo_Main::SetScrollBarsFromWindow()
{
    TMainForm::SetScrollBarsFromWindow();
    // Overrides whatever ranges the base class just set with 1490 by 800.
    SetScrollRanges(kBusinessScrollWidth, kBusinessScrollHeight);
}
