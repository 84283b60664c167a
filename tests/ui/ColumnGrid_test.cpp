/*
 * Checks TColumnGrid and the list-view helpers. A column spec is
 * "Caption:width:align:type:format", with entries split at the given separator. The align is "<"
 * or 0 for left, ">" or 1 for right and "|" or 2 for centre; a width of -1 hides the column, and 0
 * or an empty width sizes it to its content. Type words are read regardless of letter case, and
 * unknown ones give a text column. FillGrid and SetGridRow split row texts at the separator and
 * turn each field into a typed cell; the later tests cover lookup, adding to cells, check marks,
 * sizing, the footer, sorting, links and QTreeWidget lists.
 */
#include "support/BusTestSupport.h"
#include "support/PrintQt.h"
#include "support/TestSupport.h"

#include "ui/Zeb_ColumnGrid.h"
#include "ui/Zeb_ColumnListView.h"

#include <QDateTime>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTextDocument>
#include <QTreeWidget>
#include <QUrl>

#include <ostream>

namespace {

// One grid column as "kind/width/align/hidden/auto": the width is the view's
// for fixed columns and "auto" for auto-sized ones.
QString describeColumn(TColumnGrid &grid, int column)
{
    // The description is read from the model's column and from the view, so it covers both the
    // parsed spec and what the view did with it.
    const TGridColumn &col = grid.GridModel()->Column(column);
    const QString kind = col.kind == TGridColumnKind::Text ? QStringLiteral("text") : GridColumnTypeWord(col.kind);
    // Auto-sized columns are written as "auto", since their pixel width depends on font and
    // content.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(kind, col.autoSize ? QStringLiteral("auto") : QString::number(grid.columnWidth(column)))
        .arg(static_cast<int>(col.align))
        .arg(grid.isColumnHidden(column) ? QStringLiteral("hidden") : QStringLiteral("shown"));
}

struct GridColumnsCase {
    const char *spec;
    const char *columns; // described columns joined by " | "
};

// gtest prints each case by its spec alone in test names and failure messages.
void PrintTo(const GridColumnsCase &c, std::ostream *os)
{
    *os << '"' << c.spec << '"';
}

class GridColumnsTest : public ::testing::TestWithParam<GridColumnsCase> {};

TEST_P(GridColumnsTest, BuildsKindWidthAlignmentAndVisibility)
{
    const GridColumnsCase &c = GetParam();
    TColumnGrid grid;
    SetGridColumns(&grid, QString::fromUtf8(c.spec), QLatin1Char(','));
    QStringList described;
    for (int column = 0; column < grid.ColumnCount(); ++column)
        described << describeColumn(grid, column);
    EXPECT_EQ(described.join(QStringLiteral(" | ")), QString::fromUtf8(c.columns));
}

// The third case shows that "-1" hides a column and sizes it as auto, that the empty entry between
// ",," makes no column, and that "Leer::" with empty fields gives an auto-sized left column.
// "tNXComboBox" is no known type and gives text.
INSTANTIATE_TEST_SUITE_P(
    Specs, GridColumnsTest,
    ::testing::Values(
        GridColumnsCase{"Datum:70:<:NXDate,Uhrzeit:80,Meldungsart:80,Station:50:|:NXNumber",
                        "NXDate/70/0/shown | text/80/0/shown | text/80/0/shown | NXNumber/50/2/shown"},
        GridColumnsCase{"Funktion:100:0:tNXComboBox", "text/100/0/shown"},
        GridColumnsCase{"Weg:-1,Auto:0:>,,Leer::", "text/auto/0/hidden | text/auto/1/shown | text/auto/0/shown"},
        GridColumnsCase{"Fortschritt:90:1:NXProgress,Farbe:20:2:nxColor,Html:0:0:NXHTML,Baum:40:0:nxTree",
                        "NXProgress/90/1/shown | nxColor/20/2/shown | NXHTML/auto/0/shown | nxTree/40/0/shown"}));

struct RoundTripCase {
    const char *spec;
    const char *written; // GetGridColumnSpec with layout and type, "," separated
};

void PrintTo(const RoundTripCase &c, std::ostream *os)
{
    *os << '"' << c.spec << '"';
}

class GridRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GridRoundTripTest, WrittenSpecBuildsTheSameColumns)
{
    const RoundTripCase &c = GetParam();
    TColumnGrid first;
    SetGridColumns(&first, QString::fromUtf8(c.spec), QLatin1Char(','));
    // Captions come back trimmed, aligns as digits and type words in one spelling, for example
    // "nxcheckbox" as "NXCheckBox". Formats are kept, and widths 0 and -1 are written unchanged.
    const QString written = GetGridColumnSpec(&first, true, QLatin1Char(','), false, true);
    EXPECT_EQ(written, QString::fromUtf8(c.written));
    TColumnGrid second;
    SetGridColumns(&second, written, QLatin1Char(','));
    // Writing the rebuilt grid gives the same text again, so a written spec always rebuilds to
    // itself.
    EXPECT_EQ(GetGridColumnSpec(&second, true, QLatin1Char(','), false, true), written);
    for (int column = 0; column < first.ColumnCount(); ++column)
        EXPECT_EQ(describeColumn(second, column), describeColumn(first, column)) << column;
}

