#pragma once

#include "domain/ui/Kalvo_DetailListFrame.h"

#include <QList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The supplier orders of an article (LagerLieferschein: orders, contracts and
// their call-offs) and its call-offs from the external warehouse (LagerAbruf),
// as detail lists under the article mask. The lists answer only their window
// commands (LAGERBESTELLDRUCK, PRINT); the ordering and receipt commands
// under the same handler names are the supplier-order services', which the
// bus asks first. A list hangs on the article mask (OwnerHandler): it
// tells the mask when it becomes active, is edited or stores a row, and
// takes the mask's read-only answer as its own.
class TKalvo_SupplierOrderListFrame : public TKalvo_DetailListFrame {
    Q_OBJECT
public:
    explicit TKalvo_SupplierOrderListFrame(QWidget *parent = nullptr);
    ~TKalvo_SupplierOrderListFrame() override;

    // Creates [Lager] PDFExportFolder when it is missing.
    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;
    void ActivateFrame(const QString &handler) override;
    void OnBeginEdit(DbDataSet *table) override;
    void AfterPostRecord(DbDataSet *table, DbDataSetState previousState) override;
    // Status and derived values of a row the clerk changed in the grid.
    bool TableBeforePost(DbDataSet *table) override;

    // [Lager] PDFExportFolder below the work directory.
    static QString PdfFolder();
    // The PDF of an order or contract reference; empty when the reference
    // names no file.
    static QString PdfFileOf(const QString &reference);
    // Opens the PDF with the system's program; a missing file gives warning
    // 20036 with its name and false.
    bool OpenPdf(const QString &reference);
    // The PDF of the form "Bestellung" of the list's print menu over the
    // current row under the row's Bestellref in PdfFolder (none without a
    // reference), then the print menu with the form chosen. False when the
    // menu has no such form or the PDF could not be written.
    bool PrintOrder();

    // The rows of a reference search (through the service, which also keeps
    // the reference for GETBESTELLREF) replace the article's rows; an empty
    // search or an empty reference brings the article's rows back.
    int ShowSearchList(const QString &reference);
    void ShowArticleRows();
    bool SearchListShown() const { return searchShown_; }

    QPushButton *SearchButton = nullptr;
    QPushButton *OrderPdfButton = nullptr;
    QLabel *SearchWarning = nullptr;

protected:
    // The current row's text of a field, empty without a row.
    QString rowText(const QString &field) const;
    QString articleOfOwner() const;

private:
    void askSearch();
    // The contract rest of the article after its rows or the article changed.
    void updateContractRest();

    bool searchShown_ = false;
    DbSubscription articleHook_;
};

// The order list: orders, contracts and contract call-offs of the article,
// with the contract's PDF and its call-off list (Abrufliste): clicking a line
// of the list selects the reference after ": -", the key S opens its PDF.
class TKalvo_LALagerLieferscheinFrame : public TKalvo_SupplierOrderListFrame {
    Q_OBJECT
public:
    explicit TKalvo_LALagerLieferscheinFrame(QWidget *parent = nullptr);
    ~TKalvo_LALagerLieferscheinFrame() override;
    void InitMaskFrame(TZebDataSource *source, TXDGridEditFrame *grid, const QString &handlerName) override;
    int InstanceCount(int delta) override;

    // The reference of a line of Abrufliste: the text after ": -", else the
    // whole line, trimmed.
    static QString CallOffReference(const QString &line);
    // The reference selected in the memo (empty before a click).
    QString SelectedCallOffReference() const { return selectedReference_; }
    void SelectCallOffLine(int line);
    // The memo shows the current row's Abrufliste.
    void showCallOffList();

    QPushButton *ContractPdfButton = nullptr;
    QPlainTextEdit *Abrufliste = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString selectedReference_;
    DbSubscription rowHook_;
};

// The warehouse call-offs of the article (LagerAbruf).
class TKalvo_LALagerAbrufFrame : public TKalvo_SupplierOrderListFrame {
    Q_OBJECT
public:
    explicit TKalvo_LALagerAbrufFrame(QWidget *parent = nullptr);
    ~TKalvo_LALagerAbrufFrame() override;
    int InstanceCount(int delta) override;
};
