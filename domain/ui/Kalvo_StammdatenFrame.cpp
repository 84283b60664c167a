/*
 * Builds the master-data window: a tab control whose pages come from a registry of named
 * factories, each making a mask frame over a TDBM1 catalogue table. Open names the window, asks
 * each factory for its frame, drops the pages that get none, gives each tab frame its caption and
 * owner, and orders the tabs by PageOrder in the main ini file. The window and its tab frames talk
 * through SendCommand: an activated tab frame reports its handler and caption to its owner, and
 * the window selects tabs and forwards some commands to the current tab. Static counters track the
 * open windows and Festtexte frames.
 */
#include "domain/ui/Kalvo_StammdatenFrame.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBNames.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_Stammdaten.h"

#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

int &festtexteFrames()
{
    static int count = 0;
    return count;
}

int &stammdatenWindows()
{
    static int count = 0;
    return count;
}

// A tab over a catalogue table: the frame opens it and answers under the
// table's name (a frame that counts its instances numbers a second one).
template <class Frame> TKalvoStammdatenTabFactory tableTab(const QString &objectName, bool numbered = false)
{
    // The factory returns null, and Open drops the tab, when the module cannot open the table or
    // has no data source for it.
    return [objectName, numbered](QWidget *parent, TDBM1 &module) -> QWidget * {
        DbTable *table = module.OpenCatalogueTable(objectName);
        TZebDataSource *source = module.DataSourceOfObject(objectName);
        if (!table || !source)
            return nullptr;
        auto *frame = new Frame(parent);
        frame->setObjectName(QStringLiteral("Kalvo_") + objectName + QStringLiteral("Frame"));
        frame->InitMaskFrame(source, nullptr, numbered ? QString() : GetDataTableName(table));
        return frame;
    };
}

struct StammdatenTab {
    QString name;
    TKalvoStammdatenTabFactory factory;
};

// The tabs of this library, registered before the first look-up.
QList<StammdatenTab> &tabRegistry()
{
    // The list is built on first use, so a registration from elsewhere always finds the built-in
    // tabs already present. Their order here is the default tab order.
    static QList<StammdatenTab> tabs{
        {QStringLiteral("Stammdaten"), tableTab<TKalvo_StammdatenTabFrame>(QStringLiteral("Stammdaten"))},
        {QStringLiteral("Festtexte"), tableTab<TKalvo_FesttexteFrame>(QStringLiteral("Festtexte"), true)},
        {QStringLiteral("Postleitzahlen"), tableTab<TKalvo_StammdatenTabFrame>(QStringLiteral("Postleitzahl"))},
        {QStringLiteral("Preisgruppen"), tableTab<TKalvo_StammdatenTabFrame>(QStringLiteral("Preisgruppen"))},
        {QStringLiteral("Pauschsaetze"), tableTab<TKalvo_StammdatenTabFrame>(QStringLiteral("Pauschsaetze"))},
    };
    return tabs;
}

const QString kPageOrderSection = QStringLiteral("StammDaten");
const QString kPageOrderKey = QStringLiteral("PageOrder");

} // namespace

TKalvoStammdatenTabFactory RegisterStammdatenTab(const QString &name, TKalvoStammdatenTabFactory factory)
{
    QList<StammdatenTab> &tabs = tabRegistry();
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (tabs[i].name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The old factory is returned in both cases. A non-null factory replaces it in place, so
        // the tab keeps its position; a null factory removes the tab.
        TKalvoStammdatenTabFactory replaced = std::move(tabs[i].factory);
        if (factory)
            tabs[i].factory = std::move(factory);
        else
            tabs.removeAt(i);
        return replaced;
    }
    // An unknown name is appended after the existing tabs. A null factory for an unknown name does
    // nothing and returns an empty factory.
    if (factory)
        tabs.append({name, std::move(factory)});
    return {};
}

QStringList StammdatenTabNames()
{
    QStringList names;
    for (const StammdatenTab &tab : std::as_const(tabRegistry()))
        names << tab.name;
    return names;
}

TKalvo_StammdatenTabFrame::TKalvo_StammdatenTabFrame(QWidget *parent) : TZeb_DB_GenericMaskFrame(parent)
{
}

void TKalvo_StammdatenTabFrame::showEvent(QShowEvent *event)
{
    TZeb_DB_GenericMaskFrame::showEvent(event);
    // Only the first show fits the mask; std::exchange sets the flag and returns its old value.
    if (std::exchange(fitted_, true))
        return;
    tZeb_IniFile *desktop = DesktopIniFile();
    // A height already saved in the desktop ini file wins over fitting.
    if (desktop && desktop->ValueExists(objectName(), QStringLiteral("PageControl_A_Height")))
        return;
    // The fit is queued so that it runs after the show has been handled and the splitter has its
    // sizes.
    QMetaObject::invokeMethod(this, &TKalvo_StammdatenTabFrame::fitMask, Qt::QueuedConnection);
}