INSTANTIATE_TEST_SUITE_P(
    Specs, GridRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Datum:70:<:NXDate,Uhrzeit:80,Meldungsart:80,Station:50:|:NXNumber,Benutzer:70:|:,Meldung:1500",
                      "Datum:70:0:NXDate,Uhrzeit:80:0,Meldungsart:80:0,Station:50:2:NXNumber,Benutzer:70:2,"
                      "Meldung:1500:0"},
        RoundTripCase{" Name :0:>,Geheim:-1:2:NXMemo,Preis:60:>:NXNUMBER:#0.00 €,Ok:20:|:nxcheckbox",
                      "Name:0:1,Geheim:-1:2:NXMemo,Preis:60:1:NXNumber:#0.00 €,Ok:20:2:NXCheckBox"},
        // A lone text column ends without a type word.
        RoundTripCase{"Text:33", "Text:33:0"}));

// A rebuild with fewer entries drops the surplus columns, and a column without a type word loses
// its old kind: A is text now, not NXNumber. Its internal name joins caption and index, here
// "A_0".
TEST(GridColumns, ARebuildDropsSurplusColumnsAndTakesTheNewKinds)
{
    TColumnGrid grid;
    SetGridColumns(&grid, QStringLiteral("A:10:0:NXNumber,B:10,C:10,D:10"), QLatin1Char(','));
    ASSERT_EQ(grid.ColumnCount(), 4);
    SetGridColumns(&grid, QStringLiteral("A:20:>,B:0:0:NXDate"), QLatin1Char(','));
    ASSERT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(describeColumn(grid, 0), QStringLiteral("text/20/1/shown"));
    EXPECT_EQ(describeColumn(grid, 1), QStringLiteral("NXDate/auto/0/shown"));
    EXPECT_EQ(grid.GridModel()->Column(0).name, QStringLiteral("A_0"));
}

const QString kTypedSpec = QStringLiteral("Datum:70:<:NXDate,Menge:40:>:NXNumber,Preis:60:>:NXNumber:#0.00 €,"
                                          "Ok:20:|:NXCheckBox,Notiz:0:0:NXMemo,Html:0:0:NXHTML,Link:0:0:nxHyperlink,"
                                          "Wahl:30:0:NXComboBox");

