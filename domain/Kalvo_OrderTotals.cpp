/*
 * Computes the totals of a sales document from its gross line sums, shipping and other costs, and
 * writes them back into the order record. ApplyOrderTotals reads the input fields into an
 * OrderTotalsInput, fetches the master cash-discount percent only when the document needs it, and
 * passes everything to ComputeOrderTotals. It then stores the results and fills an empty price
 * group along the way.
 */
#include "domain/Kalvo_OrderTotals.h"

#include "core/Zeb_Rounding.h"
#include "data/Zeb_DBFunctionsFields.h"
#include "data/engine/Zeb_DbDataSet.h"
#include "data/engine/Zeb_DbField.h"
#include "domain/Kalvo_Rounding.h"
#include "domain/Kalvo_Stammdaten.h"

namespace {

// A missing field reads as 0, so a data set that lacks one of the amount columns still gets
// totals.
double Number(DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field ? field->asFloat() : 0;
}

bool Flag(DbDataSet &set, const QString &name)
{
    DbField *field = set.findField(name);
    return field && field->asBoolean();
}

// A field the data set lacks is skipped without notice, so the output columns are all optional.
void Set(DbDataSet &set, const QString &name, const QVariant &value)
{
    if (DbField *field = set.findField(name))
        field->setValue(value);
}

} // namespace

OrderTotals ComputeOrderTotals(const OrderTotalsInput &in, double masterSkonto, bool roundTo10)
{
    auto cash = [roundTo10](double x) { return RoundCash(x, roundTo10); };
    OrderTotals out;
    // Without Skonto the percent is 0. With it, the document's own percent wins, and only an own
    // percent of 0 falls back to masterSkonto: own 0 and master 2 give 2.
    out.skontoProzent = !in.skonto ? 0 : (in.skontoProzent == 0 ? masterSkonto : in.skontoProzent);
    const double r1 = in.mwstSatz;
    const double r2 = in.mwstSatz2;
    const double m1 = in.material;
    const double rest = in.versand + in.material2 + in.sonstigeKosten;
    out.brutto = cash(m1 + rest);
    // Amounts include VAT, so the tax is rate/(rate+100) of the gross: at 8.1 % a gross of 108.10
    // holds 8.1 × 108.1 / 108.1 = 8.10. The first rate applies to the first material sum, the
    // second rate to everything else.
    out.mwstBetrag = RoundDec(r1 * m1 / (r1 + 100), 2);
    out.mwstBetrag2 = RoundDec(r2 * rest / (r2 + 100), 2);
    // The share left after the discount: 2 % gives 0.98.
    const double keep = 1 - out.skontoProzent / 100;
    if (!in.keineMwst) {
        out.skontoBetrag = in.versand + cash((in.material + in.material2) * keep) + in.sonstigeKosten;
    } else {
        // As the shop has always computed it: only the other costs are
        // netted, the shipping stays gross.
        const double t = cash(m1 - out.mwstBetrag);
        const double u = cash(in.material2 * 100 / (r2 + 100));
        const double v = cash(in.versand + in.sonstigeKosten * 100 / (r2 + 100));
        out.skontoBetrag = cash(keep * (t + u) + v);
    }
    // The taxes are subtracted from the cash-rounded Brutto, so any cash-rounding difference ends
    // up in Netto.
    out.netto = RoundDec(out.brutto - out.mwstBetrag - out.mwstBetrag2, 2);
    return out;
}

void ApplyOrderTotals(DbDataSet &order, DbDatabase &database, const QString &standardPreisgruppe)
{
    OrderTotalsInput in;
    in.material = Number(order, QStringLiteral("Material"));
    in.material2 = Number(order, QStringLiteral("Material2"));
    in.versand = Number(order, QStringLiteral("Versand"));
    in.sonstigeKosten = Number(order, QStringLiteral("SonstigeKosten"));
    in.mwstSatz = Number(order, QStringLiteral("MwstSatz"));
    in.mwstSatz2 = Number(order, QStringLiteral("MwstSatz2"));
    in.skonto = Flag(order, QStringLiteral("Skonto"));
    in.skontoProzent = Number(order, QStringLiteral("SkontoProzent"));
    in.keineMwst = Flag(order, QStringLiteral("RechnungKeineMwst"));
    double masterSkonto = 0;
    // This is the same condition under which ComputeOrderTotals uses masterSkonto, so the master
    // data is touched only when its value matters.
    if (in.skonto && in.skontoProzent == 0) {
        GetStammWert(database, QStringLiteral("Skonto"), false, true);
        masterSkonto = GetStammZahl(database, QStringLiteral("Skonto"));
    }
    const OrderTotals out = ComputeOrderTotals(in, masterSkonto, CashRoundsTo10());
    Set(order, QStringLiteral("SkontoProzent"), out.skontoProzent);
    if (GetFieldText(&order, QStringLiteral("Preisgruppe")).trimmed().isEmpty())
        Set(order, QStringLiteral("Preisgruppe"), standardPreisgruppe);
    Set(order, QStringLiteral("Brutto"), out.brutto);
    Set(order, QStringLiteral("MwstBetrag"), out.mwstBetrag);
    Set(order, QStringLiteral("MwstBetrag2"), out.mwstBetrag2);
    Set(order, QStringLiteral("SkontoBetrag"), out.skontoBetrag);
    Set(order, QStringLiteral("Netto"), out.netto);
}
