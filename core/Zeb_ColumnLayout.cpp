/*
 * Reads and writes the column texts of grids and list views and converts cell texts. A grid text
 * is split by the separator and each entry by ":" with WordList, so runs of either collapse.
 * Caption, width, alignment and format are found by position, but the type word is found wherever
 * it stands from the second word on. GridColumnSpecText writes the same positions back, so a
 * written text parses to the same entries. The row, cell, number-mask and link helpers work on
 * single values and share no state.
 */
#include "core/Zeb_ColumnLayout.h"

#include "core/Zeb_TextUtils.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <array>

namespace {

// Index equals the TGridColumnKind ordinal, so this order must follow the enum.
const std::array<const char *, kGridColumnKindCount> kTypeWords = {
    "NXText",   "NXNumber", "NXCheckBox", "NXImage", "NXComboBox", "NXList",    "NXDate", "NXTime",  "NXMemo",
    "NXButton", "NXInc",    "NXProgress", "NXCalc",  "NXHTML",     "NXGraphic", "nxTree", "nxColor", "nxHyperlink"};

const QString kColon = QStringLiteral(":");

// Characters an internal column name never holds besides non-ASCII letters.
const QString kNameStripped = QStringLiteral(" +-/%§&!<>#$@\\=()[]{}?\"'`*.:;,");

// The kind whose type word is one of the entry's words from the second on.
int typeIndexOf(const QStringList &words)
{
    // The outer loop runs over kinds, so with two type words the lower kind wins:
    // "A:70:NXDate:NXNumber" gives Number. Word 0 is never checked, so a caption equal to a type
    // word is not a type.
    for (int kind = 0; kind < kGridColumnKindCount; ++kind) {
        const QLatin1String word(kTypeWords[kind]);
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (words.at(i).compare(word, Qt::CaseInsensitive) == 0)
                return kind;
        }
    }
    return -1;
}

TColumnAlign gridAlignOf(const QString &word)
{
    // Only these four words set an alignment; "0", "<" or a missing word leave it Unchanged, not
    // Left.
    if (word == QLatin1String(">") || word == QLatin1String("1"))
        return TColumnAlign::Right;
    if (word == QLatin1String("|") || word == QLatin1String("2"))
        return TColumnAlign::Centre;
    return TColumnAlign::Unchanged;
}

QString wordAt(const QStringList &words, qsizetype index)
{
    // A missing word reads as empty, so short entries need no length checks.
    return index < words.size() ? words.at(index) : QString();
}

} // namespace

QString GridColumnTypeWord(TGridColumnKind kind)
{
    const int index = static_cast<int>(kind);
    // An out-of-range kind gives an empty word instead of reading past the table.
    return index >= 0 && index < kGridColumnKindCount ? QLatin1String(kTypeWords[index]) : QString();
}

QList<TGridColumnEntry> ParseGridColumnSpec(const QString &spec, QChar separator)
{
    QList<TGridColumnEntry> entries;
    for (const QString &text : WordList(spec, QString(separator))) {
        const QStringList words = WordList(text, kColon);
        TGridColumnEntry entry;
        entry.caption = wordAt(words, 0);
        // A missing or unreadable width gives 0, which means auto-size.
        entry.width = TextToInt(wordAt(words, 1), 0);
        entry.align = gridAlignOf(wordAt(words, 2));
        const int type = typeIndexOf(words);
        if (type >= 0) {
            entry.kind = static_cast<TGridColumnKind>(type);
            entry.typeFound = true;
            // Word 5 is the format only when a type word exists: "Betrag:80:>:NXNumber:#0.00"
            // gives Number, right alignment and format "#0.00".
            entry.format = wordAt(words, 4);
        }
        entries << entry;
    }
    return entries;
}

QString GridColumnInternalName(const QString &caption, int columnCount)
{
    QString name = caption.trimmed();
    // "1. Preis" becomes "_1. Preis", then "_1. Preis_3" with 3 columns, and after stripping
    // "_1Preis_3".
    if (name.isEmpty() || name.at(0).isDigit())
        name.prepend(QLatin1Char('_'));
    name = QStringLiteral("%1_%2").arg(name).arg(columnCount);
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        // Drops every non-ASCII character and each character of kNameStripped; letters, digits and
        // "_" remain.
        if (c.unicode() < 128 && !kNameStripped.contains(c))
            kept += c;
    }
    return kept;
}

QString GridColumnSpecText(const QList<TGridColumnLayout> &columns, bool withLayout, QChar separator, bool keepAutoSize,
                           bool withType)
{
    QStringList entries;
    for (const TGridColumnLayout &column : columns) {
        QString entry = column.caption.trimmed();
        if (withLayout) {
            int width = column.width;
            // Hidden wins over auto-size, so a hidden auto-size column is written as -1.
            if (column.hidden)
                width = -1;
            else if (column.autoSize && !keepAutoSize)
                width = 0;
            // The alignment is written as its ordinal, so Unchanged writes -1, which gridAlignOf
            // later reads as Unchanged.
            entry += kColon + QString::number(width) + kColon + QString::number(static_cast<int>(column.align));
        }
        if (withType && column.kind != TGridColumnKind::Text) {
            // Without the layout words the type word would be read as width
            // or alignment by nobody: it is found by word, wherever it stands.
            entry += kColon + GridColumnTypeWord(column.kind);
            // The format is word 5: only a text with the layout words puts it there.
            if (withLayout && !column.format.isEmpty() && !column.format.contains(QLatin1Char(':')) &&
                !column.format.contains(separator))
                entry += kColon + column.format;
        }
        entries << entry;
    }
    // Joined, not terminated, so the text has no trailing separator.
    return entries.join(separator);
}

