#include "domain/ui/Kalvo_LALagerFrame.h"

#include "core/Zeb_Colours.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "core/Zeb_UserInterface.h"
#include "data/Zeb_DBFunctionsRecords.h"
#include "data/Zeb_DBNames.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_Blend.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_StockBooking.h"
#include "domain/ui/Kalvo_LALagerLieferscheinFrame.h"
#include "domain/ui/Kalvo_LALagerZubereitungsFrame.h"
#include "domain/ui/Kalvo_LagerzugangForm.h"
#include "domain/ui/Kalvo_MaskControls.h"
#include "domain/ui/Kalvo_MischteeForm.h"
#include "domain/ui/Kalvo_PreisstaffelFrame.h"
#include "domain/ui/Kalvo_QueryList.h"
#include "ui/Zeb_Colours.h"
#include "ui/Zeb_DBFunctionsControls.h"
#include "ui/Zeb_InputDialog.h"
#include "ui/Zeb_MaskEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("Lager");
const QString kArticleField = QStringLiteral("Artikelnummer");
const QString kOrderModule = QStringLiteral("LagerLieferschein");
const QString kWebShop = QStringLiteral("WEBShop");
constexpr int kMinDetailsWidth = 100;
constexpr int kMinMovementsWidth = 300;

int &LagerFrameCount()
{
    static int count = 0;
    return count;
}

QString ProgramSetting(const QString &key, const QString &def)
{
    tZeb_IniFile *ini = MainIniFile();
    return ini ? ini->ReadString(kSection, key, def) : def;
}

bool HandlerPresent(const QString &name)
{
    TMessageController *bus = MessageController();
    return bus && bus->Names().contains(name, Qt::CaseInsensitive);
}

QStringList StatistikItems()
{
    const QString text = ProgramSetting(
        QStringLiteral("StatistikBox"),
        QString::fromUtf8("\"alle Vorgänge anzeigen\",\"Lagerbestandskorrekturen (+/-)\",\"Lagerzugänge (+)\","
                          "\"Lagerabgänge (-)\",\"Lagerbewegung aus Aufträgen\""));
    return FromCommaText(text);
}

// A group box with a grid of labelled fields, filled by rows of two.
struct FieldGroup {
    QGroupBox *box;
    QGridLayout *grid;
    TZebDataSource *source;
    int next = 0;
    int columns = 2;

    FieldGroup(QWidget *parent, const QString &title, TZebDataSource *s, int cols = 2)
        : box(new QGroupBox(title, parent)), grid(new QGridLayout(box)), source(s), columns(cols)
    {
    }
    QWidget *edit(const QString &field, const QString &caption, int width = 0)
    {
        QWidget *w = AddBoundEdit(grid, next / columns, (next % columns) * 2, source, field, caption, width);
        ++next;
        return w;
    }
    QCheckBox *check(const QString &field, const QString &caption)
    {
        QCheckBox *c = AddBoundCheck(grid, next / columns, (next % columns) * 2, source, field, caption);
        ++next;
        return c;
    }
};

QPlainTextEdit *BoundMemo(QWidget *parent, TZebDataSource *source, const QString &field)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(QStringLiteral("DBMemo_") + field);
    BindControl(memo, source, field);
    return memo;
}

} // namespace

TKalvo_LALagerFrame::TKalvo_LALagerFrame(QWidget *parent) : TZeb_DB_MaskInputFrame(parent)
{
    // Also the section of its sizes in the desktop file.
    setObjectName(QStringLiteral("LALagerFrame"));
    InstanceCount(1);
    settings_ = LagerSettings::Read();
    activeColour_ = ToQColor(
        ColourFromText(ProgramSetting(QStringLiteral("ActivPanel"), QStringLiteral("12632256")), 12632256), palette());
    contractColour_ = ToQColor(
        ColourFromText(ProgramSetting(QStringLiteral("KontraktColor"), QStringLiteral("clRed")), 0x0000FF), palette());
    contractThreshold_ = ProgramSetting(QStringLiteral("KontraktSchwelle"), QStringLiteral("5.0")).toDouble();
    buildActions();
    buildDetails();
}

TKalvo_LALagerFrame::~TKalvo_LALagerFrame()
{
    saveWidths();
    InstanceCount(-1);
}

QWidget *TKalvo_LALagerFrame::CreateTabFrame(QWidget *page, const QString &caption, const QString &)
{
    auto *module = qobject_cast<TDBM1 *>(DBM());
    if (!module || !module->OpenCatalogueTable(QStringLiteral("Lager")))
        return nullptr;
    auto *frame = new TKalvo_LALagerFrame(page);
    frame->InitMaskFrame(module->DataSourceOfObject(QStringLiteral("Lager")), nullptr, caption);
    return frame;
}

int TKalvo_LALagerFrame::InstanceCount(int delta)
{
    return LagerFrameCount() += delta;
}

DbDatabase *TKalvo_LALagerFrame::database() const
{
    DbDataSet *table = DataTable();
    return table ? table->database() : nullptr;
}

QString TKalvo_LALagerFrame::article() const
{
    DbDataSet *table = DataTable();
    DbField *field = table && table->isOpen() && !table->isEmpty() ? table->findField(kArticleField) : nullptr;
    return field ? field->asString().trimmed() : QString();
}

