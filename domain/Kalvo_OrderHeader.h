#pragma once

#include "core/Zeb_MessageController.h"

#include <QHash>
#include <QString>
#include <memory>

class DbDataSet;
class DbDatabase;
class DbTable;
class TETVerkauf;

// The rules of the order header (table "Verkauf") that need no window.

// A new order: its number from the counter VerkaufAuftragNr, BelegArt "VK"
// and the VAT rates of the master data (Mwst1, Mwst2).
void ApplyNewOrder(DbDataSet &order, DbDatabase &database);

// The customer's order number without blanks and the characters
// - / % $ § : , and .
QString CleanCustomerOrderNumber(const QString &number);
// An internet order (a word of EingangsArt, split at blank, "/", "[" and
// "]", is `internetKey`) needs a customer order number.
bool NeedsCustomerOrderNumber(const QString &kundenAuftragNr, const QString &eingangsArt, const QString &internetKey);
// Warning 20050 when other orders carry the same number (more than none for
// a new order, more than one for a stored one): the number, ";" and one line
// "AuftragNummer / Liefername" per order. Empty when there are none or the
// cleaned number is not a number above 0. The number is bound.
QString DuplicateCustomerOrderWarning(DbDatabase &database, const QString &kundenAuftragNr, bool newOrder);

// After a confirmed change of `field`: the status typed by hand loses its
// remark, RechnungKeineMwst resets the VAT rates, the totals follow. True
// when the lines must be repriced after the next store: `Preisgruppe`
// changed, or one of Preisgruppe, Offerte, KundenNummer, RechnungSprache and
// RechnungKeineMwst differs from `stored` (field name -> stored text).
bool ApplyOrderFieldChange(DbDataSet &order, DbDatabase &database, const QString &field,
                           const QHash<QString, QString> &stored);
// The stored texts ApplyOrderFieldChange compares with.
QHash<QString, QString> RepricingFieldsOf(const DbDataSet &order);

// Before an order is stored: a new order applies its status again, an empty
// delivery name takes the delivery address, second names are filled and a
// stored web-shop order whose tracking number changed is marked for the shop.
void ApplyOrderBeforeStore(DbDataSet &order, TETVerkauf &helper, bool newOrder, const QString &storedTrackingNumber);

// The print form offered first: "05-Proforma Rechnung o. MWSt." without VAT,
// "02-Proforma Rechnung m. MWSt." for prepaid internet orders, else empty.
QString DefaultPrintForm(bool rechnungKeineMwst, const QString &eingangsArt);

// The colour a line is drawn in: COLOR-abholer for the pick-up article,
// COLOR-Sonderpreis for a special price when HighLight-SonderPreis is set,
// else empty. Read from [ET-Verkauf] and [WEBOrders] of the program INI.
struct LineColours {
    QString sonderpreis = QStringLiteral("clYellow");
    bool highlightSonderpreis = true;
    QString abholer = QStringLiteral("clOlive");
    QString pickUpArticle = QStringLiteral("WIRD");

    static LineColours Read();
};
QString LineColour(const LineColours &colours, bool sonderpreis, const QString &artikelnummer);

// BEZAHLT under the order table's name: "number[|date[|payment type]]"
// locates the order and marks it paid through the helper's payment marking,
// which changes nothing without a date. The answer is "TRUE" when the order
// was marked. An unknown number shows message 2309. With SAMMELRECH among
// the words the command is left to the order mask.
class TKalvo_OrderHandler : public TAbstractHandler {
public:
    explicit TKalvo_OrderHandler(DbDatabase *database = nullptr);
    ~TKalvo_OrderHandler() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

private:
    DbDatabase *database_;
    // The order table the marking moves and posts, opened once per database.
    std::unique_ptr<DbTable> orders_;
};
