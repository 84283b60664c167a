/*
 * Prices, books and sums the lines of a sales order. OrderLine::Read and Write move a line between
 * a data set and a plain struct; PriceOrderLine sets its special price or scale discount, amount
 * and gross profit; SumOrderLines and OrderSumsAssignment turn the stored lines into the header
 * assignment that UpdateOrderHeader applies. TKalvo_OrderLineService hooks a line table. An edit
 * snapshots the stored line. A post copies the header data, reverses the snapshot's booking, books
 * the new line (whose reply sets the backorder) and then prices it. A delete reverses the booking.
 * UPDATEMASTER commands rewrite the header sums, waiting while a bulk run is open.
 */
#include "domain/Kalvo_OrderLines.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Dialogs.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_ProcessIdentity.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTable.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_ETVerkauf.h"
#include "domain/Kalvo_OrderTotals.h"
#include "domain/Kalvo_Units.h"

#include <cmath>

namespace {

// The table the lines of an order are read from, and the name the service registers under.
const QString kLineTable = QStringLiteral("Verkauf-Artikel");

// A column the data set lacks reads as empty text here, 0 in Number and false in Flag, so
// OrderLine::Read works on the line table and on narrower queries alike.
QString Text(const DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field ? field->asString() : QString();
}

double Number(const DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field ? field->asFloat() : 0;
}

bool Flag(const DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field && field->asBoolean();
}

// A column the set lacks is skipped without error.
void Put(DbDataSet &set, const QString &name, const QVariant &value)
{
    if (DbField *field = set.findField(name))
        field->setValue(value);
}

// An empty or blank word never matches. Otherwise it is compared trimmed and case-insensitively
// against each entry WordList yields for the separators, so a line without an article group is
// never counted as shipping.
bool InList(const QString &word, const QString &list, const QString &separators)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return false;
    const QStringList entries = WordList(list, separators);
    return std::any_of(entries.begin(), entries.end(),
                       [&w](const QString &e) { return e.trimmed().compare(w, Qt::CaseInsensitive) == 0; });
}

// Full precision with a decimal point, as every station reads it back.
QString ProgramNumber(double value)
{
    // 'f' formatting always gives a decimal point. Trailing zeros and then the point are chopped
    // only while a point remains, so 100 gives "100.000000", then "100." and then "100" and stops;
    // 12.5 gives "12.5".
    QString text = QString::number(value, 'f', 6);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    // A tiny negative value such as -0.0000001 formats as "-0.000000" and chops to "-0", which is
    // written as "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString OrderNumberOf(const DbDataSet &set)
{
    return Text(set, QStringLiteral("AuftragNummer")).trimmed();
}

// A query that fails to open gives an empty list: zero sums for the header and Posnummer 10 for a
// new line.
QList<OrderLine> LinesOfOrder(DbDatabase &database, const QString &orderNumber)
{
    DbQuery query(&database);
    query.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                     .arg(QuoteSqlIdentifier(kLineTable), QuoteSqlIdentifier(QStringLiteral("AuftragNummer"))));
    query.setParams({orderNumber});
    QList<OrderLine> lines;
    if (!query.open())
        return lines;
    for (query.first(); !query.eof(); query.next())
        lines << OrderLine::Read(query);
    return lines;
}

} // namespace

