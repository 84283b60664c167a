#pragma once

#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QPointer>

class QGroupBox;
class TDBM1;
class TKalvo_AnsprechpartnerFrame;
class TKalvo_SonderpreislisteFrame_1;

// The address mask: the fields of "Adressen" on the pages Adresse,
// Sonstiges, Konditionen, Bankverbindung and Webshop, and beside them the
// detail lists of the address (contact persons, special prices, the articles
// the customer bought) in AnsprechGroupBox. The address rules keep the
// derived fields complete; the mask only calls them at the right moments.
class TKalvo_LAAdressenFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TKalvo_LAAdressenFrame(QWidget *parent = nullptr);
    ~TKalvo_LAAdressenFrame() override;

    // Opens the address tables on the domain database module and binds the
    // mask and its lists; false when a table cannot be opened.
    bool Open(TDBM1 &module, const QString &handlerName);
    // The frame of the main tab "Adressen"; nullptr without the tables.
    static QWidget *CreateTabFrame(QWidget *page, const QString &caption, const QString &tableName);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    int InstanceCount(int delta) override;
    void OnBeginEdit(DbDataSet *table) override;
    void OnBeginInsert(DbDataSet *table) override;
    void BeforePostRecord(DbDataSet *table) override;
    void UpdateDataset(DbDataSet *table, int mode) override;
    void ApplyFieldChange(QWidget *control, int key) override;
    bool FieldKeyDown(QWidget *control, int key, Qt::KeyboardModifiers shift) override;
    bool DeleteDataSet(DbDataSet *table, bool ask, bool confirm) override;
    void Dataset_DeleteCleanup(DbDataSet *table) override;

    // Selects the detail tab whose name begins with `prefix`; false when none does.
    bool SelectDetailTab(const QString &prefix);

    QGroupBox *AnsprechGroupBox = nullptr;
    QSplitter *SplitterDetails = nullptr;
    QTabWidget *PageControl_3 = nullptr;
    TKalvo_AnsprechpartnerFrame *AnsprechpartnerFrame = nullptr;
    TKalvo_SonderpreislisteFrame_1 *SonderpreislisteFrame = nullptr;
    TXDGridEditFrame *GekaufteArtikelGrid = nullptr;

private:
    void buildMask(TZebDataSource *source);
    void detailTabChanged(int index);
    void saveSettings();
    void restoreSettings();

    QPointer<TDBM1> module_;
    QPointer<TZebDataSource> bought_; // a clone of the order lines, linked while its tab is shown
    bool importUpdate_ = false;
    bool settingsRestored_ = false;
};
