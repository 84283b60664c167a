/*
 * Reads and writes a tea-blend recipe that is kept as INI text in a memo field, prices it from the
 * base teas in the article table, and hands the result to an article. Parse builds a BlendRecipe
 * from the sections BASISTEES, ALLGEMEIN, VERPACKUNGSEINHEITEN and one "VP-" section per pack.
 * Write edits the same text again, so any other sections of the source survive.
 * RecalculateBlendRecipe and UpdateBlendTotals fill in each tea's total and the blend's price per
 * kilogram, and UpdatePackPrice prices a pack from that figure. TakeOverBlend stores the recipe
 * and a chosen price in the article, and the two query builders serve the lookup lists.
 */
#include "domain/Kalvo_Blend.h"

#include "core/Zeb_IniFiles.h"
#include "core/Zeb_MessageController.h"
#include "core/Zeb_TextUtils.h"
#include "data/Zeb_SqlLike.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbDatabase.h"
#include "data/engine/Zeb_DbSqlText.h"
#include "data/engine/Zeb_DbValueCodec.h"
#include "domain/Kalvo_Article.h"
#include "domain/Kalvo_Catalogue.h"
#include "domain/Kalvo_DBM1.h"
#include "domain/Kalvo_Units.h"

#include <QHash>
#include <cmath>

// UpdateBlendTotals sets this warning in percent mode when the amounts differ from 100 by more
// than 1e-9.
const char *const kBlendPercentWarning = "Achtung! Eingegebene Menge ist größer/kleiner als 100%";

