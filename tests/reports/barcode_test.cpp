/*
 * Tests the barcode encoders and the report's barcode object. The EAN-13 tests cover check digits,
 * the 95-module layout with its guard bars, the parity pattern chosen by the leading digit, and
 * refused input with its message. The Code 128 tests compare the symbol values the encoder picks
 * (start code, code set switches, check value) and the width in modules. The QR test checks only
 * the symbol size and the three finder patterns. The last test prepares a report with one valid
 * and one invalid barcode.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/BarcodeEncoder.h"
#include "reports/Report.h"
#include "reports/ReportBarcode.h"

#include <gtest/gtest.h>

namespace {
// The 7-module digit codes of EAN-13: "L" codes start light and have an odd
// number of dark modules, "G" codes start light with an even number, right
// codes start dark.
char parityOf(const QByteArray &modules, int start)
{
    // Modules are stored one per byte as 0 or 1, so summing gives the count of dark modules.
    int dark = 0;
    for (int i = start; i < start + 7; ++i)
        dark += modules.at(i);
    // An odd count gives 'L' and an even count gives 'G'; right-half codes also come out as 'G'.
    return dark % 2 == 1 ? 'L' : 'G';
}

int runsIn(const QByteArray &modules, int start, int length)
{
    // A run is a stretch of equal modules. Each EAN digit code is two bars and two spaces, so four
    // runs.
    int runs = 1;
    for (int i = start + 1; i < start + length; ++i)
        runs += modules.at(i) != modules.at(i - 1);
    return runs;
}
} // namespace

TEST(Ean13, CheckDigits)
{
    // Digits are weighted 1, 3, 1, 3 from the left. For 400638133393: 4+0+3+1+3+9 = 20, plus 3 ×
    // (0+6+8+3+3+3) = 69, gives 89, so the check is 10 − 9 = 1. A sum ending in 0, as for all
    // zeros, gives 0 rather than 10.
    const std::pair<const char *, int> cases[] = {
        {"400638133393", 1}, {"590123412345", 7}, {"978316148410", 0}, {"000000000000", 0}, {"761234567890", 0}};
    for (const auto &[digits, check] : cases)
        EXPECT_EQ(ean13CheckDigit(QString::fromLatin1(digits)), check) << digits;
}

TEST(Ean13, SymbolStructure)
{
    BarcodeModules symbol;
    QString error;
    // Twelve digits are given, and the encoder appends the check digit 7.
    ASSERT_TRUE(encodeEan13(QStringLiteral("590123412345"), &symbol, &error)) << error.toStdString();
    EXPECT_EQ(symbol.readableText, QStringLiteral("5901234123457"));
    // The width is 3 start guard + 6 × 7 + 5 centre guard + 6 × 7 + 3 end guard = 95 modules.
    ASSERT_EQ(symbol.width, 95);
    ASSERT_EQ(symbol.modules.size(), 95);
    auto bits = [&symbol](int start, int length) {
        QString text;
        for (int i = start; i < start + length; ++i)
            text += symbol.modules.at(i) ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    };
    EXPECT_EQ(bits(0, 3), QStringLiteral("101"));
    // The centre guard starts at 3 + 42 = 45, and the end guard at 95 − 3 = 92.
    EXPECT_EQ(bits(45, 5), QStringLiteral("01010"));
    EXPECT_EQ(bits(92, 3), QStringLiteral("101"));
    // The leading 5 is written as the parity pattern L G G L L G of the left half.
    QString parities;
    for (int digit = 0; digit < 6; ++digit) {
        const int start = 3 + digit * 7;
        // Left-half codes begin with a light module, right-half codes (checked below) with a dark
        // one.
        EXPECT_EQ(symbol.modules.at(start), 0);
        EXPECT_EQ(runsIn(symbol.modules, start, 7), 4);
        parities += QLatin1Char(parityOf(symbol.modules, start));
    }
    EXPECT_EQ(parities, QStringLiteral("LGGLLG"));
    for (int digit = 0; digit < 6; ++digit) {
        const int start = 50 + digit * 7;
        EXPECT_EQ(symbol.modules.at(start), 1);
        EXPECT_EQ(runsIn(symbol.modules, start, 7), 4);
        EXPECT_EQ(parityOf(symbol.modules, start), 'G'); // right codes have an even number of dark modules
    }
}

TEST(Ean13, WrongInputIsRefused)
{
    // A 13-digit input with a wrong last digit is refused with the expected check digit.
    // Non-digits, eleven digits and empty input get the length message.
    const std::pair<const char *, const char *> cases[] = {{"4006381333932", "should be 1"},
                                                           {"40063813339a", "12 or 13 digits"},
                                                           {"40063813339", "12 or 13 digits"},
                                                           {"", "12 or 13 digits"}};
    for (const auto &[text, message] : cases) {
        BarcodeModules symbol;
        QString error;
        EXPECT_FALSE(encodeEan13(QString::fromLatin1(text), &symbol, &error)) << text;
        EXPECT_TRUE(error.contains(QString::fromLatin1(message))) << text << ": " << error.toStdString();
    }
}

TEST(Code128, SymbolValuesAndCheck)
{
    struct Case {
        QString text;
        QList<int> values;
    };
    const Case cases[] = {
        {QStringLiteral("PJJ123C"), {104, 48, 42, 42, 17, 18, 19, 35, 55}},
        {QStringLiteral("12345678"), {105, 12, 34, 56, 78, 47}},
        {QStringLiteral("AB123456"), {104, 33, 34, 99, 12, 34, 56, 26}},
        {QStringLiteral("12345"), {105, 12, 34, 100, 21, 54}},
        {QStringLiteral("\tA"), {103, 73, 33, 36}},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(code128Values(c.text, &error), c.values) << c.text.toStdString() << " " << error.toStdString();
    }
}

TEST(Code128, ModulesAndRefusals)
{
    BarcodeModules symbol;
    QString error;
    ASSERT_TRUE(encodeCode128(QStringLiteral("RG-2024-004711"), &symbol, &error)) << error.toStdString();
    const int symbols = static_cast<int>(code128Values(QStringLiteral("RG-2024-004711"), &error).size());
    // Each value, start and check included, is 11 modules wide, and the stop pattern adds 13.
    EXPECT_EQ(symbol.width, symbols * 11 + 13);
    EXPECT_EQ(symbol.modules.front(), 1);
    EXPECT_EQ(symbol.modules.back(), 1);
    EXPECT_EQ(symbol.readableText, QStringLiteral("RG-2024-004711"));
    // Characters outside ASCII, and empty text, are refused with a message.
    for (const QString &bad : {QStringLiteral("Grüße"), QString()}) {
        QString message;
        EXPECT_FALSE(encodeCode128(bad, &symbol, &message)) << bad.toStdString();
        EXPECT_FALSE(message.isEmpty());
    }
}

TEST(QrCode, SymbolHasFinderPatterns)
{
    BarcodeModules symbol;
    QString error;
    const QString payload = QStringLiteral("SPC\n0200\n1\nCH4431999123000889012\nS\nTeehaus Zürich\nBahnhofstrasse\n1\n"
                                           "8001\nZürich\nCH\n\n\n\n\n\n\n\n1949.75\nCHF");
    ASSERT_TRUE(encodeQrCode(payload, &symbol, &error)) << error.toStdString();
    const int side = symbol.width;
    ASSERT_GE(side, 21);
    // A QR symbol's side is 17 + 4 × version, so at least 21, and side − 17 is a multiple of 4.
    EXPECT_EQ((side - 17) % 4, 0);
    ASSERT_EQ(symbol.modules.size(), side * side);
    // Modules are stored row by row, side wide.
    auto dark = [&](int row, int column) { return symbol.modules.at(row * side + column) != 0; };
    // Finder patterns sit at the top-left, top-right and bottom-left corners. Each has a dark 7 ×
    // 7 border, a light ring inside it and a dark centre.
    for (const auto &[row, column] : {std::pair{0, 0}, std::pair{0, side - 7}, std::pair{side - 7, 0}}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(dark(row, column + i));
            EXPECT_TRUE(dark(row + 6, column + i));
            EXPECT_TRUE(dark(row + i, column));
        }
        EXPECT_FALSE(dark(row + 1, column + 1));
        EXPECT_TRUE(dark(row + 3, column + 3));
    }
}

TEST(BarcodeObjects, PrintedFromDataOrReported)
{
    Report report;
    report.setFileName(QStringLiteral("Etikett.LF3"));
    ReportPage *page = report.design().addPage(QStringLiteral("Page1"));
    auto band = std::make_unique<ReportBand>(ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"));
    band->height = 80;
    ReportBand *data = page->addBand(std::move(band));
    auto good = std::make_unique<ReportBarcode>();
    good->name = QStringLiteral("Good");
    good->text = QStringLiteral("[Artikel]");
    good->setBounds(QRectF(0, 0, 190, 70));
    data->addObject(std::move(good));
    auto bad = std::make_unique<ReportBarcode>();
    bad->name = QStringLiteral("Bad");
    bad->text = QStringLiteral("4006381333932");
    bad->setBounds(QRectF(200, 0, 190, 70));
    data->addObject(std::move(bad));
    // The good barcode takes its 12 digits from this variable; the bad one carries a fixed
    // 13-digit text whose check digit is wrong.
    report.variables().set(QStringLiteral("Artikel"), QStringLiteral("400638133393"));

    // The bad barcode makes prepare fail, with an error naming the file and the object. Only the
    // good barcode is placed, printed with its check digit 1 and 95 modules wide.
    EXPECT_FALSE(report.prepare());
    ASSERT_EQ(report.errors().size(), 1);
    EXPECT_TRUE(report.errors().first().startsWith(QStringLiteral("Etikett.LF3: Bad: EAN-13 check digit")));
    const auto &items = report.preparedPages().pages.at(0).items;
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().kind, PreparedItem::Kind::Barcode);
    EXPECT_EQ(items.first().text, QStringLiteral("4006381333931"));
    EXPECT_EQ(items.first().dataWidth, 95);
}
