#pragma once

#include "core/Zeb_Rounding.h"

// Whether cash amounts are rounded to 0.10 ([ET-VERKAUF] Roundto10 of the
// program INI, default true) or to 0.05.
bool CashRoundsTo10();

// RoundCash with the rounding of the installation.
double RoundCash(double x);
