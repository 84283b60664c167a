/*
 * Keeps the open-items list (OPListe): one entry per invoice, with amounts owed and received and a
 * payment status. A before-post hook recomputes tax, gross, rest, status and paid date from the
 * raw values, so the commands write amounts, dates, types and remarks and then post.
 * TKalvo_OpenItems registers as "OP-LISTE", and OpenItems() returns the handler constructed last.
 * It opens the table on first use and attaches the hook again when the database changes. Free
 * functions such as AddOpenItem and BookOpenItem work on any items data set and are used by the
 * handler's commands.
 */
#include "domain/Kalvo_OpenItems.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_Rounding.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsEdit.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/Zeb_TableSettings.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "data/engine/Zeb_DbTransaction.h"
#include "domain/Kalvo_PaymentImport.h"
#include "domain/Kalvo_Stammdaten.h"
#include "reports/ReportLink.h"

#include <QRegularExpression>

namespace {

// Set by the constructor. The destructor clears it only when it still points to the object being
// destroyed.
TKalvo_OpenItems *globalService = nullptr;

const QString kSettings = QStringLiteral("SETTINGS");
const QString kItems = QStringLiteral("OPListe");
const QString kNumber = QStringLiteral("RechnungNr");

bool Is(const QString &a, const char *b)
{
    // Case-insensitive comparison, as used for command names.
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A missing field counts as success, so the && chains also work on tables without that column;
// only a failed setValue ends a chain.
bool Put(DbDataSet &set, const QString &name, const QVariant &value)
{
    DbField *field = set.findField(name);
    return !field || field->setValue(value);
}

// A missing field or a null value reads as 0.0.
double Number(DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field && !field->isNull() ? field->asFloat() : 0.0;
}

QDate DateOf(DbDataSet &set, const QString &name)
{
    // A missing field or a null value gives an invalid date.
    DbField *field = set.findField(name);
    return field && !field->isNull() ? field->asDate() : QDate();
}

// The fields of a command: "|"-separated, each trimmed, at least `count`.
QStringList ArgumentFields(const QString &arguments, int count)
{
    // With count 4, "R1| A2" gives "R1", "A2", "" and "".
    QStringList fields = arguments.split(QLatin1Char('|'));
    for (QString &field : fields)
        field = field.trimmed();
    while (fields.size() < count)
        fields << QString();
    return fields;
}

QDate ParseDate(const QString &text)
{
    const TDateTime serial = DateFromText(text.trimmed());
    // A negative serial from DateFromText means the text was not a date, which gives an invalid
    // QDate.
    return serial < 0 ? QDate() : FromDateSerial(serial).date();
}

// A master-data number of days with its default for a missing value.
int MasterDays(DbDatabase &database, const QString &key, int def)
{
    // An empty master value gives def, and so does a value that is not a number. For example, a
    // missing ZAHLZIEL gives 14.
    const QString value = GetStammWert(database, key).trimmed();
    return value.isEmpty() ? def : TextToInt(value, def);
}

QString AppendLine(const QString &memo, const QString &line)
{
    // The first line has no leading newline; each later line goes below the memo.
    return memo.isEmpty() ? line : memo + QLatin1Char('\n') + line;
}

} // namespace

OpenItemCodes OpenItemCodes::Read(tZeb_IniFile *settings)
{
    OpenItemCodes codes;
    // Without an INI, every code keeps the struct's default. The same holds for each [SETTINGS]
    // key that is missing.
    if (!settings)
        return codes;
    codes.open = settings->ReadString(kSettings, QStringLiteral("Status-OP"), codes.open);
    codes.paid = settings->ReadString(kSettings, QStringLiteral("Status-BE"), codes.paid);
    codes.partly = settings->ReadString(kSettings, QStringLiteral("Status-OPT"), codes.partly);
    codes.special = settings->ReadString(kSettings, QStringLiteral("Status-Sonder"), codes.special);
    return codes;
}

OpenItemCodes OpenItemCodes::Of(const DbDataSet *items)
{
    // No data set, or a data set without table settings, gives the default codes.
    tIniVarFile *settings = items ? GetTableSettings(items) : nullptr;
    return Read(settings ? settings->MainFile() : nullptr);
}

double ReceivedAmount(const QString &zahlbetrag)
{
    // Zahlbetrag can hold several amounts separated by ";" or whitespace. They are summed in
    // cents, so 10 and 5.5 give 15.5.
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    qint64 cents = 0;
    for (const QString &amount : zahlbetrag.split(separators, Qt::SkipEmptyParts))
        cents += ToCents(TextToDecimal(amount, 0.0));
    return double(cents) / 100.0;
}

OpenItemAmounts ComputeOpenItem(OpenItemAmounts item, const OpenItemCodes &codes, const QDate &today)
{
    // Tax and gross are derived only from a non-zero net: 19 percent on 100.00 gives 19.00 tax and
    // 119.00 gross. With zero net, the stored gross stands.
    if (ToCents(item.netto) != 0) {
        item.mwstbetrag = RoundDec(item.mwstSatz / 100.0 * item.netto, 2);
        item.brutto = RoundDec(item.mwstbetrag + item.netto, 2);
    }
    // "Received" means Zahlbetrag is not blank. Without a payment the paid date is cleared; with
    // one, a missing date becomes today.
    const bool received = !item.zahlbetrag.trimmed().isEmpty();
    if (!received)
        item.bezahltDatum = QDate();
    else if (!item.bezahltDatum.isValid())
        item.bezahltDatum = today;
    // Gross 119.00 with a discount amount of 115.43: paying 115.43 on or before SkontoZahlziel
    // leaves 0, and paying it later leaves 3.57. A discount percent of 0.01 or less never applies
    // the discount.
    double due = item.brutto;
    if (item.skontoProzent > 0.01 && item.bezahltDatum.isValid() && item.skontoZahlziel.isValid() &&
        item.bezahltDatum <= item.skontoZahlziel)
        due = item.skontoBetrag;
    // Compared in cents: 0.10 + 0.20 received on 0.30 leaves nothing.
    const qint64 rest = ToCents(due) - ToCents(ReceivedAmount(item.zahlbetrag));
    item.restbetrag = double(rest) / 100.0;
    // The special status is kept as it is, though the rest is still updated.
    if (item.zahlStatus.compare(codes.special, Qt::CaseInsensitive) == 0)
        return item;
    // A positive rest is partly paid with a payment and open without one. Zero or a negative rest
    // (overpaid) counts as paid, with a date.
    if (rest > 0) {
        item.zahlStatus = received ? codes.partly : codes.open;
    } else {
        item.zahlStatus = codes.paid;
        if (!item.bezahltDatum.isValid())
            item.bezahltDatum = today;
    }
    return item;
}

DbSubscription AttachOpenItemStoreHook(DbDataSet &items, std::function<QDate()> today)
{
    // An empty clock falls back to the current date. The caller must keep the returned
    // subscription for as long as the hook should apply.
    if (!today)
        today = [] { return QDate::currentDate(); };
    return items.events.beforePost.subscribe([today](DbDataSet &set) {
        OpenItemAmounts item;
        item.netto = Number(set, QStringLiteral("Netto"));
        item.mwstSatz = Number(set, QStringLiteral("MwstSatz"));
        item.mwstbetrag = Number(set, QStringLiteral("Mwstbetrag"));
        item.brutto = Number(set, QStringLiteral("Brutto"));
        item.skontoProzent = Number(set, QStringLiteral("SkontoProzent"));
        item.skontoBetrag = Number(set, QStringLiteral("SkontoBetrag"));
        item.skontoZahlziel = DateOf(set, QStringLiteral("SkontoZahlziel"));
        item.zahlbetrag = GetFieldText(&set, QStringLiteral("Zahlbetrag"));
        item.zahlStatus = GetFieldText(&set, QStringLiteral("ZahlStatus"));
        item.bezahltDatum = DateOf(set, QStringLiteral("BezahltDatum"));
        const OpenItemAmounts stored = ComputeOpenItem(item, OpenItemCodes::Of(&set), today());
        // Tax and gross are overwritten only for a non-zero net, so entries kept gross-only keep
        // their gross. This chain does not affect the hook's return value.
        if (ToCents(item.netto) != 0)
            Put(set, QStringLiteral("Mwstbetrag"), stored.mwstbetrag) &&
                Put(set, QStringLiteral("Brutto"), stored.brutto);
        // The hook answers whether rest, status and paid date could be written; an invalid paid
        // date is written as null.
        return Put(set, QStringLiteral("Restbetrag"), stored.restbetrag) &&
               Put(set, QStringLiteral("ZahlStatus"), stored.zahlStatus) &&
               Put(set, QStringLiteral("BezahltDatum"),
                   stored.bezahltDatum.isValid() ? QVariant(stored.bezahltDatum) : QVariant());
    });
}

QString AmountText(double amount)
{
    // Always two decimals, so 3.456 gives "3.46".
    return QString::number(RoundDec(amount, 2), 'f', 2);
}

QString BookingLine(const QDate &date, double amount, const QString &currency, const QString &user,
                    const QString &closing)
{
    // The columns are the date, the amount right-justified to 10, the currency, two spaces, the
    // user padded to 10, then the closing text; 5.5 gives "      5.50".
    return date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') + AmountText(amount).rightJustified(10) +
           QLatin1Char(' ') + currency + QStringLiteral("  ") + user.leftJustified(10) + closing;
}

QString BookingLine(const QDate &date, double amount, const QString &closing)
{
    // The currency comes from the program settings and the user from the process identity.
    return BookingLine(date, amount, Settings().currency, Identity().userName, closing);
}

QString OpenItemColourKey(const QString &zahlStatus, double restbetrag)
{
    // A negative rest (overpaid) selects "Color-BEU" whatever the status; otherwise the key is
    // "Color-" plus the status.
    return QStringLiteral("Color-") + (ToCents(restbetrag) < 0 ? QStringLiteral("BEU") : zahlStatus);
}

QString OpenItemColour(tZeb_IniFile *settings, const QString &zahlStatus, double restbetrag)
{
    // Without an INI, or without the key, the default is clHighLight for an overpaid entry and
    // clWindow for any other.
    const QString def = ToCents(restbetrag) < 0 ? QStringLiteral("clHighLight") : QStringLiteral("clWindow");
    return settings ? settings->ReadString(kSettings, OpenItemColourKey(zahlStatus, restbetrag), def) : def;
}

int PaymentTermDays(int invoiceDays, int masterDays, int customerDays)
{
    // The longest term wins: invoice 10, master 14 and customer 30 give 30 days.
    return std::max({invoiceDays, masterDays, customerDays});
}

TKalvo_OpenItems *OpenItems()
{
    return globalService;
}

TKalvo_OpenItems::TKalvo_OpenItems(DbDatabase *database) : database_(database)
{
    globalService = this;
    // The handler registers under "OP-LISTE" and becomes what OpenItems() returns.
    RegisterHandler(QStringLiteral("OP-LISTE"));
}

TKalvo_OpenItems::~TKalvo_OpenItems()
{
    ::UnregisterHandler(this);
    if (globalService == this)
        globalService = nullptr;
}

DbDatabase *TKalvo_OpenItems::database() const
{
    // A database given at construction wins; otherwise the module's database is used only while it
    // is open.
    if (database_)
        return database_;
    TDBM *module = DBM();
    return module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
}

DbTable *TKalvo_OpenItems::items()
{
    DbDatabase *db = database();
    if (!db)
        return nullptr;
    // The table is created once per database. The old hook is released before its table is
    // replaced, and the new hook dates payments with the handler's Today().
    if (!items_ || items_->database() != db) {
        storeHook_.reset();
        items_ = std::make_unique<DbTable>(db);
        items_->setTableName(kItems);
        storeHook_ = AttachOpenItemStoreHook(*items_, [this] { return Today(); });
    }
    // A failed open shows message 11010 and answers null; the next call tries to open again.
    if (!items_->isOpen() && !items_->open()) {
        ShowError(11010, kItems);
        return nullptr;
    }
    return items_.get();
}

bool TKalvo_OpenItems::Locate(const QString &number)
{
    DbTable *table = items();
    // A blank number never locates, so the current record stays where it was.
    return table && !number.trimmed().isEmpty() && table->locate({kNumber}, {number.trimmed()}, false);
}

bool TKalvo_OpenItems::Add(const QString &number)
{
    DbTable *table = items();
    if (!table || number.trimmed().isEmpty())
        return false;
    // An existing entry is posted unchanged and a new one gets only its number. Posting runs the
    // hook, which recomputes the entry. The message is shown in both cases, and the answer is
    // still true.
    if (Locate(number)) {
        if (!DatasetEdit(table))
            return false;
    } else if (!table->insert() || !Put(*table, kNumber, number.trimmed())) {
        table->cancel();
        return false;
    }
    if (!DatasetPost(table)) {
        table->cancel();
        return false;
    }
    ShowError(0, QStringLiteral("OPADD (Update) - wird nicht unterstützt"));
    return true;
}

bool AddOpenItem(DbTable &items, const QString &arguments, const QDate &today)
{
    DbTable *table = &items;
    DbDatabase *db = items.database();
    // Field order: number, order, invoice date, document type, customer, name, street, place, name
    // 2, gross, discount amount, discount percent, payment days, discount days, payment amount,
    // price group, language.
    const QStringList f = ArgumentFields(arguments, 17);
    const QString number = f[0];
    if (number.isEmpty())
        return false;
    const OpenItemCodes codes = OpenItemCodes::Of(table);
    if (table->locate({kNumber}, {number}, false)) {
        const QString status = GetFieldText(table, QStringLiteral("ZahlStatus"));
        // An entry with a non-zero gross that is paid, partly paid or special is only logged and
        // left unchanged. The answer is true, so the caller does not treat it as a failure.
        if (ToCents(Number(*table, QStringLiteral("Brutto"))) != 0 &&
            (status.compare(codes.paid, Qt::CaseInsensitive) == 0 ||
             status.compare(codes.partly, Qt::CaseInsensitive) == 0 ||
             status.compare(codes.special, Qt::CaseInsensitive) == 0)) {
            Log(0,
                QStringLiteral("OP-Liste nicht aktualisiert (OPADDBRUTTO): Auftrag:%1  Rechnung:%2  Zahlstatus:%3")
                    .arg(f[1], number, status),
                LOG_WARNING);
            return true;
        }
        if (!DatasetEdit(table))
            return false;
    } else if (!table->insert()) {
        return false;
    }

    const QDate invoiceDate = ParseDate(f[2]);
    bool ok =
        Put(*table, kNumber, number) && Put(*table, QStringLiteral("AuftragNummer"), f[1]) &&
        Put(*table, QStringLiteral("RechnungDatum"), invoiceDate.isValid() ? QVariant(invoiceDate) : QVariant()) &&
        Put(*table, QStringLiteral("BelegArt"), f[3]) && Put(*table, QStringLiteral("RechnungKundenNr"), f[4]) &&
        Put(*table, QStringLiteral("RechnungName"), f[5]) && Put(*table, QStringLiteral("RechnungStrasse"), f[6]) &&
        Put(*table, QStringLiteral("RechnungOrt"), f[7]) && Put(*table, QStringLiteral("RechnungName2"), f[8]) &&
        Put(*table, QStringLiteral("Preisgruppe"), f[15]) && Put(*table, QStringLiteral("Sprache"), f[16]);
    // From dunning level 1 on, only the address fields are updated; amounts, due dates and
    // accounts keep their values.
    if (ok && GetFieldInteger(table, QStringLiteral("Mahnstufe")) > 0) {
        Log(0,
            QStringLiteral("<OPAddBrutto> RechNr:") + number +
                QStringLiteral(" Mahnstufe>0, Beträge und Zahlziel wurden nicht geändert"),
            LOG_WARNING);
    } else if (ok) {
        const double brutto = TextToDecimal(f[9], 0.0);
        const double skontoProzent = TextToDecimal(f[11], 0.0);
        // A discount percent below 0.01 makes the discount amount equal to the gross and the
        // discount date equal to the due date.
        const double skontoBetrag = skontoProzent < 0.01 ? brutto : TextToDecimal(f[10], 0.0);
        int customerDays = 0;
        // Without a customer number, or with an unknown one, the customer's days are 0 and the
        // accounts and dunning block stay null.
        QVariantList account{QVariant(), QVariant(), QVariant()};
        if (!f[4].isEmpty()) {
            DbQuery customer(db);
            customer.setSql(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                                .arg(QuoteSqlIdentifier(QStringLiteral("ZahlZiel")),
                                     QuoteSqlIdentifier(QStringLiteral("BuchhaltKonto")),
                                     QuoteSqlIdentifier(QStringLiteral("BuchhaltGegenKonto")),
                                     QuoteSqlIdentifier(QStringLiteral("Mahnsperre")),
                                     QuoteSqlIdentifier(QStringLiteral("Adressen")),
                                     QuoteSqlIdentifier(QStringLiteral("KundenNummer"))));
            customer.setParams({f[4]});
            if (customer.open() && !customer.isEmpty()) {
                customerDays = int(customer.values().value(0).toLongLong());
                account = {customer.values().value(1), customer.values().value(2), customer.values().value(3)};
            }
        }
        // The given days 10, a missing master value (14) and customer days 30 give a due date of
        // invoice date plus 30. An invalid invoice date leaves both dates null.
        const int days =
            PaymentTermDays(TextToInt(f[12], 0), MasterDays(*db, QStringLiteral("ZAHLZIEL"), 14), customerDays);
        // The discount term ignores the customer and takes the longer of the given days and the
        // master ZAHLZIELSKONTO (default 7).
        const int skontoDays =
            skontoProzent < 0.01 ? days
                                 : std::max(TextToInt(f[13], 0), MasterDays(*db, QStringLiteral("ZAHLZIELSKONTO"), 7));
        ok = Put(*table, QStringLiteral("Brutto"), brutto) &&
             Put(*table, QStringLiteral("SkontoBetrag"), skontoBetrag) &&
             Put(*table, QStringLiteral("SkontoProzent"), skontoProzent) &&
             Put(*table, QStringLiteral("Zahlziel"),
                 invoiceDate.isValid() ? QVariant(invoiceDate.addDays(days)) : QVariant()) &&
             Put(*table, QStringLiteral("SkontoZahlziel"),
                 invoiceDate.isValid() ? QVariant(invoiceDate.addDays(skontoDays)) : QVariant()) &&
             Put(*table, QStringLiteral("Konto"), account[0]) &&
             Put(*table, QStringLiteral("GegenKonto"), account[1]) &&
             Put(*table, QStringLiteral("Mahnsperre"), account[2].isNull() ? QVariant(false) : account[2]) &&
             Put(*table, QStringLiteral("Zahlbetrag"), f[14]);
        // A payment amount given with the line appends a booking line dated today with the
        // discount amount.
        if (ok && !f[14].isEmpty())
            ok = Put(*table, QStringLiteral("Bemerkung"),
                     AppendLine(GetFieldText(table, QStringLiteral("Bemerkung")),
                                BookingLine(today, skontoBetrag, QStringLiteral(" Buchung über Paypal"))));
    }
    // Any failed write or post shows the table's last error, cancels the edit and answers false.
    if (!ok || !DatasetPost(table)) {
        ShowError(0, QStringLiteral("OPADDBRUTTO;") + table->lastError().message());
        table->cancel();
        return false;
    }
    return true;
}

double OpenItemDue(DbDataSet &items, const QDate &date)
{
    const QDate until = DateOf(items, QStringLiteral("SkontoZahlziel"));
    // The discount amount is due only when the table has that field and the date is valid and on
    // or before SkontoZahlziel; otherwise the gross is due.
    if (items.findField(QStringLiteral("SkontoBetrag")) && until.isValid() && date.isValid() && date <= until)
        return Number(items, QStringLiteral("SkontoBetrag"));
    return Number(items, QStringLiteral("Brutto"));
}

QString OpenItemArguments(DbDataSet &order)
{
    // "|" inside a text becomes "/" so that it cannot shift the fields AddOpenItem splits.
    const auto text = [&order](const char *name) {
        return GetFieldText(&order, QLatin1String(name)).replace(QLatin1Char('|'), QLatin1Char('/'));
    };
    const QDate invoiceDate = DateOf(order, QStringLiteral("RechDatum"));
    // This builds the 17 fields AddOpenItem reads. The postal code and place share field 8, and
    // the payment amount (field 15) stays empty.
    return QStringList{text("RechnungNr"),
                       text("AuftragNummer"),
                       invoiceDate.isValid() ? invoiceDate.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                       text("BelegArt"),
                       text("KundenNummer"),
                       text("RechnungName"),
                       text("RechnungStrasse"),
                       (text("RechnungPlz") + QLatin1Char(' ') + text("RechnungOrt")).trimmed(),
                       text("RechnungName2"),
                       AmountText(Number(order, QStringLiteral("Brutto"))),
                       AmountText(Number(order, QStringLiteral("SkontoBetrag"))),
                       QString::number(Number(order, QStringLiteral("SkontoProzent"))),
                       text("Zahlziel"),
                       text("SkontoZahlziel"),
                       QString(),
                       text("Preisgruppe"),
                       text("RechnungSprache")}
        .join(QLatin1Char('|'));
}

bool TKalvo_OpenItems::AddBrutto(const QString &arguments)
{
    DbTable *table = items();
    // Entries added through the handler date their payment lines with its Today().
    return table && AddOpenItem(*table, arguments, Today());
}

bool BookOpenItem(DbDataSet &items, double amount, const QDate &date, const QString &paymentType,
                  const QString &closing, const QDate &today)
{
    DbDataSetState previous = DbDataSetState::Browse;
    // A locked record answers false without any change.
    if (RecordIsLocked(&items, true) || !DatasetEdit(&items, &previous))
        return false;
    // The hook recomputes rest and status on post. The payment type is written only when given,
    // and the booking line is dated today, not with the payment date.
    const bool ok =
        Put(items, QStringLiteral("Zahlbetrag"), AmountText(amount)) &&
        Put(items, QStringLiteral("BezahltDatum"), date.isValid() ? QVariant(date) : QVariant()) &&
        (paymentType.isEmpty() || Put(items, QStringLiteral("Zahlart"), paymentType)) &&
        Put(items, QStringLiteral("Bemerkung"),
            AppendLine(GetFieldText(&items, QStringLiteral("Bemerkung")), BookingLine(today, amount, closing)));
    if (!ok || !DatasetPost(&items)) {
        ShowError(0, QStringLiteral("Zahlung;") + items.lastError().message());
        items.cancel();
        return false;
    }
    return true;
}

// The arguments are number|date|type|remark. Paid or special entries answer true without any
// change.
bool TKalvo_OpenItems::Bezahlt(const QString &arguments)
{
    DbTable *table = items();
    if (!table)
        return false;
    const QStringList f = ArgumentFields(arguments, 4);
    // An unknown invoice looks up its order in Verkauf only for the log message, then answers
    // false.
    if (!Locate(f[0])) {
        QString order;
        DbQuery query(database());
        query.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(QuoteSqlIdentifier(QStringLiteral("AuftragNummer")),
                              QuoteSqlIdentifier(QStringLiteral("Verkauf")), QuoteSqlIdentifier(kNumber)));
        query.setParams({f[0]});
        if (query.open() && !query.isEmpty())
            order = query.values().value(0).toString();
        Log(0, QStringLiteral("OP-Liste Rechnung nicht gefunden (OPBEZAHLT): Auftrag:%1  Rechnung:%2").arg(order, f[0]),
            LOG_WARNING);
        return false;
    }
    const OpenItemCodes codes = OpenItemCodes::Of(table);
    const QString status = GetFieldText(table, QStringLiteral("ZahlStatus"));
    if (status.compare(codes.paid, Qt::CaseInsensitive) == 0 || status.compare(codes.special, Qt::CaseInsensitive) == 0)
        return true;
    if (!DatasetEdit(table))
        return false;
    QDate paidOn = DateOf(*table, QStringLiteral("BezahltDatum"));
    const QDate given = ParseDate(f[1]);
    // A paid date already stored wins over the given one.
    if (!paidOn.isValid() && given.isValid())
        paidOn = given;
    const QDate skontoUntil = DateOf(*table, QStringLiteral("SkontoZahlziel"));
    const bool withinSkonto = paidOn.isValid() && skontoUntil.isValid() && paidOn <= skontoUntil;
    // The full amount due replaces Zahlbetrag, so a partly paid entry becomes paid. Gross 119.00
    // paid within the discount term gets the discount amount.
    const double amount =
        withinSkonto ? Number(*table, QStringLiteral("SkontoBetrag")) : Number(*table, QStringLiteral("Brutto"));
    bool ok = Put(*table, QStringLiteral("BezahltDatum"), paidOn.isValid() ? QVariant(paidOn) : QVariant()) &&
              Put(*table, QStringLiteral("Zahlbetrag"), AmountText(amount));
    if (ok && !f[2].isEmpty())
        ok = Put(*table, QStringLiteral("Zahlart"), f[2]);
    if (ok && !f[3].isEmpty())
        ok = Put(*table, QStringLiteral("Bemerkung"),
                 AppendLine(GetFieldText(table, QStringLiteral("Bemerkung")), f[3]));
    if (!ok || !DatasetPost(table)) {
        ShowError(0, QStringLiteral("OPBEZAHLT;") + table->lastError().message());
        table->cancel();
        return false;
    }
    return true;
}

