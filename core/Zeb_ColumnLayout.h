#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Column texts of the text-filled grids and list views: one short
// text declares the columns ("Datum:70:<:NXDate,Uhrzeit:80,..."), and rows are
// filled from texts whose values are separated by the same character. This
// unit reads and writes those texts; the widgets that show them live in ui/.

// The column kinds of a grid, in the order of their type words.
enum class TGridColumnKind : int {
    Text = 0,
    Number,
    CheckBox,
    Image,
    ComboBox,
    List,
    Date,
    Time,
    Memo,
    Button,
    Inc,
    Progress,
    Calc,
    HTML,
    Graphic,
    Tree,
    Color,
    Hyperlink,
};
constexpr int kGridColumnKindCount = 18;

// "NXText", "NXNumber", ... "nxHyperlink".
QString GridColumnTypeWord(TGridColumnKind kind);

// Alignment ordinals as the column texts write them.
enum class TColumnAlign : int { Unchanged = -1, Left = 0, Right = 1, Centre = 2 };

// One entry of a grid column text.
struct TGridColumnEntry {
    QString caption; // word 1 as written (the caption translation happens on the grid)
    int width = 0;   // >= 1 pixels, 0 auto-size, < 0 auto-size and hidden
    TColumnAlign align = TColumnAlign::Unchanged;
    TGridColumnKind kind = TGridColumnKind::Text;
    bool typeFound = false;
    QString format; // word 5, only when a type word was found
};

// The entries of a grid column text; runs of separators (and of ":" inside
// an entry) collapse, so an empty entry is no column.
QList<TGridColumnEntry> ParseGridColumnSpec(const QString &spec, QChar separator);

// The internal name of a new column: the trimmed caption without blanks,
// signs, quotes, accented letters and umlauts, "_" in front when it is empty
// or begins with a digit, then "_" and the number of columns the grid has.
QString GridColumnInternalName(const QString &caption, int columnCount);

// What GetGridColumnSpec writes of one column.
struct TGridColumnLayout {
    QString caption;
    int width = 0;
    bool hidden = false;
    bool autoSize = false;
    TColumnAlign align = TColumnAlign::Left;
    TGridColumnKind kind = TGridColumnKind::Text;
    QString format;
};

// The column text of columns: caption; with layout ":" width ":"
// alignment (width -1 for hidden, 0 for auto-size unless `keepAutoSize`); with
// type ":" the type word of every kind but text, and ":" the number format
// when the column has one that the text can carry. No trailing separator.
QString GridColumnSpecText(const QList<TGridColumnLayout> &columns, bool withLayout, QChar separator, bool keepAutoSize,
                           bool withType);

// One entry of a list-view column text.
struct TListViewColumnEntry {
    QString caption;
    int width = -1; // > 0 pixels, 0 one pixel, < 0 the view's default width
    TColumnAlign align = TColumnAlign::Left;
};

QList<TListViewColumnEntry> ParseListViewColumnSpec(const QString &spec, QChar separator, TColumnAlign defaultAlign);

// The values of a row text: value n goes to column n (runs of separators collapse).
QStringList RowTextValues(const QString &text, QChar separator);

// A row text from values. An empty value is written as a single blank, so
// that it keeps its column instead of collapsing; the separator inside a
// value becomes a blank.
QString MakeRowText(const QStringList &values, QChar separator);

// The cell a value text gives in a column: date columns a QDateTime (invalid
// when unreadable), text-like columns (text, memo, HTML, hyperlink, tree) the
// text, check boxes a bool (default false), number columns with a format a
// double (default 0), every other column an int (default -1).
QVariant GridCellFromText(TGridColumnKind kind, bool hasFormat, const QString &value);
bool IsTextLikeColumn(TGridColumnKind kind);

// A number through a display mask such as "#0.00 €" or "#,##0.000": digits
// after the point give the decimals, "," before it a thousands mark, the text
// around the digits stays; decimal comma as the program writes numbers.
QString FormatGridNumber(double value, const QString &mask);

// The integer and the decimal value of a cell text for the grid's sums: a
// text that is not a number counts 0.
qint64 CellTextInteger(const QString &text);
double CellTextDecimal(const QString &text);

// Whether a hyperlink cell's text may be opened: an http or https address
// with a host, or a mailto address; every other scheme (files, programs) not.
bool IsOpenableGridLink(const QString &text);
