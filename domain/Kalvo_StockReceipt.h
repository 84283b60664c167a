#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class DbDatabase;
class tZeb_MemIniFile;

// The stock receipt of one delivery note, without its window: the clerk's
// lines, the take-over of an own order and the booking of every line through
// the article table's LAGERZUGANG, which passes the line on to the supplier
// orders or warehouse call-offs.

// One line of the list, kept as one text "%d|%1s|%d|%0.2f|%0.3f|%1s|%1s|%1s":
// booked mark, article, packs, purchase price (-1 unknown), weight per pack
// (kilograms for a gram unit), unit, supplier slot (Ersatztyp), remark.
struct ReceiptLine {
    bool booked = false;
    QString article;
    int packs = 0;
    double price = -1;
    double weight = 0;
    QString unit;
    QString slot;
    QString remark;

    QString Encode() const;
    static ReceiptLine Decode(const QString &text);
};

// [Lager] settings of the receipt.
struct ReceiptSettings {
    bool clearPacks = true;         // ZugangMengeLöschen
    bool clearRemark = false;       // ZugangBemerkungLöschen
    bool clearDeliveryNote = false; // ZugangLieferscheinLöschen
    QString takeOverStatement;      // ZugangFilter, "#" stands for the reference pattern

    // Null: the program INI.
    static ReceiptSettings Read(tZeb_MemIniFile *ini = nullptr);
};

// What the booking did.
struct ReceiptSummary {
    int sent = 0;
    int deliveryNotes = 0; // lines whose orders or call-offs were updated
    int stock = 0;         // lines whose stock was updated
    // "Zugangsbuchung abgeschlossen; ;%d von %d Lieferscheinen aktualisiert;
    // %d von %d Lagerartikeln (Bestände) aktualisiert".
    QString Text() const;
};

class StockReceipt {
public:
    // `handler`: the article table's handler that books a line (LAGERZUGANG).
    explicit StockReceipt(const ReceiptSettings &settings, const QString &handler = QStringLiteral("Lager"));

    // The delivery note.
    QString deliveryNote;
    QDate date = QDate::currentDate();
    QString ownReference;

    // The input fields of a line.
    ReceiptLine input;

    // "Hinzufügen": the warning text when the input cannot be added, else
    // empty. A gram unit becomes "kg" with the weight / 1000; the input is
    // cleared as the settings say (the slot always).
    QString AddLine();
    // "Ändern": the line is replaced by the input (removed, added at the end).
    QString ChangeLine(int index);
    // "Löschen".
    void RemoveLine(int index);
    // A clicked line back into the input; with `gramInput` (the unit field
    // shows a gram unit) the weight in grams.
    void SelectLine(int index, bool gramInput);

    const QStringList &Lines() const { return lines_; }
    void SetLines(const QStringList &lines) { lines_ = lines; }
    int UnbookedCount() const;

    // "Übernehmen": the rows of the own order reference (ZugangFilter with
    // the reference as a bound prefix pattern) become lines, marked when the
    // row is delivered; the price is the article's purchase price
    // (`priceField` of `articleTable`, -1 when missing). Answers the rows
    // taken, -1 when the statement failed.
    int TakeOverOrder(DbDatabase &database, const QString &articleTable,
                      const QString &priceField = QStringLiteral("EinkaufspreisOhne"));

    // The command text of one line (the fields LAGERZUGANG reads).
    QString CommandText(const ReceiptLine &line) const;
    // "Lagerzugang": sends every unmarked line; an answer word 1 or 2 "TRUE"
    // marks the line. The summary is shown as information.
    ReceiptSummary Book();

    // "neuer Lieferschein": after the question when unbooked lines exist;
    // false when the user keeps them.
    bool NewDeliveryNote();
    // "Schliessen": whether the window may close.
    bool MayClose() const;

private:
    ReceiptSettings settings_;
    QString handler_;
    QStringList lines_;
};
