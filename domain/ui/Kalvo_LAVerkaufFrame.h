#pragma once

#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QHash>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TDBM1;
class TKalvo_LAAuftragPosFrame;
class TKalvo_LagerViewFrame;

// The order mask: the header of an order, quotation or invoice ("Verkauf")
// on the pages Auftrag (invoice, delivery and orderer blocks, status and
// totals), Sonstiges, Web-Shop and Auftrag-Info; beside it the line mask
// (PosGroupBox), below the list, the status and print history and the
// article of the current line. Every rule is the order rules' and the
// sales-document helper's; the mask calls them at the right moments.
class TKalvo_LAVerkaufFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TKalvo_LAVerkaufFrame(QWidget *parent = nullptr);
    ~TKalvo_LAVerkaufFrame() override;

    // Opens the order tables and binds the mask, the line mask and the
    // history lists; false when a table cannot be opened.
    bool Open(TDBM1 &module, const QString &handlerName);
    // The frame of the main tab "Verkauf"; nullptr without the tables.
    static QWidget *CreateTabFrame(QWidget *page, const QString &caption, const QString &tableName);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;
    int InstanceCount(int delta) override;
    void OnBeginInsert(DbDataSet *table) override;
    void OnBeginEdit(DbDataSet *table) override;
    void OnBrowse(DbDataSet *table) override;
    void BeforePostRecord(DbDataSet *table) override;
    void AfterPostRecord(DbDataSet *table, DbDataSetState previousState) override;
    void ApplyFieldChange(QWidget *control, int key) override;
    bool FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift) override;

    // "Status speichern": the typed or chosen status applied to the order;
    // a closed order refuses (11016) and the box is cleared. True when
    // applied.
    bool SaveStatus();
    // The address blocks: 0 invoice, 1 delivery, 2 orderer; `ask` asks first.
    bool ClearAddressBlock(int block, bool ask);
    // Edits RechnungName2, LieferName2 or AuftragName2 in a memo below the
    // name field; true when the text was taken.
    bool EditSecondName(const QString &nameField);
    // The paid orders hidden (true) or shown again.
    bool HidePaidOrders(bool hide);
    // The print menu of the order, the default form chosen.
    void PrintOrder();
    // Selects the tab of the lower page control whose caption begins so.
    bool SelectLowerTab(const QString &caption);

    QSplitter *SplitterPos = nullptr;
    QGroupBox *PosGroupBox = nullptr;
    TKalvo_LAAuftragPosFrame *ETMaterialFrame1 = nullptr;
    TKalvo_LagerViewFrame *ArticleView = nullptr;
    TXDGridEditFrame *StatusGrid = nullptr;
    TXDGridEditFrame *DruckStatusGrid = nullptr;
    QComboBox *StatusBox = nullptr;
    QPushButton *StatusButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *WebShopButton = nullptr;
    QLabel *InfoKundeLabel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMask(TZebDataSource *source);
    void fillStatusList();
    // The customer order number asked (20110) for an internet order and
    // checked against the other orders (20050).
    void checkCustomerOrderNumber(DbDataSet &order, const QString &field);
    void showInfoLabel();
    // The address link (of UpdateAdressDataLink) whose order field is `field`.
    QString addressLinkOf(const QString &field) const;
    // A number typed into such a field: a known address sets the invoice
    // recipient, an unknown one opens the address mask to create it.
    void searchAddress(DbDataSet &order, const QString &field);
    void saveSettings();
    void restoreSettings();

    QPointer<TDBM1> module_;
    QHash<QString, QString> stored_; // the repricing fields as stored
    QString storedTracking_;
    bool repriceAfterStore_ = false;
    bool hidingPaid_ = false;
    QString filterBefore_;
    bool filteredBefore_ = false;
    bool settingsRestored_ = false;
    bool sized_ = false;
};
