/*
 * Tests the expression language used in report texts: parsing, evaluation against a stubbed
 * context, runtime and syntax error messages, aggregate arguments, the splitting of texts into
 * literals and bracketed expressions, and the display formats for numbers, dates and booleans.
 * FakeContext stands in for the data, variable, function and aggregate lookups, and collects
 * reported errors in a list. evaluated() parses, evaluates and converts to plain text, so each
 * table case checks the whole path at once. Expected outputs use a decimal comma and German day
 * and month names, as the formatter produces them by default.
 */
#include "tests/reports/support/ReportTestSupport.h"

#include "reports/BuiltinFunctions.h"
#include "reports/CompiledText.h"
#include "reports/DisplayFormat.h"
#include "reports/ExpressionContext.h"
#include "reports/ExpressionEvaluator.h"
#include "reports/ExpressionParser.h"

#include <QDateTime>
#include <QHash>
#include <gtest/gtest.h>

namespace {
// Fields are looked up by the key "DataSet.Field". Unknown variables are recorded as "unknown
// <name>" errors. The only function is Twice, matched without regard to case. Every aggregate
// evaluates to 99.
class FakeContext : public ExpressionContext {
public:
    QVariant fieldValue(const QString &dataSet, const QString &field, bool *found) override
    {
        const QString key = dataSet + QLatin1Char('.') + field;
        *found = fields.contains(key);
        return fields.value(key);
    }
    QVariant variableValue(const QString &name) override
    {
        if (variables.contains(name))
            return variables.value(name);
        errors << QStringLiteral("unknown ") + name;
        return QVariant();
    }
    QVariant callFunction(const QString &name, const QVariantList &args, bool *found) override
    {
        *found = name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) == 0;
        return *found ? QVariant(args.value(0).toDouble() * 2) : QVariant();
    }
    QVariant aggregateValue(const ExpressionNode &) override { return 99; }
    void reportError(const QString &message) override { errors << message; }

    QHash<QString, QVariant> fields{{QStringLiteral("Data.Preis"), 12.5},
                                    {QStringLiteral("Data.Menge"), 0},
                                    {QStringLiteral("Data.Name"), QStringLiteral("Grüntee")}};
    QHash<QString, QVariant> variables{{QStringLiteral("MyVar"), QStringLiteral("Wert")}, {QStringLiteral("Page#"), 3}};
    QStringList errors;
};

// On a parse failure it records a test failure and returns a marker string, so table loops go on
// with the next case.
QString evaluated(const QString &text, FakeContext &context)
{
    QString error;
    auto node = parseExpression(text, &error);
    EXPECT_TRUE(node) << text.toStdString() << ": " << error.toStdString();
    if (!node)
        return QStringLiteral("<parse error>");
    return plainText(evaluateExpression(*node, context));
}

struct Case {
    const char *input;
    const char *expected;
};
} // namespace

TEST(Expressions, EvaluateTableOfCases)
{
    // Results are shown with a decimal comma, so 10 / 4 gives "2,5". Field names may be quoted or
    // bare. Strings and numbers are joined by +, and '10' > 9 compares as numbers. Round takes
    // ties away from zero (-2.5 gives -3), and 2.675 rounds up to 2,68. Length counts characters,
    // so 'Müsli' gives 5 * 2 = 10. Pos is one-based, and a doubled quote inside a string is one
    // quote.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 div 2", "3"},
        {"7 mod 4", "3"},
        {"10 / 4", "2,5"},
        {"'Tee' + ' ' + 'Grün'", "Tee Grün"},
        {"'Nr. ' + 5", "Nr. 5"},
        {"<Data.\"Preis\"> * 2", "25"},
        {"-<Data.\"Preis\">", "-12,5"},
        {"<Data.Preis> + 1", "13,5"},
        {"<Data.\"Preis\"> > 10 and not (<Data.\"Name\"> = 'x')", "True"},
        {"<Data.\"Preis\"> < 10 or <Data.\"Menge\"> <> 0", "False"},
        {"IIF(<Data.\"Menge\"> = 0, 'leer', 'voll')", "leer"},
        {"Copy('Kalvorix', 1, 3)", "Kal"},
        {"UpperCase('grün')", "GRÜN"},
        {"Round(2.675, 2)", "2,68"},
        {"Round(-2.5)", "-3"},
        {"FormatFloat('#,##0.00', 1234.5)", "1.234,50"},
        {"Format('%2.2m', 1234567.891)", "1.234.567,89"},
        {"<MyVar>", "Wert"},
        {"MyVar + '!'", "Wert!"},
        {"Page#", "3"},
        {"'a' < 'b'", "True"},
        {"2 = 2.0", "True"},
        {"'10' > 9", "True"},
        {"Twice(<Data.\"Preis\">)", "25"},
        {"SUM(<Data.\"Preis\">)", "99"},
        {"Length('Müsli') * 2", "10"},
        {"Pos('x', 'abxd')", "3"},
        {"'It''s'", "It's"},
    };
    for (const Case &c : cases) {
        FakeContext context;
        EXPECT_EQ(evaluated(QString::fromUtf8(c.input), context), QString::fromUtf8(c.expected)) << c.input;
        EXPECT_TRUE(context.errors.isEmpty()) << c.input << ": " << context.errors.join(';').toStdString();
    }
}