// Menge and Rueckstand are truncated to int. The fields later compared as codes (article, scale
// group, price group, Berechnen, Buchung, customer) are trimmed here.
OrderLine OrderLine::Read(const DbDataSet &s)
{
    OrderLine l;
    l.auftragNummer = Text(s, QStringLiteral("AuftragNummer"));
    l.posnummer = Text(s, QStringLiteral("Posnummer"));
    l.artikelnummer = Text(s, QStringLiteral("Artikelnummer")).trimmed();
    l.artikelNummer2 = Text(s, QStringLiteral("ArtikelNummer2"));
    l.bezeichnung = Text(s, QStringLiteral("Bezeichnung"));
    l.beschreibung = Text(s, QStringLiteral("Beschreibung"));
    l.warengruppe = Text(s, QStringLiteral("Warengruppe"));
    l.einheit = Text(s, QStringLiteral("Einheit"));
    l.rabattgruppe = Text(s, QStringLiteral("Rabattgruppe")).trimmed();
    l.preisgruppe = Text(s, QStringLiteral("Preisgruppe")).trimmed();
    l.berechnen = Text(s, QStringLiteral("Berechnen")).trimmed();
    l.buchung = Text(s, QStringLiteral("Buchung")).trimmed();
    l.kundenNummer = Text(s, QStringLiteral("KundenNummer")).trimmed();
    l.kundenname = Text(s, QStringLiteral("Kundenname"));
    l.gewicht = Number(s, QStringLiteral("Gewicht"));
    l.einzelPreis = Number(s, QStringLiteral("EinzelPreis"));
    l.rabatt = Number(s, QStringLiteral("Rabatt"));
    l.steuersatz = Number(s, QStringLiteral("Steuersatz"));
    l.gesamtpreis = Number(s, QStringLiteral("Gesamtpreis"));
    l.matEK = Number(s, QStringLiteral("MatEK"));
    l.matEKErloes = Number(s, QStringLiteral("MatEK_Erloes"));
    l.menge = int(Number(s, QStringLiteral("Menge")));
    l.rueckstand = int(Number(s, QStringLiteral("Rueckstand")));
    l.gewichtSperren = Flag(s, QStringLiteral("GewichtSperren"));
    l.staffelpreis = Flag(s, QStringLiteral("Staffelpreis"));
    l.sonderpreis = Flag(s, QStringLiteral("Sonderpreis"));
    l.originalWare = Flag(s, QStringLiteral("OriginalWare"));
    l.offerte = Flag(s, QStringLiteral("Offerte"));
    return l;
}

// Only the columns that pricing, booking, header copying and the description default change are
// written back; Artikelnummer, Menge, Einheit and the like stay as the set holds them. Kundenname
// is cut to 80 characters.
void OrderLine::Write(DbDataSet &s) const
{
    Put(s, QStringLiteral("ArtikelNummer2"), artikelNummer2);
    Put(s, QStringLiteral("Beschreibung"), beschreibung);
    Put(s, QStringLiteral("Preisgruppe"), preisgruppe);
    Put(s, QStringLiteral("Buchung"), buchung);
    Put(s, QStringLiteral("KundenNummer"), kundenNummer);
    Put(s, QStringLiteral("Kundenname"), kundenname.left(80));
    Put(s, QStringLiteral("Gewicht"), gewicht);
    Put(s, QStringLiteral("EinzelPreis"), einzelPreis);
    Put(s, QStringLiteral("Rabatt"), rabatt);
    Put(s, QStringLiteral("Gesamtpreis"), gesamtpreis);
    Put(s, QStringLiteral("MatEK_Erloes"), matEKErloes);
    Put(s, QStringLiteral("Rueckstand"), rueckstand);
    Put(s, QStringLiteral("Sonderpreis"), sonderpreis);
    Put(s, QStringLiteral("Offerte"), offerte);
}

// An empty customer or article returns nothing without querying, as does a failed open or no
// matching row.
std::optional<SpecialPrice> FindSpecialPrice(DbDatabase &database, const QString &customer, const QString &article)
{
    if (customer.isEmpty() || article.isEmpty())
        return std::nullopt;
    DbQuery query(&database);
    query.setSql(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? AND %5 = ?")
                     .arg(QuoteSqlIdentifier(QStringLiteral("Sonderpreis")),
                          QuoteSqlIdentifier(QStringLiteral("KundenArtikelNummer")),
                          QuoteSqlIdentifier(QStringLiteral("Sonderpreisliste")),
                          QuoteSqlIdentifier(QStringLiteral("Kundennummer")),
                          QuoteSqlIdentifier(QStringLiteral("ArtikelNummer"))));
    query.setParams({customer, article});
    if (!query.open() || query.isEmpty())
        return std::nullopt;
    return SpecialPrice{Number(query, QStringLiteral("Sonderpreis")),
                        Text(query, QStringLiteral("KundenArtikelNummer"))};
}