void TKalvo_LALagerFrame::buildActions()
{
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->insertWidget(1, ToolBar2);
    auto make = [this](const QString &name, const QString &caption, const QString &hint,
                       const std::function<void()> &work) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [work] { work(); });
        ToolBar2->addAction(action);
        return action;
    };
    Action_VKPreise =
        make(QStringLiteral("Action_VKPreise"), QStringLiteral("VK-Preise"),
             QStringLiteral("Verkaufspreise nach Kundengruppe und Staffel"), [this] { ShowSalePrices(); });
    Action_Mischtee = make(QStringLiteral("Action_Mischtee"), QStringLiteral("Mischtee"),
                           QStringLiteral("Rezept und Preis der Mischung bearbeiten"), [this] { OpenBlend(); });
    Action_MischteesZeigen = make(QStringLiteral("Action_MischteesZeigen"), QStringLiteral("Mischtees zeigen"),
                                  QStringLiteral("Mischungen, die diesen Tee enthalten"), [this] { ShowBlends(); });
    Action_EANGen = make(QStringLiteral("Action_EANGen"), QStringLiteral("EAN-Gen"),
                         QStringLiteral("EAN-Code mit Prüfziffer erzeugen"), [this] { GenerateEanCode(); });
    Action_EANScan = make(QStringLiteral("Action_EANScan"), QStringLiteral("EAN Scan"),
                          QStringLiteral("EAN-Code scannen oder eingeben"), [this] { ScanEanCode(); });
    ToolBar2->addSeparator();
    auto send = [this](const QString &handler, const QString &command) {
        return [this, handler, command] { SendCommand(handler, command, article()); };
    };
    auto order = [this](ArticleOrderKind kind) { return [this, kind] { OrderFromSupplier(kind); }; };
    Action_Bestellen = make(QStringLiteral("Action_Bestellen"), QStringLiteral("bestellen"),
                            QStringLiteral("Beim Lieferanten bestellen"), order(ArticleOrderKind::Order));
    Action_Kontrakt = make(QStringLiteral("Action_Kontrakt"), QStringLiteral("Kontrakt"),
                           QStringLiteral("Kontrakt anlegen"), order(ArticleOrderKind::Contract));
    Action_Kontraktabruf =
        make(QStringLiteral("Action_Kontraktabruf"), QStringLiteral("Kontraktabruf"),
             QStringLiteral("Menge aus dem Kontrakt abrufen"), order(ArticleOrderKind::ContractCallOff));
    Action_Lagerabruf = make(QStringLiteral("Action_Lagerabruf"), QStringLiteral("Lagerabruf"),
                             QStringLiteral("Lagerabruf beim Lieferanten"), order(ArticleOrderKind::WarehouseCallOff));
    Action_Zugang = make(QStringLiteral("Action_Zugang"), QStringLiteral("Zugang"),
                         QStringLiteral("Wareneingang buchen"), [this] { OpenReceipt(); });
    Action_Bestellung =
        make(QStringLiteral("Action_Bestellung"), QStringLiteral("Bestellung"), QStringLiteral("Bestellung drucken"),
             send(kOrderModule, QStringLiteral("LAGERBESTELLDRUCK")));
    Action_AbrufListe = make(QStringLiteral("Action_AbrufListe"), QStringLiteral("AbrufListe"),
                             QStringLiteral("Abrufliste aktualisieren"),
                             [this] { SendCommand(kOrderModule, QStringLiteral("UPDATEABRUFLISTE"), QString()); });
    Action_Webexport = make(QStringLiteral("Action_Webexport"), QStringLiteral("Webexport"),
                            QStringLiteral("Artikel in den Webshop exportieren"), [] {
                                SendCommand(kWebShop, QStringLiteral("WEBEXPORT"), QStringLiteral("Lager,PROGRESS"));
                            });
    Action_Statistik =
        make(QStringLiteral("Action_Statistik"), QStringLiteral("Statistik"), QStringLiteral("Lagerstatistik drucken"),
             [this] {
                 tZeb_IniFile *ini = MainIniFile();
                 const QString section = GetDataTableName(DataTable());
                 const QString def = QStringLiteral("PRINT LAGER LagerStatistik 2");
                 SendCommandLine(HandlerName(), ini ? ini->ReadString(section, QStringLiteral("SmartKey1"), def) : def);
             });
    // The statistics are a print of the print menu, which this program does
    // not have yet.
    Action_Statistik->setEnabled(false);
    Action_Statistik->setToolTip(QStringLiteral("Lagerstatistik drucken (Druckmodul nicht vorhanden)"));
    UpdateModuleActions();
}

void TKalvo_LALagerFrame::UpdateModuleActions()
{
    const bool orders = HandlerPresent(kOrderModule);
    const QString missing = QStringLiteral(" (Bestellmodul nicht vorhanden)");
    for (QAction *action : {Action_Bestellen, Action_Kontrakt, Action_Kontraktabruf, Action_Lagerabruf, Action_Zugang,
                            Action_AbrufListe, Action_Bestellung}) {
        QString hint = action->toolTip();
        hint.remove(missing);
        action->setEnabled(orders && (action != Action_Bestellung || orderPrintEnabled_));
        action->setToolTip(orders ? hint : hint + missing);
    }
    Action_Webexport->setEnabled(HandlerPresent(kWebShop));
}

void TKalvo_LALagerFrame::buildDetails()
{
    auto *details = new QSplitter(Qt::Horizontal, Splitter0);
    details->setObjectName(QStringLiteral("DetailsSplitter"));
    DetailsBox = new QGroupBox(QStringLiteral("Details"), details);
    DetailsBox->setObjectName(QStringLiteral("DetailsBox"));
    auto *detailsLayout = new QVBoxLayout(DetailsBox);
    auto *detailPages = new QTabWidget(DetailsBox);
    detailPages->setObjectName(QStringLiteral("DetailPages"));
    SpecialPrices = new TKalvo_QueryList(detailPages);
    SpecialPrices->setObjectName(QStringLiteral("Sonderpreise"));
    detailPages->addTab(SpecialPrices, QStringLiteral("Sonderpreise"));
    InternalMovements = new TKalvo_QueryList(detailPages);
    InternalMovements->setObjectName(QStringLiteral("LagerbewegungIntern"));
    detailPages->addTab(InternalMovements, QStringLiteral("Interne Bewegungen"));
    detailsLayout->addWidget(detailPages);

    LagerbewegungBox = new QGroupBox(QStringLiteral("Lagerbewegung"), details);
    LagerbewegungBox->setObjectName(QStringLiteral("LagerbewegungBox"));
    auto *movementLayout = new QVBoxLayout(LagerbewegungBox);
    auto *filterLine = new QHBoxLayout;
    StatistikBox = new QComboBox(LagerbewegungBox);
    StatistikBox->setObjectName(QStringLiteral("StatistikBox"));
    StatistikBox->addItems(StatistikItems());
    AlleArtikel = new QCheckBox(QStringLiteral("Alle Artikel anzeigen"), LagerbewegungBox);
    AlleArtikel->setObjectName(QStringLiteral("AlleArtikel"));
    filterLine->addWidget(StatistikBox, 1);
    filterLine->addWidget(AlleArtikel);
    movementLayout->addLayout(filterLine);
    Movements = new TKalvo_QueryList(LagerbewegungBox);
    Movements->setObjectName(QStringLiteral("Lagerbewegung"));
    movementLayout->addWidget(Movements, 1);
    connect(StatistikBox, &QComboBox::currentIndexChanged, this, &TKalvo_LALagerFrame::RefreshMovements);
    connect(AlleArtikel, &QCheckBox::toggled, this, &TKalvo_LALagerFrame::RefreshMovements);
    DetailsBox->setMinimumWidth(kMinDetailsWidth);
    LagerbewegungBox->setMinimumWidth(kMinMovementsWidth);
}

