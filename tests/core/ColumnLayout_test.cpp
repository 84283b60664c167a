/*
 * Checks how column layouts are read from text and written back. ParseGridColumnSpec turns
 * "caption:width:align:type:format" entries into TGridColumnEntry values, and
 * ParseListViewColumnSpec reads list-view captions with their alignment marks. GridColumnSpecText
 * writes layouts back as text, and GridColumnInternalName builds identifier-like names from
 * captions. The remaining tests cover splitting row text, turning cell text into a typed QVariant
 * per column kind, formatting numbers through a display mask and deciding which link texts may be
 * opened. The parameterised suites give each input next to its expected result, flattened to one
 * string so that a whole spec is compared in one step.
 */
#include "core/Zeb_ColumnLayout.h"

#include "support/PrintQt.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// One parsed entry as "caption/kind/width/align/format".
QString describe(const TGridColumnEntry &entry)
{
    // Prints "-" when no type word was found, so that a missing type differs from one that was
    // found. The alignment is printed as its integer value.
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(entry.caption, entry.typeFound ? GridColumnTypeWord(entry.kind) : QStringLiteral("-"))
        .arg(entry.width)
        .arg(static_cast<int>(entry.align))
        .arg(entry.format);
}

// separator is the character between entries, passed to the parser as a QLatin1Char.
struct GridSpecCase {
    const char *spec;
    char separator;
    const char *columns; // described entries joined by " | "
};

// gtest calls this to name a failing case, so the output shows the spec text instead of raw struct
// bytes.
void PrintTo(const GridSpecCase &c, std::ostream *os)
{
    *os << '"' << c.spec << '"';
}

class GridSpecTest : public ::testing::TestWithParam<GridSpecCase> {};

TEST_P(GridSpecTest, ReadsEveryEntry)
{
    const GridSpecCase &c = GetParam();
    QStringList described;
    for (const TGridColumnEntry &entry : ParseGridColumnSpec(QString::fromUtf8(c.spec), QLatin1Char(c.separator)))
        described << describe(entry);
    EXPECT_EQ(described.join(QStringLiteral(" | ")), QString::fromUtf8(c.columns));
}

// Type words come back in the reader's own spelling whatever case they were written in, for
// example NXNUMBER as NXNumber and NXHYPERLINK as nxHyperlink. Entries without one show "-".
INSTANTIATE_TEST_SUITE_P(
    Specs, GridSpecTest,
    ::testing::Values(
        GridSpecCase{"Datum:70:<:NXDate,Uhrzeit:80,Meldungsart:80,Station:50:|:NXNumber", ',',
                     "Datum/NXDate/70/-1/ | Uhrzeit/-/80/-1/ | Meldungsart/-/80/-1/ | Station/NXNumber/50/2/"},
        // Not a type word: only whole words count.
        GridSpecCase{"Funktion:100:0:tNXComboBox", ',', "Funktion/-/100/-1/"},
        // Empty entries are no columns; runs of ":" collapse.
        GridSpecCase{",,A:10,,B::-1,", ',', "A/-/10/-1/ | B/-/-1/-1/"},
        GridSpecCase{" :20:2:NXCheckBox|ArtikelNr:120|Menge:60:2|EK-Preis:60:>:NXNUMBER:#0.00 €", '|',
                     " /NXCheckBox/20/2/ | ArtikelNr/-/120/-1/ | Menge/-/60/2/ | EK-Preis/NXNumber/60/1/#0.00 €"},
        // The type word may stand anywhere from the second word on, in any letter case.
        GridSpecCase{"Bild:nximage", ',', "Bild/NXImage/0/-1/"},
        GridSpecCase{"Link:0:|:NXHYPERLINK,Baum:5:1:nxtree", ',', "Link/nxHyperlink/0/2/ | Baum/nxTree/5/1/"},
        // The format is read only with a type word.
        GridSpecCase{"Wert:40:1:x:#0.00", ',', "Wert/-/40/1/"},
        GridSpecCase{"Farbe:30:>:nxColor:#0.0", ',', "Farbe/nxColor/30/1/#0.0"}, GridSpecCase{"", ',', ""}));

struct ListSpecCase {
    const char *spec;
    const char *columns; // "caption/width/align" joined by " | "
};

void PrintTo(const ListSpecCase &c, std::ostream *os)
{
    *os << '"' << c.spec << '"';
}

class ListSpecTest : public ::testing::TestWithParam<ListSpecCase> {};

