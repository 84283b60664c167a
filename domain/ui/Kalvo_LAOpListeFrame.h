#pragma once

#include "ui/Zeb_DB_MaskInputFrameUnit.h"

#include <QDate>
#include <QPointer>

class QPlainTextEdit;
class TDBM1;
class DbTable;

// The open-items mask: the invoices awaiting payment with their amounts,
// terms and dunning fields, the list below coloured by payment status, the
// internal note of the current order beside them. "Bezahlt" settles the
// selected items through the sales-document helper; "Import" opens the
// payment import for this list. Rest and status are recomputed by the
// item's store hook, never by the mask.
class TKalvo_LAOpListeFrame : public TZeb_DB_MaskInputFrame {
    Q_OBJECT
public:
    explicit TKalvo_LAOpListeFrame(QWidget *parent = nullptr);
    ~TKalvo_LAOpListeFrame() override;

    // Opens the item table on the domain database module and binds mask and
    // list; false when the table cannot be opened.
    bool Open(TDBM1 &module, const QString &handlerName);
    // The frame of the main tab "OP-Liste"; nullptr without the table.
    static QWidget *CreateTabFrame(QWidget *page, const QString &caption, const QString &tableName);

    int InstanceCount(int delta) override;
    // IMPORT [file]: the payment import window, with the file loaded when one is named.
    bool Execute(const QString &command, const QString &parameters, QString &result) override;

    // Goes to the item of the current order's invoice and shows the order's
    // internal note; false when there is no current order or no such item.
    bool GotoCurrentOrderItem();
    // "Bezahlt": asks the payment date (2301) and, when the payment types
    // offer a choice, the type (2308); then the selected items (the current
    // one when none is selected) are settled with ZAHLSTATUS_BE. False when
    // cancelled or nothing was booked.
    bool Bezahlt();
    // "Import": the payment import window for this list (one at a time).
    QWidget *Import();
    // Makes the item of the invoice current in mask and list.
    bool LocateItem(const QString &invoice);

    DbTable *Items() const { return items_; }

    QAction *Action_Bezahlt = nullptr;
    QAction *Action_Import = nullptr;
    QPlainTextEdit *InfoInternMemo = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMask(TZebDataSource *source);
    // The grid rows the clerk selected, in order; empty for none.
    QList<int> selectedRows() const;

    QPointer<TDBM1> module_;
    DbTable *items_ = nullptr;
    bool sized_ = false;
};
