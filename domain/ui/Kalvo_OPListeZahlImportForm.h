#pragma once

#include "domain/Kalvo_PaymentImport.h"

#include <QWidget>
#include <functional>

class DbTable;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;

// The sort key of a cell of the payment list: the reference and the amount
// as text right-aligned in 20 places, the others as text in lower case.
QString PaymentSortKey(int column, const QString &text);

// "Zahlungseingänge importieren": a bank file of customer payments loaded
// into a list, matched with the open items and booked into them. The import
// itself is TKalvo_PaymentImport; the window shows its rows, messages and
// status and lets the clerk keep rows from booking by ticking them.
class TOPListeZahlImportForm : public QWidget {
    Q_OBJECT
public:
    // `follow` gets the invoice of a clicked row, and an empty text after
    // booking so that the list reads its items again.
    TOPListeZahlImportForm(DbTable &items, std::function<void(const QString &)> follow, QWidget *parent = nullptr);
    ~TOPListeZahlImportForm() override;

    // The window for the list: the one that is open, brought to the front,
    // or a new one. Closing it frees it.
    static TOPListeZahlImportForm *ShowFor(DbTable &items, std::function<void(const QString &)> follow);
    // The window while it is open; null otherwise.
    static TOPListeZahlImportForm *Instance();

    // "Laden" without the file dialog.
    bool LoadFile(const QString &fileName);
    // "Verbuchen".
    PaymentBookingResult Book();
    // "Speichern unter" without the file dialog.
    bool SaveAs(const QString &fileName);
    // A click on the row of that index in the list (the import's order).
    void RowClicked(int index);
    // Adds a line to the message area, which then takes the information colour.
    void AddMessage(const QString &text);
    void ClearMessages();

    const TKalvo_PaymentImport &Import() const { return import_; }

    QPushButton *LadenButton = nullptr;
    QPushButton *VerbuchenButton = nullptr;
    QPushButton *SpeichernButton = nullptr;
    QPushButton *SchliessenButton = nullptr;
    QCheckBox *StayOnTopBox = nullptr;
    QCheckBox *ZahlzweckBox = nullptr;
    QGroupBox *ListBox = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QLabel *StatusLabel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void chooseFile();
    void chooseSaveFile();
    void showRows();
    void showMessages(qsizetype from);
    void itemChanged(int index, bool checked);
    void setStayOnTop(bool on);
    void restoreSettings();
    void saveSettings();

    TKalvo_PaymentImport import_;
    std::function<void(const QString &)> follow_;
    QString fileName_;
    QString listCaption_;
    bool filling_ = false;
    bool shown_ = false;
};
