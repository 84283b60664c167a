#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DbTable;

// Customer payments from bank files: the Swiss payment-slip records (ESR,
// ".v11") and ISO 20022 camt.054 notifications (".xml"), matched with the
// open items by their reference and booked into them.

// One payment of a file.
struct PaymentRow {
    qint64 reference = 0;  // the reference number the row shows
    QString lookup;        // the text looked up; "unbekannt" is never found
    QString fullReference; // the reference as the bank sent it
    double amount = 0;
    QString currency;
    QDate date;
    QString payer;
    QString remark;
    bool checked = false; // booked already
    bool bookable = true; // false for debits and reversals
    QString item;         // RechnungNr of the matched item, empty when none

    // "00042;125.50 CHF;03.03.2025;Name;Bemerkung"
    QString Line() const;
};

// The reference number written with at least 5 digits.
QString ReferenceText(qint64 reference);

// The number a 27-digit (or shorter) standard reference carries (the
// reference our invoices print, reports/QrReference.h): the digits
// before the check digit without leading zeros; -1 when it is no such
// reference (not digits only, wrong check digit, beyond 64 bits).
qint64 StandardReferenceNumber(const QString &reference);

// ESR records: the last line (the total record) is dropped; amount = 40–49
// in hundredths, date = 72–77 as yymmdd, reference = 13–29 as a number. A
// short line or a field that is no number gives an empty field and a remark;
// a reversal (transaction code ending in 5) is listed, never booked.
QList<PaymentRow> ReadEsrRecords(const QByteArray &data, const QString &currency);
// camt.054 of any version (elements by local name). A document with a DTD is
// refused; a missing element gives an empty text. *error gets a parse error.
QList<PaymentRow> ReadCamt054(const QByteArray &data, bool showPurpose, QString *error);

struct PaymentBookingResult {
    int rows = 0;    // rows processed
    int updated = 0; // items booked
    QStringList messages;

    // "Verbuchung abgeschlossen; ;%d Datensätze bearbeitet; %d Datensätze aktualisiert"
    QString Text() const;
};

// The import of one file against an open-items data set (its store hook
// recomputes rest and status). The view (window or command) shows rows,
// messages and the status text.
class TKalvo_PaymentImport {
public:
    explicit TKalvo_PaymentImport(DbTable &items);

    // The remittance text as remark of every payment that has none.
    bool showPurpose = false;
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // Reads the file by its extension (V11 or XML, any case); another gives
    // error 20111 and nothing is loaded.
    bool Load(const QString &fileName);
    // "Verbuchen": every unchecked row of an item not yet booked from this
    // file, each in its own transaction with the marking of its order.
    PaymentBookingResult Book();
    // "Speichern unter": the rows as lines of text.
    bool SaveText(const QString &fileName) const;

    // The clerk's tick on a row: a checked row is not booked.
    void SetChecked(int index, bool checked);

    bool IsLoaded() const { return loaded_; }
    const QList<PaymentRow> &Rows() const { return rows_; }
    const QStringList &Messages() const { return messages_; }
    QString ImportName() const { return importName_; }
    // "Datei: name   Vorgänge: n   Summe: s"
    QString StatusText() const;
    // The first word of the list's caption, ": " and the row count.
    QString BoxCaption(const QString &caption) const;
    // The default name of the text export: the file with extension "txt".
    QString TextFileName() const;

private:
    // Makes the row's matched item current; false when there is none.
    bool findItem(PaymentRow &row);
    void match();
    bool bookRow(PaymentRow &row);

    DbTable &items_;
    QString fileName_;
    QString importName_;
    QList<PaymentRow> rows_;
    QStringList messages_;
    bool loaded_ = false;
};

// An amount as the import shows it: German digits and the currency.
QString MoneyText(double amount, const QString &currency);
