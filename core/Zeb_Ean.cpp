/*
 * Computes the EAN-13 check digit by weighting twelve digits alternately one and three.
 */
#include "core/Zeb_Ean.h"

int ean13CheckDigit(const QString &twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}