QList<TListViewColumnEntry> ParseListViewColumnSpec(const QString &spec, QChar separator, TColumnAlign defaultAlign)
{
    QList<TListViewColumnEntry> entries;
    // Taken by value because the alignment marks are removed from it below.
    for (QString text : WordList(spec, QString(separator))) {
        TListViewColumnEntry entry;
        entry.align = defaultAlign;
        // The mark may stand anywhere in the entry; ">" wins when both are present.
        if (text.contains(QLatin1Char('>')))
            entry.align = TColumnAlign::Right;
        else if (text.contains(QLatin1Char('^')))
            entry.align = TColumnAlign::Centre;
        text = RemoveChars(text, QStringLiteral("><^"));
        qsizetype start = 0;
        // Leading ":" are skipped, so "::Name:80" has caption "Name".
        while (start < text.size() && text.at(start) == QLatin1Char(':'))
            ++start;
        const qsizetype colon = text.indexOf(QLatin1Char(':'), start);
        entry.caption = colon < 0 ? text.mid(start) : text.mid(start, colon - start);
        if (colon >= 0)
            entry.width = TextToInt(ExtractWord(1, text.mid(colon + 1), kColon), -1);
        entries << entry;
    }
    return entries;
}

QStringList RowTextValues(const QString &text, QChar separator)
{
    return WordList(text, QString(separator));
}

QString MakeRowText(const QStringList &values, QChar separator)
{
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += separator;
        const QString &value = values.at(i);
        // A blank keeps an empty value as its own word, so "a", "", "c" with ";" become "a; ;c"
        // and the following values keep their columns.
        if (value.isEmpty())
            text += QLatin1Char(' ');
        else
            text += QString(value).replace(separator, QLatin1Char(' '));
    }
    return text;
}

bool IsTextLikeColumn(TGridColumnKind kind)
{
    switch (kind) {
    case TGridColumnKind::Text:
    case TGridColumnKind::Memo:
    case TGridColumnKind::HTML:
    case TGridColumnKind::Hyperlink:
    case TGridColumnKind::Tree:
        return true;
    default:
        return false;
    }
}

QVariant GridCellFromText(TGridColumnKind kind, bool hasFormat, const QString &value)
{
    // Text-like columns get the text unchanged, with no conversion.
    if (IsTextLikeColumn(kind))
        return value;
    switch (kind) {
    case TGridColumnKind::Date: {
        const TDateTime serial = DateFromText(value);
        // A negative date serial marks an unreadable text and gives an invalid QDateTime.
        return serial < 0 ? QDateTime() : FromDateSerial(serial);
    }
    case TGridColumnKind::CheckBox:
        return TextToBool(value, false);
    case TGridColumnKind::Number:
        // A number column with a format holds decimals; one without holds integers.
        if (hasFormat)
            return TextToDecimal(value, 0);
        return TextToInt(value, -1);
    default:
        return TextToInt(value, -1);
    }
}

// With mask "#,##0.00 €": the digit run "#,##0.00" ends at the blank, the point is at 5, giving 8
// - 5 - 1 = 2 decimals. Its integer part holds ",", so 1234.5 becomes "1.234,50 €". A "," after
// the point does not count as a decimal place.
QString FormatGridNumber(double value, const QString &mask)
{
    const QString digits = QStringLiteral("#0.,");
    qsizetype first = 0;
    while (first < mask.size() && mask.at(first) != QLatin1Char('#') && mask.at(first) != QLatin1Char('0'))
        ++first;
    // A mask with no "#" or "0" is ignored entirely; the value is written with up to 15
    // significant digits.
    if (first == mask.size())
        return QLocale(QLocale::German).toString(value, 'g', 15);
    qsizetype end = first;
    while (end < mask.size() && digits.contains(mask.at(end)))
        ++end;
    const QString number = mask.mid(first, end - first);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    const int decimals =
        point < 0 ? 0 : static_cast<int>(number.size() - point - 1 - number.mid(point + 1).count(QLatin1Char(',')));
    QLocale german(QLocale::German);
    // Without "," before the point no thousands mark is written: "#0.0" turns 1234.5 into
    // "1234,5".
    if (!number.left(point < 0 ? number.size() : point).contains(QLatin1Char(',')))
        german.setNumberOptions(QLocale::OmitGroupSeparator);
    return mask.left(first) + german.toString(value, 'f', decimals) + mask.mid(end);
}

qint64 CellTextInteger(const QString &text)
{
    return TextToInt64(text, 0);
}

double CellTextDecimal(const QString &text)
{
    return TextToDecimal(text, 0);
}

bool IsOpenableGridLink(const QString &text)
{
    // StrictMode rejects texts that need repairing before they count as a URL.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, so "HTTP" is accepted; an http address without a host
    // is not.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}