// The first row is split at every comma, the quoted "12,50" too, so Preis gets "\"12" and reads as
// 0.0, Ok gets "50\"" and reads as false, and Notiz gets "j". Dates are read as day.month.year at
// midnight.
TEST(GridRows, RowTextsBecomeTypedCells)
{
    TColumnGrid grid;
    FillGrid(&grid,
             {QStringLiteral("14.12.2026,3,\"12,50\",j,lange Notiz,<b>fett</b>,https://example.org,x"),
              QStringLiteral("kein Datum,drei,abc,nein,a,b,c,2")},
             QLatin1Char(','), true, kTypedSpec);
    TColumnGridModel *model = grid.GridModel();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(model->Cell(0, 0), QVariant(QDateTime(QDate(2026, 12, 14), QTime(0, 0))));
    EXPECT_EQ(model->Cell(0, 1), QVariant(3));
    // The quoted "12,50" is split at its comma like any other text.
    EXPECT_EQ(model->Cell(0, 2), QVariant(0.0));
    EXPECT_EQ(model->Cell(0, 3), QVariant(false));
    EXPECT_EQ(model->Cell(0, 4), QVariant(QStringLiteral("j")));

    // With '|' as separator "12,50" stays whole: it reads as 12.5 and shows through the format
    // "#0.00 €" as "12,50 €". "j" is a true word, and the combo column stores a number, with -1
    // for "x".
    SetGridRow(&grid, 0, QStringLiteral("14.12.2026|3|12,50|j|lange Notiz|<b>fett</b>|https://example.org|x"),
               QLatin1Char('|'));
    EXPECT_EQ(model->Cell(0, 2), QVariant(12.5));
    EXPECT_EQ(model->CellText(0, 2), QStringLiteral("12,50 €"));
    EXPECT_EQ(model->Cell(0, 3), QVariant(true));
    EXPECT_EQ(model->Cell(0, 4), QVariant(QStringLiteral("lange Notiz")));
    EXPECT_EQ(model->Cell(0, 5), QVariant(QStringLiteral("<b>fett</b>")));
    EXPECT_EQ(model->Cell(0, 6), QVariant(QStringLiteral("https://example.org")));
    EXPECT_EQ(model->Cell(0, 7), QVariant(-1));
    EXPECT_EQ(model->CellText(0, 0), QStringLiteral("14.12.2026"));

    // A text that is no date gives an invalid date, and the test expects -1 for "drei" in the
    // number column Menge.
    EXPECT_FALSE(model->Cell(1, 0).toDateTime().isValid());
    EXPECT_EQ(model->Cell(1, 1), QVariant(-1));
    EXPECT_EQ(model->Cell(1, 7), QVariant(2));
    SetGridRow(&grid, 5, QStringLiteral("x"), QLatin1Char(',')); // no such row: nothing happens
    EXPECT_EQ(grid.RowCount(), 2);
}

// An empty field is dropped and the fields after it move one column to the left, so "a,,b" puts
// "b" in column 1. MakeRowText writes an empty value as a single blank, which keeps its place.
TEST(GridRows, AnEmptyValueCollapsesUnlessItIsABlank)
{
    TColumnGrid grid;
    FillGrid(&grid, {QStringLiteral("a,,b"), MakeRowText({"a", "", "b"}, QLatin1Char(','))}, QLatin1Char(','), true,
             QStringLiteral("Eins,Zwei,Drei"));
    EXPECT_EQ(grid.GridModel()->CellText(0, 1), QStringLiteral("b"));
    EXPECT_EQ(grid.GridModel()->CellText(0, 2), QString());
    EXPECT_EQ(grid.GridModel()->CellText(1, 1), QStringLiteral(" "));
    EXPECT_EQ(grid.GridModel()->CellText(1, 2), QStringLiteral("b"));
}

// The lookup compares whole cell texts with letter case and follows every change: rows a, x, c
// become a, b, y after the edits, then b, y after the delete, and y, b after the descending sort.
// A column outside the grid is searched as column 0.
TEST(GridLookup, FindGridRowSeesEveryChangeOfACell)
{
    TColumnGrid grid;
    FillGrid(&grid, {QStringLiteral("a,1"), QStringLiteral("x,2"), QStringLiteral("c,3")}, QLatin1Char(','), true,
             QStringLiteral("Name,Wert:0:0:NXNumber"));
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("x"), 0), 1);
    AddToGridCell(&grid, 1, 0, QStringLiteral("y"), false);
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("x"), 0), -1);
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("y"), 0), 1);
    SetGridRow(&grid, 2, QStringLiteral("y,9"));
    SetGridRow(&grid, 1, QStringLiteral("b,2"));
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("y"), 0), 2);
    DeleteGridRow(&grid, 0);
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("y"), 0), 1);
    grid.GridModel()->sort(0, Qt::DescendingOrder);
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("y"), 0), 0);
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("9"), 1), 0);
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("b"), 7), 1); // column outside: column 0
    EXPECT_EQ(FindGridRow(&grid, QStringLiteral("Y"), 0), -1);
}

