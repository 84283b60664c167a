/*
 * Works out the discounts and sale prices of article lines from the discount scales of table
 * "Preisstaffel". ScaleRepository reads each scale by name once through a loader, and
 * DiscountFinder runs the quantity and weight searches over it. DetermineDiscount combines those
 * searches into the discount of one order line, and ComputeLinePrice turns a discount into a
 * rounded amount under PriceRounding. BuildSalePriceTable and the Staffelpreis command handler
 * both build a finder on a repository and feed its discounts into ComputeLinePrice.
 */
#include "domain/Kalvo_Discount.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_DB_DataModul.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "domain/Kalvo_Rounding.h"
#include "domain/Kalvo_Units.h"

#include <cmath>

namespace {

// Trace source names, one per search, so the log shows which rule produced a line.
const QString kSourceNew = QStringLiteral("FindStaffelrabatt_neu");
const QString kSourceWeight = QStringLiteral("FindStaffelrabatt_Alt");
const QString kSourceDetermine = QStringLiteral("BestimmeStaffelRabatt");

// Case-insensitive match of the trimmed word against each trimmed entry; empty entries are
// skipped, so ",,KG" holds only "KG".
bool InCommaList(const QString &word, const QString &list)
{
    for (const QString &entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (entry.trimmed().compare(word.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A row covers von through bis inclusive; bis 0 leaves the top open, so von 10, bis 0 matches 10
// and anything above.
bool InRange(double value, const ScaleRow &row)
{
    return value >= row.von && (value <= row.bis || row.bis == 0);
}

// Blanks count as separators too, so "1, 10;25" gives "1", "10" and "25".
QStringList Steps(const QString &list)
{
    return WordList(list, QStringLiteral(",; "));
}

} // namespace

// The loader keeps only a pointer to the database, so the database must outlive the repository and
// every Find call on it.
ScaleRepository ScaleRepository::OnDatabase(DbDatabase &database)
{
    DbDatabase *db = &database;
    return ScaleRepository([db](const QString &name) -> std::optional<DiscountScale> {
        DbQuery query(db);
        query.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                         .arg(QuoteSqlIdentifier(QStringLiteral("Preisstaffel")),
                              QuoteSqlIdentifier(QStringLiteral("Preisstaffel"))));
        query.setParams({name});
        // A failed query and a scale name with no row both give nullopt, which Find caches as a
        // missing scale.
        if (!query.open() || query.isEmpty())
            return std::nullopt;
        DiscountScale scale;
        scale.name = name;
        // Row i reads the columns Gewicht<n>Von, Gewicht<n>Bis, Einheit<n>, Rabatt<n> and
        // MengenStaffel<n> with n = i + 1, taken from the first matching record; a column that is
        // absent leaves that part of the row at its default.
        for (int i = 0; i < kScaleRows; ++i) {
            const QString n = QString::number(i + 1);
            auto field = [&](const QString &prefix, const QString &suffix = QString()) {
                return query.findField(prefix + n + suffix);
            };
            ScaleRow &row = scale.rows[i];
            if (DbField *f = field(QStringLiteral("Gewicht"), QStringLiteral("Von")))
                row.von = f->asFloat();
            if (DbField *f = field(QStringLiteral("Gewicht"), QStringLiteral("Bis")))
                row.bis = f->asFloat();
            if (DbField *f = field(QStringLiteral("Einheit")))
                row.unit = f->asString().trimmed();
            if (DbField *f = field(QStringLiteral("Rabatt")))
                row.discount = f->asFloat();
            if (DbField *f = field(QStringLiteral("MengenStaffel")))
                row.quantityRow = f->asBoolean();
        }
        return scale;
    });
}

// Missing scales are cached as nullopt too, so a name is loaded only on its first lookup; reads_
// counts these loads.
const DiscountScale *ScaleRepository::Find(const QString &name)
{
    auto it = cache_.find(name);
    if (it == cache_.end()) {
        ++reads_;
        it = cache_.insert(name, loader_(name));
    }
    return it->has_value() ? &**it : nullptr;
}

// Without an INI of its own or a main INI, both cash roundings stay on and unitPriceRounding takes
// the caller's default.
PriceRounding PriceRounding::Read(bool unitPriceRoundingDefault, tZeb_MemIniFile *ini)
{
    PriceRounding rounding;
    tZeb_MemIniFile *source = ini ? ini : MainIniFile();
    rounding.unitPriceRounding = unitPriceRoundingDefault;
    if (!source)
        return rounding;
    rounding.roundTo05 = source->ReadBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto05"), true);
    rounding.roundTo10 = source->ReadBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto10"), true);
    rounding.unitPriceRounding =
        source->ReadBool(QStringLiteral("ET-Verkauf"), QStringLiteral("EinzelpreisRunden"), unitPriceRoundingDefault);
    return rounding;
}

// Cash rounding (with its 10 variant when roundTo10 is set) applies only when roundTo05 is set;
// otherwise the price is rounded to two decimals.
double PriceRounding::round(double x) const
{
    return roundTo05 ? RoundCash(x, roundTo10) : RoundDec(x, 2);
}

// With weight 0 the unit price is per piece; otherwise it is per baseUnit of weight. Example:
// weight 250, unitPrice 2.00, baseUnit 100, quantity 3 and discount 10 give a unit of 5.00 and
// 4.50 after the discount, so 13.50 with unit-price rounding; without it, 15.00 less 10 % is
// rounded once.
double ComputeLinePrice(const PriceRounding &rounding, double baseUnit, double discount, double weight, double quantity,
                        double unitPrice)
{
    const double base = baseUnit == 0 ? 1 : baseUnit;
    const double factor = 1 - discount / 100;
    if (rounding.unitPriceRounding) {
        const double unit = weight == 0 ? unitPrice : weight * unitPrice / base;
        // Only the discounted unit price is rounded here; the product with the quantity is
        // returned as it stands.
        return quantity * rounding.round(factor * unit);
    }
    const double amount = weight == 0 ? unitPrice * quantity : weight * unitPrice * quantity / base;
    return rounding.round(factor * amount);
}

// "KG" is appended, so kilograms always belong to the piece-or-kg class whatever the piece list
// holds.
DiscountFinder::DiscountFinder(ScaleRepository &scales, const QString &pieceUnits)
    : scales_(scales), pieceOrKg_(pieceUnits + QStringLiteral(",KG"))
{
}

bool DiscountFinder::IsPieceOrKg(const QString &unit) const
{
    // A blank unit is taken as "g", so it falls in the gram class unless the piece list names "g".
    const QString word = unit.trimmed().isEmpty() ? QStringLiteral("g") : unit.trimmed();
    return InCommaList(word, pieceOrKg_);
}

ScaleHit DiscountFinder::FindScaleDiscountNew(const QString &scaleName, const QString &unit, double quantity)
{
    ScaleHit hit;
    const DiscountScale *scale = scales_.Find(scaleName);
    if (!scale)
        return hit;
    const bool pieceClass = IsPieceOrKg(unit);
    // The first row that matches wins, so rows are checked from 1 to 7 and a lower row takes
    // precedence over a later overlapping one.
    for (int i = 0; i < kScaleRows; ++i) {
        const ScaleRow &row = scale->rows[i];
        // Only quantity rows whose von is at least 1 count, and their unit class must equal the
        // line's class.
        if (!row.quantityRow || row.von < 1 || IsPieceOrKg(row.unit) != pieceClass || !InRange(quantity, row))
            continue;
        hit = {true, row.discount};
        Trace(QString::asprintf("Mengenrabatt (neue Regel): Index=%3s  Zeile=%d   Einheit=%s  Rabatt=%0.2f%%",
                                qUtf8Printable(scaleName), i + 1, qUtf8Printable(row.unit), row.discount),
              kSourceNew, TRACE_DEBUG);
        break;
    }
    return hit;
}

ScaleHit DiscountFinder::FindScaleDiscount(const QString &scaleName, const QString &unit, double weight,
                                           double quantity, const QString &articleScale)
{
    ScaleHit hit;
    const DiscountScale *scale = scales_.Find(scaleName);
    if (!scale)
        return hit;
    const bool pieceClass = IsPieceOrKg(unit);
    // Piece-or-kg lines are compared by total weight (weight times quantity); gram lines by the
    // weight alone.
    const double w = pieceClass ? weight * quantity : weight;
    for (int i = 0; i < kScaleRows; ++i) {
        const ScaleRow &row = scale->rows[i];
        // Quantity rows are left to the second pass; a gram line accepts rows of any unit, while a
        // piece-or-kg line needs a piece-or-kg row unit.
        if (row.quantityRow || row.von < 1 || (pieceClass && !IsPieceOrKg(row.unit)) || !InRange(w, row))
            continue;
        hit = {true, row.discount};
        Trace(QString::asprintf("Gewichtsrabatt gefunden: Index=%3s  Zeile=%d  Rabatt=%0.2f", qUtf8Printable(scaleName),
                                i + 1, row.discount),
              kSourceWeight, TRACE_DEBUG);
        break;
    }
    // The extra quantity pass runs only for gram lines: scales "01" and "05" with a weight from 20
    // to 1000.001, or scale "02" at exactly 30.
    const bool loose = articleScale == QLatin1String("01") || articleScale == QLatin1String("05");
    const bool extraPass = !pieceClass && ((loose && w >= 20 && w <= 1000.001) ||
                                           (articleScale == QLatin1String("02") && std::fabs(w - 30) < 1e-6));
    if (!extraPass)
        return hit;
    for (int i = 0; i < kScaleRows; ++i) {
        const ScaleRow &row = scale->rows[i];
        if (!row.quantityRow || row.von < 1 || !InRange(quantity, row))
            continue;
        // The pass can only raise the discount and leaves found as it was, so a weight hit of 5
        // and a quantity row of 8 give 8.
        hit.discount = std::max(hit.discount, row.discount);
        Trace(QString::asprintf("Mengenrabatt   gefunden, Index=%3s  Zeile=%d  Rabatt=%0.2f", qUtf8Printable(scaleName),
                                i + 1, row.discount),
              kSourceWeight, TRACE_DEBUG);
        break;
    }
    return hit;
}

double DiscountFinder::DetermineDiscount(const QString &article, const QString &customerGroup,
                                         const QString &articleScale, const QString &unit, double weight,
                                         double quantity, bool skip, double &unitPrice)
{
    Trace(QString::asprintf("Rabattsuche: ArtikelNr:%s  KdPreisGrp=%s   ArtPreisGrp=%s   Einheit=%s    Menge=%0.2f    "
                            "Gewicht=%0.2f",
                            qUtf8Printable(article), qUtf8Printable(customerGroup), qUtf8Printable(articleScale),
                            qUtf8Printable(unit), quantity, weight),
          kSourceDetermine, TRACE_DEBUG);
    // No quantity, or a skipped line, gives 0 and leaves unitPrice untouched.
    if (quantity <= 0 || skip)
        return 0;
    // The quantity scale "Menge-<group>" decides alone when it matches.
    const ScaleHit byQuantity = FindScaleDiscountNew(QStringLiteral("Menge-") + customerGroup, unit, quantity);
    if (byQuantity.found) {
        Trace(QString::asprintf("10ner Regel effektiver Rabatt=%0.2f    Kunde=%0.2f", byQuantity.discount,
                                byQuantity.discount),
              kSourceDetermine, TRACE_DEBUG);
        return byQuantity.discount;
    }
    // In the scale "<group>-<article>" the discount field holds a price; a hit replaces unitPrice
    // and the line gets no discount.
    const ScaleHit ownPrice =
        FindScaleDiscount(customerGroup + QLatin1Char('-') + article, unit, weight, quantity, articleScale);
    if (ownPrice.found) {
        unitPrice = ownPrice.discount;
        return 0;
    }
    const double articleDiscount = FindScaleDiscount(articleScale, unit, weight, quantity, articleScale).discount;
    // The scale "<group><articleScale>" is tried first and the plain group scale only when it has
    // no matching row.
    ScaleHit customer = FindScaleDiscount(customerGroup + articleScale, unit, weight, quantity, articleScale);
    if (!customer.found)
        customer = FindScaleDiscount(customerGroup, unit, weight, quantity, articleScale);
    // The smaller discount wins: customer 10 and article 5 give 5, and a scale without a match
    // contributes 0.
    const double discount = std::min(customer.discount, articleDiscount);
    Trace(QString::asprintf("Effektiver Rabatt=%0.2f    Kunde=%0.2f   Artikel=%0.2f", discount, customer.discount,
                            articleDiscount),
          kSourceDetermine, TRACE_DEBUG);
    return discount;
}

SalePriceSettings SalePriceSettings::Read(bool unitPriceRounding, tZeb_MemIniFile *ini)
{
    SalePriceSettings settings;
    tZeb_MemIniFile *source = ini ? ini : MainIniFile();
    // Without any INI, each list falls back to the default shown beside its key.
    auto read = [source](const char *key, const char *fallback) {
        const QString def = QString::fromLatin1(fallback);
        return source ? source->ReadString(QStringLiteral("Lager"), QString::fromLatin1(key), def) : def;
    };
    settings.groups = Steps(read("VKKundenGruppen", "A,B,C,D,A02"));
    settings.quantities = Steps(read("VKPreisMengen", "1,10,25,50"));
    settings.weights = Steps(read("VKPreisGewichte", "25,50,100,125,1000"));
    settings.rounding = PriceRounding::Read(unitPriceRounding, source);
    // The overview's own choice, not the last value another mask read.
    settings.rounding.unitPriceRounding = unitPriceRounding;
    return settings;
}

SalePriceTable BuildSalePriceTable(DiscountFinder &finder, const SalePriceSettings &settings,
                                   const QString &articleScale, const QString &unit, double listPrice)
{
    // The unit class chooses the columns: quantities for piece-or-kg units, weights for the rest.
    const bool pieceClass = finder.IsPieceOrKg(unit);
    const QStringList &steps = pieceClass ? settings.quantities : settings.weights;
    // Drops every trailing semicolon so that no line ends in an empty column.
    auto chop = [](QString line) {
        while (line.endsWith(QLatin1Char(';')))
            line.chop(1);
        return line;
    };
    SalePriceTable table;
    QString header = QStringLiteral("Kundengrp:80;");
    // Each column is "<step> <unit>:70", so steps 1 and 10 with unit "St" give "Kundengrp:80;1
    // St:70;10 St:70".
    for (const QString &step : steps)
        header += step + QLatin1Char(' ') + unit + QStringLiteral(":70;");
    table.header = chop(header);
    for (const QString &group : settings.groups) {
        QString prices = group + QLatin1Char(';');
        QString discounts = prices;
        for (const QString &step : steps) {
            const double s = TextToDecimal(step, 0);
            // The step value is passed as both weight and quantity, and only the plain group scale
            // is used for the customer, not "<group><articleScale>".
            const double article = finder.FindScaleDiscount(articleScale, unit, s, s, articleScale).discount;
            const double customer = finder.FindScaleDiscount(group, unit, s, s, articleScale).discount;
            const double d = std::min(article, customer);
            // With base 1, a piece column prices s units at the list price and a gram column
            // prices weight s, both less d percent.
            const double price = pieceClass ? ComputeLinePrice(settings.rounding, 1, d, 0, s, listPrice)
                                            : ComputeLinePrice(settings.rounding, 1, d, s, 1, listPrice);
            prices += QString::asprintf("%5.2f;", price);
            discounts += QString::asprintf("%5.0f%%;", d);
        }
        table.prices << chop(prices);
        table.discounts << chop(discounts);
    }
    return table;
}

TKalvo_PreisstaffelHandler::TKalvo_PreisstaffelHandler(DbDatabase *database) : database_(database)
{
    RegisterHandler(QStringLiteral("Preisstaffel"));
}

TKalvo_PreisstaffelHandler::~TKalvo_PreisstaffelHandler()
{
    ::UnregisterHandler(this);
}

bool TKalvo_PreisstaffelHandler::Execute(const QString &command, const QString &parameters, QString &result)
{
    // Any other command returns false, leaving it unanswered.
    if (command.compare(QLatin1String("Staffelpreis"), Qt::CaseInsensitive) != 0)
        return false;
    DbDatabase *db = database_;
    // Without a database of its own, the handler uses the module's database only while that one is
    // open.
    if (!db) {
        TDBM *module = DBM();
        db = module && module->DataBase && module->DataBase->isOpen() ? module->DataBase.get() : nullptr;
    }
    if (!db)
        return false;
    const QStringList args = parameters.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A new repository per command, so each command reads the scales afresh.
    ScaleRepository scales = ScaleRepository::OnDatabase(*db);
    DiscountFinder finder(scales, PieceUnitList());
    // Missing arguments read as empty text and so as 0.
    const double quantity = TextToDecimal(args.value(4), 0);
    const double weight = TextToDecimal(args.value(5), 0);
    double unitPrice = TextToDecimal(args.value(6), 0);
    // DetermineDiscount may replace unitPrice with the price of a customer-article scale.
    const double discount = finder.DetermineDiscount(args.value(0), args.value(1), args.value(2), args.value(3), weight,
                                                     quantity, false, unitPrice);
    // The scale mask rounds the unit price; the shared key also serves the
    // order lines with the opposite default, so it is not consulted here.
    PriceRounding rounding = PriceRounding::Read(true);
    rounding.unitPriceRounding = true;
    // The line price is cash-rounded once more with the Roundto10 choice, whatever Roundto05 says.
    result = QString::asprintf(
        "%0.2f", RoundCash(ComputeLinePrice(rounding, 1, discount, weight, quantity, unitPrice), rounding.roundTo10));
    Log(0, QStringLiteral("Staffelpreis %1 -> %2").arg(parameters, result), LOG_INFO);
    return true;
}

QString TKalvo_PreisstaffelHandler::Help(int) const
{
    return QStringLiteral("Staffelpreis Artikel KdPreisGrp ArtPreisGrp Einheit Menge Gewicht Einzelpreis");
}
