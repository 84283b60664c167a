// Cash rounding as the installation sets it.
#include "core/Zeb_Config.h"
#include "core/Zeb_IniFiles.h"
#include "core/Zeb_Log.h"
#include "domain/Kalvo_Rounding.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CashRounding, FollowsTheInstallationsSetting)
{
    // The program INI for each case is written into this scoped work directory.
    ScopedWorkDir work{1};
    ResetLogging();
    EXPECT_TRUE(CashRoundsTo10()); // no program INI: the default
    struct Case {
        const char *ini;
        bool to10;
        double in, out;
    };
    // Setting 1, or no setting at all, rounds to the nearest 0.10, and setting 0 rounds to the
    // nearest 0.05: 10.06 becomes 10.1 or 10.05, and 12.34 becomes 12.3 or 12.35.
    for (const Case &c : {Case{"", true, 10.06, 10.1}, Case{"[ET-VERKAUF]\nRoundto10=0\n", false, 10.06, 10.05},
                          Case{"[ET-VERKAUF]\nRoundto10=1\n", true, 12.34, 12.3},
                          Case{"[ET-VERKAUF]\nRoundto10=0\n", false, 12.34, 12.35}}) {
        WriteUtf8(work.filePath(QStringLiteral("Kalvorix.INI")), QString::fromLatin1(c.ini));
        // The configuration is reopened after each write and closed at the end of the case, so
        // every case reads only its own INI.
        OpenMainConfiguration();
        EXPECT_EQ(CashRoundsTo10(), c.to10) << c.ini;
        EXPECT_TRUE(SameCents(RoundCash(c.in), c.out)) << c.ini << c.in << " -> " << RoundCash(c.in);
        CloseMainConfiguration();
    }
    ResetLogging();
}

} // namespace
