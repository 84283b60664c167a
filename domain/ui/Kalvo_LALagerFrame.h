#pragma once

#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_SupplierOrders.h"
#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class TKalvo_LALagerAbrufFrame;
class TKalvo_LALagerLieferscheinFrame;
class TKalvo_LALagerZubereitungsFrame;
class TKalvo_QueryList;

// The article mask: the article with its identity, tea data, descriptions in
// three languages, shop data, prices, stock and five supplier slots, beside
// the lists of its movements (with the movement filter), its internal
// movements and its customers' special prices. Every rule of a changed field
// or a store is the article rules' (Kalvo_Article); the stock commands stay
// with the article handler under the same name, this frame answers the
// window commands (LOCATEARTIKEL, LAGERBESTELLUNG). Actions that need a
// module not present (supplier orders, web shop, printing) stay disabled.
// The order actions go to the supplier-order services; the article's orders
// and warehouse call-offs are lists of the details (not on a second mask).
class TKalvo_LALagerFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TKalvo_LALagerFrame(QWidget *parent = nullptr);
    ~TKalvo_LALagerFrame() override;

    // The frame of the main tab Lager over the module's article table,
    // answering under the tab's caption; nullptr without the table.
    static QWidget *CreateTabFrame(QWidget *page, const QString &caption, const QString &tableName);

    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;
    int InstanceCount(int delta) override;

    void WriteControlsToFields() override;
    void ApplyFieldChange(QWidget *control, int key) override;
    void BeforePostRecord(DbDataSet *table) override;
    void AfterPostRecord(DbDataSet *table, DbDataSetState previousState) override;
    void OnBeginEdit(DbDataSet *table) override;
    void SetEditColours(DbDataSet *table, bool editing) override;
    void OnBrowse(DbDataSet *table) override;
    bool DeleteDataSet(DbDataSet *table, bool ask, bool confirm) override;

    // The actions of the mask, also reached by the buttons.
    void ShowSalePrices();
    void OpenBlend();
    void ShowBlends();
    bool GenerateEanCode();
    bool ScanEanCode();
    void ActivateSlot(int slot);
    bool DeleteSlot(int slot);
    bool EditSlotInfo(int slot);
    // Runs the movement filter (item of the box, "Alle Artikel anzeigen").
    void RefreshMovements();
    // Every detail list and the slot colours for the current article.
    void RefreshDetails();
    // Which actions are enabled now: the supplier-order commands only when
    // the supplier-order module answers on the bus.
    void UpdateModuleActions();
    // The active supplier slot as the colours show it (0 none).
    int ShownActiveSlot() const;
    // "bestellen", "Kontrakt", "Kontraktabruf", "Lagerabruf": the supplier
    // slot is chosen with [Lager] LiefAuswahlBeiBestellung (else the active
    // one) and the packs are asked with BestellungMengeDialog (else the
    // article's Bestellmenge); then the order goes out.
    bool OrderFromSupplier(ArticleOrderKind kind);
    // The order without questions (slot 0: the active one).
    bool PlaceSupplierOrder(ArticleOrderKind kind, int slot, int packs);
    // "Zugang": the receipt window for the article, with the current order
    // row's reference, or for warehouse call-offs while that list is active.
    void OpenReceipt();

    QGroupBox *SlotBoxes[kSupplierSlots] = {};
    QGroupBox *CurrentSupplierBox = nullptr;
    QGroupBox *DetailsBox = nullptr;
    QGroupBox *LagerbewegungBox = nullptr;
    QComboBox *StatistikBox = nullptr;
    QCheckBox *AlleArtikel = nullptr;
    TKalvo_QueryList *Movements = nullptr;
    TKalvo_QueryList *InternalMovements = nullptr;
    TKalvo_QueryList *SpecialPrices = nullptr;
    TKalvo_LALagerZubereitungsFrame *Zubereitung = nullptr;
    TKalvo_LALagerLieferscheinFrame *OrderList = nullptr;
    TKalvo_LALagerAbrufFrame *CallOffList = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QAction *Action_VKPreise = nullptr;
    QAction *Action_Mischtee = nullptr;
    QAction *Action_MischteesZeigen = nullptr;
    QAction *Action_EANGen = nullptr;
    QAction *Action_EANScan = nullptr;
    QAction *Action_Webexport = nullptr;
    QAction *Action_AbrufListe = nullptr;
    QAction *Action_Statistik = nullptr;
    QAction *Action_Bestellung = nullptr;
    QAction *Action_Zugang = nullptr;
    QAction *Action_Bestellen = nullptr;
    QAction *Action_Kontrakt = nullptr;
    QAction *Action_Kontraktabruf = nullptr;
    QAction *Action_Lagerabruf = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildPages(TZebDataSource *source);
    void buildDetails();
    void buildActions();
    // The order lists on the module's own article source.
    void buildOrderLists(TZebDataSource *source);
    void updateSlotColours();
    void updateContractColour();
    void saveWidths();
    void restoreWidths();
    QString article() const;
    DbDatabase *database() const;

    LagerSettings settings_;
    QColor activeColour_;
    QColor contractColour_;
    double contractThreshold_ = 5.0;
    bool orderPrintEnabled_ = false;
    bool listPriceChanged_ = false;
    bool sized_ = false;
    int shownSlot_ = 0;
    QString shownArticle_;
    QPointer<QWidget> contractEdit_;
    DbSubscription scrollHook_;
};