void TKalvo_LALagerFrame::InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName)
{
    if (source)
        buildPages(source);
    TZeb_DB_MaskInputFrame::InitMaskFrame(source, grid, handlerName.isEmpty() ? HandlerNameFor(kSection) : handlerName);
    // A check box takes effect when it is clicked; while browsing it shows
    // the field again.
    for (QWidget *control : DataControls()) {
        if (auto *box = qobject_cast<QCheckBox *>(control)) {
            connect(box, &QCheckBox::clicked, this, [this, box] {
                DbDataSet *table = DataTable();
                if (table && table->isEditing())
                    CheckFieldChange(box);
                else
                    ShowFields();
            });
        }
    }
    if (Zubereitung)
        Zubereitung->SetDataSet(DataTable());
    buildOrderLists(source);
    ApplyMaskCaptions(this, TableSettings());
    // The descriptions have their page; the memo strip opens on demand.
    Action_ShowDBMemos->setChecked(false);
    DetailTables = QStringList{QStringLiteral("LagerBewegung"), QStringLiteral("LagerBewegungIntern"),
                               QStringLiteral("Sonderpreisliste")};
    if (source) {
        scrollHook_ = source->OnDataChange.subscribe([this](TZebDataSource &) {
            if (article() != shownArticle_)
                RefreshDetails();
        });
    }
    RefreshDetails();
}

