/*
 * Keeps article records consistent: supplier slots, derived prices, order units, shop price,
 * expiry and delivery dates, generated article and EAN numbers, and counts of rows that refer to
 * an article. The rules work on an ArticleRecord, which reads and writes fields by name through a
 * DbDataSet (DataSetArticle) or a row update (RowArticle). Numbered supplier slots (field name
 * plus a digit up to kSupplierSlots) sit beside an unnumbered copy of the active slot.
 * ApplyArticleFieldChange keeps the two in step, and CalculatePrices derives prices from them.
 * LagerSettings, read from section [Lager], decides which fields trigger recomputation and which
 * optional rules run.
 */
#include "domain/Kalvo_Article.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_Ean.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "core/Zeb_Rounding.h"
#include "core/Zeb_TextUtils.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbField.h"
#include "data/engine/Zeb_DbQuery.h"
#include "data/engine/Zeb_DbRowUpdate.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbTypes.h"
#include "domain/Kalvo_Stammdaten.h"
#include "domain/Kalvo_Units.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString kLager = QStringLiteral("Lager");
// Names are compared without regard to case, so "ZUSCHLAGA" also matches a slotted ZuschlagA field
// through its base name.
const QString kDefaultBerechnePreise =
    QStringLiteral("ListenpreisMitMwst,EinstandsPreisOhne,Zuschlag,ZuschlagProzent,Zuschlag2Prozent,ZUSCHLAGA");
const QString kDefaultZubereitung =
    QStringLiteral("Europäisch|Sencha-Do|Sencha-Do Gyokuro|Gong-Fu-Cha|Maccha|Chai|Eis-Tee|Dekoktion|Mate");
// Default queries for the four Statistik keys, selecting stock movements by markers in the order
// number.
const char *const kDefaultStatistik[4] = {
    "SELECT * FROM \"Lagerbewegung\" where ((UPPER(\"AuftragNummer\") LIKE '%/Z%') OR (UPPER(\"AuftragNummer\") "
    "LIKE '%/A%'))",
    "SELECT * FROM \"Lagerbewegung\" where ((UPPER(\"AuftragNummer\") LIKE '%/Z%'))",
    "SELECT * FROM \"Lagerbewegung\" where ((UPPER(\"AuftragNummer\") LIKE '%/A%'))",
    "SELECT * FROM \"Lagerbewegung\" where NOT ((UPPER(\"AuftragNummer\") LIKE '%/Z%') OR "
    "(UPPER(\"AuftragNummer\") LIKE '%/A%'))",
};
// Fields that exist once per supplier slot and once more for the active supplier; SupplierFields
// adds BestandMenge when stock is booked per supplier.
const QString kSupplierFields =
    QStringLiteral("Lieferant,LieferKundennummer,MengenEinheit,LagerPack,DatumErnte,LIArtikelNummer,"
                   "EinstandspreisOhne,Waehrung,Zuschlag,ZuschlagProzent,Zuschlag2Prozent,EinkaufspreisOhne,"
                   "Ankunft,Preiseinheit,LiefInfo,Lieferzeit,KontraktNr,Bio");

QStringList CommaWords(const QString &text)
{
    QStringList words;
    // Blank entries and surrounding blanks are dropped: "a, ,b" gives "a" and "b".
    for (const QString &word : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    }
    return words;
}

bool ContainsFolded(const QStringList &list, const QString &word)
{
    return std::any_of(list.begin(), list.end(),
                       [&word](const QString &entry) { return entry.compare(word, Qt::CaseInsensitive) == 0; });
}

QString Slot(const QString &field, int slot)
{
    return field + QString::number(slot);
}

// "EinstandspreisOhne3" -> ("EinstandspreisOhne", 3); slot 0 for other names.
std::pair<QString, int> SplitSlot(const QString &field)
{
    // Only the last character is read, so only one-digit slots are recognised; a digit outside
    // 1..kSupplierSlots leaves the name whole.
    if (field.size() < 2 || !field.back().isDigit())
        return {field, 0};
    const int slot = field.back().digitValue();
    if (slot < 1 || slot > kSupplierSlots)
        return {field, 0};
    return {field.left(field.size() - 1), slot};
}