// Left is passed as the default alignment that entries without a mark receive.
TEST_P(ListSpecTest, ReadsEveryEntry)
{
    const ListSpecCase &c = GetParam();
    QStringList described;
    for (const TListViewColumnEntry &entry :
         ParseListViewColumnSpec(QString::fromUtf8(c.spec), QLatin1Char(','), TColumnAlign::Left))
        described << QStringLiteral("%1/%2/%3").arg(entry.caption).arg(entry.width).arg(static_cast<int>(entry.align));
    EXPECT_EQ(described.join(QStringLiteral(" | ")), QString::fromUtf8(c.columns));
}

// A leading ">" gives Right (1), a "^" anywhere in the caption gives Centre (2) and is removed
// from it, and "<" gives Left (0). A missing or non-numeric width reads as -1, and leading colons
// before a caption are skipped.
INSTANTIATE_TEST_SUITE_P(
    Specs, ListSpecTest,
    ::testing::Values(ListSpecCase{"Function Group:108:0,Modulname:101:0", "Function Group/108/0 | Modulname/101/0"},
                      ListSpecCase{">Betrag:80,Mi^tte:0,<Links:12", "Betrag/80/1 | Mitte/0/2 | Links/12/0"},
                      ListSpecCase{"Name,::Kunde:50:x,Wert:abc", "Name/-1/0 | Kunde/50/0 | Wert/-1/0"}));

// The two flags in each layout act on the width: with the first set, Geheim is written with width
// -1; with only the second set, Uhrzeit is written as 0 unless the fourth argument is true.
TEST(ColumnSpecText, WritesLayoutAndTypeAsTheReaderReadsThem)
{
    QList<TGridColumnLayout> columns(4);
    columns[0] = {QStringLiteral(" Datum "), 70, false, false, TColumnAlign::Left, TGridColumnKind::Date, QString()};
    columns[1] = {QStringLiteral("Uhrzeit"), 93, false, true, TColumnAlign::Left, TGridColumnKind::Text, QString()};
    columns[2] = {QStringLiteral("Geheim"), 40, true, true, TColumnAlign::Right, TGridColumnKind::Text, QString()};
    columns[3] = {QStringLiteral("Preis"),  60, false, false, TColumnAlign::Centre, TGridColumnKind::Number,
                  QStringLiteral("#0.00 €")};
    // Without layout only the captions are written, trimmed of surrounding spaces.
    EXPECT_EQ(GridColumnSpecText(columns, false, QLatin1Char(','), false, false),
              QStringLiteral("Datum,Uhrzeit,Geheim,Preis"));
    // Alignment is written as Left 0, Right 1, Centre 2. The last argument adds the type word and,
    // for Preis, its format.
    EXPECT_EQ(GridColumnSpecText(columns, true, QLatin1Char(','), false, true),
              QStringLiteral("Datum:70:0:NXDate,Uhrzeit:0:0,Geheim:-1:1,Preis:60:2:NXNumber:#0.00 €"));
    EXPECT_EQ(GridColumnSpecText(columns, true, QLatin1Char('|'), true, false),
              QStringLiteral("Datum:70:0|Uhrzeit:93:0|Geheim:-1:1|Preis:60:2"));
    // A lone text column has no type word even with the type asked for.
    EXPECT_EQ(GridColumnSpecText(columns.mid(1, 1), true, QLatin1Char(','), false, true),
              QStringLiteral("Uhrzeit:0:0"));
}

TEST(ColumnSpecText, InternalNamesHoldOnlyPlainCharacters)
{
    // Surrounding spaces and any character that is not an ASCII letter, digit or underscore are
    // dropped. A name that starts with a digit, or is empty, gets a leading "_", and "_" plus the
    // index is appended.
    EXPECT_EQ(GridColumnInternalName(QStringLiteral(" Datum "), 0), QStringLiteral("Datum_0"));
    EXPECT_EQ(GridColumnInternalName(QStringLiteral("1. Preis (€)"), 3), QStringLiteral("_1Preis_3"));
    EXPECT_EQ(GridColumnInternalName(QString(), 2), QStringLiteral("__2"));
    EXPECT_EQ(GridColumnInternalName(QStringLiteral("Größe/Maß"), 1), QStringLiteral("GreMa_1"));
}

TEST(RowText, EmptyValuesCollapseUnlessWrittenAsABlank)
{
    // RowTextValues drops empty values, so an empty value has to be written as a blank to survive.
    EXPECT_EQ(RowTextValues(QStringLiteral("a,,c"), QLatin1Char(',')), (QStringList{"a", "c"}));
    const QString text = MakeRowText({"a", "", "b,c"}, QLatin1Char(','));
    // MakeRowText writes the empty value as a space and turns the separator inside "b,c" into a
    // space, so reading it back gives three values.
    EXPECT_EQ(text, QStringLiteral("a, ,b c"));
    EXPECT_EQ(RowTextValues(text, QLatin1Char(',')), (QStringList{"a", " ", "b c"}));
}