void TKalvo_LALagerFrame::buildPages(TZebDataSource *source)
{
    // Artikel: identity, prices, stock.
    QWidget *page = AddMaskPage(QStringLiteral("Artikel"));
    auto *layout = new QGridLayout(page);
    FieldGroup identity(page, QStringLiteral("Artikel"), source);
    identity.edit(kArticleField, QStringLiteral("Artikelnummer"));
    identity.edit(QStringLiteral("AutoArtikelNr"), QStringLiteral("Auto-Nr."));
    identity.edit(QStringLiteral("Bezeichnung_D"), QStringLiteral("Bezeichnung"));
    identity.edit(QStringLiteral("EANCode"), QStringLiteral("EAN-Code"));
    identity.edit(QStringLiteral("Kurzbeschreibung"), QStringLiteral("Kurzbeschreibung"));
    identity.edit(QStringLiteral("Warengruppe"), QStringLiteral("Warengruppe"));
    identity.edit(QStringLiteral("Kategorie"), QStringLiteral("Kategorie"));
    identity.edit(QStringLiteral("Status"), QStringLiteral("Status"));
    identity.edit(QStringLiteral("LagerStatus"), QStringLiteral("Lagerstatus"));
    identity.edit(QStringLiteral("Lagerplatz"), QStringLiteral("Lagerplatz"));
    identity.edit(QStringLiteral("Einheit"), QStringLiteral("Einheit"));
    identity.edit(QStringLiteral("Gewicht"), QStringLiteral("Gewicht"));
    identity.edit(QStringLiteral("VersandGewicht"), QStringLiteral("Versandgewicht"));
    identity.check(QStringLiteral("GewichtSperren"), QStringLiteral("Gewicht sperren"));
    identity.check(QStringLiteral("KeinVersand"), QStringLiteral("kein Versand"));
    identity.check(QStringLiteral("Inaktiv"), QStringLiteral("inaktiv"));
    identity.check(QStringLiteral("InventurArtikel"), QStringLiteral("Inventurartikel"));
    identity.check(QStringLiteral("Bio"), QStringLiteral("Bio"));
    identity.check(QStringLiteral("Teemischung"), QStringLiteral("Teemischung"));
    layout->addWidget(identity.box, 0, 0, 2, 1);

    FieldGroup prices(page, QStringLiteral("Preise"), source);
    prices.edit(QStringLiteral("ListenpreisMitMwst"), QStringLiteral("Listenpreis inkl. MwSt."));
    prices.edit(QStringLiteral("ListenPreisOhneMwst"), QStringLiteral("Listenpreis netto"));
    prices.edit(QStringLiteral("Mwst"), QStringLiteral("MwSt. %"));
    prices.edit(QStringLiteral("Preisstaffel"), QStringLiteral("Preisstaffel"));
    prices.edit(QStringLiteral("EinkaufspreisOhne"), QStringLiteral("Einkaufspreis netto"));
    prices.edit(QStringLiteral("EinkaufspreisMitMwst"), QStringLiteral("Einkaufspreis inkl. MwSt."));
    prices.check(QStringLiteral("Staffelpreis"), QStringLiteral("Staffelpreis"));
    prices.edit(QStringLiteral("LetztePreisAenderung"), QStringLiteral("Letzte Preisänderung"));
    layout->addWidget(prices.box, 0, 1);

    FieldGroup stock(page, QStringLiteral("Bestand"), source);
    stock.check(QStringLiteral("Bestandsfuehrung"), QStringLiteral("Bestandsführung"));
    stock.check(QStringLiteral("Lagerstatistik"), QStringLiteral("Lagerstatistik"));
    stock.edit(QStringLiteral("Bestandmenge"), QStringLiteral("Bestand"));
    stock.edit(QStringLiteral("Bestandeinheit"), QStringLiteral("Bestandeinheit"));
    stock.edit(QStringLiteral("BestandMengeGesamt"), QStringLiteral("Bestand gesamt"));
    stock.edit(QStringLiteral("MaxBestand"), QStringLiteral("Max. Bestand"));
    stock.edit(QStringLiteral("Warenwert"), QStringLiteral("Warenwert"));
    stock.edit(QStringLiteral("InventurDatum"), QStringLiteral("Inventur"));
    stock.edit(QStringLiteral("LetzteBewegung"), QStringLiteral("Letzte Bewegung"));
    stock.edit(QStringLiteral("LetzterZugang"), QStringLiteral("Letzter Zugang"));
    stock.edit(QStringLiteral("AngelegtDatum"), QStringLiteral("Angelegt"));
    layout->addWidget(stock.box, 1, 1);
    layout->setRowStretch(2, 1);

    // Tee: tea data and preparation.
    page = AddMaskPage(QStringLiteral("Tee"));
    layout = new QGridLayout(page);
    FieldGroup tea(page, QStringLiteral("Teedaten"), source);
    tea.edit(QStringLiteral("Herkunft"), QStringLiteral("Herkunft"));
    tea.edit(QStringLiteral("HoeheUeber0"), QStringLiteral("Höhe ü. M."));
    tea.edit(QStringLiteral("Teepflanzenvarietaet"), QStringLiteral("Varietät"));
    tea.edit(QStringLiteral("GruppeVarietaet"), QStringLiteral("Gruppe Varietät"));
    tea.edit(QStringLiteral("ErnteDatum"), QStringLiteral("Ernte"));
    tea.edit(QStringLiteral("DatumErnteVK"), QStringLiteral("Ernte (Verkauf)"));
    tea.edit(QStringLiteral("Verpackung"), QStringLiteral("Verpackung"));
    tea.edit(QStringLiteral("Einteilung"), QStringLiteral("Einteilung"));
    tea.edit(QStringLiteral("Ziehzeit"), QStringLiteral("Ziehzeit"));
    tea.edit(QStringLiteral("Temperatur"), QStringLiteral("Temperatur"));
    tea.edit(QStringLiteral("ZubereitungMenge"), QStringLiteral("Menge"));
    tea.edit(QStringLiteral("Haltbarkeit"), QStringLiteral("Haltbarkeit (Monate)"));
    tea.edit(QStringLiteral("Verfalldatum"), QStringLiteral("Verfalldatum"));
    tea.edit(QStringLiteral("Grundtees"), QStringLiteral("Grundtees"));
    tea.edit(QStringLiteral("GoogleLink"), QStringLiteral("Link"));
    layout->addWidget(tea.box, 0, 0);
    auto *preparation = new QGroupBox(QStringLiteral("Zubereitung"), page);
    Zubereitung = new TKalvo_LALagerZubereitungsFrame(settings_.zubereitungsNames, preparation);
    (new QVBoxLayout(preparation))->addWidget(Zubereitung);
    layout->addWidget(preparation, 0, 1);
    layout->setRowStretch(1, 1);

    // Texte: the descriptions in three languages.
    page = AddMaskPage(QStringLiteral("Texte"));
    auto *languages = new QTabWidget(page);
    languages->setObjectName(QStringLiteral("Sprachen"));
    (new QVBoxLayout(page))->addWidget(languages);
    const QList<QPair<QString, QString>> languageList{{QStringLiteral("D"), QStringLiteral("Deutsch")},
                                                      {QStringLiteral("E"), QStringLiteral("Englisch")},
                                                      {QStringLiteral("F"), QString::fromUtf8("Französisch")}};
    for (const auto &[suffix, caption] : languageList) {
        auto *tab = new QWidget(languages);
        auto *grid = new QGridLayout(tab);
        const QList<QPair<QString, QString>> texts{{QStringLiteral("TeeInfo_"), QStringLiteral("Teeinfo")},
                                                   {QStringLiteral("Geschmack_"), QStringLiteral("Geschmack")},
                                                   {QStringLiteral("KategorieInfo_"), QStringLiteral("Kategorie")},
                                                   {QStringLiteral("Lagerung_"), QStringLiteral("Lagerung")}};
        for (int i = 0; i < texts.size(); ++i) {
            grid->addWidget(new QLabel(texts[i].second, tab), (i / 2) * 2, i % 2);
            grid->addWidget(BoundMemo(tab, source, texts[i].first + suffix), (i / 2) * 2 + 1, i % 2);
        }
        languages->addTab(tab, caption);
    }

    // Shop.
    page = AddMaskPage(QStringLiteral("Shop"));
    layout = new QGridLayout(page);
    FieldGroup shop(page, QStringLiteral("Webshop"), source);
    shop.check(QStringLiteral("ShopArtikel"), QStringLiteral("Shopartikel"));
    shop.check(QStringLiteral("neuerShopArtikel"), QStringLiteral("neuer Shopartikel"));
    shop.edit(QStringLiteral("VerpackungShop"), QStringLiteral("Packung im Shop"));
    shop.edit(QStringLiteral("EndpreisShop"), QStringLiteral("Endpreis im Shop"));
    shop.edit(QStringLiteral("DateiAnhaenge"), QStringLiteral("Anhänge"));
    shop.check(QStringLiteral("SHOPUPDATE"), QStringLiteral("neu exportieren"));
    layout->addWidget(shop.box, 0, 0);
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(1, 1);

    // Lieferanten: the current supplier, the order data and five slots.
    page = AddMaskPage(QStringLiteral("Lieferanten"));
    layout = new QGridLayout(page);
    FieldGroup current(page, QStringLiteral("Aktueller Lieferant"), source, 4);
    current.edit(QStringLiteral("Lieferant"), QStringLiteral("Lieferant"));
    current.edit(QStringLiteral("LieferKundennummer"), QStringLiteral("Lief.-Nr."));
    current.edit(QStringLiteral("LIArtikelNummer"), QStringLiteral("Art.-Nr. Lief."));
    current.edit(QStringLiteral("MengenEinheit"), QStringLiteral("Mengeneinheit"));
    current.edit(QStringLiteral("EinstandspreisOhne"), QStringLiteral("Einstandspreis"));
    current.edit(QStringLiteral("Zuschlag"), QStringLiteral("Zuschlag"));
    current.edit(QStringLiteral("ZuschlagProzent"), QStringLiteral("Zuschlag %"));
    current.edit(QStringLiteral("Zuschlag2Prozent"), QStringLiteral("Zuschlag 2 %"));
    CurrentSupplierBox = current.box;
    CurrentSupplierBox->setObjectName(QStringLiteral("CurrentSupplierBox"));
    CurrentSupplierBox->setVisible(
        !TextToBool(ProgramSetting(QStringLiteral("LiefAuswahlBeiBestellung"), QStringLiteral("1")), true));
    layout->addWidget(CurrentSupplierBox, 0, 0, 1, kSupplierSlots);
    FieldGroup order(page, QStringLiteral("Bestellung"), source, 5);
    order.edit(QStringLiteral("Bestellmenge"), QStringLiteral("Menge"));
    order.edit(QStringLiteral("Bestellgewicht"), QStringLiteral("Gewicht"));
    order.edit(QStringLiteral("BestellEinheit"), QStringLiteral("Einheit"));
    order.edit(QStringLiteral("Bestelldatum"), QStringLiteral("Bestelldatum"));
    order.edit(QStringLiteral("Liefertermin"), QStringLiteral("Liefertermin"));
    order.edit(QStringLiteral("Lieferzeit"), QStringLiteral("Lieferzeit (Tage)"));
    contractEdit_ = order.edit(QStringLiteral("KontraktNr"), QStringLiteral("Kontrakt"));
    order.edit(QStringLiteral("KontraktRest"), QStringLiteral("Kontraktrest"));
    order.edit(QStringLiteral("Kontrakteinheit"), QStringLiteral("Kontrakteinheit"));
    order.check(QStringLiteral("Bestellvorschlag"), QStringLiteral("Bestellvorschlag"));
    layout->addWidget(order.box, 1, 0, 1, kSupplierSlots);
    const QList<QPair<QString, QString>> slotFields{{QStringLiteral("Lieferant"), QStringLiteral("Lieferant")},
                                                    {QStringLiteral("LieferKundennummer"), QStringLiteral("Lief.-Nr.")},
                                                    {QStringLiteral("LIArtikelNummer"), QStringLiteral("Art.-Nr.")},
                                                    {QStringLiteral("MengenEinheit"), QStringLiteral("Mengeneinh.")},
                                                    {QStringLiteral("LagerPack"), QStringLiteral("Lagerpack")},
                                                    {QStringLiteral("DatumErnte"), QStringLiteral("Ernte")},
                                                    {QStringLiteral("EinstandspreisOhne"), QStringLiteral("Einstand")},
                                                    {QStringLiteral("Waehrung"), QStringLiteral("Währung")},
                                                    {QStringLiteral("ZuschlagA"), QStringLiteral("Zuschlag A")},
                                                    {QStringLiteral("Zuschlag"), QStringLiteral("Zuschlag")},
                                                    {QStringLiteral("ZuschlagProzent"), QStringLiteral("Zuschl. %")},
                                                    {QStringLiteral("Zuschlag2Prozent"), QStringLiteral("Zuschl. 2 %")},
                                                    {QStringLiteral("EinkaufspreisOhne"), QStringLiteral("Einkauf")},
                                                    {QStringLiteral("Preiseinheit"), QStringLiteral("Preiseinh.")},
                                                    {QStringLiteral("Lieferzeit"), QStringLiteral("Lieferzeit")},
                                                    {QStringLiteral("Ankunft"), QStringLiteral("Ankunft")},
                                                    {QStringLiteral("KontraktNr"), QStringLiteral("Kontrakt")},
                                                    {QStringLiteral("BestandMenge"), QStringLiteral("Bestand")}};
    for (int slot = 1; slot <= kSupplierSlots; ++slot) {
        const QString n = QString::number(slot);
        auto *box = new QGroupBox(QStringLiteral("Lieferant ") + n, page);
        box->setObjectName(QStringLiteral("SlotBox") + n);
        box->setAutoFillBackground(true);
        auto *grid = new QGridLayout(box);
        int row = 0;
        for (const auto &[field, caption] : slotFields)
            AddBoundEdit(grid, row++, 0, source, field + n, caption);
        AddBoundCheck(grid, row++, 0, source, QStringLiteral("Bio") + n, QStringLiteral("Bio"));
        AddBoundCheck(grid, row++, 0, source, QStringLiteral("Liefaktiv") + n, QStringLiteral("aktiv"));
        auto *buttons = new QHBoxLayout;
        auto *info = new QPushButton(QStringLiteral("Info ..."), box);
        info->setObjectName(QStringLiteral("SlotInfo") + n);
        info->setToolTip(QStringLiteral("Lieferanteninfo bearbeiten"));
        auto *remove = new QPushButton(QStringLiteral("Entfernen"), box);
        remove->setObjectName(QStringLiteral("SlotDelete") + n);
        remove->setToolTip(QStringLiteral("Lieferant aus dem Artikel entfernen"));
        connect(info, &QPushButton::clicked, this, [this, slot] { EditSlotInfo(slot); });
        connect(remove, &QPushButton::clicked, this, [this, slot] { DeleteSlot(slot); });
        buttons->addWidget(info);
        buttons->addWidget(remove);
        grid->addLayout(buttons, row, 0, 1, 2);
        layout->addWidget(box, 2, slot - 1);
        SlotBoxes[slot - 1] = box;
    }
    layout->setRowStretch(3, 1);
}