bool TKalvo_OpenItems::ImportFile(const QString &fileName, QString *summary)
{
    DbTable *table = items();
    if (!table)
        return false;
    TKalvo_PaymentImport import(*table);
    // A file that does not load answers false, and nothing is booked or logged.
    if (!import.Load(fileName))
        return false;
    const PaymentBookingResult booked = import.Book();
    // The summary names the import and its status, followed by the booking result.
    const QString text = QStringLiteral("ZAHLIMPORT ") + import.ImportName() + QStringLiteral(": ") +
                         import.StatusText() + QStringLiteral("; ") + booked.Text();
    // Logged like every load of data, whoever sent the command.
    Log(0, text, LOG_START);
    if (summary)
        *summary = text;
    return true;
}

bool TKalvo_OpenItems::mayChange(const QString &command)
{
    DbTable *table = items();
    if (!table)
        return false;
    tIniVarFile *settings = GetTableSettings(table);
    // Edit rights are checked against the table's own settings INI. A denial is logged, and the
    // command then goes unhandled.
    if (CheckAccess(table, settings ? settings->MainFile() : nullptr, ACCESS_EDIT))
        return true;
    Log(0, command + QStringLiteral(": keine Berechtigung, die OP-Liste zu ändern"), LOG_WARNING);
    return false;
}

