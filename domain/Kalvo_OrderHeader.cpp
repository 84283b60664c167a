/*
 * Applies the rules of the sales order header in table "Verkauf": defaults for a new order,
 * cleaning and duplicate checks of the customer's order number, reactions to a changed field,
 * steps before a store, the default print form and line colours. ApplyOrderFieldChange compares
 * the order against a map that RepricingFieldsOf took from the stored order, to decide whether the
 * lines need repricing. TKalvo_OrderHandler registers under "Verkauf" and answers BEZAHLT by
 * locating the order and passing it to the ETVerkauf helper's MarkPaid. It keeps one order table
 * between commands and rebuilds it only when the database changes.
 */
#include "domain/Kalvo_OrderHeader.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DBFunctionsTables.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OrderTotals.h"
#include "domain/Kalvo_Stammdaten.h"

namespace {

// The fields whose text, once it differs from the stored text, makes ApplyOrderFieldChange ask for
// repricing; RepricingFieldsOf snapshots exactly these.
const QStringList kRepricingFields = {QStringLiteral("Preisgruppe"), QStringLiteral("Offerte"),
                                      QStringLiteral("KundenNummer"), QStringLiteral("RechnungSprache"),
                                      QStringLiteral("RechnungKeineMwst")};

// Writes only when the set has the field; an absent column is skipped without an error.
void Put(DbDataSet &set, const QString &name, const QVariant &value)
{
    if (DbField *field = set.findField(name))
        field->setValue(value);
}

// An absent field reads as an empty string, so comparisons treat absent and empty alike.
QString Text(const DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field ? field->asString() : QString();
}

// Case-insensitive comparison with a Latin-1 literal, used for commands, field names and
// EingangsArt values.
bool Is(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void ApplyNewOrder(DbDataSet &order, DbDatabase &database)
{
    Put(order, QStringLiteral("AuftragNummer"), GetStammWert(database, QStringLiteral("VerkaufAuftragNr"), true, true));
    Put(order, QStringLiteral("BelegArt"), QStringLiteral("VK"));
    Put(order, QStringLiteral("MwstSatz"), GetStammZahl(database, QStringLiteral("Mwst1")));
    Put(order, QStringLiteral("MwstSatz2"), GetStammZahl(database, QStringLiteral("Mwst2")));
}

QString CleanCustomerOrderNumber(const QString &number)
{
    return RemoveChars(number, QStringLiteral(" -/%$§:,."));
}

bool NeedsCustomerOrderNumber(const QString &kundenAuftragNr, const QString &eingangsArt, const QString &internetKey)
{
    // Nothing is required when a number is already there or no internet key is given; an empty key
    // would otherwise match an empty word.
    if (!kundenAuftragNr.trimmed().isEmpty() || internetKey.trimmed().isEmpty())
        return false;
    const QStringList words = WordList(eingangsArt, QStringLiteral(" /[]"));
    return std::any_of(words.begin(), words.end(), [&](const QString &w) {
        return w.trimmed().compare(internetKey.trimmed(), Qt::CaseInsensitive) == 0;
    });
}

QString DuplicateCustomerOrderWarning(DbDatabase &database, const QString &kundenAuftragNr, bool newOrder)
{
    const QString cleaned = CleanCustomerOrderNumber(kundenAuftragNr);
    bool isNumber = false;
    const qlonglong value = cleaned.toLongLong(&isNumber);
    // A cleaned text that is not a number above 0, such as "ABC" or "0", gives no warning and runs
    // no query.
    if (!isNumber || value <= 0)
        return QString();
    DbQuery query(&database);
    query.setSql(
        QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1")
            .arg(QuoteSqlIdentifier(QStringLiteral("AuftragNummer")), QuoteSqlIdentifier(QStringLiteral("LieferName")),
                 QuoteSqlIdentifier(QStringLiteral("Verkauf")), QuoteSqlIdentifier(QStringLiteral("KundenAuftragNr"))));
    // The cleaned text is bound, so it matches only stored numbers that are in cleaned form.
    query.setParams({cleaned});
    // A query that fails to open gives no warning instead of an error.
    if (!query.open())
        return QString();
    QStringList orders;
    for (query.first(); !query.eof(); query.next())
        orders << Text(query, QStringLiteral("AuftragNummer")) + QStringLiteral(" / ") +
                      Text(query, QStringLiteral("LieferName"));
    // A stored order finds its own row, so one row is allowed; a new order has no row yet, so any
    // row is a duplicate. For example, two rows for a stored order produce a warning that lists
    // both.
    if (orders.size() <= (newOrder ? 0 : 1))
        return QString();
    return MessageText(20050, cleaned + QLatin1Char(';') + orders.join(QLatin1Char('\n')));
}

QHash<QString, QString> RepricingFieldsOf(const DbDataSet &order)
{
    QHash<QString, QString> stored;
    for (const QString &name : kRepricingFields)
        stored.insert(name, Text(order, name));
    return stored;
}

bool ApplyOrderFieldChange(DbDataSet &order, DbDatabase &database, const QString &field,
                           const QHash<QString, QString> &stored)
{
    if (Is(field, "REPSTATUS")) {
        const QString status = Text(order, field);
        // A status such as "3 - offen" is cut at the first " -" to "3"; a status without " -"
        // stays unchanged.
        const qsizetype dash = status.indexOf(QStringLiteral(" -"));
        if (dash >= 0)
            Put(order, field, status.left(dash));
    }
    if (Is(field, "KundenAuftragNr"))
        Put(order, field, CleanCustomerOrderNumber(Text(order, field)));
    if (Is(field, "RechnungKeineMwst")) {
        Put(order, QStringLiteral("MwstSatz"), GetStammZahl(database, QStringLiteral("Mwst1")));
        Put(order, QStringLiteral("MwstSatz2"), GetStammZahl(database, QStringLiteral("Mwst2")));
    }
    // Without the helper, default settings supply the standard price group.
    const TETVerkaufSettings settings = ETVerkauf() ? ETVerkauf()->Settings() : TETVerkaufSettings();
    // The totals are recomputed after every field change, not only after price-related ones.
    ApplyOrderTotals(order, database, settings.StandardPreisgruppe);
    // A Preisgruppe change always asks for repricing, even when the group was set back to its
    // stored value.
    if (Is(field, "Preisgruppe"))
        return true;
    const QHash<QString, QString> now = RepricingFieldsOf(order);
    return std::any_of(kRepricingFields.begin(), kRepricingFields.end(),
                       [&](const QString &name) { return now.value(name) != stored.value(name); });
}

void ApplyOrderBeforeStore(DbDataSet &order, TETVerkauf &helper, bool newOrder, const QString &storedTrackingNumber)
{
    if (newOrder)
        helper.ReapplyStatus(&order);
    if (Text(order, QStringLiteral("LieferName")).trimmed().isEmpty())
        helper.SetDeliveryAddress(&order, QString(), true);
    helper.CopySecondNames(&order, QStringLiteral("Rechnungname,Liefername,AuftragName"));
    // A missing ShopAuftrag field counts as no shop order.
    const bool shop =
        order.findField(QStringLiteral("ShopAuftrag")) && order.findField(QStringLiteral("ShopAuftrag"))->asBoolean();
    // New orders skip this step; a stored shop order is flagged only when its tracking text
    // differs from the one passed in.
    if (!newOrder && shop && Text(order, QStringLiteral("ShopTrackingNumber")) != storedTrackingNumber)
        Put(order, QStringLiteral("ShopUpdate"), true);
}

QString DefaultPrintForm(bool rechnungKeineMwst, const QString &eingangsArt)
{
    // No VAT takes precedence over any EingangsArt.
    if (rechnungKeineMwst)
        return QStringLiteral("05-Proforma Rechnung o. MWSt.");
    const QString art = eingangsArt.trimmed();
    // "per Webshop/Vorkasse" counts as prepaid and gives the 02 form, while "per Webshop/Rechnung"
    // gives an empty form.
    const bool prepaid =
        Is(art, "per Internet/Postfinance") || Is(art, "per Internet/paypal") ||
        (art.startsWith(QLatin1String("per Webshop/"), Qt::CaseInsensitive) && !Is(art, "per Webshop/Rechnung"));
    return prepaid ? QStringLiteral("02-Proforma Rechnung m. MWSt.") : QString();
}

LineColours LineColours::Read()
{
    LineColours colours;
    tZeb_IniFile *ini = MainIniFile();
    // Without a program INI the struct defaults remain.
    if (!ini)
        return colours;
    const QString section = QStringLiteral("ET-Verkauf");
    colours.sonderpreis = ini->ReadString(section, QStringLiteral("COLOR-Sonderpreis"), colours.sonderpreis);
    colours.highlightSonderpreis = ini->ReadBool(section, QStringLiteral("HighLight-SonderPreis"), true);
    colours.abholer = ini->ReadString(section, QStringLiteral("COLOR-abholer"), colours.abholer);
    // The pick-up article comes from [WEBOrders], not from [ET-Verkauf].
    colours.pickUpArticle =
        ini->ReadString(QStringLiteral("WEBOrders"), QStringLiteral("PickUpArticle"), colours.pickUpArticle);
    return colours;
}

QString LineColour(const LineColours &colours, bool sonderpreis, const QString &artikelnummer)
{
    // The pick-up article takes precedence over a special price, and an empty pickUpArticle never
    // matches.
    if (!colours.pickUpArticle.isEmpty() &&
        artikelnummer.trimmed().compare(colours.pickUpArticle, Qt::CaseInsensitive) == 0)
        return colours.abholer;
    return sonderpreis && colours.highlightSonderpreis ? colours.sonderpreis : QString();
}

TKalvo_OrderHandler::TKalvo_OrderHandler(DbDatabase *database) : database_(database)
{
    RegisterHandler(QStringLiteral("Verkauf"));
}

TKalvo_OrderHandler::~TKalvo_OrderHandler()
{
    ::UnregisterHandler(this);
    // The handler is unregistered before its table is released, so no command reaches it after the
    // table is gone.
    orders_.reset();
}

bool TKalvo_OrderHandler::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Other commands return false and remain unhandled here.
    if (!Is(command, "BEZAHLT"))
        return false;
    const QStringList words = WordList(parameters, QStringLiteral(" |,"));
    // SAMMELRECH found among the words separated by blanks, "|" or "," returns false, so the order
    // mask handles the command.
    if (std::any_of(words.begin(), words.end(), [](const QString &w) { return Is(w, "SAMMELRECH"); }))
        return false;
    DbDatabase *db = database_;
    // Falls back to the data module's database, but only when it is open; without a database the
    // command is left unhandled.
    if (!db) {
        TDBM *module = DBM();
        db = module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
    }
    if (!db)
        return false;
    const QStringList fields = parameters.split(QLatin1Char('|'));
    const QString number = fields.value(0).trimmed();
    // The cached table is replaced when the database changes, so it never points at another
    // database.
    if (!orders_ || orders_->database() != db) {
        orders_ = std::make_unique<DbTable>(db);
        orders_->setTableName(QStringLiteral("Verkauf"));
    }
    DbTable &orders = *orders_;
    // A table that fails to open and an unknown number both show 2309 and answer FALSE, yet return
    // true because the command was handled.
    if ((!orders.isOpen() && !orders.open()) || !orders.locate({QStringLiteral("AuftragNummer")}, {number}, false)) {
        ShowError(2309, number);
        result = QStringLiteral("FALSE");
        return true;
    }
    // A date and a payment type may follow the number (an item that became
    // paid sends them); without a date the marking changes nothing.
    TETVerkauf *helper = ETVerkauf();
    // Field 1 is the date and field 2 the payment type; missing fields come through as empty
    // strings from value().
    const bool booked = helper && helper->MarkPaid(&orders, QString(), QString(), fields.value(1).trimmed(),
                                                   std::nullopt, fields.value(2).trimmed());
    // Tables are refreshed only after a successful marking.
    if (booked)
        RefreshTables(db, &orders);
    result = booked ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return true;
}

QString TKalvo_OrderHandler::Help(int) const
{
    return QStringLiteral("BEZAHLT AuftragNummer[|...]");
}