// Digits are removed anywhere before the first word is taken: "250 g" gives "g", "1kg" gives "kg",
// "2 x 5 g" gives "x", and an empty unit gives empty text.
QString LineUnitWord(const QString &einheit)
{
    QString rest;
    for (const QChar c : einheit)
        if (!c.isDigit())
            rest += c;
    return rest.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

void PriceOrderLine(OrderLine &line, const LinePricing &pricing)
{
    // Only the quantity not on backorder is priced: Menge 10, Rueckstand 3 gives 7; a backorder of
    // 12 gives 0, never a negative quantity.
    const double q = std::max(line.menge - line.rueckstand, 0);
    const QString unit = LineUnitWord(line.einheit);
    const bool kilo = unit.compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0;
    // A KG line's weight is multiplied by 1000 (0.5 becomes 500) before the scale search and the
    // price; other units keep the weight as stored.
    double w = kilo ? line.gewicht * 1000 : line.gewicht;
    const bool piece = IsPieceUnit(unit, pricing.pieceUnits);
    // A piece line counts at least one piece before its scale is searched,
    // so that pricing it a second time finds the same discount.
    if (piece)
        w = std::max(w, 1.0);
    std::optional<SpecialPrice> special;
    // The lookup runs only for a line with an article group. Such a line's Sonderpreis flag then
    // follows the lookup: with no lookup function it is cleared. A line without a group keeps its
    // flag but gets no special value, so neither branch below changes its price or discount.
    if (!line.warengruppe.trimmed().isEmpty()) {
        special = pricing.specialPrice ? pricing.specialPrice(line.kundenNummer, line.artikelnummer) : std::nullopt;
        line.sonderpreis = special.has_value();
    }
    if (line.sonderpreis && special) {
        line.einzelPreis = special->price;
        line.artikelNummer2 = special->customerArticle;
        line.rabatt = 0;
    } else if (!line.rabattgruppe.isEmpty() && !line.sonderpreis && pricing.finder) {
        const bool skip = line.originalWare || !line.staffelpreis;
        line.rabatt = pricing.finder->DetermineDiscount(line.artikelnummer, line.preisgruppe, line.rabattgruppe, unit,
                                                        w, q, skip, line.einzelPreis);
    }
    // Piece and KG lines are priced per single unit; other lines per the INI's GrundPreisEinheit.
    // A piece line stores its raised weight, so a weight of 0 is saved as 1.
    const double base = piece || kilo ? 1 : pricing.grundPreisEinheit;
    double amount = 0;
    if (piece) {
        line.gewicht = w;
        amount = ComputeLinePrice(pricing.rounding, 1, line.rabatt, w, q, line.einzelPreis);
    } else {
        amount = ComputeLinePrice(pricing.rounding, base, line.rabatt, w, q, line.einzelPreis);
    }
    // A line with Berechnen "N" in any case costs 0, yet its cost is still subtracted below, so
    // its gross profit is the negative undiscounted cost.
    line.gesamtpreis = line.berechnen.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0 ? 0 : amount;
    line.matEKErloes = line.gesamtpreis - ComputeLinePrice(pricing.rounding, base, 0, w, q, line.matEK);
}

// Every line adds to the gross profit and can set the backorder flag, even uncharged ones. Of the
// charged lines, shipping groups win over the VAT split. A rate within 1e-9 of the header's
// MwstSatz goes to material; every other rate goes to material2.
OrderSums SumOrderLines(const QList<OrderLine> &lines, double mwstSatz, const QString &versandWG)
{
    OrderSums sums;
    for (const OrderLine &line : lines) {
        sums.rohertrag += line.matEKErloes;
        sums.backorder = sums.backorder || line.buchung == QLatin1String("B");
        if (line.berechnen.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
            continue;
        if (InList(line.warengruppe, versandWG, QStringLiteral(",;")))
            sums.versand += line.gesamtpreis;
        else if (std::fabs(line.steuersatz - mwstSatz) < 1e-9)
            sums.material += line.gesamtpreis;
        else
            sums.material2 += line.gesamtpreis;
    }
    return sums;
}

QString OrderSumsAssignment(const OrderSums &sums)
{
    // For example, sums of 100, 0, 12.5 and 7.9 give
    // "Material=100;Material2=0;RohErtrag=12.5;Versand=7.9".
    return QStringLiteral("Material=") + ProgramNumber(sums.material) + QStringLiteral(";Material2=") +
           ProgramNumber(sums.material2) + QStringLiteral(";RohErtrag=") + ProgramNumber(sums.rohertrag) +
           QStringLiteral(";Versand=") + ProgramNumber(sums.versand);
}

QString LineBookingCommand(const OrderLine &line, int direction, const BookingContext &context)
{
    // Buchung "J" or "B" books stock; any other value, including empty, sends a movement only.
    const bool booked = line.buchung == QLatin1String("J") || line.buchung == QLatin1String("B");
    int r = 0;
    int q = line.menge;
    // A reversal takes back the delivered part and the backorder separately. With Menge 10 and
    // Rueckstand 3, +1 sends quantity 10 and backorder 0, while -1 sends quantity -7 and backorder
    // -3.
    if (direction < 0) {
        r = -line.rueckstand;
        q = -line.menge - r;
    }
    const QString unit = line.einheit.trimmed();
    // The finder gets an empty scale repository, because it is used only to classify the unit.
    ScaleRepository none([](const QString &) { return std::nullopt; });
    const DiscountFinder classes(none, context.pieceUnits);
    // Without a piece or KG unit, a line with no unit whose weight equals its positive quantity is
    // still taken per unit. Otherwise the weight is divided by 1000 and multiplied by the
    // quantity: weight 250, quantity 4 gives 1.000.
    const bool perUnit = classes.IsPieceOrKg(unit) || (q > 0 && line.gewicht == q && unit.isEmpty());
    const double w = line.gewicht / (perUnit ? 1 : 1000) * q;
    // The article handler reads the fields after the command word; the
    // remark of a booking joins customer name and harvest.
    const QString fields = QString::asprintf(
        booked ? "%s; %s; %s;%d;%0.3f;%d; %s; %s, %s" : "%s; %s; %s;%d;%0.3f;%d; %s; %s; %s",
        qUtf8Printable(line.artikelnummer), qUtf8Printable(context.orderNumber), qUtf8Printable(context.user), q, w, r,
        qUtf8Printable(unit), qUtf8Printable(context.customerName), qUtf8Printable(context.harvest));
    // book() reads a backorder from the reply only for the BUCHELAGER word.
    return (booked ? QStringLiteral("BUCHELAGER ") : QStringLiteral("BUCHELAGERBEWEGUNG ")) + fields;
}

// Without an INI, or with unreadable text, GrundPreisEinheit is 1. Without a database no
// special-price lookup is set.
LinePricing ReadLinePricing(DbDatabase *database, DiscountFinder &finder)
{
    LinePricing p;
    p.pieceUnits = PieceUnitList();
    p.rounding = PriceRounding::Read(false);
    tZeb_IniFile *ini = MainIniFile();
    p.grundPreisEinheit =
        ini ? TextToDecimal(ini->ReadString(QStringLiteral("ET-Verkauf"), QStringLiteral("GrundPreisEinheit"),
                                            QStringLiteral("1.0")),
                            1)
            : 1;
    if (database)
        p.specialPrice = [database](const QString &customer, const QString &article) {
            return FindSpecialPrice(*database, customer, article);
        };
    p.finder = &finder;
    return p;
}

bool ApplyArticleToLine(DbDataSet &set, DbDatabase &database, const QString &articleNumber, const QString &language,
                        QStringList *information)
{
    DbQuery article(&database);
    article.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                       .arg(QuoteSqlIdentifier(LagerFileName()), QuoteSqlIdentifier(QStringLiteral("Artikelnummer"))));
    article.setParams({articleNumber});
    if (!article.open() || article.isEmpty())
        return false;
    // The column is the prefix plus the language, e.g. "Bezeichnung_F". A missing column or an
    // empty text falls back to the "D" column.
    auto inLanguage = [&](const QString &prefix) {
        const QString text = article.findField(prefix + language) ? Text(article, prefix + language) : QString();
        return text.isEmpty() ? Text(article, prefix + QLatin1Char('D')) : text;
    };
    Put(set, QStringLiteral("Artikelnummer"), articleNumber);
    Put(set, QStringLiteral("Bezeichnung"), inLanguage(QStringLiteral("Bezeichnung_")));
    Put(set, QStringLiteral("Beschreibung"), inLanguage(QStringLiteral("TeeInfo_")));
    Put(set, QStringLiteral("Warengruppe"), Text(article, QStringLiteral("Warengruppe")));
    Put(set, QStringLiteral("Einheit"), Text(article, QStringLiteral("Einheit")));
    Put(set, QStringLiteral("GewichtSperren"), Flag(article, QStringLiteral("GewichtSperren")));
    // EinzelPreis and Stammpreis both start at the list price; pricing later rewrites only
    // EinzelPreis.
    Put(set, QStringLiteral("EinzelPreis"), Number(article, QStringLiteral("ListenpreisMitMwst")));
    Put(set, QStringLiteral("Stammpreis"), Number(article, QStringLiteral("ListenpreisMitMwst")));
    Put(set, QStringLiteral("MatEK"), Number(article, QStringLiteral("EinkaufspreisMitMwst")));
    Put(set, QStringLiteral("Steuersatz"), Number(article, QStringLiteral("Mwst")));
    Put(set, QStringLiteral("Rabattgruppe"), Text(article, QStringLiteral("Preisstaffel")));
    Put(set, QStringLiteral("Staffelpreis"), Flag(article, QStringLiteral("Staffelpreis")));
    // Each non-empty text gives its own message, with article number and text joined by ";" as
    // parameters, so both, one or none may be added.
    if (information) {
        const QString reserve = Text(article, QStringLiteral("Reserve5")).trimmed();
        const QString harvest = Text(article, QStringLiteral("DatumErnteVK")).trimmed();
        if (!reserve.isEmpty())
            *information << MessageText(20026, articleNumber + QLatin1Char(';') + reserve);
        if (!harvest.isEmpty())
            *information << MessageText(20040, articleNumber + QLatin1Char(';') + harvest);
    }
    return true;
}

// The lines come from a fresh query on the database, so only stored line records are summed.
// Without the ET-Verkauf helper its default settings are used.
OrderSums UpdateOrderHeader(DbDataSet &header, DbDatabase &database, bool *ok)
{
    const TETVerkaufSettings settings = ETVerkauf() ? ETVerkauf()->Settings() : TETVerkaufSettings();
    const OrderSums sums = SumOrderLines(LinesOfOrder(database, OrderNumberOf(header)),
                                         Number(header, QStringLiteral("MwstSatz")), settings.VersandWG);
    const QString assignment = OrderSumsAssignment(sums);
    Log(0, QStringLiteral("Update MasterdataSet in: %1 ").arg(assignment), LOG_INFO);
    // A header already in edit is left in edit for its caller. Otherwise it is put in edit, filled
    // and posted here. A failed edit applies nothing, and the result is false.
    const bool wasEditing = header.isEditing();
    bool done = (wasEditing || header.edit()) && SetFieldValues(&header, assignment);
    if (header.isEditing()) {
        // The totals are applied whenever the header is editing, even after the assignment failed;
        // done keeps that failure.
        ApplyOrderTotals(header, database, settings.StandardPreisgruppe);
        if (!wasEditing)
            done = header.post() && done;
    }
    if (ok)
        *ok = done;
    return sums;
}

// The destructor unregisters the same handler, so messages stop reaching a destroyed service.
TKalvo_OrderLineService::TKalvo_OrderLineService(DbDatabase *database) : database_(database)
{
    RegisterHandler(kLineTable);
}

TKalvo_OrderLineService::~TKalvo_OrderLineService()
{
    ::UnregisterHandler(this);
}

// A fixed database wins. Otherwise the database module's database is used only while open; null
// makes Execute, PriceLine, ChooseArticle, UpdateMaster and RepriceOrder do nothing.
DbDatabase *TKalvo_OrderLineService::database() const
{
    if (database_)
        return database_;
    TDBM *module = DBM();
    return module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
}

// Clearing the subscriptions first drops the hooks of any table attached before; a null table only
// detaches.
void TKalvo_OrderLineService::Attach(DbTable *lines)
{
    lines_ = lines;
    subscriptions_.clear();
    if (!lines)
        return;
    subscriptions_.push_back(
        lines->events.afterEdit.subscribe([this](DbDataSet &set) { stored_ = OrderLine::Read(set); }));
    subscriptions_.push_back(lines->events.afterInsert.subscribe([this](DbDataSet &set) {
        stored_.reset();
        applyNewLineDefaults(set);
    }));
    subscriptions_.push_back(lines->events.afterCancel.subscribe([this](DbDataSet &) { stored_.reset(); }));
    subscriptions_.push_back(lines->events.beforePost.subscribe([this](DbDataSet &set) { return beforePost(set); }));
    // A deleted line's booking is reversed unless it is an offer. Deletion is allowed even when
    // the command cannot be sent.
    subscriptions_.push_back(lines->events.beforeDelete.subscribe([this](DbDataSet &set) {
        OrderLine line = OrderLine::Read(set);
        if (!line.offerte)
            book(line, -1, false);
        return true;
    }));
}

// Any other command returns false. UPDATEMASTER returns true even when its table is unknown.
bool TKalvo_OrderLineService::Execute(const QString &command, const QString &parameters, QString &)
{
    if (command.compare(QLatin1String("UPDATEMASTER"), Qt::CaseInsensitive) != 0)
        return false;
    // The bus also carries other stations' text: only a data set alive on
    // this database is taken, never the number itself.
    DbDatabase *db = database();
    DbTable *lines = nullptr;
    if (db) {
        const QString identity = parameters.trimmed();
        for (DbDataSet *set : db->dataSets()) {
            // The parameter is matched against the decimal address of each data set the database
            // holds, so text that names no live set of this database finds nothing.
            if (QString::number(quintptr(set)) == identity) {
                lines = qobject_cast<DbTable *>(set);
                break;
            }
        }
    }
    if (!lines || !lines->masterSource()) {
        Log(0, QStringLiteral("UPDATEMASTER: unbekannte Tabelle <") + parameters + QLatin1Char('>'), LOG_WARNING);
        return true;
    }
    // During a bulk run the update is only marked, and the outermost EndBulk runs it once.
    if (bulk_ > 0) {
        pendingUpdate_ = true;
        return true;
    }
    UpdateMaster(*lines);
    return true;
}

QString TKalvo_OrderLineService::Help(int) const
{
    return QStringLiteral("UPDATEMASTER Tabelle");
}

// A line price group of "0" is kept; any other value is replaced by the header's trimmed one.
void TKalvo_OrderLineService::CopyHeaderData(OrderLine &line, const DbDataSet &header)
{
    if (line.preisgruppe != QLatin1String("0"))
        line.preisgruppe = Text(header, QStringLiteral("Preisgruppe")).trimmed();
    line.kundenNummer = Text(header, QStringLiteral("KundenNummer")).trimmed();
    line.kundenname = Text(header, QStringLiteral("RechnungName"));
    line.offerte = Flag(header, QStringLiteral("Offerte"));
}

// A call while a line is already being priced, or without a database, returns at once. The guard
// is cleared after the write.
void TKalvo_OrderLineService::PriceLine(DbDataSet &set)
{
    if (pricing_ || !database())
        return;
    pricing_ = true;
    // A repricing run reads each scale once for all its lines.
    ScaleRepository own = ScaleRepository::OnDatabase(*database());
    ScaleRepository &scales = runScales_ ? *runScales_ : own;
    DiscountFinder finder(scales, PieceUnitList());
    OrderLine line = OrderLine::Read(set);
    PriceOrderLine(line, ReadLinePricing(database(), finder));
    line.Write(set);
    pricing_ = false;
}

void TKalvo_OrderLineService::applyNewLineDefaults(DbDataSet &set)
{
    const ProcessIdentity &id = Identity();
    // The editor is the user name cut to 12 characters, "_" and the station number.
    Put(set, QStringLiteral("Bearbeiter"), id.userName.left(12) + QLatin1Char('_') + QString::number(id.stationNumber));
    auto *table = qobject_cast<DbTable *>(&set);
    DbDataSet *header = table ? table->masterSource() : nullptr;
    DbDatabase *db = database();
    if (header && db) {
        // Only stored lines are counted: with 3 of them the new line gets Posnummer 40.
        const int count = int(LinesOfOrder(*db, OrderNumberOf(*header)).size());
        Put(set, QStringLiteral("Posnummer"), QString::number((count + 1) * 10));
        // On a header with Hauptlager the line starts with Buchung "J", so its post sends
        // BUCHELAGER.
        if (Flag(*header, QStringLiteral("Hauptlager")))
            Put(set, QStringLiteral("Buchung"), QStringLiteral("J"));
    }
}

bool TKalvo_OrderLineService::ChooseArticle(DbDataSet &set, const QString &articleNumber, QStringList *information)
{
    DbDatabase *db = database();
    if (!db)
        return false;
    // The language is the header's RechnungSprache in upper case, or "D" when the header gives
    // none.
    QString language = QStringLiteral("D");
    if (auto *table = qobject_cast<DbTable *>(&set); table && table->masterSource()) {
        const QString chosen = Text(*table->masterSource(), QStringLiteral("RechnungSprache")).trimmed().toUpper();
        if (!chosen.isEmpty())
            language = chosen;
    }
    return ApplyArticleToLine(set, *db, articleNumber, language, information);
}

BookingContext TKalvo_OrderLineService::bookingContext(const OrderLine &line) const
{
    BookingContext context;
    context.orderNumber = line.auftragNummer.trimmed();
    context.user = Identity().userName;
    context.pieceUnits = PieceUnitList();
    tZeb_IniFile *ini = MainIniFile();
    // The outlet customers come from the INI key, with a built-in default list; only they get the
    // customer name in the booking remark.
    const QString outlets =
        ini ? ini->ReadString(QStringLiteral("ET-Verkauf"), QStringLiteral("Mooswald"), QStringLiteral("1647"))
            : QStringLiteral("1647");
    if (InList(line.kundenNummer, outlets, QStringLiteral(",")))
        context.customerName = line.kundenname;
    if (DbDatabase *db = database()) {
        DbQuery article(db);
        article.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                           .arg(QuoteSqlIdentifier(QStringLiteral("DatumErnte")), QuoteSqlIdentifier(LagerFileName()),
                                QuoteSqlIdentifier(QStringLiteral("Artikelnummer"))));
        article.setParams({line.artikelnummer});
        if (article.open() && !article.isEmpty())
            context.harvest = Text(article, QStringLiteral("DatumErnte")).trimmed();
    }
    return context;
}