void TKalvo_LALagerFrame::WriteControlsToFields()
{
    DbDataSet *table = DataTable();
    if (!table || !table->isEditing())
        return;
    // Check boxes were written when clicked: one that differs now shows a
    // value the rules or a service set since, which must not be undone.
    for (QWidget *control : DataControls()) {
        if (!qobject_cast<QCheckBox *>(control) && ControlDiffersFromField(control))
            WriteControlToField(control);
    }
}

void TKalvo_LALagerFrame::ApplyFieldChange(QWidget *control, int key)
{
    DbDataSet *table = DataTable();
    if (!table || !table->isEditing())
        return;
    TZeb_DB_MaskInputFrame::ApplyFieldChange(control, key);
    const QString field = GetControlFieldName(control);
    DataSetArticle record(*table);
    ApplyArticleFieldChange(record, field, settings_);
    if (field.compare(QStringLiteral("ListenpreisMitMwst"), Qt::CaseInsensitive) == 0) {
        listPriceChanged_ = true;
        if (DbDatabase *db = database(); db && ListPriceEditMessage(*db, article()) == 20012) {
            ShowInfo(20012, article() + QLatin1Char(';') + QString::number(SpecialPrices->RowCount()), this);
            if (auto *pages = DetailsBox->findChild<QTabWidget *>())
                pages->setCurrentWidget(SpecialPrices);
        }
    }
    ShowFields();
    updateSlotColours();
    updateContractColour();
}

void TKalvo_LALagerFrame::OnBeginEdit(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBeginEdit(table);
    listPriceChanged_ = false;
    if (Zubereitung)
        Zubereitung->Refresh();
}

void TKalvo_LALagerFrame::OnBrowse(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::OnBrowse(table);
    if (Zubereitung)
        Zubereitung->Refresh();
}

void TKalvo_LALagerFrame::BeforePostRecord(DbDataSet *table)
{
    TZeb_DB_MaskInputFrame::BeforePostRecord(table);
    DbDatabase *db = database();
    if (!db)
        return;
    DataSetArticle record(*table);
    ApplyArticleBeforeStore(record, *db, GetDataTableName(table), settings_, BulkUpdate);
    const ArticleLeaveCheck check = ApplyArticleLeave(record, listPriceChanged_, QDateTime::currentDateTime());
    if (check.message != 0)
        ShowWarning(check.message, check.argument, this);
}

void TKalvo_LALagerFrame::AfterPostRecord(DbDataSet *table, DbDataSetState previousState)
{
    TZeb_DB_MaskInputFrame::AfterPostRecord(table, previousState);
    listPriceChanged_ = false;
    RefreshDetails();
}

bool TKalvo_LALagerFrame::DeleteDataSet(DbDataSet *table, bool ask, bool confirm)
{
    if (confirm && table && !table->isEmpty() && !table->isEditing() && database()) {
        // The article's rows elsewhere are named before the question.
        const ArticleDetailCounts counts = CountArticleDetails(*database(), article());
        const QString question =
            QString::fromUtf8("Artikel %1 löschen?;Einträge zu diesem Artikel:;%2").arg(article(), counts.Text());
        if (AskYesNo(0, question, this) != MsgButton::Yes)
            return false;
        confirm = false;
    }
    const bool deleted = TZeb_DB_MaskInputFrame::DeleteDataSet(table, ask, confirm);
    RefreshDetails();
    return deleted;
}