double MoneyNumber(const QVariant &value)
{
    // Money values become doubles so that price arithmetic can mix them with Float fields.
    if (value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>().toDouble();
    return value.toDouble();
}

QDate DateValue(const ArticleRecord &article, const QString &field)
{
    const QVariant value = article.value(field);
    // A date-time field gives its date part; other types go through QVariant::toDate.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

} // namespace

double ArticleRecord::number(const QString &field) const
{
    return MoneyNumber(value(field));
}

QString ArticleRecord::text(const QString &field) const
{
    const QVariant v = value(field);
    // Money is printed through a double without fixed places, so 12.5000 reads "12.5".
    if (v.typeId() == qMetaTypeId<Money>())
        return QString::number(v.value<Money>().toDouble());
    return v.toString();
}

bool ArticleRecord::flag(const QString &field) const
{
    return value(field).toBool();
}

QVariant DataSetArticle::value(const QString &field) const
{
    const DbField *f = dataSet_.findField(field);
    return f ? f->value() : QVariant();
}

bool DataSetArticle::setValue(const QString &field, const QVariant &value)
{
    DbField *f = dataSet_.findField(field);
    // False when the data set lacks the field or the field refuses the value.
    return f && f->setValue(value);
}

QVariant RowArticle::value(const QString &field) const
{
    return row_.value(field);
}

bool RowArticle::setValue(const QString &field, const QVariant &value)
{
    return row_.setValue(field, value);
}

LagerSettings LagerSettings::Read(tZeb_MemIniFile *ini)
{
    // Without a given or main ini file, every setting takes its default.
    tZeb_MemIniFile *source = ini ? ini : MainIniFile();
    auto text = [source](const QString &key, const QString &def) {
        return source ? source->ReadString(kLager, key, def) : def;
    };
    auto flag = [source](const QString &key, bool def) { return source ? source->ReadBool(kLager, key, def) : def; };
    LagerSettings s;
    s.berechnePreise = CommaWords(text(QStringLiteral("BerechnePreise"), kDefaultBerechnePreise));
    s.beiLieferantBuchen = flag(QStringLiteral("BeiLieferantBuchen"), true);
    s.keineBestandsfuehrung = flag(QStringLiteral("keineBestandsführung"), true);
    s.berechneVerfallsDatum = flag(QStringLiteral("BerechneVerfallsDatum"), true);
    s.berechneShopPreis = flag(QStringLiteral("BerechneShopPreis"), true);
    s.autoArtikelNr = flag(QStringLiteral("AutoArtikelNr"), true);
    s.statistikIntern = flag(QStringLiteral("StatistikIntern"), false);
    s.abrufInternBei = CommaWords(text(QStringLiteral("AbrufInternBei"), QStringLiteral("LagerAbruf,Mooswald")));
    s.pieceUnits = PieceUnitList(source);
    s.mischTeeBasisPreis = text(QStringLiteral("MischTeeBasisPreis"), QStringLiteral("EinkaufsPreisOhne")).trimmed();
    // These names are separated by "|", unlike the comma lists above.
    s.zubereitungsNames = text(QStringLiteral("ZubereitungsNames"), kDefaultZubereitung).split(QLatin1Char('|'));
    for (int i = 0; i < 4; ++i)
        s.statistik[i] =
            text(QStringLiteral("Statistik") + QString::number(i + 1), QString::fromUtf8(kDefaultStatistik[i]));
    return s;
}

void WriteBerechnePreise(tZeb_MemIniFile *ini)
{
    if (!ini)
        return;
    const QString key = QStringLiteral("BerechnePreise");
    // Writes back the value already present, or the default, so the key always ends up written to
    // the ini.
    ini->WriteString(kLager, key, ini->ReadString(kLager, key, kDefaultBerechnePreise));
}

bool RecomputesPrices(const QString &field, const LagerSettings &settings)
{
    // A slotted name matches through its base: "Zuschlag2" recomputes when "Zuschlag" is listed.
    return ContainsFolded(settings.berechnePreise, field) ||
           ContainsFolded(settings.berechnePreise, SplitSlot(field).first);
}

QStringList SupplierFields(bool withStock)
{
    QStringList fields = kSupplierFields.split(QLatin1Char(','));
    if (withStock)
        fields << QStringLiteral("BestandMenge");
    return fields;
}

int ActiveSlot(const ArticleRecord &article)
{
    // The lowest slot with Liefaktiv set wins; 0 means no slot is active.
    for (int slot = 1; slot <= kSupplierSlots; ++slot) {
        if (article.flag(Slot(QStringLiteral("Liefaktiv"), slot)))
            return slot;
    }
    return 0;
}

void CopySlotToCurrent(ArticleRecord &article, int slot, bool withStock)
{
    for (const QString &field : SupplierFields(withStock))
        article.setValue(field, article.value(Slot(field, slot)));
}

void CopyCurrentToSlot(ArticleRecord &article, int slot, bool withStock)
{
    for (const QString &field : SupplierFields(withStock))
        article.setValue(Slot(field, slot), article.value(field));
}

void CalculatePrices(ArticleRecord &article, const LagerSettings &settings, bool bulk)
{
    // Bulk mode skips the per-slot pass and the stock total, and recomputes only from the current
    // fields.
    if (!bulk) {
        double total = 0;
        for (int i = 1; i <= kSupplierSlots; ++i) {
            const double einstand = article.number(Slot(QStringLiteral("EinstandspreisOhne"), i));
            // Per slot the purchase price is ZuschlagA plus Zuschlag plus Einstand raised by both
            // percentages: 10 with 20 % and 10 % gives 13.2, and surcharges of 1 and 0.5 make it
            // 14.7. An Einstand of 0 gives 0 whatever the surcharges.
            const double einkauf =
                einstand == 0
                    ? 0
                    : article.number(Slot(QStringLiteral("ZuschlagA"), i)) +
                          article.number(Slot(QStringLiteral("Zuschlag"), i)) +
                          RoundDec(einstand * (1 + article.number(Slot(QStringLiteral("ZuschlagProzent"), i)) / 100) *
                                       (1 + article.number(Slot(QStringLiteral("Zuschlag2Prozent"), i)) / 100),
                                   4);
            article.setValue(Slot(QStringLiteral("EinkaufspreisOhne"), i), einkauf);
            // The active slot is copied after its purchase price is computed, so the current
            // EinkaufspreisOhne carries the new value into the steps below.
            if (article.flag(Slot(QStringLiteral("Liefaktiv"), i)))
                CopySlotToCurrent(article, i, settings.beiLieferantBuchen);
            total += article.number(Slot(QStringLiteral("BestandMenge"), i));
        }
        // BestandMengeGesamt sums the stock of every slot, active or not.
        article.setValue(QStringLiteral("BestandMengeGesamt"), total);
    }
    const double mwst = article.number(QStringLiteral("Mwst"));
    // Net list price from the gross one: 119 with Mwst 19 gives 100.
    article.setValue(QStringLiteral("ListenPreisOhneMwst"),
                     RoundDec(article.number(QStringLiteral("ListenpreisMitMwst")) * 100 / (mwst + 100), 4));
    const double einkauf = article.number(QStringLiteral("EinkaufspreisOhne"));
    article.setValue(QStringLiteral("EinkaufspreisMitMwst"), RoundDec((mwst + 100) * einkauf / 100, 4));
    // Warenwert is scaled by 1000 when the pack unit passes IsGramValueUnit while Bestandeinheit
    // passes IsKilogramUnit.
    const bool perGram = IsGramValueUnit(ParseUnitQuantity(article.text(QStringLiteral("MengenEinheit"))).unit) &&
                         IsKilogramUnit(article.text(QStringLiteral("Bestandeinheit")));
    article.setValue(QStringLiteral("Warenwert"),
                     einkauf * article.number(QStringLiteral("BestandMengeGesamt")) * (perGram ? 1000 : 1));
}

void ApplyOrderUnit(ArticleRecord &article, const LagerSettings &settings, bool fromRecalculation)
{
    const UnitQuantity pack = ParseUnitQuantity(article.text(QStringLiteral("MengenEinheit")));
    article.setValue(QStringLiteral("BestellEinheit"), pack.unit);
    // Without a number the weight is 0; for piece units it is raised to at least 1.
    double weight = pack.hasNumber ? pack.number : 0;
    if (IsPieceUnit(pack.unit, settings.pieceUnits))
        weight = std::max(weight, 1.0);
    article.setValue(QStringLiteral("Bestellgewicht"), weight);
    // Bestellmenge is reset only on a fresh activation, not when a slot edit is copied across.
    if (!fromRecalculation)
        article.setValue(QStringLiteral("Bestellmenge"), 1);
}

void ActivateSlot(ArticleRecord &article, int slot, const LagerSettings &settings)
{
    // A slot needs a LieferKundennummer to become active; without one, every slot is deactivated,
    // the requested one included.
    const bool usable = !article.text(Slot(QStringLiteral("LieferKundennummer"), slot)).trimmed().isEmpty();
    // At most one Liefaktiv flag stays set after this loop.
    for (int i = 1; i <= kSupplierSlots; ++i)
        article.setValue(Slot(QStringLiteral("Liefaktiv"), i), usable && i == slot);
    if (!usable)
        return;
    CopySlotToCurrent(article, slot, settings.beiLieferantBuchen);
    ApplyOrderUnit(article, settings, false);
}

void DeleteSlot(ArticleRecord &article, int slot)
{
    // The slot's stock is cleared as well; prices and totals are not recalculated here.
    for (const QString &field : SupplierFields(true))
        article.setValue(Slot(field, slot), QVariant());
    article.setValue(Slot(QStringLiteral("Liefaktiv"), slot), false);
}

void ApplyArticleFieldChange(ArticleRecord &article, const QString &field, const LagerSettings &settings)
{
    const QStringList supplier = SupplierFields(settings.beiLieferantBuchen);
    const auto [base, slot] = SplitSlot(field);
    bool recompute = RecomputesPrices(field, settings);
    // Editing a current supplier field mirrors it into the active slot, when there is one.
    if (ContainsFolded(supplier, field)) {
        const int active = ActiveSlot(article);
        if (active > 0)
            article.setValue(Slot(field, active), article.value(field));
        recompute = true;
    } else if (slot > 0 && base.compare(QLatin1String("Liefaktiv"), Qt::CaseInsensitive) == 0) {
        if (article.flag(field))
            ActivateSlot(article, slot, settings);
        recompute = true;
    } else if (slot > 0 && ContainsFolded(supplier, base) && slot == ActiveSlot(article)) {
        CopySlotToCurrent(article, slot, settings.beiLieferantBuchen);
        ApplyOrderUnit(article, settings, true);
    }
    if (recompute)
        CalculatePrices(article, settings);
    // The follow-up rules run after recomputation, so the shop price uses the final list price; a
    // set Bestellvorschlag moves Status to "02" unless it is "04".
    if (field.compare(QLatin1String("ListenpreisMitMwst"), Qt::CaseInsensitive) == 0 ||
        field.compare(QLatin1String("VerpackungShop"), Qt::CaseInsensitive) == 0)
        ApplyShopPrice(article, settings);
    else if (field.compare(QLatin1String("Lieferzeit"), Qt::CaseInsensitive) == 0)
        ApplyDeliveryDate(article);
    else if (field.compare(QLatin1String("Bestellvorschlag"), Qt::CaseInsensitive) == 0 && article.flag(field) &&
             article.text(QStringLiteral("Status")) != QLatin1String("04"))
        article.setValue(QStringLiteral("Status"), QStringLiteral("02"));
}

double ShopEndPrice(const QString &packText, double listPrice, const QString &bestandEinheit, const QString &pieceUnits)
{
    const UnitQuantity pack = ParseUnitQuantity(packText);
    const bool weightUnit = pack.unit.compare(QLatin1String("g"), Qt::CaseInsensitive) == 0 ||
                            pack.unit.compare(QLatin1String("gr"), Qt::CaseInsensitive) == 0 ||
                            pack.unit.compare(QLatin1String("kg"), Qt::CaseInsensitive) == 0;
    // For weight packs the per-unit list price is multiplied by the pack number: pack number 250
    // in "g" at 0.05 gives 12.50. Piece stock units and packs without a number keep the list
    // price.
    if (pack.hasNumber && weightUnit && !IsPieceUnit(bestandEinheit, pieceUnits))
        return RoundDec(pack.number * listPrice, 2);
    return listPrice;
}

void ApplyShopPrice(ArticleRecord &article, const LagerSettings &settings)
{
    if (!settings.berechneShopPreis)
        return;
    const double price = ShopEndPrice(article.text(QStringLiteral("VerpackungShop")),
                                      article.number(QStringLiteral("ListenpreisMitMwst")),
                                      article.text(QStringLiteral("Bestandeinheit")), settings.pieceUnits);
    // A zero or negative result leaves EndPreisShop unchanged.
    if (price <= 0)
        return;
    article.setValue(QStringLiteral("EndPreisShop"), price);
    Trace(QString::asprintf("setzte BerechneShopPreis-> %0.2f ", price), kLager, TRACE_DEBUG);
}

QString GenerateArticleNumber(QRandomGenerator &random, const QTime &time)
{
    // a + 20000 stays below 86400, so ms stays below 86400, ms % 1000 fills three digits and ms /
    // 1000 at most two. With first 7 and a 46400 at noon, ms is 33200 and the number is
    // "007.200.33".
    const double a = random.bounded(66400);
    const double dayFraction = time.msecsSinceStartOfDay() / 86400000.0;
    const int ms = int((a + 20000) * dayFraction);
    const int first = random.bounded(999);
    // The blanks from the %3d padding are turned into zeros.
    return QString::asprintf("%3d.%03d.%02d", first, ms % 1000, ms / 1000).replace(QLatin1Char(' '), QLatin1Char('0'));
}

void AssignAutoArticleNumber(ArticleRecord &article, DbDatabase &database, const QString &table)
{
    AssignAutoArticleNumber(article, database, table, *QRandomGenerator::global(), QTime::currentTime());
}

void AssignAutoArticleNumber(ArticleRecord &article, DbDatabase &database, const QString &table,
                             QRandomGenerator &random, const QTime &time)
{
    const QString current = article.text(QStringLiteral("AutoArtikelNr")).trimmed();
    // Only an empty number or the placeholder AUTO is replaced.
    if (!current.isEmpty() && current.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) != 0)
        return;
    // The number is random: draw again while another article holds it.
    QString number;
    // There are up to 20 draws; a failed check query ends the search, and after the last draw its
    // number is used as it stands.
    for (int attempt = 0; attempt < 20; ++attempt) {
        number = GenerateArticleNumber(random, time);
        DbQuery query(&database);
        query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                         .arg(QuoteSqlIdentifier(table), QuoteSqlIdentifier(QStringLiteral("AutoArtikelNr"))));
        query.setParams({number});
        if (!query.open() || query.values().value(0).toLongLong() == 0)
            break;
    }
    article.setValue(QStringLiteral("AutoArtikelNr"), number);
}

