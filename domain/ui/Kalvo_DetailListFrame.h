#pragma once

#include "ui/Zeb_DB_MaskEditMainFrame.h"

// UPDATEDATASET with the mode name IMPORT, EDIT or INSERT (the table import
// and other callers that fill whole records) asks for the import rules.
bool IsImportUpdate(const QString &command, const QString &parameters);

// A list of detail rows inside a business mask (the contacts or special
// prices of an address, the special prices of an article): a grid over the
// detail table, edited in its cells, answering under the table's name. The
// owner mask (OwnerHandler) decides what the list may do: while the owner
// answers CHECKACCESS with anything, its record is not to be changed, and the
// list refuses to add, edit and delete ("0,0,0"). When the list gets the
// focus it tells the owner that it is the active handler, so the owner's
// record actions act on the list's rows.
class TKalvo_DetailListFrame : public TMaskEditMainFrame {
    Q_OBJECT
public:
    explicit TKalvo_DetailListFrame(QWidget *parent = nullptr);
    ~TKalvo_DetailListFrame() override;

    // Binds the list to the source's table; the handler name defaults to the
    // table's name (with "_" and a number for a second list of the class).
    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    QString GetAccessFlags(DbDataSet *table) override;
    void ActivateFrame(const QString &handler) override;
    bool InsertDataSet(DbDataSet *table, const QString &args) override;
    bool EditDataSet(DbDataSet *table) override;
    // Answers whether the owner's record is not to be changed.
    bool OwnerReadOnly() const;

    TXDGridEditFrame *Grid = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Activation also selects the owner's detail tab (SELECT_TS_D).
    bool SelectOwnerTab = true;
    // The list's columns (field ":" width, ...) while the table's settings hold none.
    QString DefaultColumns;

private:
    DbSubscription insertGuard_, editGuard_, deleteGuard_, masterHook_;
    bool refreshQueued_ = false;
};

// The contact persons of an address (detail of Adressen by Kundennummer).
class TKalvo_AnsprechpartnerFrame : public TKalvo_DetailListFrame {
    Q_OBJECT
public:
    explicit TKalvo_AnsprechpartnerFrame(QWidget *parent = nullptr);
    ~TKalvo_AnsprechpartnerFrame() override;
    int InstanceCount(int delta) override;
    // A contact's update in import mode pads its customer number.
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    void UpdateDataset(DbDataSet *table, int mode) override;

private:
    bool importUpdate_ = false;
};

// The special prices of a customer (on the address) or of an article: a new
// row takes the customer's Name when the list hangs on an address.
class TKalvo_SonderpreislisteFrame_1 : public TKalvo_DetailListFrame {
    Q_OBJECT
public:
    explicit TKalvo_SonderpreislisteFrame_1(QWidget *parent = nullptr);
    ~TKalvo_SonderpreislisteFrame_1() override;
    int InstanceCount(int delta) override;
    bool TableBeforePost(DbDataSet *table) override;
};
