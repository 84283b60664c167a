/*
 * Checks the readers that turn text into a date or a time, and the conversion between dates and
 * day serials. DateFromText returns a day serial with the time of day as its fraction, or -1 when
 * no pattern fits. TimeFromText returns seconds since midnight, or the default it is given.
 * Expectations for two-digit years depend on the current century, so those are computed when the
 * test runs.
 */
#include "core/Zeb_TextUtils.h"

#include "support/PrintQt.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

#include <ostream>

#include <limits>

namespace {

// Integer division drops the last two digits: in 2024 this gives 2024 / 100 * 100 = 2000.
int currentCentury()
{
    return QDate::currentDate().year() / 100 * 100;
}

struct DateCase {
    const char *text;
    // The serial counts days from 30.12.1899, which is serial 0 as the last test shows.
    double expected; // day serial, -1 for no date
};

// Lets gtest name a failing parameter by its input text, not by its raw bytes.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class DateFromTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateFromTextTest, ReadsTheAcceptedPatterns)
{
    const DateCase &c = GetParam();
    // The text is decoded as UTF-8 so that "Mär" in the table reaches the reader as three
    // characters.
    EXPECT_DOUBLE_EQ(DateFromText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Serials: 15.03.2024 = 45366, 29.02.2024 = 45351, 01.12.2024 = 45627,
// 07.05.2024 = 45419, 03.10.2024 = 45568, 01.01.2000 = 36526.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFromTextTest,
    ::testing::Values(DateCase{"20240315", 45366}, // yyyymmdd fits first
                      DateCase{"15032024", 45366}, // not a yyyymmdd date, so ddmmyyyy
                      DateCase{"15.03.2024", 45366}, DateCase{"15-03-2024", 45366}, DateCase{"15/03/2024", 45366},
                      DateCase{"2024.03.15", 45366}, DateCase{"2024_03_15", 45366}, DateCase{"29.02.2024", 45351},
                      DateCase{"30.02.2024", -1}, DateCase{"1.Dez.2024", 45627}, DateCase{"01.Dez.2024", 45627},
                      DateCase{"01.dez.2024", 45627}, DateCase{"01.Dec.2024", 45627}, // English short name
                      DateCase{"07-May-2024", 45419}, DateCase{"07.Mai.2024", 45419}, DateCase{"03.Okt.2024", 45568},
                      DateCase{"03.Oct.2024", 45568}, DateCase{"15.Mär.2024", 45366}, DateCase{"15.Mar.2024", 45366},
                      DateCase{"2024.Mär.15", 45366}, DateCase{"1.1.2000", -1}, // a length no pattern has
                      DateCase{"2024315", -1}, DateCase{"", -1}, DateCase{"   ", -1},
                      DateCase{"15.03.2024 12:30", 45366 + 0.5 + 30.0 / 1440.0},
                      DateCase{"15.03.2024 25:00", -1}, // unreadable time
                      DateCase{"ab.cd.efgh", -1}, DateCase{"15.Xyz.2024", -1}, DateCase{"00000000", -1}));

// In the 2000s, "150324" reads as 15.03.2024, so the expected serial is the one of that date.
TEST(DateFromText, ResolvesTwoDigitYearsInTheCurrentCentury)
{
    const double expected = ToDateSerial(QDate(currentCentury() + 24, 3, 15));
    EXPECT_DOUBLE_EQ(DateFromText(QStringLiteral("150324")), expected);
    EXPECT_DOUBLE_EQ(DateFromText(QStringLiteral("15.03.24")), expected);
    // 24.03.15 reads as day 24 of March, year 15 (dd.mm.yy comes before yy.mm.dd).
    EXPECT_DOUBLE_EQ(DateFromText(QStringLiteral("24.03.15")), ToDateSerial(QDate(currentCentury() + 15, 3, 24)));
    // Day 99 does not exist, so the same length falls through to yy.mm.dd.
    EXPECT_DOUBLE_EQ(DateFromText(QStringLiteral("99.03.15")), ToDateSerial(QDate(currentCentury() + 99, 3, 15)));
}

TEST(DateFromText, AddsMillisecondsOfTheLongTimeForm)
{
    // 08:05:09.250 is 29109.25 seconds, added to the date as 29109.25 / 86400 of a day; the
    // tolerance allows for the rounding of that fraction.
    const double seconds = 8 * 3600 + 5 * 60 + 9 + 0.25;
    EXPECT_NEAR(DateFromText(QStringLiteral("15.03.2024 08:05:09.250")), 45366 + seconds / 86400.0, 1e-9);
}

struct TimeCase {
    const char *text;
    double expected; // seconds, -1 = default
};

void PrintTo(const TimeCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class TimeFromTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeFromTextTest, ReadsByLengthAndColon)
{
    const TimeCase &c = GetParam();
    // -1 as the default makes a refused time show up as -1 in the table.
    EXPECT_DOUBLE_EQ(TimeFromText(QString::fromUtf8(c.text), -1), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeFromTextTest,
    ::testing::Values(TimeCase{"930", 9 * 3600 + 30 * 60}, // hmm: one-digit hour
                      TimeCase{"0930", 9 * 3600 + 30 * 60}, TimeCase{"93015", 9 * 3600 + 30 * 60 + 15},
                      TimeCase{"093015", 9 * 3600 + 30 * 60 + 15}, TimeCase{"9:30", 9 * 3600 + 30 * 60},
                      TimeCase{"09:30", 9 * 3600 + 30 * 60}, TimeCase{"9:30:15", 9 * 3600 + 30 * 60 + 15},
                      TimeCase{"23:59:59", 86399}, TimeCase{"23:59:59.500", 86399.5},
                      TimeCase{"09.30", -1}, // point instead of colon
                      TimeCase{"24:00", -1}, TimeCase{"12:60", -1}, TimeCase{"12:3a", -1}, TimeCase{"1", -1},
                      TimeCase{"", -1}, TimeCase{"093:0", -1}, TimeCase{"12:30:00:000", -1}));

// 45366.75 is 15.03.2024 at 18:00, since 0.75 of a day is 18 hours. -1.25 goes one whole day back
// to 29.12.1899 and then a quarter forward to 06:00. 45366.9999999999 lies less than a millisecond
// before midnight and comes back as the next day at 00:00. An invalid date gives -1, and NaN gives
// an invalid date-time.
TEST(DateSerial, ConvertsBothWaysAroundTheBaseDay)
{
    EXPECT_DOUBLE_EQ(ToDateSerial(QDate(1899, 12, 30)), 0.0);
    EXPECT_DOUBLE_EQ(ToDateSerial(QDate(2000, 1, 1)), 36526.0);
    EXPECT_DOUBLE_EQ(ToDateSerial(QDateTime(QDate(2024, 3, 15), QTime(18, 0))), 45366.75);
    EXPECT_EQ(FromDateSerial(45366.75), QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
    EXPECT_EQ(FromDateSerial(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(ToDateSerial(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(FromDateSerial(45366.9999999999), QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    EXPECT_FALSE(FromDateSerial(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_DOUBLE_EQ(ToDateSerial(QDate()), -1.0);
}

} // namespace