// A line without an article number sends nothing and counts as done. A failed send shows error
// 2023 with the article table name and the command.
bool TKalvo_OrderLineService::book(OrderLine &line, int direction, bool readReply)
{
    if (line.artikelnummer.isEmpty())
        return true;
    const QString command = LineBookingCommand(line, direction, bookingContext(line));
    QString reply;
    if (!SendCommandLine(LagerFileName(), command, reply)) {
        ShowError(2023, LagerFileName() + QLatin1Char(';') + command);
        return false;
    }
    if (!readReply || !command.startsWith(QLatin1String("BUCHELAGER ")))
        return true;
    // The reply is read as the new backorder: "3" gives Rueckstand 3 and Buchung "B", while "0" or
    // a non-number gives 0 and Buchung "J".
    const int backorder = TextToInt(reply.trimmed(), 0);
    if (backorder < 1) {
        line.rueckstand = 0;
        if (line.buchung != QLatin1String("N"))
            line.buchung = QStringLiteral("J");
    } else {
        line.rueckstand = backorder;
        line.buchung = QStringLiteral("B");
    }
    return true;
}

bool TKalvo_OrderLineService::beforePost(DbDataSet &set)
{
    auto *table = qobject_cast<DbTable *>(&set);
    DbDataSet *header = table ? table->masterSource() : nullptr;
    const QString orderNumber = Text(set, QStringLiteral("AuftragNummer")).trimmed();
    // A line whose header is missing, empty or of another order is refused with error 20101 and is
    // neither booked nor priced.
    if (!header || header->isEmpty() || OrderNumberOf(*header) != orderNumber) {
        ShowError(20101, orderNumber);
        return false;
    }
    OrderLine line = OrderLine::Read(set);
    CopyHeaderData(line, *header);
    // An empty description takes the designation.
    if (line.beschreibung.trimmed().isEmpty())
        line.beschreibung = line.bezeichnung;
    // Repricing changes amounts only; a stored change reverses the old line
    // and books the new one, whose backorder the price then follows.
    if (!line.offerte && !runScales_) {
        if (stored_ && !stored_->offerte)
            book(*stored_, -1, false);
        book(line, +1, true);
    }
    // The line is written before PriceLine because PriceLine reads it back from the set: the
    // header data and the backorder from booking must be there, since the priced quantity is Menge
    // less Rueckstand.
    line.Write(set);
    PriceLine(set);
    stored_.reset();
    return true;
}

