/*
 * Writes the chosen prepared pages as one HTML file in which each page is a relatively positioned
 * div and each item is an absolutely positioned child, placed in report pixels. Text items and
 * rectangles become styled divs. Lines, pictures and bar codes are painted through
 * renderPreparedPage into PNG images that are embedded as base64 data. The whole document is built
 * in memory and then saved in one write.
 */
#include "reports/ExportFilter.h"

#include "reports/PageRenderer.h"
#include "reports/PreparedReport.h"
#include "reports/TextLayout.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

namespace {
QString px(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("px");
}

// HexRgb drops the alpha channel, so a half-transparent red becomes "#ff0000"; fills are therefore
// written only after the caller has checked that qAlpha is not zero.
QString cssColor(QRgb color)
{
    return QColor::fromRgba(color).name(QColor::HexRgb);
}

// Returns an empty string when no side is chosen or the width is not positive. Otherwise it writes
// one declaration per chosen side, all with the same width and colour.
QString border(const PreparedItem &item)
{
    if (item.frameLines == 0 || item.frameWidth <= 0)
        return QString();
    const QString line = QStringLiteral("%1 solid %2").arg(px(item.frameWidth), cssColor(item.frameColor));
    QString css;
    if (item.frameLines & FrameLeft)
        css += QStringLiteral("border-left:%1;").arg(line);
    if (item.frameLines & FrameRight)
        css += QStringLiteral("border-right:%1;").arg(line);
    if (item.frameLines & FrameTop)
        css += QStringLiteral("border-top:%1;").arg(line);
    if (item.frameLines & FrameBottom)
        css += QStringLiteral("border-bottom:%1;").arg(line);
    return css;
}

QString box(const QRectF &rect)
{
    return QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
        .arg(px(rect.left()), px(rect.top()), px(rect.width()), px(rect.height()));
}

// Pictures and bar codes become embedded PNG images drawn at twice the size.
QString imageOf(const PreparedReport &report, const PreparedItem &item)
{
    // A throwaway one-page report holding only this item lets the shared page renderer draw it.
    // Fonts and images are copied so the item's font and image indexes still resolve.
    PreparedReport single;
    single.fonts = report.fonts;
    single.images = report.images;
    PreparedPage page;
    page.width = item.rect.width();
    page.height = item.rect.height();
    PreparedItem moved = item;
    // The item is moved to the page origin so it exactly fills the small page; its real position
    // goes into the img style instead.
    moved.rect.moveTopLeft(QPointF(0, 0));
    page.items.append(moved);
    single.pages.append(page);
    // At scale 2, an item of 40.3 by 10 gives an image of 81 by 20. qMax keeps a zero-sized item,
    // such as a horizontal line of height 0, at least one pixel in each direction.
    QImage image(qMax(1, qCeil(page.width * 2)), qMax(1, qCeil(page.height * 2)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that painting has ended before the image is
        // encoded.
        QPainter painter(&image);
        renderPreparedPage(painter, single, 0, 2.0);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<img style=\"position:absolute;%1\" src=\"data:image/png;base64,%2\">\n")
        .arg(box(item.rect), QString::fromLatin1(bytes.toBase64()));
}

QString textOf(const PreparedReport &report, const PreparedItem &item)
{
    const ReportFont font = report.fonts.value(item.font);
    // hAlign indexes this table and is clamped to 3, so any larger value renders as justify.
    static const char *const aligns[] = {"left", "right", "center", "justify"};
    QString style = box(item.rect) + border(item);
    // Padding is the vertical gap followed by the horizontal gap. The line-height adds lineSpacing
    // to the font's line height, which matches the step the page renderer uses between lines.
    style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;text-align:%4;padding:%5 %6;"
                            "line-height:%7;")
                 .arg(font.family, QString::number(font.size), cssColor(item.color),
                      QLatin1String(aligns[std::min<int>(item.hAlign, 3)]), px(item.gapY), px(item.gapX),
                      px(TextLayout::lineHeight(font) + item.lineSpacing));
    if (font.bold)
        style += QStringLiteral("font-weight:bold;");
    if (font.italic)
        style += QStringLiteral("font-style:italic;");
    if (qAlpha(item.fillColor) != 0)
        style += QStringLiteral("background:%1;").arg(cssColor(item.fillColor));
    // Escaping is done before the newline replacement so the inserted <br> tags are not escaped;
    // white-space:pre keeps the remaining spaces as they are.
    QString text = item.text.toHtmlEscaped();
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<div style=\"position:absolute;box-sizing:border-box;white-space:pre;%1\">%2</div>\n")
        .arg(style, text);
}
} // namespace

bool HtmlExportFilter::write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                             const ExportOptions &options, QString *error)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                                  "<style>.page{position:relative;margin:8px auto;background:#fff;"
                                  "box-shadow:0 0 4px #888;overflow:hidden}</style></head>\n<body>\n")
                       .arg(options.title.toHtmlEscaped());
    // The entries in pages are 0-based indexes into report.pages.
    for (const int index : pages) {
        const PreparedPage &page = report.pages.at(index);
        html +=
            QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(px(page.width), px(page.height));
        for (const PreparedItem &item : page.items) {
            switch (item.kind) {
            case PreparedItem::Kind::Text:
                html += textOf(report, item);
                break;
            case PreparedItem::Kind::Rectangle:
                // The border is written even when frameWidth is 0, as a zero-width border; the
                // background is added only when the fill colour is not fully transparent.
                html += QStringLiteral("<div style=\"position:absolute;box-sizing:border-box;%1border:%2 solid %3;%4\">"
                                       "</div>\n")
                            .arg(box(item.rect), px(item.frameWidth), cssColor(item.frameColor),
                                 qAlpha(item.fillColor) ? QStringLiteral("background:%1;").arg(cssColor(item.fillColor))
                                                        : QString());
                break;
            case PreparedItem::Kind::Line:
            case PreparedItem::Kind::Picture:
            case PreparedItem::Kind::Barcode:
                html += imageOf(report, item);
                break;
            }
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file at
    // path unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