namespace {

const QString kBaseTeas = QStringLiteral("BASISTEES");
const QString kGeneral = QStringLiteral("ALLGEMEIN");
const QString kPackUnits = QStringLiteral("VERPACKUNGSEINHEITEN");
const QString kPackPrefix = QStringLiteral("VP-");

// An INI image that holds only text.
class TextIni : public tZeb_MemIniFile {
public:
    // Lets the recipe text be read and changed with the INI section and key calls; Text() returns
    // the edited text.
    explicit TextIni(const QString &text) : tZeb_MemIniFile(QString(), false, true, false) { SetText(text); }
};

double Number(const QString &text)
{
    return TextToDecimal(text.trimmed(), 0);
}

QString Fixed(double value)
{
    // Always six decimals, for example 12.5 gives "12.500000".
    return QString::asprintf("%f", value);
}

QString Cell(const QString &text)
{
    // An empty cell is written as a blank, and Cells trims it back to empty when the recipe is
    // read.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// A row of "|"-joined cells; a blank cell stands for an empty one.
QStringList Cells(const QString &value, int count)
{
    // Pads the row so that indexes 0..count-1 always exist; "Assam|x" with count 4 gives "Assam",
    // "x", "", "". Extra cells are kept.
    QStringList cells = value.split(QLatin1Char('|'));
    while (cells.size() < count)
        cells << QString();
    for (QString &cell : cells)
        cell = cell.trimmed();
    return cells;
}

QString Q(const QString &name)
{
    return QuoteSqlIdentifier(name);
}

} // namespace

BlendRecipe BlendRecipe::Parse(const QString &text)
{
    BlendRecipe recipe;
    recipe.source_ = text;
    TextIni ini(text);
    // Each key is a base tea's article number, and its value holds name|amount|price per kg|total.
    for (const QString &key : ini.ReadSection(kBaseTeas)) {
        const QStringList cells = Cells(ini.ReadString(kBaseTeas, key, QString()), 4);
        recipe.teas << BlendBaseTea{key, cells[0], Number(cells[1]), Number(cells[2]), Number(cells[3])};
    }
    recipe.percent = ini.ReadBool(kGeneral, QStringLiteral("ProzentMenge"), false);
    recipe.gesamtMenge = ini.ReadFloat(kGeneral, QStringLiteral("GesamtMenge"), 0);
    recipe.mischteePreis = ini.ReadFloat(kGeneral, QStringLiteral("MischteePreis"), 0);
    // Pack names are listed under VERPACKUNGSEINHEITEN, and each pack's data sits in "VP-" plus
    // the name. Blank names are skipped, and MULTI defaults to 1.
    for (const QString &key : ini.ReadSection(kPackUnits)) {
        BlendPack pack;
        pack.name = ini.ReadString(kPackUnits, key, QString()).trimmed();
        if (pack.name.isEmpty())
            continue;
        const QString section = kPackPrefix + pack.name;
        pack.teeMenge = ini.ReadString(section, QStringLiteral("TEEMENGE"), QString()).trimmed();
        pack.vpPreis = ini.ReadFloat(section, QStringLiteral("VPPREIS"), 0);
        pack.multi = ini.ReadFloat(section, QStringLiteral("MULTI"), 1);
        pack.nebenkosten = ini.ReadFloat(section, QStringLiteral("NEBENKOSTEN"), 0);
        for (const QString &row : ini.ReadSection(section)) {
            // Only keys such as B0 or b12 are cost rows; the pack's own keys like TEEMENGE fail
            // this test.
            if (!row.startsWith(QLatin1Char('B'), Qt::CaseInsensitive) || TextToInt(row.mid(1), -1) < 0)
                continue;
            const QStringList cells = Cells(ini.ReadString(section, row, QString()), 4);
            pack.costs << BlendCostRow{cells[0], cells[1], Number(cells[2]), Number(cells[3])};
        }
        recipe.packs << pack;
    }
    return recipe;
}

QString BlendRecipe::Write() const
{
    TextIni ini(source_);
    // The old pack sections are found through the old list, so they must be erased before the list
    // itself. Otherwise sections of removed or renamed packs would stay in the text.
    const QStringList oldPacks = ini.ReadSection(kPackUnits);
    for (const QString &key : oldPacks)
        ini.EraseSection(kPackPrefix + ini.ReadString(kPackUnits, key, QString()).trimmed());
    ini.EraseSection(kBaseTeas);
    ini.EraseSection(kPackUnits);
    // Teas without an article number are dropped, and the trimmed number becomes the key.
    for (const BlendBaseTea &tea : teas) {
        if (tea.article.trimmed().isEmpty())
            continue;
        ini.WriteString(kBaseTeas, tea.article.trimmed(),
                        QStringList{Cell(tea.name), Fixed(tea.amount), Fixed(tea.pricePerKg), Fixed(tea.total)}.join(
                            QLatin1Char('|')));
    }
    ini.WriteBool(kGeneral, QStringLiteral("ProzentMenge"), percent);
    ini.WriteFloat(kGeneral, QStringLiteral("GesamtMenge"), gesamtMenge);
    ini.WriteFloat(kGeneral, QStringLiteral("MischteePreis"), mischteePreis);
    // Packs and cost rows are renumbered VP0, VP1… and B0, B1… in list order, whatever keys were
    // read.
    for (int i = 0; i < packs.size(); ++i) {
        const BlendPack &pack = packs[i];
        const QString section = kPackPrefix + pack.name;
        ini.WriteString(kPackUnits, QStringLiteral("VP") + QString::number(i), pack.name);
        ini.WriteString(section, QStringLiteral("TEEMENGE"), pack.teeMenge);
        ini.WriteFloat(section, QStringLiteral("VPPREIS"), pack.vpPreis);
        ini.WriteFloat(section, QStringLiteral("MULTI"), pack.multi);
        ini.WriteFloat(section, QStringLiteral("NEBENKOSTEN"), pack.nebenkosten);
        for (int row = 0; row < pack.costs.size(); ++row) {
            const BlendCostRow &cost = pack.costs[row];
            ini.WriteString(
                section, QStringLiteral("B") + QString::number(row),
                QStringList{Cell(cost.article), Cell(cost.name), Fixed(cost.amount), Fixed(cost.price)}.join(
                    QLatin1Char('|')));
        }
    }
    return ini.Text();
}

// Gives, for example, "1001,1002", with blank numbers skipped; the result is empty when there are
// no teas. BlendsContaining matches whole entries of this form.
QString BaseTeaList(const BlendRecipe &recipe)
{
    QStringList numbers;
    for (const BlendBaseTea &tea : recipe.teas) {
        if (!tea.article.trimmed().isEmpty())
            numbers << tea.article.trimmed();
    }
    return numbers.join(QLatin1Char(','));
}

// Prices each tea from baseField of its article, matching numbers without regard to case. A tea
// that is not found keeps its old price and total. In percent mode the blend price is the sum of
// totals: 60 % at 20 and 40 % at 30 give 12 + 12 = 24. Otherwise the sum is divided by the stored
// gesamtMenge, which is not recomputed here and yields 0 when it is 0.
double RecalculateBlendRecipe(DbDatabase &database, const QString &table, BlendRecipe &recipe, const QString &baseField)
{
    QStringList marks;
    QVariantList numbers;
    for (const BlendBaseTea &tea : recipe.teas) {
        marks << QStringLiteral("UPPER(?)");
        numbers << tea.article;
    }
    // One statement in the engine's form (names folded by the quoting), read
    // whole: a blend has a handful of base teas, and the cursor's paging
    // would cost several round trips. The price field's type is the
    // declared one.
    QHash<QString, double> prices;
    const KalvoTableEntry *lager = CatalogueEntryOfObject(QStringLiteral("Lager"));
    const DbFieldDef *priceField = lager ? lager->def.field(baseField) : nullptr;
    // No query runs without teas or when baseField is not declared for Lager; every tea then keeps
    // its price.
    if (!numbers.isEmpty() && priceField) {
        const auto rows = database.selectInternal(
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE UPPER(%1) IN (%4)")
                .arg(Q(QStringLiteral("Artikelnummer")), Q(baseField), Q(table), marks.join(QStringLiteral(", "))),
            numbers);
        for (const DbRow &row : rows.value_or(QList<DbRow>())) {
            // Stored values are decoded by the declared type, and Money is turned into a double.
            const QVariant price = FromStorageValue(database.engine(), priceField->type, row.value(1));
            prices.insert(row.value(0).toString().toUpper(),
                          price.typeId() == qMetaTypeId<Money>() ? price.value<Money>().toDouble() : price.toDouble());
        }
    }
    double sum = 0;
    for (BlendBaseTea &tea : recipe.teas) {
        const auto found = prices.constFind(tea.article.toUpper());
        if (found != prices.constEnd()) {
            tea.pricePerKg = *found;
            tea.total = tea.amount * tea.pricePerKg / (recipe.percent ? 100 : 1);
        }
        sum += tea.total;
    }
    recipe.mischteePreis = recipe.percent ? sum : (recipe.gesamtMenge == 0 ? 0 : sum / recipe.gesamtMenge);
    return recipe.mischteePreis;
}

double RecalculateBlendPrice(DbDatabase &database, const QString &table, ArticleRecord &article,
                             const QString &memoField, const QString &baseField)
{
    // Without teas the stored MischteePreis is returned and the memo stays untouched; otherwise
    // the recalculated recipe is written back.
    BlendRecipe recipe = BlendRecipe::Parse(article.text(memoField));
    if (recipe.teas.isEmpty())
        return recipe.mischteePreis;
    const double price = RecalculateBlendRecipe(database, table, recipe, baseField);
    article.setValue(memoField, recipe.Write());
    return price;
}

// Works only from the prices already in the recipe, with no database. In amount mode gesamtMenge
// becomes the sum of the amounts. When gesamtMenge is 0 the previous MischteePreis stays, in
// percent mode too.
BlendTotals UpdateBlendTotals(BlendRecipe &recipe)
{
    BlendTotals totals;
    double sum = 0;
    for (BlendBaseTea &tea : recipe.teas) {
        tea.total = tea.amount * tea.pricePerKg / (recipe.percent ? 100 : 1);
        totals.amount += tea.amount;
        sum += tea.total;
    }
    if (!recipe.percent)
        recipe.gesamtMenge = totals.amount;
    else if (std::fabs(totals.amount - 100) > 1e-9)
        totals.warning = QString::fromUtf8(kBlendPercentWarning);
    if (recipe.gesamtMenge != 0)
        recipe.mischteePreis = recipe.percent ? sum : sum / recipe.gesamtMenge;
    totals.pricePerKg = recipe.mischteePreis;
    return totals;
}

// Converts the amounts against gesamtMenge. With 1000, 250 becomes 25 % and 25 % becomes 250
// again. With gesamtMenge 0 only the flag changes, and totals and price are left as they were.
void SwitchBlendPercent(BlendRecipe &recipe, bool percent)
{
    if (percent == recipe.percent)
        return;
    recipe.percent = percent;
    if (recipe.gesamtMenge == 0)
        return;
    for (BlendBaseTea &tea : recipe.teas)
        tea.amount = percent ? tea.amount * 100 / recipe.gesamtMenge : tea.amount / 100 * recipe.gesamtMenge;
}

// "250 g" counts as 0.25 kg, and any other unit is taken as kilograms. Nebenkosten is rebuilt from
// the cost rows. Example: 0.25 kg × 24 per kg × multi 2 + costs 0.5 = 12.5.
double UpdatePackPrice(BlendPack &pack, double pricePerKg)
{
    const UnitQuantity tea = ParseUnitQuantity(pack.teeMenge);
    const double kilograms =
        tea.unit.compare(QLatin1String("g"), Qt::CaseInsensitive) == 0 ? tea.number / 1000 : tea.number;
    pack.nebenkosten = 0;
    for (const BlendCostRow &cost : pack.costs)
        pack.nebenkosten += cost.amount * cost.price;
    pack.vpPreis = pricePerKg * kilograms * pack.multi + pack.nebenkosten;
    return pack.vpPreis;
}

// Writes the price into both the active slot and the current supplier, so the two stay equal. A
// price of 0 or below, or no active slot, changes nothing.
bool TakeOverBlendPrice(ArticleRecord &article, double price)
{
    const int slot = ActiveSlot(article);
    if (price <= 0 || slot == 0)
        return false;
    article.setValue(QStringLiteral("EinstandsPreisOhne") + QString::number(slot), price);
    article.setValue(QStringLiteral("EinstandsPreisOhne"), price);
    return true;
}

// Puts the data set into edit mode when needed, and posts only if it started the edit here; a
// failed edit returns false. The kilogram price is replaced by the price of a pack with a matching
// name, the last match winning. A resulting 0 leaves the purchase prices as they were.
bool TakeOverBlend(DbDataSet &article, const BlendRecipe &recipe, const QString &memoField, bool takeKg, bool takePack,
                   const QString &packName)
{
    const bool wasEditing = article.isEditing();
    if (!wasEditing && !article.edit())
        return false;
    DataSetArticle record(article);
    record.setValue(memoField, recipe.Write());
    const QString teas = BaseTeaList(recipe);
    record.setValue(QStringLiteral("Grundtees"), teas);
    record.setValue(QStringLiteral("Teemischung"), !teas.isEmpty());
    double price = takeKg ? recipe.mischteePreis : 0;
    if (takePack) {
        for (const BlendPack &pack : recipe.packs) {
            if (pack.name == packName)
                price = pack.vpPreis;
        }
    }
    TakeOverBlendPrice(record, price);
    SendCommand(LagerFileName(), QStringLiteral("BerechnePreise"), QString());
    return wasEditing || article.post();
}

BlendQuery BlendsContaining(const QString &table, const QString &article)
{
    BlendQuery query;
    query.title = QStringLiteral("Mischtees für: ") + article;
    // The list is compared with blanks removed and a comma on either side,
    // so that only whole entries match.
    query.sql = QStringLiteral("SELECT * FROM %1 WHERE (',' || UPPER(REPLACE(%2, ' ', '')) || ',') LIKE ? "
                               "ORDER BY %3")
                    .arg(Q(table), Q(QStringLiteral("Grundtees")), Q(QStringLiteral("Artikelnummer")));
    // Matches whole entries only: "1001" finds ",1000,1001," but not ",11001,".
    query.params << QStringLiteral("%,") + LikeLiteral(article.trimmed().toUpper()) + QStringLiteral(",%");
    return query;
}

BlendQuery ArticlesBeginningWith(const QString &table, const QString &text, const QString &baseField)
{
    BlendQuery query;
    query.sql =
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE UPPER(%1) LIKE ? ORDER BY %1")
            .arg(Q(QStringLiteral("Artikelnummer")), Q(QStringLiteral("Bezeichnung_D")), Q(baseField), Q(table));
    // The prefix is upper-cased to compare with UPPER of the column.
    query.params << LikePrefix(text.trimmed().toUpper());
    return query;
}