// A number is taken as a column index, and only the text before the first comma counts, so
// "1,egal" gives 1. Captions are trimmed when set and then compared with letter case. With three
// columns, "3" lies outside and gives -1.
TEST(GridLookup, FindGridColumnByIndexOrCaption)
{
    TColumnGrid grid;
    SetGridColumns(&grid, QStringLiteral("Eins,Zwei, Drei "), QLatin1Char(','));
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("2")), 2);
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("1,egal")), 1);
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("Drei")), 2);
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("drei")), -1);
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("3")), -1);
    SetGridColumns(&grid, QStringLiteral("Eins,Drei"), QLatin1Char(','));
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("Drei")), 1);
    EXPECT_EQ(FindGridColumn(&grid, QStringLiteral("2")), -1);
}

// With the last argument true the value is added, with false it replaces the cell. The call
// returns 0 on success and -1 for a row or column outside the grid. Examples: 1 + 4 = 5; "zwei"
// set on a number column shows 0; 10 + 12,50 shows "22,50" through the "#0.00" format. In the
// untyped columns the test expects a blank to stay blank, "0" plus 7 and 8 to give 15, and "x"
// plus 3 to give "3".
TEST(GridCells, AddToGridCellSetsAndAccumulates)
{
    TColumnGrid grid;
    FillGrid(&grid, {QStringLiteral("1|10|a| |0|x")}, QLatin1Char('|'), true,
             QStringLiteral("Stk:0:0:NXNumber|Betrag:0:>:NXNumber:#0.00|Text|Leer|Summe|Fix"));
    TColumnGridModel *model = grid.GridModel();
    EXPECT_EQ(AddToGridCell(&grid, 0, 0, QStringLiteral("4"), true), 0);
    EXPECT_EQ(model->CellText(0, 0), QStringLiteral("5"));
    AddToGridCell(&grid, 0, 0, QStringLiteral("zwei"), false);
    EXPECT_EQ(model->CellText(0, 0), QStringLiteral("0"));
    // Decimals on a formatted number column count.
    AddToGridCell(&grid, 0, 1, QStringLiteral("12,50"), true);
    EXPECT_EQ(model->CellText(0, 1), QStringLiteral("22,50"));
    AddToGridCell(&grid, 0, 1, QStringLiteral("0,25"), false);
    EXPECT_EQ(model->Cell(0, 1), QVariant(0.25));
    AddToGridCell(&grid, 0, 2, QStringLiteral("b"), false);
    EXPECT_EQ(model->CellText(0, 2), QStringLiteral("b"));
    AddToGridCell(&grid, 0, 3, QStringLiteral("7"), true);
    EXPECT_EQ(model->CellText(0, 3), QStringLiteral(" "));
    AddToGridCell(&grid, 0, 4, QStringLiteral("7"), true);
    AddToGridCell(&grid, 0, 4, QStringLiteral("8"), true);
    EXPECT_EQ(model->CellText(0, 4), QStringLiteral("15"));
    AddToGridCell(&grid, 0, 5, QStringLiteral("3"), true);
    EXPECT_EQ(model->CellText(0, 5), QStringLiteral("3"));
    EXPECT_EQ(AddToGridCell(&grid, 1, 0, QStringLiteral("1"), true), -1);
    EXPECT_EQ(AddToGridCell(&grid, 0, 6, QStringLiteral("1"), true), -1);
}

