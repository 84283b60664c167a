#pragma once

#include "core/Zeb_MessageController.h"
#include "data/engine/Zeb_DbHooks.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class DbDatabase;
class DbDataSet;
class DbTable;
class tZeb_IniFile;

// The open items: table "OPListe", one row per invoice awaiting payment.

// The status codes of the table settings ([SETTINGS] Status-OP, Status-BE,
// Status-OPT, Status-Sonder). The special status is never changed by the
// program.
struct OpenItemCodes {
    QString open = QStringLiteral("OP");
    QString paid = QStringLiteral("BE");
    QString partly = QStringLiteral("OPT");
    QString special = QStringLiteral("VL");

    // From a settings file; null gives the defaults.
    static OpenItemCodes Read(tZeb_IniFile *settings);
    // From the settings of the data set's table.
    static OpenItemCodes Of(const DbDataSet *items);
};

// What the store of an item recomputes, as plain values.
struct OpenItemAmounts {
    double netto = 0;
    double mwstSatz = 0;
    double mwstbetrag = 0;
    double brutto = 0;
    double skontoProzent = 0;
    double skontoBetrag = 0;
    QDate skontoZahlziel;
    QString zahlbetrag; // one amount a line
    double restbetrag = 0;
    QString zahlStatus;
    QDate bezahltDatum;
};

// The sum of the amounts received: ";", blanks and line breaks separate
// them; a decimal comma is read as a point. Summed in cents.
double ReceivedAmount(const QString &zahlbetrag);

// The item as it is stored: VAT and gross from a filled Netto, the paid date
// kept with the amounts, the rest against Brutto (or SkontoBetrag when paid
// within the cash-discount term) rounded to cents, and the status from the
// rest, unless it is the special status.
OpenItemAmounts ComputeOpenItem(OpenItemAmounts item, const OpenItemCodes &codes, const QDate &today);

// Recomputes the item before every post of `items` (ComputeOpenItem on its
// fields). The subscription ends the hook.
[[nodiscard]] DbSubscription AttachOpenItemStoreHook(DbDataSet &items, std::function<QDate()> today = {});

// A line of Bemerkung: date, the amount right-aligned in 10, the currency
// symbol, the user left-aligned in 10 and the closing text.
QString BookingLine(const QDate &date, double amount, const QString &currency, const QString &user,
                    const QString &closing);
// The booking line of this station's user and currency.
QString BookingLine(const QDate &date, double amount, const QString &closing);
// The amount as stored in Zahlbetrag and sent in commands: "12.50".
QString AmountText(double amount);

// The settings key of an item's colour: "Color-" + status, "Color-BEU" for a
// negative rest.
QString OpenItemColourKey(const QString &zahlStatus, double restbetrag);
// The colour name of that key in the settings (defaults "clWindow" and, for
// a negative rest, "clHighLight").
QString OpenItemColour(tZeb_IniFile *settings, const QString &zahlStatus, double restbetrag);

// The term days of a new item: the longest of the invoice's, the master
// data's ZAHLZIEL and the customer's.
int PaymentTermDays(int invoiceDays, int masterDays, int customerDays);

// OPADDBRUTTO on an item table: the 17 fields separated by "|" create or
// refresh the item of the invoice (its store hook computes the rest). A
// paid, partly paid or special item stays as it is (logged, true); a dunned
// one keeps amounts and terms. False when the item could not be stored.
bool AddOpenItem(DbTable &items, const QString &arguments, const QDate &today);
// Books a payment on the current item: Zahlbetrag = the amount, BezahltDatum
// = the date, Zahlart = the type when given, and a booking line of today with
// the closing text appended to Bemerkung. False (item unchanged) when it is
// locked by another station or cannot be stored.
bool BookOpenItem(DbDataSet &items, double amount, const QDate &date, const QString &paymentType,
                  const QString &closing, const QDate &today);

// What the current item asks on `date`: SkontoBetrag within the
// cash-discount term (up to SkontoZahlziel), else Brutto.
double OpenItemDue(DbDataSet &items, const QDate &date);
// The 17 fields of OPADDBRUTTO for an invoiced order of "Verkauf" (an
// invoice form sends them when it prints); a "|" inside a value becomes "/".
QString OpenItemArguments(DbDataSet &order);

// The bus commands of the open items under the handler name "OP-LISTE":
// OPADDBRUTTO, OPBEZAHLT, OPADD, OPLOCATE and ZAHLIMPORT (a payment file
// loaded and booked in one go, for scripts and cron jobs). While a report
// preview runs (LivePrint false) they are left to the mask's base handling.
class TKalvo_OpenItems : public TAbstractHandler {
public:
    // Without a database the database module's is taken at each command.
    explicit TKalvo_OpenItems(DbDatabase *database = nullptr);
    ~TKalvo_OpenItems() override;

    // Today, for terms and booking lines; tests set their own.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // The 17 fields of OPADDBRUTTO separated by "|". False when the item
    // could not be stored; a paid item stays as it is (true).
    bool AddBrutto(const QString &arguments);
    // Invoice number | payment date | payment type | remark line.
    bool Bezahlt(const QString &arguments);
    // Creates the item when missing and stores it unchanged.
    bool Add(const QString &number);
    // Whether the item of the invoice exists.
    bool Locate(const QString &number);
    // Loads the payment file and books it; the summary is logged.
    bool ImportFile(const QString &fileName, QString *summary);

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

private:
    DbDatabase *database() const;
    // The item table, open, with the store hook.
    DbTable *items();
    bool mayChange(const QString &command);

    DbDatabase *database_;
    std::unique_ptr<DbTable> items_;
    DbSubscription storeHook_;
};

// The open-items service while it lives; null before and after.
TKalvo_OpenItems *OpenItems();