void ApplyExpiryDate(ArticleRecord &article, const LagerSettings &settings)
{
    const QDate ordered = DateValue(article, QStringLiteral("Bestelldatum"));
    if (!settings.berechneVerfallsDatum || !ordered.isValid())
        return;
    // Haltbarkeit counts months; zero or less stores the text "unbegrenzt" instead of a date.
    const qint64 months = article.value(QStringLiteral("Haltbarkeit")).toLongLong();
    article.setValue(QStringLiteral("Verfalldatum"),
                     months <= 0 ? QStringLiteral("unbegrenzt")
                                 : ordered.addMonths(int(months)).toString(QStringLiteral("dd.MM.yyyy")));
}

void ApplyDeliveryDate(ArticleRecord &article)
{
    const QDate ordered = DateValue(article, QStringLiteral("Bestelldatum"));
    if (!ordered.isValid()) {
        article.setValue(QStringLiteral("Liefertermin"), QVariant());
        return;
    }
    const qint64 days = article.value(QStringLiteral("Lieferzeit")).toLongLong();
    // A non-positive Lieferzeit leaves Liefertermin as it was.
    if (days > 0)
        article.setValue(QStringLiteral("Liefertermin"), ordered.addDays(days));
}

QString Ean13(const QString &digits)
{
    // Up to 12 characters are kept and padded with leading zeros, so "12345" becomes
    // "000000012345" plus its check digit; any non-digit gives an empty code.
    const QString twelve = digits.trimmed().left(12).rightJustified(12, QLatin1Char('0'));
    if (!std::all_of(twelve.begin(), twelve.end(),
                     [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return QString();
    return twelve + QString::number(ean13CheckDigit(twelve));
}

QString GenerateEan(const QString &existingCode, DbDatabase &database)
{
    // A given code keeps its first twelve characters and gets a freshly computed check digit.
    if (!existingCode.trimmed().isEmpty())
        return Ean13(existingCode);
    // Otherwise the code is put together from the counters EAN1, EAN2 and EAN3, and only EAN3 is
    // read with the two extra flags.
    return Ean13(GetStammWert(database, QStringLiteral("EAN1")).trimmed() +
                 GetStammWert(database, QStringLiteral("EAN2")).trimmed() +
                 GetStammWert(database, QStringLiteral("EAN3"), true, true).trimmed());
}

void ApplyArticleBeforeStore(ArticleRecord &article, DbDatabase &database, const QString &table,
                             const LagerSettings &settings, bool bulk)
{
    // A gram pack unit yields stock in kilograms; other units are taken over as they are.
    if (article.text(QStringLiteral("Bestandeinheit")).trimmed().isEmpty()) {
        const QString unit = ParseUnitQuantity(article.text(QStringLiteral("MengenEinheit"))).unit;
        article.setValue(QStringLiteral("Bestandeinheit"), IsGramUnit(unit) ? QStringLiteral("kg") : unit);
    }
    // Teemischung is set exactly when Grundtees lists something.
    article.setValue(QStringLiteral("Teemischung"), !article.text(QStringLiteral("Grundtees")).trimmed().isEmpty());
    CalculatePrices(article, settings, bulk);
    ApplyExpiryDate(article, settings);
    if (settings.autoArtikelNr)
        AssignAutoArticleNumber(article, database, table);
}

ArticleLeaveCheck ApplyArticleLeave(ArticleRecord &article, bool listPriceChanged, const QDateTime &now)
{
    ArticleLeaveCheck check;
    // The caller decides whether the list price changed and passes in the timestamp.
    if (listPriceChanged)
        article.setValue(QStringLiteral("LetztePreisAenderung"), now);
    // Staffelpreis needs a weight above 0.01; otherwise it is cleared and message 20010 names the
    // article.
    if (article.flag(QStringLiteral("Staffelpreis")) && article.number(QStringLiteral("Gewicht")) <= 0.01) {
        article.setValue(QStringLiteral("Staffelpreis"), false);
        check.message = 20010;
        check.argument = article.text(QStringLiteral("Artikelnummer"));
    }
    return check;
}

ArticleStatement SpecialPricesOfArticle(const QString &articleNumber)
{
    ArticleStatement statement;
    // Only the statement is built here; the caller runs it with the article number bound.
    statement.sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? ORDER BY %3")
                        .arg(QuoteSqlIdentifier(QStringLiteral("Sonderpreisliste")),
                             QuoteSqlIdentifier(QStringLiteral("ArtikelNummer")),
                             QuoteSqlIdentifier(QStringLiteral("Kundennummer")));
    statement.params << articleNumber;
    return statement;
}

int ListPriceEditMessage(DbDatabase &database, const QString &articleNumber)
{
    DbQuery query(&database);
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                     .arg(QuoteSqlIdentifier(QStringLiteral("Sonderpreisliste")),
                          QuoteSqlIdentifier(QStringLiteral("ArtikelNummer"))));
    query.setParams({articleNumber});
    // Message 20012 when special prices exist; 0 when none exist or the query fails.
    return query.open() && query.values().value(0).toLongLong() > 0 ? 20012 : 0;
}

QString WriteZubereitung(const QStringList &rankedNames)
{
    QStringList ranks = rankedNames.mid(0, 3);
    // Trailing blank ranks are dropped, but inner ones keep their place: ("a", "", "") gives "a",
    // and ("a", "", "c") gives "a~~c".
    while (!ranks.isEmpty() && ranks.last().trimmed().isEmpty())
        ranks.removeLast();
    return ranks.join(QLatin1Char('~'));
}

QStringList ReadZubereitung(const QString &text)
{
    QStringList ranks;
    // Either separator is accepted; an empty text gives one empty rank.
    for (const QString &name : text.split(QRegularExpression(QStringLiteral("[~|]"))))
        ranks << name.trimmed();
    return ranks.mid(0, 3);
}

int ZubereitungRank(const QString &text, const QString &name)
{
    const QStringList ranks = ReadZubereitung(text);
    for (int i = 0; i < ranks.size(); ++i) {
        // Ranks are 1-based; an empty name never matches and gives 0.
        if (!name.isEmpty() && ranks[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

namespace {
const char *const kDetailTables[5] = {"LagerLieferschein", "LagerAbruf", "LagerBewegung", "LagerBewegungIntern",
                                      "Sonderpreisliste"};
}

QString ArticleDetailCounts::Text() const
{
    QStringList parts;
    for (int i = 0; i < 5; ++i)
        parts << QString::asprintf("(%3d)-%s", counts[i], kDetailTables[i]);
    return parts.join(QLatin1Char(';'));
}

ArticleDetailCounts CountArticleDetails(DbDatabase &database, const QString &articleNumber)
{
    ArticleDetailCounts result;
    for (int i = 0; i < 5; ++i) {
        const QString table = QString::fromLatin1(kDetailTables[i]);
        // Tables missing from the database are skipped and keep their initial count.
        if (!database.tableExists(table))
            continue;
        DbQuery query(&database);
        query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                         .arg(QuoteSqlIdentifier(table), QuoteSqlIdentifier(QStringLiteral("ArtikelNummer"))));
        query.setParams({articleNumber});
        if (query.open())
            result.counts[i] = int(query.values().value(0).toLongLong());
    }
    return result;
}