void TKalvo_StammdatenTabFrame::fitMask()
{
    auto *scroll = qobject_cast<QScrollArea *>(PageControl_A->currentWidget());
    if (!scroll || !scroll->widget())
        return;
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int wanted = scroll->widget()->sizeHint().height() + PageControl_A->tabBar()->sizeHint().height() + 12;
    // The upper pane takes the scroll page's height plus the tab bar and 12 pixels, capped at
    // three fifths of the splitter. For example, a total of 500 and a wanted 400 give 300, so the
    // sizes become {300, 200}. The pane only ever grows here.
    const int mask = std::min(wanted, total * 3 / 5);
    if (total > 0 && mask > sizes.value(0))
        Splitter1->setSizes({mask, total - mask});
}

void TKalvo_StammdatenTabFrame::ActivateFrame(const QString &handler)
{
    TZeb_DB_GenericMaskFrame::ActivateFrame(handler);
    // Nothing is sent without an owner, or when the frame's own handler is its owner.
    if (OwnerHandler().isEmpty() || OwnerHandler().compare(HandlerName(), Qt::CaseInsensitive) == 0)
        return;
    SendCommand(OwnerHandler(), QStringLiteral("ACTIVEHANDLER"), HandlerName());
    SendCommand(OwnerHandler(), QStringLiteral("SELECT_TS_B"), TabCaption);
}

TKalvo_FesttexteFrame::TKalvo_FesttexteFrame(QWidget *parent) : TKalvo_StammdatenTabFrame(parent)
{
    festtexteFrames() += 1;
}

TKalvo_FesttexteFrame::~TKalvo_FesttexteFrame()
{
    festtexteFrames() -= 1;
}

int TKalvo_FesttexteFrame::InstanceCount(int delta)
{
    // Adds delta and returns the new count; a delta of 0 only reads it.
    return festtexteFrames() += delta;
}

void TKalvo_FesttexteFrame::BeforePostRecord(DbDataSet *table)
{
    TKalvo_StammdatenTabFrame::BeforePostRecord(table);
    // Only the frame's own data table gets the Festtext processing before it is stored.
    if (table == DataTable())
        ApplyFesttextBeforeStore(table);
}

QWidget *TKalvo_FesttexteFrame::CreateTabFrame(QWidget *page, const QString &caption, const QString &)
{
    auto *module = qobject_cast<TDBM1 *>(DBM());
    DbTable *table = module ? module->OpenCatalogueTable(QStringLiteral("Festtexte")) : nullptr;
    if (!table)
        return nullptr;
    auto *frame = new TKalvo_FesttexteFrame(page);
    frame->setObjectName(QStringLiteral("Kalvo_FesttexteFrame"));
    frame->InitMaskFrame(module->DataSourceOfObject(QStringLiteral("Festtexte")), nullptr, caption);
    return frame;
}

TKalvo_StammdatenFrame::TKalvo_StammdatenFrame(QWidget *parent) : TZebBaseFrame(parent)
{
    setObjectName(QStringLiteral("Kalvo_StammdatenFrame"));
    InstanceCount(1);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl);
}

TKalvo_StammdatenFrame::~TKalvo_StammdatenFrame()
{
    InstanceCount(-1);
}

int TKalvo_StammdatenFrame::InstanceCount(int delta)
{
    return stammdatenWindows() += delta;
}

QWidget *TKalvo_StammdatenFrame::CreateTabFrame(QWidget *page, const QString &caption, const QString &)
{
    auto *module = qobject_cast<TDBM1 *>(DBM());
    if (!module)
        return nullptr;
    auto *frame = new TKalvo_StammdatenFrame(page);
    frame->Open(*module, caption);
    return frame;
}

void TKalvo_StammdatenFrame::Open(TDBM1 &module, const QString &handlerName)
{
    // The window answers before its tabs: its name may be a table's name too.
    SetHandlerNames(handlerName.isEmpty() ? HandlerNameFor(QStringLiteral("Stammdaten")) : handlerName);
    InitFrame();
    for (const StammdatenTab &tab : std::as_const(tabRegistry())) {
        // On the tab control from the start: a frame made on a window of its own would offer "Schliessen".
        auto *page = new QWidget(PageControl);
        page->setObjectName(QStringLiteral("TS_") + tab.name);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget *frame = tab.factory(page, module);
        // A factory may return null; the page is then deleted and no tab is added.
        if (!frame) {
            delete page;
            continue;
        }
        layout->addWidget(frame);
        // Only frames of this file's tab class learn their caption and owner. Other widgets from
        // registered factories are shown as they are.
        if (auto *tabFrame = qobject_cast<TKalvo_StammdatenTabFrame *>(frame)) {
            tabFrame->TabCaption = tab.name;
            tabFrame->SetOwnerHandler(HandlerName());
        }
        PageControl->addTab(page, tab.name);
    }
    // The first tab is selected before currentChanged is connected, so opening sends no
    // ACTIVATE_TS.
    SetTabOrder();
    PageControl->setCurrentIndex(0);
    connect(PageControl, &QTabWidget::currentChanged, this, &TKalvo_StammdatenFrame::tabChanged);
}

