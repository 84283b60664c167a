#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class ArticleRecord;
class DbDataSet;
class DbDatabase;

// Tea blends: the recipe kept as INI text in the blend article's memo field
// MischteeInfo, its price per kilogram from the purchase prices of the base
// teas, the price of a pack and the take-over into the article.

struct BlendBaseTea {
    QString article;
    QString name;
    double amount = 0; // kilograms, or percent of the blend
    double pricePerKg = 0;
    double total = 0;
};

struct BlendCostRow {
    QString article;
    QString name;
    double amount = 0;
    double price = 0;
};

struct BlendPack {
    QString name;
    QString teeMenge; // "100 g": tea per pack
    double vpPreis = 0;
    double multi = 1;
    double nebenkosten = 0;
    QList<BlendCostRow> costs;
};

class BlendRecipe {
public:
    QList<BlendBaseTea> teas;
    bool percent = false;
    double gesamtMenge = 0; // kilograms of the blend
    double mischteePreis = 0;
    QList<BlendPack> packs;

    // Numbers are read with a point or a comma; sections the recipe does not
    // know are kept for Write.
    static BlendRecipe Parse(const QString &text);
    // Numbers with a point; a renamed pack unit is written under its new name.
    QString Write() const;

private:
    QString source_;
};

// The comma list of the base teas' article numbers in recipe order.
QString BaseTeaList(const BlendRecipe &recipe);

// Reads the base teas in one statement, rewrites their price and total from
// `baseField` of each (teas no longer in the table keep their entry) and
// answers the blend's price per kilogram, stored as MischteePreis.
double RecalculateBlendRecipe(DbDatabase &database, const QString &table, BlendRecipe &recipe,
                              const QString &baseField);
// The same on the recipe in the article's memo field, which gets the
// rewritten text.
double RecalculateBlendPrice(DbDatabase &database, const QString &table, ArticleRecord &article,
                             const QString &memoField, const QString &baseField);

// What the blend window shows after a cell changed: row totals, the total
// amount (in kilogram mode also GesamtMenge), the warning when percentages
// do not sum to 100 and the price per kilogram (unchanged while GesamtMenge
// is 0).
struct BlendTotals {
    double amount = 0;
    double pricePerKg = 0;
    QString warning;
};
BlendTotals UpdateBlendTotals(BlendRecipe &recipe);
extern const char *const kBlendPercentWarning;

// Switches amounts between kilograms and percent of GesamtMenge (nothing is
// converted while GesamtMenge is 0).
void SwitchBlendPercent(BlendRecipe &recipe, bool percent);

// The price of a pack: tea cost (price per kilogram × TEEMENGE, whose unit
// word "g" means grams) × MULTI + the fixed costs; NEBENKOSTEN and VPPREIS
// of the pack are set.
double UpdatePackPrice(BlendPack &pack, double pricePerKg);

// The take-over of a price into the article: a price above 0 goes into
// EinstandsPreisOhne of the active slot and of the article, only when a
// slot is active. True when it was taken.
bool TakeOverBlendPrice(ArticleRecord &article, double price);

// "Übernehmen": stores the recipe in the memo field, Grundtees and
// Teemischung; a price above 0 (the pack price with `takePack`, else the
// price per kilogram with `takeKg`) goes into EinstandsPreisOhne of the
// active slot and of the article, only when a slot is active. Prices are
// recomputed through the article handler and the article is posted when it
// was not being edited. False when the article could not be stored.
bool TakeOverBlend(DbDataSet &article, const BlendRecipe &recipe, const QString &memoField, bool takeKg, bool takePack,
                   const QString &packName);

// "Mischtees zeigen": the blends whose Grundtees list the article as a whole
// entry, by article number; the article is bound.
struct BlendQuery {
    QString title;
    QString sql;
    QVariantList params;
};
BlendQuery BlendsContaining(const QString &table, const QString &article);
// F3 in the article column: articles whose number begins with the text
// ("%", "_" and "\" match only themselves).
BlendQuery ArticlesBeginningWith(const QString &table, const QString &text, const QString &baseField);