TEST(GridCells, CheckMarksCountOnTheFirstCheckBoxColumn)
{
    TColumnGrid grid;
    FillGrid(&grid, {QStringLiteral("a,1,0"), QStringLiteral("b,0,1"), QStringLiteral("c,ja,1")}, QLatin1Char(','),
             true, QStringLiteral("Name,Ok:20:0:NXCheckBox,Auch:20:0:NXCheckBox"));
    EXPECT_EQ(FirstCheckBoxColumn(&grid), 1);
    EXPECT_TRUE(IsCheckBoxColumn(&grid, 2));
    EXPECT_FALSE(IsCheckBoxColumn(&grid, 0));
    // Only the first check-box column counts: it holds "1", "0" and "ja", and only "1" is a true
    // word.
    EXPECT_EQ(CheckedGridRowCount(&grid), 1); // "ja" is no boolean word
    SetGridRowChecked(&grid, 2, true);
    EXPECT_TRUE(GetGridRowChecked(&grid, 2));
    EXPECT_EQ(CheckedGridRowCount(&grid), 2);
    EXPECT_EQ(grid.GridModel()->index(2, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// Only the rows on screen are measured: the one wide text sits in row 1500 of 2000, so the column
// stays narrow until that row is scrolled into view.
TEST(GridView, AutoSizeMeasuresOnlyTheRowsOnScreen)
{
    QStringList rows;
    for (int i = 0; i < 2000; ++i)
        rows << (i == 1500 ? QString(200, QLatin1Char('W')) : QStringLiteral("kurz"));
    TColumnGrid grid;
    grid.resize(400, 200);
    grid.show();
    FillGrid(&grid, rows, QLatin1Char(','), true, QStringLiteral("Text:0,Nr:40"));
    const int longWidth = grid.fontMetrics().horizontalAdvance(rows.at(1500));
    EXPECT_LT(grid.columnWidth(0), longWidth / 4);
    // The wait lets the layout finish, so the second narrow check is made after the view has
    // settled.
    ASSERT_TRUE(WaitUntil([&] { return grid.verticalScrollBar()->maximum() > 1500; }));
    EXPECT_LT(grid.columnWidth(0), longWidth / 4);
    grid.scrollTo(grid.GridModel()->index(1500, 0));
    EXPECT_TRUE(WaitUntil([&] { return grid.columnWidth(0) >= longWidth; }, 3000)) << grid.columnWidth(0);
}

TEST(GridView, AnHtmlCellLoadsNoPictureFromAFile)
{
    ScopedWorkDir work;
    const QString picture = work.filePath(QStringLiteral("breit.png"));
    QImage wide(400, 20, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(picture));
    // The reference document loads the image from the file and becomes at least 400 pixels wide;
    // the ASSERT makes sure the comparison below means something.
    const QString html = QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(picture).toString());
    // A document that loads resources makes the cell as wide as the picture.
    QTextDocument loading;
    loading.setHtml(html);
    ASSERT_GE(loading.idealWidth(), 400);

    TColumnGrid grid;
    grid.resize(800, 200);
    grid.show();
    FillGrid(&grid, {html + QStringLiteral(",1")}, QLatin1Char(','), true, QStringLiteral("Html:0:0:NXHTML,Nr:40"));
    ASSERT_TRUE(WaitUntil([&] { return grid.columnWidth(0) > 0; }));
    // The grid cell stays narrower than the picture, so the grid does not load it from the file.
    EXPECT_LT(grid.columnWidth(0), 400);
}

// The footer shows only while a column has a caption. It takes the header colour set on that
// column and the right align from ">". Filling again with the same spec rebuilds the grid, which
// hides the footer, and with no rows leaves the grid empty.
TEST(GridView, FooterShowsWhileACaptionIsSetAndARebuildClearsIt)
{
    TColumnGrid grid;
    FillGrid(&grid, {QStringLiteral("a,1")}, QLatin1Char(','), true, QStringLiteral("Name,Summe:50:>"));
    SetGridHeaderColour(&grid, 1, QColor(Qt::yellow));
    grid.show();
    EXPECT_FALSE(grid.Footer()->isVisible());
    SetGridFooterCaption(&grid, 1, QStringLiteral("Summe 1"));
    EXPECT_TRUE(grid.Footer()->isVisible());
    EXPECT_EQ(grid.Footer()->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Summe 1"));
    EXPECT_EQ(grid.Footer()->model()->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::yellow));
    EXPECT_EQ(grid.Footer()->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
              int(Qt::AlignRight));
    FillGrid(&grid, {}, QLatin1Char(','), true, QStringLiteral("Name,Summe:50:>"));
    EXPECT_FALSE(grid.Footer()->isVisible());
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(GridView, ShowHideAndSortColumns)
{
    TColumnGrid grid;
    FillGrid(&grid, {QStringLiteral("b,2"), QStringLiteral("a,10"), QStringLiteral("c,1")}, QLatin1Char(','), true,
             QStringLiteral("Name,Nr:30:0:NXNumber"));
    ShowGridColumn(&grid, 1, false);
    EXPECT_TRUE(grid.isColumnHidden(1));
    // A hidden column is written with width -1; with the last argument false the type word
    // NXNumber is left out.
    EXPECT_EQ(GetGridColumnSpec(&grid, true, QLatin1Char(','), false, false), QStringLiteral("Name:0:0,Nr:-1:0"));
    ShowGridColumn(&grid, 1, true);
    EXPECT_FALSE(grid.isColumnHidden(1));
    // Number columns sort by value, so 1, 2, 10 puts c, b, a in that order. The second sort on the
    // names puts c first as well, and sorting stays enabled on the view afterwards.
    SortGrid(&grid, 1, true, true);
    EXPECT_EQ(grid.GridModel()->CellText(0, 0), QStringLiteral("c"));
    EXPECT_EQ(grid.GridModel()->CellText(2, 0), QStringLiteral("a")); // 10 after 2: numbers, not texts
    SortGrid(&grid, 0, false, false);
    EXPECT_EQ(grid.GridModel()->CellText(0, 0), QStringLiteral("c"));
    EXPECT_TRUE(grid.isSortingEnabled());
}

// A file URL and a plain program path are not opened and return false.
TEST(GridLinks, OnlyWebAndMailAddressesAreOpened)
{
    EXPECT_FALSE(OpenGridLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(OpenGridLink(QStringLiteral("/usr/bin/xterm")));
}

TEST(ListView, ColumnsFromTheColumnText)
{
    QTreeWidget view;
    // In this spec a leading ">" aligns a column right and "^" centres it. The test expects 108
    // pixels for the first column and 1 for the "^Mitte:0" column, and the tree draws no root
    // decoration.
    SetListViewColumns(&view, QStringLiteral("Function Group:108:0,>Betrag:80,^Mitte:0,Name"), QLatin1Char(','),
                       TColumnAlign::Left);
    ASSERT_EQ(view.columnCount(), 4);
    EXPECT_FALSE(view.rootIsDecorated());
    EXPECT_EQ(view.columnWidth(0), 108);
    EXPECT_EQ(view.columnWidth(2), 1);
    EXPECT_EQ(view.headerItem()->textAlignment(1) & Qt::AlignRight, int(Qt::AlignRight));
    EXPECT_EQ(view.headerItem()->textAlignment(2) & Qt::AlignHCenter, int(Qt::AlignHCenter));
    EXPECT_EQ(view.headerItem()->text(3), QStringLiteral("Name"));
}

TEST(ListView, SaveListViewWritesTheSpecAndEveryRow)
{
    ScopedWorkDir dir;
    QTreeWidget view;
    // The first row holds more fields than there are columns, and the surplus one is dropped. The
    // empty field in the second row is dropped too, so "Drucker" lands in column 1; " 1.2 " is
    // trimmed.
    FillListView(&view, {QStringLiteral("Kasse;Waage; 1.2 ;extra"), QStringLiteral("Etiketten;;Drucker")},
                 QLatin1Char(';'), true, QStringLiteral("Gruppe:100;Modul:80; Version :40"));
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(GetListViewCell(&view, 1, 1), QStringLiteral("Drucker"));
    SetListViewCell(&view, 1, 2, QStringLiteral("0.9"));
    SetListViewCheckBoxes(&view, true);
    view.topLevelItem(0)->setCheckState(0, Qt::Checked);
    QStringList captions{QStringLiteral("alt")};
    // The captions list is replaced by the first-column texts; its old entry "alt" is gone.
    ListViewCaptions(&view, captions);
    EXPECT_EQ(captions, (QStringList{"Kasse", "Etiketten"}));
    // Switching check boxes on adds the column "-:3:0" in front of the others.
    EXPECT_EQ(GetListViewSpec(&view, true, QLatin1Char(';')),
              QStringLiteral("-:3:0;Gruppe:100:0;Modul:80:0;Version:40:0"));
    const QString file = dir.filePath(QStringLiteral("liste.txt"));
    ASSERT_TRUE(SaveListView(&view, file, QLatin1Char(';')));
    // The file starts with the header row and then writes one line per row: "X" for a checked row
    // and "-" for an unchecked one, then the cells, each followed by the separator.
    EXPECT_EQ(ReadUtf8(file), QStringLiteral("-;Gruppe;Modul;Version\n"
                                             "X;Kasse;Waage;1.2;\n"
                                             "-;Etiketten;Drucker;0.9;\n"));
}

} // namespace
