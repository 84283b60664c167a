#include "reports/PageRenderer.h"

#include "reports/PreparedReport.h"
#include "reports/ReportUnits.h"
#include "reports/TextLayout.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {
QColor colorOf(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

void drawFrame(QPainter &painter, const PreparedItem &item)
{
    if (item.frameLines == 0 || item.frameWidth <= 0)
        return;
    QPen pen(colorOf(item.frameColor), item.frameWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    const QRectF &r = item.rect;
    if (item.frameLines & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (item.frameLines & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (item.frameLines & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frameLines & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
}

void fillBackground(QPainter &painter, const PreparedItem &item)
{
    if (qAlpha(item.fillColor) != 0)
        painter.fillRect(item.rect, colorOf(item.fillColor));
}

class FontCache {
public:
    FontCache(const PreparedReport &report, const QPaintDevice *device) : report(report), device(device) {}
    const QFont &font(quint16 index)
    {
        auto it = fonts.constFind(index);
        if (it == fonts.constEnd())
            it = fonts.insert(index, TextLayout::fontFor(report.fonts.value(index), device));
        return it.value();
    }

private:
    const PreparedReport &report;
    const QPaintDevice *device;
    QHash<quint16, QFont> fonts;
};

void drawText(QPainter &painter, const PreparedItem &item, const PreparedReport &report, FontCache &fonts)
{
    fillBackground(painter, item);
    if (!item.text.isEmpty()) {
        const ReportFont &font = report.fonts.value(item.font);
        painter.setFont(fonts.font(item.font));
        painter.setPen(colorOf(item.color));
        const QStringList lines = item.text.split(QLatin1Char('\n'));
        const double lineHeight = TextLayout::lineHeight(font);
        const double ascent = TextLayout::ascent(font);
        const double textHeight = lines.size() * lineHeight + (lines.size() - 1) * item.lineSpacing;
        const QRectF inner = item.rect.adjusted(item.gapX, item.gapY, -item.gapX, -item.gapY);
        double y = inner.top();
        if (item.vAlign == static_cast<quint8>(VAlign::Center))
            y += (inner.height() - textHeight) / 2;
        else if (item.vAlign == static_cast<quint8>(VAlign::Bottom))
            y += inner.height() - textHeight;
        for (const QString &line : lines) {
            double x = inner.left();
            if (item.hAlign == static_cast<quint8>(HAlign::Right) || item.hAlign == static_cast<quint8>(HAlign::Center)) {
                const double width = TextLayout::textWidth(font, line);
                x = item.hAlign == static_cast<quint8>(HAlign::Right) ? inner.right() - width
                                                                        : inner.left() + (inner.width() - width) / 2;
            }
            painter.drawText(QPointF(x, y + ascent), line);
            y += lineHeight + item.lineSpacing;
        }
    }
    drawFrame(painter, item);
}

void drawSwissCross(QPainter &painter, const QRectF &symbol)
{
    // The cross is 7 mm on a 46 mm symbol: a white border around a black
    // square that carries a white cross.
    const double side = symbol.width() * 7.0 / 46.0;
    const QRectF outer(symbol.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.fillRect(outer, Qt::white);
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

void drawBarcode(QPainter &painter, const PreparedItem &item, const PreparedReport &report, FontCache &fonts)
{
    fillBackground(painter, item);
    const int width = item.dataWidth;
    if (width <= 0)
        return;
    const QColor dark = colorOf(item.color);
    const int rows = static_cast<int>(item.data.size()) / width;
    if (rows > 1) {
        const double side = std::min(item.rect.width(), item.rect.height());
        const double module = side / width;
        const QPointF corner = item.rect.topLeft();
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < width; ++column) {
                if (item.data.at(row * width + column))
                    painter.fillRect(QRectF(corner.x() + column * module, corner.y() + row * module, module, module),
                                     dark);
            }
        }
        if (item.options & PreparedItem::SwissCross)
            drawSwissCross(painter, QRectF(corner, QSizeF(side, side)));
        drawFrame(painter, item);
        return;
    }
    const ReportFont &font = report.fonts.value(item.font);
    const bool showText = !item.text.isEmpty();
    const double textHeight = showText ? TextLayout::lineHeight(font) : 0;
    const double barHeight = std::max(1.0, item.rect.height() - textHeight);
    const double module = item.rect.width() / width;
    int column = 0;
    while (column < width) {
        if (!item.data.at(column)) {
            ++column;
            continue;
        }
        int end = column;
        while (end < width && item.data.at(end))
            ++end;
        painter.fillRect(QRectF(item.rect.left() + column * module, item.rect.top(), (end - column) * module, barHeight),
                         dark);
        column = end;
    }
    if (showText) {
        painter.setFont(fonts.font(item.font));
        painter.setPen(dark);
        const double textWidth = TextLayout::textWidth(font, item.text);
        painter.drawText(QPointF(item.rect.center().x() - textWidth / 2, item.rect.top() + barHeight +
                                                                             TextLayout::ascent(font)),
                         item.text);
    }
    drawFrame(painter, item);
}

void drawPicture(QPainter &painter, const PreparedItem &item, const PreparedReport &report)
{
    fillBackground(painter, item);
    if (item.image >= 0 && item.image < report.images.size()) {
        const QImage &image = report.images.at(item.image);
        QRectF target = item.rect;
        if (!(item.options & PreparedItem::PictureStretch)) {
            target = QRectF(item.rect.topLeft(),
                            QSizeF(image.width() * ReportUnits::PixelsPerInch / std::max(1.0, image.dotsPerMeterX() * 0.0254),
                                   image.height() * ReportUnits::PixelsPerInch /
                                       std::max(1.0, image.dotsPerMeterY() * 0.0254)));
        } else if (item.options & PreparedItem::PictureKeepAspect) {
            QSizeF size = image.size();
            size.scale(item.rect.size(), Qt::KeepAspectRatio);
            target = QRectF(item.rect.topLeft(), size);
        }
        if (item.options & PreparedItem::PictureCenter)
            target.moveCenter(item.rect.center());
        painter.drawImage(target, image);
    }
    drawFrame(painter, item);
}
} // namespace

void renderPreparedPage(QPainter &painter, const PreparedReport &report, int pageIndex, double scale,
                        const QPointF &origin)
{
    if (pageIndex < 0 || pageIndex >= report.pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.translate(origin);
    painter.scale(scale, scale);
    FontCache fonts(report, painter.device());
    for (const PreparedItem &item : report.pages.at(pageIndex).items) {
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            drawText(painter, item, report, fonts);
            break;
        case PreparedItem::Kind::Line: {
            QPen pen(colorOf(item.frameColor), item.frameWidth);
            painter.setPen(pen);
            if (item.options & PreparedItem::LineDiagonalUp)
                painter.drawLine(item.rect.bottomLeft(), item.rect.topRight());
            else
                painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        }
        case PreparedItem::Kind::Rectangle:
            fillBackground(painter, item);
            if (item.frameWidth > 0) {
                painter.setPen(QPen(colorOf(item.frameColor), item.frameWidth));
                painter.setBrush(Qt::NoBrush);
                if (item.radius > 0)
                    painter.drawRoundedRect(item.rect, item.radius, item.radius);
                else
                    painter.drawRect(item.rect);
            }
            break;
        case PreparedItem::Kind::Picture:
            drawPicture(painter, item, report);
            break;
        case PreparedItem::Kind::Barcode:
            drawBarcode(painter, item, report, fonts);
            break;
        }
    }
    painter.restore();
}
