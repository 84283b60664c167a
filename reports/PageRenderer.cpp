/*
 * Draws one prepared page onto any QPainter by mapping report pixels to device pixels and
 * dispatching each item by kind: text, line, rectangle, picture or bar code. The Mapper does all
 * the scaling and offsetting, and the painter itself is never transformed. A FontCache that is
 * built per call supplies device fonts and metrics for the painter's device. Positions are
 * computed in report pixels and mapped, while glyph widths and ascents come from the device
 * metrics.
 */
#include "reports/PageRenderer.h"

#include "reports/PreparedReport.h"
#include "reports/ReportUnits.h"
#include "reports/TextLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <memory>

namespace {
QColor colorOf(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

// Maps report pixels to device pixels. The painter itself is not scaled, so
// that text is laid out at its real size on the device.
class Mapper {
public:
    Mapper(double scale, const QPointF &origin) : scale(scale), origin(origin) {}
    QPointF point(const QPointF &p) const { return origin + p * scale; }
    // Sizes are scaled but not offset: with scale 2 and origin (10,10), the rect (5,5,20,8) maps
    // to (20,20,40,16).
    QRectF rect(const QRectF &r) const { return QRectF(point(r.topLeft()), r.size() * scale); }
    double length(double value) const { return value * scale; }
    const double scale;

private:
    const QPointF origin;
};

// Builds each device font and its metrics once per font index for the painter's device and scale,
// and reuses them across the items of a page.
class FontCache {
public:
    FontCache(const PreparedReport &report, const QPaintDevice *device, double scale)
        : report(report), device(device), scale(scale)
    {
    }
    struct Entry {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    const Entry &font(quint16 index)
    {
        auto it = fonts.find(index);
        if (it == fonts.end()) {
            // Entries are held through shared_ptr because QHash values must be copyable and Entry
            // owns a unique_ptr. The heap allocation also keeps a returned reference valid when
            // later inserts rehash the table.
            auto entry = std::make_shared<Entry>();
            entry->font = TextLayout::fontFor(report.fonts.value(index), device, scale);
            entry->metrics = std::make_unique<QFontMetricsF>(entry->font, device);
            it = fonts.insert(index, entry);
        }
        return *it.value();
    }

private:
    const PreparedReport &report;
    const QPaintDevice *device;
    double scale;
    QHash<quint16, std::shared_ptr<Entry>> fonts;
};

void drawFrame(QPainter &painter, const PreparedItem &item, const Mapper &map)
{
    if (item.frameLines == 0 || item.frameWidth <= 0)
        return;
    QPen pen(colorOf(item.frameColor), map.length(item.frameWidth));
    // Square caps extend each side by half the pen width, so two sides that meet at a corner close
    // it without a notch.
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const QRectF r = map.rect(item.rect);
    if (item.frameLines & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frameLines & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (item.frameLines & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frameLines & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
}

void fillBackground(QPainter &painter, const PreparedItem &item, const Mapper &map)
{
    if (qAlpha(item.fillColor) != 0)
        painter.fillRect(map.rect(item.rect), colorOf(item.fillColor));
}

// Spreads the words of a line over the width: the space left over is shared
// evenly between the gaps. False for a line of one word.
bool drawJustifiedLine(QPainter &painter, const QString &line, const QFontMetricsF &metrics, double left, double width,
                       double baseline)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return false;
    double wordsWidth = 0;
    for (const QString &word : words)
        wordsWidth += metrics.horizontalAdvance(word);
    // For example, a width of 100 with words measuring 20, 30 and 20 leaves 30 spare, so each of
    // the two gaps is 15 and the last word ends at the right edge.
    const double gap = (width - wordsWidth) / (words.size() - 1);
    double x = left;
    for (const QString &word : words) {
        painter.drawText(QPointF(x, baseline), word);
        x += metrics.horizontalAdvance(word) + gap;
    }
    return true;
}

void drawText(QPainter &painter, const PreparedItem &item, const PreparedReport &report, FontCache &fonts,
              const Mapper &map)
{
    fillBackground(painter, item, map);
    if (!item.text.isEmpty()) {
        const ReportFont &font = report.fonts.value(item.font);
        const FontCache::Entry &device = fonts.font(item.font);
        painter.setFont(device.font);
        painter.setPen(colorOf(item.color));
        const QStringList lines = item.text.split(QLatin1Char('\n'));
        const double lineHeight = TextLayout::lineHeight(font);
        // Three lines of height 12 with lineSpacing 2 need 3*12 + 2*2 = 40. In an inner height of
        // 60, centring starts them at 10 and bottom alignment starts them at 20.
        const double textHeight = lines.size() * lineHeight + (lines.size() - 1) * item.lineSpacing;
        const QRectF inner = item.rect.adjusted(item.gapX, item.gapY, -item.gapX, -item.gapY);
        double y = inner.top();
        if (item.vAlign == static_cast<quint8>(VAlign::Center))
            y += (inner.height() - textHeight) / 2;
        else if (item.vAlign == static_cast<quint8>(VAlign::Bottom))
            y += inner.height() - textHeight;
        const QRectF target = map.rect(inner);
        painter.save();
        // The clip intersects with any existing clip and is undone by restore; without
        // TextClipped, text may run past the item rectangle.
        if (item.options & PreparedItem::TextClipped)
            painter.setClipRect(map.rect(item.rect), Qt::IntersectClip);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines.at(i);
            // y is the top of the line in report pixels; the device ascent is added after mapping
            // to get the baseline.
            const double baseline = map.point(QPointF(0, y)).y() + device.metrics->ascent();
            y += lineHeight + item.lineSpacing;
            // Only lines whose paragraphEnds entry is zero are spread. A paragraph's last line,
            // lines beyond the list's end and one-word lines fall through and are drawn from the
            // left edge.
            const bool spread = item.hAlign == static_cast<quint8>(HAlign::Justify) && i < item.paragraphEnds.size() &&
                                item.paragraphEnds.at(i) == '\0';
            if (spread && drawJustifiedLine(painter, line, *device.metrics, target.left(), target.width(), baseline))
                continue;
            double x = target.left();
            if (item.hAlign == static_cast<quint8>(HAlign::Right))
                x = target.right() - device.metrics->horizontalAdvance(line);
            else if (item.hAlign == static_cast<quint8>(HAlign::Center))
                x = target.left() + (target.width() - device.metrics->horizontalAdvance(line)) / 2;
            painter.drawText(QPointF(x, baseline), line);
        }
        painter.restore();
    }
    drawFrame(painter, item, map);
}

void drawSwissCross(QPainter &painter, const QRectF &symbol)
{
    // The cross is 7 mm on a 46 mm symbol: a white border around a black
    // square that carries a white cross.
    const double side = symbol.width() * 7.0 / 46.0;
    const QRectF outer(symbol.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.fillRect(outer, Qt::white);
    // With a 92-pixel symbol, side is 14, the border is 1, the black square is 12, and the arms
    // are 7.2 long and 2.28 thick.
    const double border = side * 0.5 / 7.0;
    const QRectF square = outer.adjusted(border, border, -border, -border);
    painter.fillRect(square, Qt::black);
    const double arm = square.width() * 0.6;
    const double thickness = square.width() * 0.19;
    painter.fillRect(QRectF(square.center().x() - thickness / 2, square.center().y() - arm / 2, thickness, arm),
                     Qt::white);
    painter.fillRect(QRectF(square.center().x() - arm / 2, square.center().y() - thickness / 2, arm, thickness),
                     Qt::white);
}

void drawBarcode(QPainter &painter, const PreparedItem &item, const PreparedReport &report, FontCache &fonts,
                 const Mapper &map)
{
    fillBackground(painter, item, map);
    const int width = item.dataWidth;
    if (width <= 0)
        return;
    const QColor dark = colorOf(item.color);
    const QRectF area = map.rect(item.rect);
    // More than one full row of dataWidth modules means a two-dimensional symbol; for example, 441
    // values with width 21 give 21 rows. Values beyond rows*width are not drawn.
    const int rows = static_cast<int>(item.data.size()) / width;
    if (rows > 1) {
        // Modules are square and sized from the shorter side, so the matrix stays square and sits
        // at the top left of the area.
        const double side = std::min(area.width(), area.height());
        const double module = side / width;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < width; ++column) {
                if (item.data.at(row * width + column))
                    painter.fillRect(QRectF(area.left() + column * module, area.top() + row * module, module, module),
                                     dark);
            }
        }
        // The cross is centred on the matrix square, not on the whole item area.
        if (item.options & PreparedItem::SwissCross)
            drawSwissCross(painter, QRectF(area.topLeft(), QSizeF(side, side)));
        drawFrame(painter, item, map);
        return;
    }
    const bool showText = !item.text.isEmpty();
    const double textHeight = showText ? map.length(TextLayout::lineHeight(report.fonts.value(item.font))) : 0;
    // The text line's height is taken away from the bars, but barHeight never drops below one
    // device pixel, even when the area is shorter than the text.
    const double barHeight = std::max(1.0, area.height() - textHeight);
    const double module = area.width() / width;
    int column = 0;
    // Each run of consecutive dark modules is filled as one rectangle, so a wide bar is a single
    // fill rather than several abutting ones.
    while (column < width) {
        if (!item.data.at(column)) {
            ++column;
            continue;
        }
        int end = column;
        while (end < width && item.data.at(end))
            ++end;
        painter.fillRect(QRectF(area.left() + column * module, area.top(), (end - column) * module, barHeight), dark);
        column = end;
    }
    if (showText) {
        const FontCache::Entry &device = fonts.font(item.font);
        painter.setFont(device.font);
        painter.setPen(dark);
        const double textWidth = device.metrics->horizontalAdvance(item.text);
        painter.drawText(QPointF(area.center().x() - textWidth / 2, area.top() + barHeight + device.metrics->ascent()),
                         item.text);
    }
    drawFrame(painter, item, map);
}

void drawPicture(QPainter &painter, const PreparedItem &item, const PreparedReport &report, const Mapper &map)
{
    fillBackground(painter, item, map);
    // An image index outside report.images draws only the background and the frame.
    if (item.image >= 0 && item.image < report.images.size()) {
        const QImage &image = report.images.at(item.image);
        QRectF target = item.rect;
        if (!(item.options & PreparedItem::PictureStretch)) {
            // Without stretching, the picture keeps its physical size: a 300-pixel-wide image at
            // 300 dpi is one inch, which is PixelsPerInch report pixels. Images without a stored
            // resolution count as 96 dpi.
            const double dpiX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() * 0.0254 : 96.0;
            const double dpiY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() * 0.0254 : 96.0;
            target.setSize(QSizeF(image.width() * ReportUnits::PixelsPerInch / dpiX,
                                  image.height() * ReportUnits::PixelsPerInch / dpiY));
        } else if (item.options & PreparedItem::PictureKeepAspect) {
            QSizeF size = image.size();
            size.scale(item.rect.size(), Qt::KeepAspectRatio);
            target.setSize(size);
        }
        if (item.options & PreparedItem::PictureCenter)
            target.moveCenter(item.rect.center());
        painter.drawImage(map.rect(target), image);
    }
    drawFrame(painter, item, map);
}
} // namespace

void renderPreparedPage(QPainter &painter, const PreparedReport &report, int pageIndex, double scale,
                        const QPointF &origin)
{
    // An index outside the report draws nothing and leaves the painter untouched.
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    painter.save();
    // Antialiasing is off for shapes, on for text, and smooth transformation is on for scaled
    // pictures. The save and restore around the loop give the caller back its own settings.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const Mapper map(scale, origin);
    FontCache fonts(report, painter.device(), scale);
    for (const PreparedItem &item : report.pages.at(pageIndex).items) {
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            drawText(painter, item, report, fonts, map);
            break;
        case PreparedItem::Kind::Line: {
            painter.setPen(QPen(colorOf(item.frameColor), map.length(item.frameWidth)));
            const QRectF r = map.rect(item.rect);
            // A line item is a diagonal of its rectangle, so a zero height or zero width makes it
            // horizontal or vertical.
            if (item.options & PreparedItem::LineDiagonalUp)
                painter.drawLine(r.bottomLeft(), r.topRight());
            else
                painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case PreparedItem::Kind::Rectangle:
            fillBackground(painter, item, map);
            if (item.frameWidth > 0) {
                painter.setPen(QPen(colorOf(item.frameColor), map.length(item.frameWidth)));
                // NoBrush stops the outline call from painting over the fill drawn just before it.
                painter.setBrush(Qt::NoBrush);
                if (item.radius > 0)
                    painter.drawRoundedRect(map.rect(item.rect), map.length(item.radius), map.length(item.radius));
                else
                    painter.drawRect(map.rect(item.rect));
            }
            break;
        case PreparedItem::Kind::Picture:
            drawPicture(painter, item, report, map);
            break;
        case PreparedItem::Kind::Barcode:
            drawBarcode(painter, item, report, fonts, map);
            break;
        }
    }
    painter.restore();
}
