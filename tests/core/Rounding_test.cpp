// Rounding of amounts and cash, and comparisons by cents.
#include "core/Zeb_Rounding.h"

#include <gtest/gtest.h>

namespace {

// Halves round away from zero, including 1.005, 0.285 and 2.345. Their doubles lie just below the
// half, yet they must still round up.
TEST(Rounding, RoundDecRoundsHalvesAwayFromZero)
{
    struct Case {
        double x;
        int decimals;
        double expected;
    };
    for (const Case &c : {Case{2.345, 2, 2.35}, Case{-2.345, 2, -2.35}, Case{1.005, 2, 1.01}, Case{-1.005, 2, -1.01},
                          Case{0.285, 2, 0.29}, Case{1234567.005, 2, 1234567.01}, Case{-1234567.005, 2, -1234567.01},
                          Case{2.344, 2, 2.34}, Case{0.0, 2, 0.0}, Case{12.34, 1, 12.3}, Case{0.05, 1, 0.1},
                          Case{-0.05, 1, -0.1}, Case{1.23456, 4, 1.2346}, Case{2.5, 0, 3.0}, Case{-2.5, 0, -3.0}}) {
        EXPECT_NEAR(RoundDec(c.x, c.decimals), c.expected, 1e-9) << c.x << " to " << c.decimals;
    }
}

// to10 is the nearest 0.10 and to05 the nearest 0.05, with halves going away from zero. For
// example, 10.025 gives 10.0 and 10.05, and 10.075 gives 10.1 both ways.
TEST(Rounding, RoundCashToTenOrFiveCents)
{
    struct Case {
        double x;
        double to10;
        double to05;
    };
    for (const Case &c :
         {Case{12.34, 12.3, 12.35}, Case{10.02, 10.0, 10.0}, Case{10.06, 10.1, 10.05}, Case{117.70, 117.7, 117.7},
          Case{10.025, 10.0, 10.05}, Case{10.075, 10.1, 10.1}, Case{-12.34, -12.3, -12.35}, Case{-10.06, -10.1, -10.05},
          Case{0.0, 0.0, 0.0}, Case{1234567.005, 1234567.0, 1234567.0}, Case{1.005, 1.0, 1.0}, Case{0.285, 0.3, 0.3}}) {
        // Comparing by cents keeps tiny binary differences from failing the check.
        EXPECT_TRUE(SameCents(RoundCash(c.x, true), c.to10)) << c.x << " -> " << RoundCash(c.x, true);
        EXPECT_TRUE(SameCents(RoundCash(c.x, false), c.to05)) << c.x << " -> " << RoundCash(c.x, false);
    }
}

TEST(Rounding, AmountsCompareByCents)
{
    // 0.1 + 0.2 is slightly above 0.3 as a double, yet it gives 30 cents.
    EXPECT_EQ(ToCents(0.1 + 0.2), 30);
    EXPECT_TRUE(SameCents(0.1 + 0.2, 0.3));
    EXPECT_FALSE(SameCents(10.0, 10.01));
    EXPECT_EQ(ToCents(-1.005), -101);
    EXPECT_EQ(ToCents(1234567.005), 123456701);
    // 10.004 and 10.0 are both 1000 cents, so the result is 0. 10.005 becomes 1001 cents, so the
    // result is 1.
    EXPECT_EQ(CompareCents(10.004, 10.0), 0);
    EXPECT_EQ(CompareCents(10.005, 10.0), 1);
    EXPECT_EQ(CompareCents(-3.2, 3.2), -1);
}

} // namespace