struct CellCase {
    TGridColumnKind kind;
    bool hasFormat;
    const char *text;
    QVariant cell;
};

void PrintTo(const CellCase &c, std::ostream *os)
{
    *os << GridColumnTypeWord(c.kind).toStdString() << " \"" << c.text << '"';
}

class GridCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(GridCellTest, TakesTheColumnsType)
{
    const CellCase &c = GetParam();
    const QVariant cell = GridCellFromText(c.kind, c.hasFormat, QString::fromUtf8(c.text));
    // The meta types are compared as well, so an int 42 and a double 42.0 do not count as equal.
    EXPECT_EQ(cell.metaType(), c.cell.metaType()) << cell.typeName();
    EXPECT_EQ(cell, c.cell);
}

// Dates are read as dd.MM.yyyy or yyyy.MM.dd hh:mm:ss, and other text gives an invalid QDateTime.
// A check box is true for " j " after trimming. A number column with a format reads "12,50" with a
// decimal comma as a double, and "abc" as 0.0. Without a format it reads an int, and -1 when the
// text is no whole number. Combo boxes likewise give -1 for "zwei".
INSTANTIATE_TEST_SUITE_P(
    Cells, GridCellTest,
    ::testing::Values(
        CellCase{TGridColumnKind::Date, false, "14.12.2026", QDateTime(QDate(2026, 12, 14), QTime(0, 0))},
        CellCase{TGridColumnKind::Date, false, "2026.12.14 10:30:15",
                 QDateTime(QDate(2026, 12, 14), QTime(10, 30, 15))},
        CellCase{TGridColumnKind::Date, false, "kein Datum", QDateTime()},
        CellCase{TGridColumnKind::Text, false, "12,50", QString("12,50")},
        CellCase{TGridColumnKind::CheckBox, false, " j ", true},
        CellCase{TGridColumnKind::CheckBox, false, "vielleicht", false},
        CellCase{TGridColumnKind::Number, true, "12,50", 12.5}, CellCase{TGridColumnKind::Number, true, "abc", 0.0},
        CellCase{TGridColumnKind::Number, false, "42", 42}, CellCase{TGridColumnKind::Number, false, "12,50", -1},
        CellCase{TGridColumnKind::Memo, false, "lang", QString("lang")},
        CellCase{TGridColumnKind::HTML, false, "<b>fett</b>", QString("<b>fett</b>")},
        CellCase{TGridColumnKind::Hyperlink, false, "https://example.org", QString("https://example.org")},
        CellCase{TGridColumnKind::Tree, false, "Ast", QString("Ast")},
        CellCase{TGridColumnKind::Progress, false, "75", 75}, CellCase{TGridColumnKind::ComboBox, false, "zwei", -1}));

TEST(GridNumber, FormatsThroughTheDisplayMask)
{
    // Decimals are written with a comma, a "," in the mask adds dots between thousands, and text
    // around the mask stays. 1234.5678 with three places rounds to 1.234,568.
    EXPECT_EQ(FormatGridNumber(12.5, QStringLiteral("#0.00 €")), QStringLiteral("12,50 €"));
    EXPECT_EQ(FormatGridNumber(1234.5678, QStringLiteral("#,##0.000")), QStringLiteral("1.234,568"));
    EXPECT_EQ(FormatGridNumber(1234.5678, QStringLiteral("#0.000 kg")), QStringLiteral("1234,568 kg"));
    EXPECT_EQ(FormatGridNumber(3, QStringLiteral("#0")), QStringLiteral("3"));
    EXPECT_EQ(FormatGridNumber(-0.5, QStringLiteral("Fr. #0.00")), QStringLiteral("Fr. -0,50"));
}

} // namespace

namespace {

TEST(GridLink, OpensOnlyWebAndMailAddresses)
{
    for (const char *link :
         {"https://www.example.org/tee", "http://127.0.0.1:8080/", "mailto:laden@example.org", " HTTPS://example.org "})
        EXPECT_TRUE(IsOpenableGridLink(QString::fromLatin1(link))) << link;
    for (const char *link : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "smb://server/share",
                             "http://", "mailto:", "", "ftp://example.org"})
        EXPECT_FALSE(IsOpenableGridLink(QString::fromLatin1(link))) << link;
}

} // namespace