void TKalvo_LALagerFrame::RefreshDetails()
{
    shownArticle_ = article();
    DbDatabase *db = database();
    if (db && !shownArticle_.isEmpty()) {
        RefreshMovements();
        const ArticleStatement special = SpecialPricesOfArticle(shownArticle_);
        SpecialPrices->SetStatement(db, special.sql, special.params,
                                    {QStringLiteral("Kundennummer"), QStringLiteral("Name"),
                                     QStringLiteral("Sonderpreis"), QStringLiteral("KundenArtikelNummer"),
                                     QStringLiteral("Bemerkungen")},
                                    {QStringLiteral("Kunde"), QStringLiteral("Name"), QStringLiteral("Sonderpreis"),
                                     QStringLiteral("Art.-Nr. Kunde"), QStringLiteral("Bemerkungen")});
    } else {
        Movements->Clear();
        InternalMovements->Clear();
        SpecialPrices->Clear();
    }
    if (Zubereitung)
        Zubereitung->Refresh();
    updateSlotColours();
    updateContractColour();
    if (TKalvo_VKPreiseForm *form = TKalvo_VKPreiseForm::Instance(); form && !shownArticle_.isEmpty())
        ShowSalePrices();
}

void TKalvo_LALagerFrame::RefreshMovements()
{
    DbDatabase *db = database();
    if (!db)
        return;
    const QStringList fields{QStringLiteral("DATUM"),        QStringLiteral("AuftragNummer"),
                             QStringLiteral("Menge"),        QStringLiteral("Einheit"),
                             QStringLiteral("Bemerkung"),    QStringLiteral("Bearbeiter"),
                             QStringLiteral("ArtikelNummer")};
    const int item = std::max(0, StatistikBox->currentIndex());
    const QStringList captions{QStringLiteral("Datum"),   QStringLiteral("Beleg"),     QStringLiteral("Menge"),
                               QStringLiteral("Einheit"), QStringLiteral("Bemerkung"), QStringLiteral("Bearbeiter"),
                               QStringLiteral("Artikel")};
    const MovementFilter movements =
        MovementFilterStatement(item, article(), AlleArtikel->isChecked(), false, settings_);
    Movements->SetStatement(db, movements.sql, movements.params, fields, captions);
    const MovementFilter internal = MovementFilterStatement(item, article(), AlleArtikel->isChecked(), true, settings_);
    InternalMovements->SetStatement(db, internal.sql, internal.params, fields, captions);
    LagerbewegungBox->setTitle(QStringLiteral("Lagerbewegung (%1)").arg(Movements->RowCount()));
}

void TKalvo_LALagerFrame::updateSlotColours()
{
    DbDataSet *table = DataTable();
    const bool hasRecord = table && table->isOpen() && (!table->isEmpty() || table->isEditing());
    shownSlot_ = 0;
    if (hasRecord) {
        const DataSetArticle record(*table);
        shownSlot_ = ::ActiveSlot(record);
    }
    for (int i = 0; i < kSupplierSlots; ++i) {
        if (!SlotBoxes[i])
            continue;
        QPalette colours = SlotBoxes[i]->palette();
        colours.setColor(QPalette::Window, i + 1 == shownSlot_ ? activeColour_ : palette().color(QPalette::Window));
        SlotBoxes[i]->setPalette(colours);
    }
}

void TKalvo_LALagerFrame::SetEditColours(DbDataSet *table, bool editing)
{
    TZeb_DB_MaskInputFrame::SetEditColours(table, editing);
    updateContractColour();
}

void TKalvo_LALagerFrame::updateContractColour()
{
    DbDataSet *table = DataTable();
    if (!contractEdit_ || !table || !table->isOpen())
        return;
    const bool hasRecord = !table->isEmpty() || table->isEditing();
    DbField *number = hasRecord ? table->findField(QStringLiteral("KontraktNr")) : nullptr;
    DbField *rest = hasRecord ? table->findField(QStringLiteral("KontraktRest")) : nullptr;
    const bool marked =
        number && rest && !number->asString().trimmed().isEmpty() && rest->asFloat() > contractThreshold_;
    QPalette colours = contractEdit_->palette();
    // Unmarked, the number has the colour of the other fields (blue while editing).
    const QColor plain = table->isEditing() ? QColor(Qt::blue) : palette().color(QPalette::ButtonText);
    colours.setColor(QPalette::Text, marked ? contractColour_ : plain);
    contractEdit_->setPalette(colours);
}

int TKalvo_LALagerFrame::ShownActiveSlot() const
{
    return shownSlot_;
}

void TKalvo_LALagerFrame::ShowSalePrices()
{
    DbDataSet *table = DataTable();
    if (!table || !table->isOpen() || table->isEmpty())
        return;
    TKalvo_VKPreiseForm *form = TKalvo_VKPreiseForm::Instance();
    if (!form)
        form = new TKalvo_VKPreiseForm(window());
    const DataSetArticle record(*table);
    form->ShowArticle(database(), article(), record.text(QStringLiteral("Preisstaffel")),
                      record.text(QStringLiteral("Einheit")), record.number(QStringLiteral("ListenpreisMitMwst")));
    form->show();
}

void TKalvo_LALagerFrame::OpenBlend()
{
    DbDataSet *table = DataTable();
    if (!table || !table->isOpen() || table->isEmpty())
        return;
    // The recipe and the price go into this mask's record, which is stored
    // here with the article rules (prices included), whichever article the
    // article handler holds.
    if (!table->isEditing() && !EditDataSet(table))
        return;
    OpenBlendWindow(table, QStringLiteral("MischteeInfo"), settings_.mischTeeBasisPreis, this);
    ShowFields();
    PostDataSet(table, false, nullptr, false);
    RefreshDetails();
}

void TKalvo_LALagerFrame::ShowBlends()
{
    if (article().isEmpty() || !database())
        return;
    const BlendQuery query = BlendsContaining(GetDataTableName(DataTable()), article());
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("MischteesForm"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(query.title);
    auto *layout = new QVBoxLayout(dialog);
    auto *list = new TKalvo_QueryList(dialog);
    list->setObjectName(QStringLiteral("Mischtees"));
    list->SetStatement(database(), query.sql, query.params,
                       {kArticleField, QStringLiteral("Bezeichnung_D"), QStringLiteral("Grundtees"),
                        QStringLiteral("EinkaufspreisOhne"), QStringLiteral("ListenpreisMitMwst")},
                       {QStringLiteral("Artikelnummer"), QStringLiteral("Bezeichnung"), QStringLiteral("Grundtees"),
                        QStringLiteral("Einkaufspreis netto"), QStringLiteral("Listenpreis")});
    layout->addWidget(list);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    close->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("Schließen"));
    connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(close);
    dialog->resize(700, 300);
    dialog->show();
}

