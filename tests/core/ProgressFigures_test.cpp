/*
 * Checks the figures a progress display derives from a position, a maximum and the elapsed
 * seconds: the rate, the remaining time, completion and the label, plus the clock text for a
 * duration.
 */
#include "core/Zeb_ProgressFigures.h"

#include <gtest/gtest.h>

TEST(ProgressFigures, RateLabelAndRemainingTime)
{
    struct Case {
        int position;
        int maximum;
        double elapsed;
        double rate;
        bool showRemaining;
        double remaining;
        const char *label;
    };
    // The rate is position over elapsed seconds, and the remaining time is the rest over that
    // rate. For example, 50 of 1000 in 10 seconds gives 5 per second and 950 / 5 = 190 seconds.
    // Zero elapsed time or zero position gives rate 0 and no estimate.
    const Case cases[] = {
        {50, 1000, 10.0, 5.0, true, 190.0, "Sätze: 50 (1000) 5,00/sec"},
        {49, 1000, 10.0, 4.9, false, 0.0, "Sätze: 49 (1000) 4,90/sec"},
        {10, 100, 4.0, 2.5, true, 36.0, "Sätze: 10 (100)"},
        {0, 1000, 3.0, 0.0, false, 0.0, "Sätze: 0 (1000) 0,00/sec"},
        {25, 500, 0.0, 0.0, false, 0.0, "Sätze: 25 (500) 0,00/sec"},
        {1000, 1000, 8.0, 125.0, true, 0.0, "Sätze: 1000 (1000) 125,00/sec"},
        {3, 7, 2.0, 1.5, true, 4.0 / 1.5, "Sätze: 3 (7) 1,50/sec"},
    };
    for (const Case &c : cases) {
        const ProgressFigures f = ComputeProgress(QString::fromUtf8("Sätze"), c.position, c.maximum, c.elapsed);
        EXPECT_DOUBLE_EQ(f.rate, c.rate) << c.label;
        EXPECT_EQ(f.showRemaining, c.showRemaining) << c.label;
        EXPECT_DOUBLE_EQ(f.remainingSeconds, c.remaining) << c.label;
        EXPECT_EQ(f.label, QString::fromUtf8(c.label));
    }
}

TEST(ProgressFigures, CompleteOnlyWhenTheMaximumIsReached)
{
    EXPECT_FALSE(ComputeProgress("x", 9, 10, 1).complete);
    EXPECT_TRUE(ComputeProgress("x", 10, 10, 1).complete);
    EXPECT_TRUE(ComputeProgress("x", 11, 10, 1).complete);
    // A zero maximum never counts as complete, even though the position is not below it.
    EXPECT_FALSE(ComputeProgress("x", 0, 0, 1).complete);
}

TEST(ProgressFigures, DurationText)
{
    EXPECT_EQ(DurationText(0), "00:00:00");
    // Fractions of a second are cut off, negative durations give zero, and hours are not limited
    // to two digits.
    EXPECT_EQ(DurationText(59.4), "00:00:59");
    EXPECT_EQ(DurationText(3725), "01:02:05");
    EXPECT_EQ(DurationText(-5), "00:00:00");
    EXPECT_EQ(DurationText(360000), "100:00:00");
}
