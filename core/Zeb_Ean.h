#pragma once

#include <QString>

// The check digit of the first 12 EAN digits (weights 1 and 3 from the left).
int ean13CheckDigit(const QString &twelveDigits);