bool TKalvo_LALagerFrame::GenerateEanCode()
{
    DbDataSet *table = DataTable();
    if (!table || table->isEmpty() || !database())
        return false;
    if (!table->isEditing() && !EditDataSet(table))
        return false;
    DbField *field = table->findField(QStringLiteral("EANCode"));
    const QString code = GenerateEan(field->asString(), *database());
    if (code.isEmpty())
        return false;
    field->setValue(code);
    ShowFields();
    return true;
}

bool TKalvo_LALagerFrame::ScanEanCode()
{
    DbDataSet *table = DataTable();
    if (!table || table->isEmpty())
        return false;
    QString text;
    // Message 20022 has no place for an argument: its text gets the mask.
    const QString prompt = MessageText(20022, QString()) + QStringLiteral("{#############}");
    if (AskInput(this, text, TInputType::Text, 0, prompt) != QMessageBox::Ok)
        return false;
    text = text.trimmed();
    static const QRegularExpression thirteenDigits(QStringLiteral("^\\d{13}$"));
    if (!thirteenDigits.match(text).hasMatch()) {
        ShowWarning(0, QStringLiteral("Der EAN-Code muss aus 13 Ziffern bestehen: ") + text, this);
        return false;
    }
    if (!table->isEditing() && !EditDataSet(table))
        return false;
    table->findField(QStringLiteral("EANCode"))->setValue(text);
    ShowFields();
    return true;
}

void TKalvo_LALagerFrame::ActivateSlot(int slot)
{
    DbDataSet *table = DataTable();
    if (!table || table->isEmpty() || slot < 1 || slot > kSupplierSlots)
        return;
    if (!table->isEditing() && !EditDataSet(table))
        return;
    DataSetArticle record(*table);
    ::ActivateSlot(record, slot, settings_);
    CalculatePrices(record, settings_);
    ShowFields();
    updateSlotColours();
}

bool TKalvo_LALagerFrame::DeleteSlot(int slot)
{
    DbDataSet *table = DataTable();
    if (!table || table->isEmpty() || slot < 1 || slot > kSupplierSlots)
        return false;
    const QString n = QString::number(slot);
    DataSetArticle record(*table);
    if (AskYesNo(20004, record.text(QStringLiteral("Lieferant") + n), this) != MsgButton::Yes)
        return false;
    if (!table->isEditing() && !EditDataSet(table))
        return false;
    ::DeleteSlot(record, slot);
    CalculatePrices(record, settings_);
    ShowFields();
    updateSlotColours();
    return true;
}

bool TKalvo_LALagerFrame::EditSlotInfo(int slot)
{
    DbDataSet *table = DataTable();
    if (!table || table->isEmpty() || slot < 1 || slot > kSupplierSlots)
        return false;
    const QString field = QStringLiteral("LiefInfo") + QString::number(slot);
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Lieferanteninfo %1").arg(slot));
    auto *layout = new QVBoxLayout(&dialog);
    auto *memo = new QPlainTextEdit(&dialog);
    memo->setPlainText(table->findField(field)->asString());
    layout->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (DialogsNeverBlock() || dialog.exec() != QDialog::Accepted)
        return false;
    if (!table->isEditing() && !EditDataSet(table))
        return false;
    DataSetArticle record(*table);
    record.setValue(field, memo->toPlainText());
    ApplyArticleFieldChange(record, field, settings_);
    ShowFields();
    return true;
}

bool TKalvo_LALagerFrame::Execute(const QString &command, const QString &parameters, QString &result)
{
    const QString word = command.toUpper();
    if (word == QLatin1String("LOCATEARTIKEL")) {
        DbDataSet *table = DataTable();
        const QString number = parameters.trimmed();
        if (!table || number.isEmpty())
            return false;
        if (!LocateDataSet(table, kArticleField, {number})) {
            CancelFilter();
            if (!LocateDataSet(table, kArticleField, {number}))
                return true;
        }
        if (GridFrame())
            GridFrame()->Refresh();
        return true;
    }
    if (word == QLatin1String("LAGERBESTELLUNG")) {
        orderPrintEnabled_ = TextToBool(parameters.trimmed(), false);
        UpdateModuleActions();
        return true;
    }
    return TZeb_DB_MaskInputFrame::Execute(command, parameters, result);
}

QString TKalvo_LALagerFrame::Help(int index) const
{
    static const QStringList lines{QStringLiteral("LOCATEARTIKEL <Artikelnummer>"),
                                   QStringLiteral("LAGERBESTELLUNG <TRUE|FALSE>")};
    return index < lines.size() ? lines[index] : TZeb_DB_MaskInputFrame::Help(index - int(lines.size()));
}

void TKalvo_LALagerFrame::showEvent(QShowEvent *event)
{
    TZeb_DB_MaskInputFrame::showEvent(event);
    UpdateModuleActions();
    if (sized_ || !GiveMaskTheLargerPart(this))
        return;
    sized_ = true;
    // The article list keeps two fifths of the width beside the details
    // until the clerk's own width is kept.
    const int width = Splitter0->width();
    Splitter0->setSizes({width * 2 / 5, width - width * 2 / 5});
    restoreWidths();
}

void TKalvo_LALagerFrame::hideEvent(QHideEvent *event)
{
    TraceFrame(QStringLiteral("LAGERFRAMEXIT"), TRACE_INFO);
    saveWidths();
    {
        const QSignalBlocker blockBox(StatistikBox);
        const QSignalBlocker blockAll(AlleArtikel);
        StatistikBox->setCurrentIndex(0);
        AlleArtikel->setChecked(false);
    }
    RefreshMovements();
    TZeb_DB_MaskInputFrame::hideEvent(event);
}

void TKalvo_LALagerFrame::saveWidths()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    if (!desktop || !DetailsBox->isVisible())
        return;
    desktop->WriteInteger(objectName(), QStringLiteral("DetailsBox_Width"),
                          std::max(kMinDetailsWidth, DetailsBox->width()));
    desktop->WriteInteger(objectName(), QStringLiteral("LagerbewegungBox"),
                          std::max(kMinMovementsWidth, LagerbewegungBox->width()));
}

