/*
 * Reads the cash rounding from the program INI (0.10 when no INI is loaded) and passes it to the
 * two-argument RoundCash.
 */
#include "domain/Kalvo_Rounding.h"

#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"

bool CashRoundsTo10()
{
    tZeb_IniFile *ini = MainIniFile();
    return !ini || ini->ReadBool(QStringLiteral("ET-VERKAUF"), QStringLiteral("Roundto10"), true);
}

double RoundCash(double x)
{
    return RoundCash(x, CashRoundsTo10());
}