void TKalvo_OrderLineService::BeginBulk()
{
    ++bulk_;
}

// Nested runs count up; only the outermost EndBulk runs the update, and only when one was
// requested. An EndBulk without a BeginBulk does nothing.
void TKalvo_OrderLineService::EndBulk(DbTable &lines)
{
    if (bulk_ > 0 && --bulk_ == 0 && pendingUpdate_) {
        pendingUpdate_ = false;
        UpdateMaster(lines);
    }
}

void TKalvo_OrderLineService::RepriceOrder(DbTable &lines)
{
    DbDataSet *header = lines.masterSource();
    if (!header || header->isEmpty())
        return;
    Log(0,
        QStringLiteral("Aktualisierung der Materialpreise von Auftrag:<") + OrderNumberOf(*header) + QLatin1Char('>'),
        LOG_INFO);
    DbDatabase *db = database();
    if (!db)
        return;
    // The shared scales are what make each post skip booking in beforePost and price from one
    // scale read.
    runScales_.emplace(ScaleRepository::OnDatabase(*db));
    BeginBulk();
    // Marked beforehand, so the header is updated at the end even if no line post asks for it.
    pendingUpdate_ = true;
    for (lines.first(); !lines.eof(); lines.next()) {
        // A line that cannot be stored keeps its values; the others go on.
        if (lines.edit() && !lines.post())
            lines.cancel();
    }
    runScales_.reset();
    EndBulk(lines);
}

