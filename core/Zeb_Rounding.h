#pragma once

#include <QtGlobal>

// The rounding of amounts. Pure functions: the setting that chooses the cash
// rounding is read by the business layer.

// x moved by 0.0000001 away from zero, then rounded to `decimals` places with
// halves away from zero, so that amounts like 1.005 that a double holds as
// 1.00499999... still round up.
double RoundDec(double x, int decimals);

// Cash rounding: to 0.10 with roundTo10, otherwise to 0.05.
double RoundCash(double x, bool roundTo10);

// The amount in whole cents (rounded like RoundDec to 2 places). Amounts are
// compared by their cents, never as doubles.
qint64 ToCents(double x);
bool SameCents(double a, double b);
// -1, 0 or 1 as a is less than, equal to or more than b in cents.
int CompareCents(double a, double b);
