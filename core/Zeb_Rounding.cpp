/*
 * Rounds amounts to decimal places or cash steps and compares them by whole cents.
 */
#include "core/Zeb_Rounding.h"

#include <cmath>

double RoundDec(double x, int decimals)
{
    const double nudged = x + (x < 0 ? -0.0000001 : 0.0000001);
    const double scale = std::pow(10.0, decimals);
    return std::round(nudged * scale) / scale;
}

double RoundCash(double x, bool roundTo10)
{
    // Doubling, rounding to 0.1 and halving gives steps of 0.05: 1.23 becomes 2.46, 2.5, then
    // 1.25.
    return roundTo10 ? RoundDec(x, 1) : RoundDec(2 * x, 1) / 2;
}

qint64 ToCents(double x)
{
    return static_cast<qint64>(std::llround(RoundDec(x, 2) * 100));
}

bool SameCents(double a, double b)
{
    return ToCents(a) == ToCents(b);
}

int CompareCents(double a, double b)
{
    const qint64 ca = ToCents(a);
    const qint64 cb = ToCents(b);
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}