void TKalvo_LALagerFrame::restoreWidths()
{
    tZeb_IniFile *desktop = DesktopIniFile();
    const int details = desktop ? desktop->ReadInteger(objectName(), QStringLiteral("DetailsBox_Width"), 260) : 260;
    const int movements = desktop ? desktop->ReadInteger(objectName(), QStringLiteral("LagerbewegungBox"), 420) : 420;
    if (auto *split = qobject_cast<QSplitter *>(DetailsBox->parentWidget()))
        split->setSizes({std::max(kMinDetailsWidth, details), std::max(kMinMovementsWidth, movements)});
}

void TKalvo_LALagerFrame::buildOrderLists(TZebDataSource *source)
{
    auto *module = qobject_cast<TDBM1 *>(DBM());
    auto *pages = findChild<QTabWidget *>(QStringLiteral("DetailPages"));
    // The lists are details of the module's own article table; a second
    // mask over a clone has none.
    if (!module || !pages || OrderList || source != module->DataSourceOfObject(QStringLiteral("Lager")) ||
        !module->OpenCatalogueTable(QStringLiteral("LagerLieferschein")) ||
        !module->OpenCatalogueTable(QStringLiteral("LagerAbruf")))
        return;
    OrderList = new TKalvo_LALagerLieferscheinFrame(pages);
    pages->insertTab(0, OrderList, QStringLiteral("Bestellungen"));
    CallOffList = new TKalvo_LALagerAbrufFrame(pages);
    pages->insertTab(1, CallOffList, QStringLiteral("Lagerabruf"));
    pages->setCurrentIndex(0);
    OrderList->SetOwnerHandler(HandlerName());
    CallOffList->SetOwnerHandler(HandlerName());
    OrderList->InitMaskFrame(module->DataSourceOfObject(QStringLiteral("LagerLieferschein")), nullptr, QString());
    CallOffList->InitMaskFrame(module->DataSourceOfObject(QStringLiteral("LagerAbruf")), nullptr, QString());
}

bool TKalvo_LALagerFrame::OrderFromSupplier(ArticleOrderKind kind)
{
    DbDataSet *table = DataTable();
    const QString number = article();
    if (!table || number.isEmpty())
        return false;
    int slot = 0;
    if (TextToBool(ProgramSetting(QStringLiteral("LiefAuswahlBeiBestellung"), QStringLiteral("1")), true)) {
        QStringList items;
        QList<int> slotNumbers;
        int initial = 0;
        for (int n = 1; n <= kSupplierSlots; ++n) {
            const QString suffix = QString::number(n);
            DbField *supplier = table->findField(QStringLiteral("LieferKundennummer") + suffix);
            if (!supplier || supplier->asString().trimmed().isEmpty())
                continue;
            DbField *name = table->findField(QStringLiteral("Lieferant") + suffix);
            if (n == ShownActiveSlot())
                initial = int(slotNumbers.size());
            items << QStringLiteral("%1: %2 (%3)")
                         .arg(suffix, name ? name->asString().trimmed() : QString(), supplier->asString().trimmed());
            slotNumbers << n;
        }
        if (slotNumbers.isEmpty()) {
            ShowWarning(2505, number, this);
            return false;
        }
        QString chosen;
        const int index = slotNumbers.size() == 1 ? 0
                                                  : ChooseFromList(this, items, initial, false,
                                                                   QStringLiteral("Lieferant wählen"), 0, chosen);
        if (index < 0 || index >= slotNumbers.size())
            return false;
        slot = slotNumbers.at(index);
    }
    DbField *ordered = table->findField(QStringLiteral("Bestellmenge"));
    int packs = ordered ? int(ordered->asInteger()) : 0;
    if (packs == 0)
        packs = 1;
    if (TextToBool(ProgramSetting(QStringLiteral("BestellungMengeDialog"), QStringLiteral("1")), true)) {
        QString text = QString::number(packs);
        if (AskInput(this, text, TInputType::Integer, 0,
                     QStringLiteral("Bestellmenge;Anzahl Packungen für ") + number) != QMessageBox::Ok)
            return false;
        packs = TextToInt(text.trimmed(), 0);
        if (packs == 0)
            return false;
    }
    return PlaceSupplierOrder(kind, slot, packs);
}

bool TKalvo_LALagerFrame::PlaceSupplierOrder(ArticleOrderKind kind, int slot, int packs)
{
    DbDatabase *db = database();
    const QString number = article();
    if (!db || number.isEmpty())
        return false;
    // The order is made from the stored article.
    if (DataTable()->isEditing() && !PostDataSet(DataTable(), false, nullptr, false))
        return false;
    QString answer;
    const bool done = SendArticleOrder(*db, GetDataTableName(DataTable()), number, kind, slot, packs, &answer);
    if (!done && answer.isEmpty())
        ShowWarning(2505, number, this);
    for (TKalvo_SupplierOrderListFrame *list : {static_cast<TKalvo_SupplierOrderListFrame *>(OrderList),
                                                static_cast<TKalvo_SupplierOrderListFrame *>(CallOffList)})
        if (list && list->GridFrame() && list->GridFrame()->Table())
            list->GridFrame()->Refresh();
    return done;
}

void TKalvo_LALagerFrame::OpenReceipt()
{
    DbDataSet *table = DataTable();
    if (!table)
        return;
    ReceiptOpenRequest request;
    request.articleHandler = GetDataTableName(table);
    request.article = article();
    request.articles = table;
    auto text = [table](const QString &field) {
        DbField *value = table->isEmpty() ? nullptr : table->findField(field);
        return value ? value->asString().trimmed() : QString();
    };
    request.packs = TextToInt(text(QStringLiteral("Bestellmenge")), 1);
    request.unit = text(QStringLiteral("BestellEinheit"));
    request.weight = TextToDecimal(text(QStringLiteral("Bestellgewicht")), 0);
    request.slot = ShownActiveSlot();
    const bool callOffs = CallOffList && ActiveHandler().compare(CallOffList->HandlerName(), Qt::CaseInsensitive) == 0;
    TKalvo_SupplierOrderListFrame *list = callOffs ? static_cast<TKalvo_SupplierOrderListFrame *>(CallOffList)
                                                   : static_cast<TKalvo_SupplierOrderListFrame *>(OrderList);
    if (list) {
        request.orders = list->DataTable();
        DbDataSet *row = list->DataTable();
        DbField *reference = row && !row->isEmpty() ? row->findField(QStringLiteral("Bestellref")) : nullptr;
        DbField *contract = row && !row->isEmpty() ? row->findField(QStringLiteral("KontraktNr")) : nullptr;
        request.reference = reference ? reference->asString().trimmed() : QString();
        request.remark = callOffs   ? QStringLiteral("LagerAbruf")
                         : contract ? contract->asString().trimmed()
                                    : QString();
    }
    TKALVO_LagerzugangForm::Open(request);
}
