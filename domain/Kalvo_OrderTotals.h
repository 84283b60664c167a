#pragma once

#include <QString>

class DbDataSet;
class DbDatabase;

// The totals of a sales document. All amounts include VAT; `Netto` is
// derived.

struct OrderTotalsInput {
    double material = 0;  // lines at the first VAT rate
    double material2 = 0; // lines at the second rate
    double versand = 0;
    double sonstigeKosten = 0;
    double mwstSatz = 0;
    double mwstSatz2 = 0;
    bool skonto = false;
    double skontoProzent = 0;
    bool keineMwst = false; // RechnungKeineMwst
};

struct OrderTotals {
    double brutto = 0;
    double netto = 0;
    double mwstBetrag = 0;
    double mwstBetrag2 = 0;
    double skontoProzent = 0;
    double skontoBetrag = 0;
};

// `masterSkonto`: the cash-discount percent of the master data, taken when
// the document allows a cash discount without a percent of its own.
OrderTotals ComputeOrderTotals(const OrderTotalsInput &input, double masterSkonto, bool roundTo10);

// The totals written into the current record of an order being edited; an
// empty `Preisgruppe` gets the standard price group. The master-data value
// `Skonto` is read (and created when missing) only when it is needed.
void ApplyOrderTotals(DbDataSet &order, DbDatabase &database, const QString &standardPreisgruppe);