QString TKalvo_StammdatenFrame::TabCaption(int index) const
{
    // The caption is the text before any "["; for example, "Festtexte [3]" gives "Festtexte".
    return PageControl->tabText(index).section(QLatin1Char('['), 0, 0).trimmed();
}

QWidget *TKalvo_StammdatenFrame::TabFrame(int index) const
{
    QWidget *page = PageControl->widget(index);
    if (!page || !page->layout() || page->layout()->count() == 0)
        return nullptr;
    return page->layout()->itemAt(0)->widget();
}

void TKalvo_StammdatenFrame::SetTabOrder()
{
    tZeb_IniFile *ini = MainIniFile();
    // PageOrder is a comma-separated list of tab names. Tabs not listed are appended to it, and
    // the list is written back when an ini file exists.
    QString order = ini ? ini->ReadString(kPageOrderSection, kPageOrderKey, QString()) : QString();
    QStringList listed = WordList(order, QStringLiteral(","));
    // A hand-written list may lack the last comma; the first appended name would stick to its last one.
    if (!order.trimmed().isEmpty() && !order.trimmed().endsWith(QLatin1Char(',')))
        order = order.trimmed() + QLatin1Char(',');
    for (int i = 0; i < PageControl->count(); ++i) {
        const QString caption = TabCaption(i);
        const bool present = std::any_of(listed.cbegin(), listed.cend(), [&caption](const QString &name) {
            return name.trimmed().compare(caption, Qt::CaseInsensitive) == 0;
        });
        if (!present) {
            order += caption + QLatin1Char(',');
            listed << caption;
        }
    }
    if (ini)
        ini->WriteString(kPageOrderSection, kPageOrderKey, order);
    int position = 0;
    // Listed tabs are moved to the front in list order, and names without a tab are skipped. For
    // example, "Preisgruppen,Stammdaten" puts Preisgruppen at 0 and Stammdaten at 1, and the
    // remaining tabs keep their relative order after them.
    for (const QString &name : std::as_const(listed)) {
        for (int i = position; i < PageControl->count(); ++i) {
            if (PageControl->widget(i)->objectName().compare(QStringLiteral("TS_") + name.trimmed(),
                                                             Qt::CaseInsensitive) == 0) {
                PageControl->tabBar()->moveTab(i, position++);
                break;
            }
        }
    }
}

bool TKalvo_StammdatenFrame::selectTab(const QString &caption)
{
    for (int i = 0; i < PageControl->count(); ++i) {
        if (TabCaption(i).compare(caption.trimmed(), Qt::CaseInsensitive) == 0) {
            PageControl->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TKalvo_StammdatenFrame::tabChanged(int index)
{
    // A negative index, meaning there is no current tab, sends nothing.
    if (index >= 0)
        SendCommand(HandlerName(), QStringLiteral("ACTIVATE_TS"), TabCaption(index));
}

bool TKalvo_StammdatenFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    const QString word = command.toUpper();
    if (word == QLatin1String("ACTIVATE_TS")) {
        // The window's own name (its main tab) or the caption of one of its tabs.
        if (parameters.trimmed().compare(HandlerName(), Qt::CaseInsensitive) != 0 && !selectTab(parameters))
            return false;
        // A tab frame of this file then reports back to this window through ACTIVEHANDLER and
        // SELECT_TS_B.
        if (auto *frame = qobject_cast<TMaskEditBaseFrame *>(TabFrame(PageControl->currentIndex())))
            frame->ActivateFrame(QString());
        return true;
    }
    if (word == QLatin1String("SELECT_TS_B"))
        return selectTab(parameters.section(QLatin1Char('['), 0, 0));
    if (word == QLatin1String("ACTIVEHANDLER")) {
        activeHandler_ = parameters.trimmed();
        return true;
    }
    if (word == QLatin1String("SETSTAMMDATTABORDER")) {
        SetTabOrder();
        return true;
    }
    if (word == QLatin1String("REFRESH") || word == QLatin1String("OPTIMIZEFRAME") ||
        word == QLatin1String("SHOWHIDDENFIELDS")) {
        // These commands are passed to the current tab's frame; the result is false when there is
        // none or it is not a TZebBaseFrame.
        auto *frame = qobject_cast<TZebBaseFrame *>(TabFrame(PageControl->currentIndex()));
        return frame && frame->Execute(command, parameters, result);
    }
    return TZebBaseFrame::Execute(command, parameters, result);
}
