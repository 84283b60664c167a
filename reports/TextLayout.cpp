/*
 * Measures and wraps report text in report pixels. Each metric comes from one cached QFontMetricsF
 * per family, size, bold and italic, built on a 1×1 image at ten times the report's resolution,
 * and is divided back by that factor. fontFor gives the matching drawing font for a real device.
 * breakLines splits at any line-break convention, then wraps each paragraph greedily by words,
 * breaking between characters only for words wider than the line.
 */
#include "reports/TextLayout.h"

#include "reports/ReportUnits.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <memory>

namespace {
constexpr double referenceScale = 10.0; // the reference has 10 times the report's resolution

const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage device(1, 1, QImage::Format_ARGB32);
        // Dots per metre from pixels per inch, 0.0254 m to the inch: for example, 96 pixels per
        // inch at scale 10 would give qRound(960 / 0.0254) = 37795.
        const int dotsPerMeter = qRound(ReportUnits::PixelsPerInch * referenceScale / 0.0254);
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
        return device;
    }();
    return image;
}

QString metricsKey(const ReportFont &font)
{
    // Underline and strike-out are left out of the key, so fonts that differ only there share one
    // entry.
    return QStringLiteral("%1|%2|%3%4")
        .arg(font.family, QString::number(font.size), QString::number(int(font.bold)),
             QString::number(int(font.italic)));
}

const QFontMetricsF &metricsOf(const ReportFont &font)
{
    // Entries live for the whole program; shared_ptr keeps each QFontMetricsF at a fixed address,
    // so returned references survive later inserts that rehash the table.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = metricsKey(font);
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        const QFont scaled = TextLayout::fontFor(font, &referenceDevice(), referenceScale);
        it = cache.insert(key, std::make_shared<QFontMetricsF>(scaled, &referenceDevice()));
    }
    return *it.value();
}

double advance(const QFontMetricsF &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text) / referenceScale;
}

// A new line starts before the character that would overflow, but a line always keeps at least one
// character, so a glyph wider than the width alone still makes progress.
void breakLongWord(const QString &word, const QFontMetricsF &metrics, double width, QStringList *lines,
                   QString *current)
{
    for (const QChar c : word) {
        const QString candidate = *current + c;
        if (!current->isEmpty() && advance(metrics, candidate) > width) {
            lines->append(*current);
            *current = QString(c);
        } else {
            *current = candidate;
        }
    }
}

void wrapParagraph(const QString &paragraph, const QFontMetricsF &metrics, double width, QStringList *lines)
{
    // A paragraph that fits as a whole is kept unchanged, repeated blanks included; only
    // overflowing ones are split at single spaces.
    if (advance(metrics, paragraph) <= width) {
        lines->append(paragraph);
        return;
    }
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString current;
    for (const QString &word : words) {
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (advance(metrics, candidate) <= width) {
            current = candidate;
            continue;
        }
        if (!current.isEmpty()) {
            lines->append(current);
            current.clear();
        }
        // After a flush the word starts a fresh line; a word wider than the width is broken, and
        // its last piece stays current for the words that follow.
        if (advance(metrics, word) <= width)
            current = word;
        else
            breakLongWord(word, metrics, width, lines, &current);
    }
    lines->append(current);
}
} // namespace

QFont TextLayout::fontFor(const ReportFont &font, const QPaintDevice *device, double scale)
{
    QFont result(font.family);
    const double dpi = device ? device->logicalDpiY() : ReportUnits::PixelsPerInch;
    // On the reference device the dpi is PixelsPerInch × 10 and the scale is 10, so the point size
    // equals font.size; on a device at PixelsPerInch with scale 2 it doubles.
    result.setPointSizeF(font.size * ReportUnits::PixelsPerInch * scale / dpi);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    // Without hinting and kerning, advances do not snap to a device's pixel grid, so widths found
    // here match on every output.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setKerning(false);
    return result;
}

double TextLayout::lineHeight(const ReportFont &font)
{
    return metricsOf(font).height() / referenceScale;
}

double TextLayout::ascent(const ReportFont &font)
{
    return metricsOf(font).ascent() / referenceScale;
}

double TextLayout::textWidth(const ReportFont &font, const QString &text)
{
    return advance(metricsOf(font), text);
}

QStringList TextLayout::breakLines(const QString &text, const ReportFont &font, double width, bool wordWrap,
                                   QList<bool> *paragraphEnds)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    if (!wordWrap || width <= 0) {
        if (paragraphEnds)
            *paragraphEnds = QList<bool>(paragraphs.size(), true);
        return paragraphs;
    }
    const QFontMetricsF &metrics = metricsOf(font);
    QStringList lines;
    if (paragraphEnds)
        paragraphEnds->clear();
    for (const QString &paragraph : paragraphs) {
        const qsizetype before = lines.size();
        wrapParagraph(paragraph, metrics, width, &lines);
        if (paragraphEnds) {
            // Only the last line this paragraph produced is flagged: a paragraph wrapped into
            // three lines adds false, false, true.
            for (qsizetype i = before; i < lines.size(); ++i)
                paragraphEnds->append(i + 1 == lines.size());
        }
    }
    return lines;
}
