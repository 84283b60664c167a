#pragma once

#include "domain/Kalvo_StockReceipt.h"
#include "ui/Zeb_BaseForm.h"

#include <QPointer>

class DbDataSet;
class QDateEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TColumnGrid;

// What the article mask hands the receipt window: who books the lines, the
// first line's values, and the article and order tables whose fields decide
// which inputs the window shows.
struct ReceiptOpenRequest {
    QString articleHandler = QStringLiteral("Lager");
    QString article;
    int packs = 1;  // 0 counts as 1
    QString remark; // the contract number, or "LagerAbruf"
    DbDataSet *articles = nullptr;
    DbDataSet *orders = nullptr;
    int slot = 0;
    QString reference;
    QString unit;
    double weight = 0;
};

// The stock receipt of one delivery note: delivery-note data, the line input
// and the list of lines to book, over the receipt rules (StockReceipt), which
// send each line as LAGERZUGANG to the article mask's handler.
class TKalvo_LagerzugangFrame : public QWidget {
    Q_OBJECT
public:
    explicit TKalvo_LagerzugangFrame(QWidget *parent = nullptr);
    ~TKalvo_LagerzugangFrame() override;

    // Takes over the request; the first fill also decides which inputs and
    // list columns are shown.
    void Fill(const ReceiptOpenRequest &request);
    // [Lager] LagerZugangHeader gets the list's layout when the clerk changed it.
    void SaveHeader();

    // The buttons' work.
    void AddLine();
    void ChangeLine();
    void RemoveLine();
    void SelectLine(int row);
    int TakeOver();
    ReceiptSummary Book();
    bool NewDeliveryNote();
    bool MayClose() const { return receipt_.MayClose(); }

    const StockReceipt &Receipt() const { return receipt_; }

    QGroupBox *LieferscheinBox = nullptr;
    QGroupBox *LieferdatenBox = nullptr;
    QLineEdit *LieferscheinNr = nullptr;
    QDateEdit *Lieferscheindatum = nullptr;
    QLineEdit *EigeneBestellNr = nullptr;
    QLineEdit *ArtikelNr = nullptr;
    QSpinBox *Menge = nullptr;
    QDoubleSpinBox *EKPreis = nullptr;
    QDoubleSpinBox *Gewicht = nullptr;
    QLineEdit *Einheit = nullptr;
    QLineEdit *Ersatztyp = nullptr;
    QLineEdit *Bemerkung = nullptr;
    QLabel *ErsatztypLabel = nullptr;
    TColumnGrid *Liste = nullptr;
    QPushButton *Hinzufuegen = nullptr;
    QPushButton *Aendern = nullptr;
    QPushButton *Loeschen = nullptr;
    QPushButton *Uebernehmen = nullptr;
    QPushButton *Lagerzugang = nullptr;
    QPushButton *NeuerLieferschein = nullptr;
    QPushButton *Schliessen = nullptr;

signals:
    void CloseRequested();
    // "Lagerzugang" pressed: the window stops staying on top.
    void BookingStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whether the supplier-slot field is always shown.
    bool AlwaysShowSlot = false;

private:
    void readInput();
    void writeInput();
    void readNote();
    void showLines();
    void setInputVisible(QWidget *input, bool visible);

    StockReceipt receipt_;
    QString articleHandler_;
    QString shownHeader_;
    DbDataSet *articles_ = nullptr;
    bool filled_ = false;
    bool priceShown_ = true;
};

// The receipt frame the article mask uses: the supplier slot (Ersatztyp) is
// always shown.
class TKalvo_LagerzugangFrameLA : public TKalvo_LagerzugangFrame {
    Q_OBJECT
public:
    explicit TKalvo_LagerzugangFrameLA(QWidget *parent = nullptr);
};

// The window "Lagerzugang"; one at a time, freed when closed.
class TKALVO_LagerzugangForm : public TBaseForm {
    Q_OBJECT
public:
    // Opens the window, or refills the open one and brings it to the front.
    static TKALVO_LagerzugangForm *Open(const ReceiptOpenRequest &request);
    static TKALVO_LagerzugangForm *Instance();

    TKalvo_LagerzugangFrameLA *Frame = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit TKALVO_LagerzugangForm(QWidget *parent = nullptr);
    ~TKALVO_LagerzugangForm() override;
    void setStayOnTop(bool on);

    static QPointer<TKALVO_LagerzugangForm> instance_;
};
