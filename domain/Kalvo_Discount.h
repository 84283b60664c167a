#pragma once

#include "core/Zeb_MessageController.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class DbDatabase;
class tZeb_MemIniFile;

// Discount scales ("Preisstaffel") and the sale price of a quantity or weight.

constexpr int kScaleRows = 7;

struct ScaleRow {
    double von = 0;
    double bis = 0; // 0: open-ended
    QString unit;
    double discount = 0; // percent; the price itself in a customer-article scale
    bool quantityRow = false;
};

struct DiscountScale {
    QString name;
    std::array<ScaleRow, kScaleRows> rows;
};

// The scales by name, each read once until Drop(): a pricing run reads a
// scale once however many lines ask for it. A missing scale is remembered too.
class ScaleRepository {
public:
    using Loader = std::function<std::optional<DiscountScale>(const QString &name)>;
    explicit ScaleRepository(Loader loader) : loader_(std::move(loader)) {}

    // The scales of table "Preisstaffel", each read with its name bound.
    static ScaleRepository OnDatabase(DbDatabase &database);

    const DiscountScale *Find(const QString &name);
    // Forgets every scale read (after a scale was stored).
    void Drop() { cache_.clear(); }
    int Reads() const { return reads_; }

private:
    Loader loader_;
    QHash<QString, std::optional<DiscountScale>> cache_;
    int reads_ = 0;
};

// The rounding of sale prices: [ET-VERKAUF] Roundto05 and Roundto10, and
// whether the unit price is rounded before it is multiplied.
struct PriceRounding {
    bool roundTo05 = true;
    bool roundTo10 = true;
    bool unitPriceRounding = false;

    // The program INI (defaults without one); EinzelpreisRunden of
    // [ET-Verkauf] with the caller's default, since the scale mask and the
    // order lines default differently.
    static PriceRounding Read(bool unitPriceRoundingDefault, tZeb_MemIniFile *ini = nullptr);
    double round(double x) const;
};

// The amount of `quantity` units of weight `weight` at `unitPrice` per
// `baseUnit` (0 counts as 1) less `discount` percent.
double ComputeLinePrice(const PriceRounding &rounding, double baseUnit, double discount, double weight, double quantity,
                        double unitPrice);

struct ScaleHit {
    bool found = false;
    double discount = 0;
};

// The three discount searches over a repository. Units of the piece list
// (and "KG") form the piece-or-kg class; every other unit counts in grams.
class DiscountFinder {
public:
    DiscountFinder(ScaleRepository &scales, const QString &pieceUnits);

    bool IsPieceOrKg(const QString &unit) const;

    // The quantity rule "neue Regel".
    ScaleHit FindScaleDiscountNew(const QString &scale, const QString &unit, double quantity);
    // The weight rule, with the extra quantity pass of the scales "01", "05"
    // and "02" (which raises the discount but not "found").
    ScaleHit FindScaleDiscount(const QString &scale, const QString &unit, double weight, double quantity,
                               const QString &articleScale);
    // The discount of an order line; a customer-article scale replaces
    // `unitPrice` and gives 0.
    double DetermineDiscount(const QString &article, const QString &customerGroup, const QString &articleScale,
                             const QString &unit, double weight, double quantity, bool skip, double &unitPrice);

private:
    ScaleRepository &scales_;
    QString pieceOrKg_;
};

// The "VK-Preise" overview of an article: one header line and, per customer
// group, one line of prices and one of discounts.
struct SalePriceTable {
    QString header;
    QStringList prices;
    QStringList discounts;
};

struct SalePriceSettings {
    QStringList groups;     // [Lager] VKKundenGruppen
    QStringList quantities; // [Lager] VKPreisMengen
    QStringList weights;    // [Lager] VKPreisGewichte
    PriceRounding rounding;

    static SalePriceSettings Read(bool unitPriceRounding, tZeb_MemIniFile *ini = nullptr);
};

SalePriceTable BuildSalePriceTable(DiscountFinder &finder, const SalePriceSettings &settings,
                                   const QString &articleScale, const QString &unit, double listPrice);

// Answers Staffelpreis (article, customer group, article scale, unit,
// quantity, weight, unit price; separated by blanks) with the rounded price
// "0.00" under the handler name "Preisstaffel"; the scale mask leaves the
// command to it.
class TKalvo_PreisstaffelHandler : public TAbstractHandler {
public:
    // `database` null: the database of the database module at each command.
    explicit TKalvo_PreisstaffelHandler(DbDatabase *database = nullptr);
    ~TKalvo_PreisstaffelHandler() override;

    bool Execute(const QString &command, const QString &parameters, QString &result) override;
    QString Help(int index) const override;

private:
    DbDatabase *database_;
};