bool TKalvo_OpenItems::Execute(const QString &command, const QString &parameters, QString &result)
{
    const bool locate = Is(command, "OPLOCATE");
    const bool changes =
        Is(command, "OPADDBRUTTO") || Is(command, "OPBEZAHLT") || Is(command, "OPADD") || Is(command, "ZAHLIMPORT");
    // During a preview the commands belong to the mask's base handling.
    if (!(locate || changes) || !LivePrint())
        return false;
    // OPLOCATE needs no edit rights.
    if (locate) {
        result = Locate(parameters) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    }
    // Without rights the command is left unhandled rather than answered "FALSE".
    if (!mayChange(command))
        return false;
    bool done = false;
    if (Is(command, "OPADDBRUTTO"))
        done = AddBrutto(parameters);
    else if (Is(command, "OPBEZAHLT"))
        done = Bezahlt(parameters);
    else if (Is(command, "OPADD"))
        done = Add(parameters.trimmed());
    else
        done = ImportFile(parameters.trimmed(), &result);
    // ZAHLIMPORT answers with its summary text; the other commands answer "TRUE" or "FALSE".
    if (!Is(command, "ZAHLIMPORT"))
        result = done ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return true;
}

QString TKalvo_OpenItems::Help(int) const
{
    // The commands are separated by "|", and each one's fields are separated by "|" too.
    return QStringLiteral("OPADDBRUTTO RechnungNr|AuftragNummer|...(17 Felder)|OPBEZAHLT RechnungNr|Datum|Zahlart|"
                          "Bemerkung|OPADD RechnungNr|OPLOCATE RechnungNr|ZAHLIMPORT Datei");
}