// Each line is booked or reversed whatever its own stored Offerte flag. The reply is not read, and
// the rows are not written, so Rueckstand and Buchung stay unchanged.
void TKalvo_OrderLineService::OfferteChanged(DbTable &lines, bool offerte)
{
    for (lines.first(); !lines.eof(); lines.next()) {
        OrderLine line = OrderLine::Read(lines);
        book(line, offerte ? -1 : +1, false);
    }
}

// The counter rises for every attempt that reaches the update, including failed ones.
bool TKalvo_OrderLineService::UpdateMaster(DbTable &lines)
{
    DbDataSet *header = lines.masterSource();
    DbDatabase *db = database();
    if (!header || header->isEmpty() || !db)
        return false;
    ++masterUpdates_;
    bool ok = false;
    const OrderSums sums = UpdateOrderHeader(*header, *db, &ok);
    const TETVerkaufSettings settings = ETVerkauf() ? ETVerkauf()->Settings() : TETVerkaufSettings();
    const QString code = TETVerkauf::StatusCode(Text(*header, settings.RepStatus)).trimmed();
    // The ET status is set when a line is on backorder and the current status code is neither ET
    // already nor in the end or finished status lists.
    if (sums.backorder && ETVerkauf() && code != settings.ETStatus &&
        !InList(code, settings.RepEndStatus, QStringLiteral(",")) &&
        !InList(code, settings.RepFertigStatus, QStringLiteral(",")))
        ETVerkauf()->ApplyStatus(header, settings.ETStatus);
    return ok;
}

QString TKalvo_OrderLineService::LineRights(DbDataSet *order)
{
    TETVerkauf *helper = ETVerkauf();
    // Any non-empty rights text of the order gives "0,0,0"; no helper or empty text gives empty.
    return helper && !helper->RecordRights(order).isEmpty() ? QStringLiteral("0,0,0") : QString();
}