TEST(Expressions, RuntimeErrorsAreReportedNotThrown)
{
    // Only the start of the first reported error is compared. The function name appears
    // upper-cased, as in "NOTHING", and the arity error gives the count it saw.
    const Case cases[] = {{"1 / 0", "division by zero"},
                          {"7 mod 0", "division by zero"},
                          {"Nothing(1)", "unknown function NOTHING"},
                          {"<Unknown>", "unknown Unknown"},
                          {"'abc' * 2", "operands are not numbers"},
                          {"Copy('a')", "COPY: wrong number of arguments (1)"}};
    for (const Case &c : cases) {
        FakeContext context;
        evaluated(QString::fromUtf8(c.input), context);
        ASSERT_FALSE(context.errors.isEmpty()) << c.input;
        EXPECT_TRUE(context.errors.first().startsWith(QString::fromUtf8(c.expected)))
            << c.input << " gave " << context.errors.first().toStdString();
    }
}

TEST(Expressions, SyntaxErrorsAreFound)
{
    // SUM with no argument and COUNT with an expression argument are both rejected at parse time,
    // as is a bare "!".
    for (const char *text : {"1 +", "(1", "'abc", "1 2", "SUM()", "a ! b", "COUNT(1)"}) {
        QString error;
        EXPECT_EQ(parseExpression(QString::fromUtf8(text), &error), nullptr) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

TEST(Expressions, SyntaxErrorsQuoteTheInputAsWritten)
{
    // Positions are one-based, so the quote after "1 " is at 3. In the third case, the quote after
    // "IIF(1, 'a', 'b') " is at 18. The quoted tokens hold %1 and %2, and the message must show
    // them unchanged.
    const Case cases[] = {
        {"1 'Rabatt %1'", "unexpected \"Rabatt %1\" at position 3"},
        {"2 '%2 von %1'", "unexpected \"%2 von %1\" at position 3"},
        {"IIF(1, 'a', 'b') '100%'", "unexpected \"100%\" at position 18"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(parseExpression(QString::fromUtf8(c.input), &error), nullptr) << c.input;
        EXPECT_EQ(error, QString::fromUtf8(c.expected)) << c.input;
    }
}

TEST(Expressions, AggregateArgumentsAreRead)
{
    QString error;
    // After the value expression, an aggregate takes a band name and a number of flags. Only the
    // value expression is kept in args.
    auto sum = parseExpression(QStringLiteral("SUM(<D.\"x\"> * 2, MasterData1, 2)"), &error);
    ASSERT_TRUE(sum) << error.toStdString();
    EXPECT_EQ(sum->type, ExpressionNode::Type::Aggregate);
    EXPECT_EQ(sum->name, QStringLiteral("SUM"));
    EXPECT_EQ(sum->aggregateBand, QStringLiteral("MasterData1"));
    EXPECT_EQ(sum->aggregateFlags, 2);
    ASSERT_EQ(sum->args.size(), 1u);
    // Aggregate names are upper-cased. COUNT takes only a band and has no value argument.
    auto count = parseExpression(QStringLiteral("count(Details)"), &error);
    ASSERT_TRUE(count) << error.toStdString();
    EXPECT_EQ(count->name, QStringLiteral("COUNT"));
    EXPECT_EQ(count->aggregateBand, QStringLiteral("Details"));
    EXPECT_TRUE(count->args.empty());
}

TEST(CompiledTexts, SplitIntoLiteralsAndExpressions)
{
    // Square brackets mark expressions by default. The text between them is kept as source, and
    // the text around them becomes literal parts.
    const CompiledText text = compileText(QStringLiteral("Summe: [<Data.\"Preis\">] CHF"));
    ASSERT_EQ(text.parts.size(), 3);
    EXPECT_EQ(text.parts[0].literal, QStringLiteral("Summe: "));
    EXPECT_TRUE(text.parts[1].expression);
    EXPECT_EQ(text.parts[1].source, QStringLiteral("<Data.\"Preis\">"));
    EXPECT_EQ(text.parts[2].literal, QStringLiteral(" CHF"));

    // A bracket inside a quoted string does not close the expression.
    const CompiledText nested = compileText(QStringLiteral("[IIF(1=1, '[a]', 'b')]"));
    ASSERT_EQ(nested.parts.size(), 1);
    EXPECT_TRUE(nested.parts[0].expression);

    // Empty and unclosed brackets stay literal text, and neighbouring literals are merged into one
    // part.
    const CompiledText empty = compileText(QStringLiteral("a [ ] b [unclosed"));
    EXPECT_FALSE(empty.hasExpressions());
    ASSERT_EQ(empty.parts.size(), 1);
    EXPECT_EQ(empty.parts[0].literal, QStringLiteral("a [ ] b [unclosed"));

    // A bracket whose content fails to parse is not an expression, and its error is collected
    // instead.
    const CompiledText broken = compileText(QStringLiteral("x [1 +] y"));
    EXPECT_FALSE(broken.hasExpressions());
    EXPECT_EQ(broken.errors.size(), 1);

    // The second argument gives other opening and closing marks, separated by a comma. Square
    // brackets then become plain text.
    const CompiledText custom = compileText(QStringLiteral("[kein] <%Page#%>"), QStringLiteral("<%,%>"));
    ASSERT_EQ(custom.parts.size(), 2);
    EXPECT_EQ(custom.parts[0].literal, QStringLiteral("[kein] "));
    EXPECT_TRUE(custom.parts[1].expression);
}

TEST(DisplayFormats, NumberFormats)
{
    struct NumberCase {
        const char *format;
        QVariant value;
        const char *expected;
    };
    // %d rounds (42.6 gives 43). A precision on %d pads with zeros, and '-' aligns to the left. A
    // tiny negative rounded to zero loses its sign. %% is a literal percent. A string with a
    // decimal comma is read as a number, and %x prints upper-case hex.
    const NumberCase cases[] = {
        {"%0.2f", 1234.5, "1234,50"},
        {"%2.2m", 1234.5, "1.234,50"},
        {"%2.2m", -1234567.891, "-1.234.567,89"},
        {"%n", 1234567.5, "1.234.567,50"},
        {"%d", 42.6, "43"},
        {"%5d", 42, "   42"},
        {"%.4d", 7, "0007"},
        {"%-5d|", 42, "42   |"},
        {"CHF %0.2f", 3, "CHF 3,00"},
        {"%0.2f", -0.001, "0,00"},
        {"%%%0.0f", 5, "%5"},
        {"%0.2f", QStringLiteral("12,5"), "12,50"},
        {"%s kg", QStringLiteral("abc"), "abc kg"},
        {"%x", 255, "FF"},
        {"%8.2f", 3.14159, "    3,14"},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(formatValue(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.format;
    // The extra arguments set the decimal and thousands separators, here '.' and '\''.
    EXPECT_EQ(formatValue(QStringLiteral("%2.2m"), 1234.5, QLatin1Char('.'), QLatin1Char('\'')),
              QStringLiteral("1'234.50"));
}

TEST(DisplayFormats, DatePatterns)
{
    const QDateTime stamp(QDate(2024, 3, 5), QTime(14, 7, 9, 45));
    // "mm" right after "hh" is read as minutes, and elsewhere as the month. "nn" is always
    // minutes, and quoted text is copied as is. "am/pm" switches to a 12-hour clock, and "zzz"
    // gives milliseconds.
    const Case cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},
        {"d.m.yy", "5.3.24"},
        {"hh:nn:ss", "14:07:09"},
        {"hh:mm", "14:07"},
        {"dddd, d. mmmm yyyy", "Dienstag, 5. März 2024"},
        {"ddd dd.mmm", "Di 05.Mär"},
        {"yyyy-mm-dd 'um' hh:nn", "2024-03-05 um 14:07"},
        {"h:nn am/pm", "2:07 pm"},
        {"ss.zzz", "09.045"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.input), stamp), QString::fromUtf8(c.expected)) << c.input;
}

TEST(DisplayFormats, ApplyByKind)
{
    // A boolean format lists the false text before the true text, and 0 counts as false.
    DisplayFormat boolean{DisplayFormat::Kind::Boolean, QStringLiteral("Nein,Ja")};
    EXPECT_EQ(boolean.apply(true), QStringLiteral("Ja"));
    EXPECT_EQ(boolean.apply(0), QStringLiteral("Nein"));
    DisplayFormat date{DisplayFormat::Kind::DateTime, QStringLiteral("dd.mm.yyyy")};
    EXPECT_EQ(date.apply(QDate(2023, 12, 31)), QStringLiteral("31.12.2023"));
    // Values that do not fit the format kind are shown as their plain text. An empty value gives
    // an empty string.
    EXPECT_EQ(date.apply(QStringLiteral("kein Datum")), QStringLiteral("kein Datum"));
    DisplayFormat number{DisplayFormat::Kind::Number, QStringLiteral("%2.2f")};
    EXPECT_EQ(number.apply(QVariant()), QString());
    EXPECT_EQ(number.apply(QStringLiteral("n/a")), QStringLiteral("n/a"));
    EXPECT_EQ(number.apply(7), QStringLiteral("7,00"));
}

TEST(DisplayFormats, NumberPictures)
{
    struct FloatCase {
        const char *format;
        double value;
        const char *expected;
    };
    // These pictures round half up (0.005 gives 0,01) and trim optional '#' digits. Text before
    // the digits is kept. A section after ';' is used for negatives and drops the minus sign.
    // "#.##" shows zero as "0".
    const FloatCase cases[] = {
        {"#,##0.00", 1234.5, "1.234,50"}, {"0.00", 0.005, "0,01"},
        {"#,##0", -1234.5, "-1.235"},     {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.256, "1,26"},          {"Fr. 0.00", 2, "Fr. 2,00"},
        {"0.00;(0.00)", -3, "(3,00)"},    {"#.##", 0, "0"},
    };
    for (const FloatCase &c : cases)
        EXPECT_EQ(formatNumberPattern(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.format;
}
