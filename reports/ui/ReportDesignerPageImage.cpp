/*
 * Turns one design page into a one-page PreparedReport, so that the page renderer used for
 * finished reports can also draw the designer's canvas. designPageImage walks the page's bands in
 * order and places each object's bounds at the page margin plus the band's top. It copies the
 * object's frame and fill, then hands the object to a helper for its kind, which fills the fields
 * only that kind uses. Fonts and images go into the result through fontIndex and imageIndex, and
 * the item keeps what those return. A bar code that cannot be encoded is left off the page.
 */
#include "reports/ui/ReportDesignerPageImage.h"

#include "reports/BarcodeEncoder.h"
#include "reports/ReportBarcode.h"
#include "reports/ReportLine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPicture.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"
#include "reports/TextLayout.h"

#include <QFileInfo>

using ReportUnits::mmToPx;

namespace {
QRgb rgbaOf(const QColor &color)
{
    // An unset (invalid) colour becomes 0, which is a fully transparent value in QRgb, so "no
    // colour" has one fixed encoding in every item.
    return color.isValid() ? color.rgba() : 0;
}

// Breaks the unevaluated text into lines, using the object's width less both horizontal gaps. For
// justified text it also collects, for each line, whether that line ends a paragraph.
void setText(PreparedItem &item, const ReportText &text, PreparedReport &out)
{
    item.kind = PreparedItem::Kind::Text;
    const QString value = text.effectiveText();
    QList<bool> paragraphEnds;
    const QStringList lines = value.isEmpty()
                                  ? QStringList()
                                  : TextLayout::breakLines(value, text.font, text.width - 2 * text.gapX, text.wordWrap,
                                                           text.hAlign == HAlign::Justify ? &paragraphEnds : nullptr);
    // Only the lines that fit are shown (at least one), so that a long
    // expression does not run over the objects below it.
    const double lineHeight = TextLayout::lineHeight(text.font) + text.lineSpacing;
    // Adding lineSpacing once counts the last line without spacing after it. Example: height 20,
    // gapY 2, spacing 1 and font line height 5 give (20 - 4 + 1) / 6 = 2.83, so 2 lines are shown.
    // The max keeps one line even when the box is shorter than a line.
    const int fitting = std::max(1, static_cast<int>((text.height - 2 * text.gapY + text.lineSpacing) / lineHeight));
    item.text = lines.mid(0, fitting).join(QLatin1Char('\n'));
    // paragraphEnds is filled only for Justify, so the other alignments store no flags. Each shown
    // line gets one byte, '\1' or '\0'.
    for (const bool end : paragraphEnds.mid(0, fitting))
        item.paragraphEnds.append(end ? '\1' : '\0');
    item.font = out.fontIndex(text.font);
    item.color = rgbaOf(text.font.color);
    item.hAlign = static_cast<quint8>(text.hAlign);
    item.vAlign = static_cast<quint8>(text.vAlign);
    item.gapX = static_cast<float>(text.gapX);
    item.gapY = static_cast<float>(text.gapY);
    item.lineSpacing = static_cast<float>(text.lineSpacing);
}

// The content when it is a plain value, else a sample of the right form.
QString barcodeSample(const ReportBarcode &barcode)
{
    // A value counts as plain only when it is not empty, has no '[' and no data field is bound.
    // Otherwise it is only known when the report runs.
    const QString content = barcode.text.trimmed();
    const bool plain = !content.isEmpty() && !content.contains(QLatin1Char('[')) && barcode.dataField.isEmpty();
    if (plain)
        return content;
    // For any content that is not plain, the result is one fixed sample for EAN-13 and another for
    // every other type.
    return barcode.type == ReportBarcode::Type::Ean13 ? QStringLiteral("4006381333931") : QStringLiteral("Kalvorix");
}

// Returns false when nothing could be encoded, and the caller then leaves the item out of the
// page.
bool setBarcode(PreparedItem &item, const ReportBarcode &barcode, PreparedReport &out)
{
    item.kind = PreparedItem::Kind::Barcode;
    BarcodeModules modules;
    QString error;
    const QString value = barcodeSample(barcode);
    bool encoded = false;
    switch (barcode.type) {
    case ReportBarcode::Type::Ean13:
        // If the value is rejected, for example a half-typed EAN, the fixed sample is encoded
        // instead, so the canvas still shows a bar code of the right type.
        encoded =
            encodeEan13(value, &modules, &error) || encodeEan13(QStringLiteral("4006381333931"), &modules, &error);
        break;
    case ReportBarcode::Type::Code128:
        encoded = encodeCode128(value, &modules, &error) || encodeCode128(QStringLiteral("Kalvorix"), &modules, &error);
        break;
    case ReportBarcode::Type::QrCode:
    case ReportBarcode::Type::SwissQrCode:
        // QR codes have no second attempt. A value the encoder rejects drops the object from the
        // canvas.
        encoded = encodeQrCode(value, &modules, &error);
        if (barcode.type == ReportBarcode::Type::SwissQrCode)
            item.options |= PreparedItem::SwissCross;
        break;
    }
    if (!encoded)
        return false;
    item.data = modules.modules;
    item.dataWidth = modules.width;
    // The readable line comes from the encoder's readableText, not from the object's content, and
    // is blank when showText is off.
    item.text = barcode.showText ? modules.readableText : QString();
    item.font = out.fontIndex(barcode.font);
    item.color = rgbaOf(barcode.color);
    return true;
}

void setPicture(PreparedItem &item, const ReportPicture &picture, PreparedReport &out)
{
    item.kind = PreparedItem::Kind::Picture;
    if (picture.stretch)
        item.options |= PreparedItem::PictureStretch;
    if (picture.keepAspect)
        item.options |= PreparedItem::PictureKeepAspect;
    if (picture.center)
        item.options |= PreparedItem::PictureCenter;
    QImage image;
    QString key;
    // Embedded bytes win over a file name. A missing file leaves the image null, so the item keeps
    // only its frame and fill.
    if (!picture.imageData.isEmpty()) {
        image.loadFromData(picture.imageData);
        // The cache key is the bytes' hash and length for embedded data and the path for files.
        // The different prefixes keep the two kinds from sharing a key.
        key = QStringLiteral("o:%1:%2").arg(QString::number(qHash(picture.imageData)),
                                            QString::number(picture.imageData.size()));
    } else if (!picture.fileName.isEmpty() && QFileInfo::exists(picture.fileName)) {
        image.load(picture.fileName);
        key = QStringLiteral("f:") + picture.fileName;
    }
    if (!image.isNull())
        item.image = out.imageIndex(image, key);
}
} // namespace

PreparedReport designPageImage(const ReportPage &page)
{
    PreparedReport out;
    PreparedPage sheet;
    sheet.width = mmToPx(page.paperWidth());
    sheet.height = mmToPx(page.paperHeight());
    // Band tops and object bounds are in report pixels measured from the top-left margin corner,
    // while the page stores its margins in millimetres.
    const QPointF origin(mmToPx(page.leftMargin), mmToPx(page.topMargin));
    for (const auto &band : page.bands()) {
        // Lets the image grow below the paper when the bands do not fit. Example: with a 10 mm top
        // and bottom margin, a band at top 1000 px with height 200 px needs mmToPx(10) + 1200 +
        // mmToPx(10) px.
        sheet.height = std::max(sheet.height, origin.y() + band->top + band->height + mmToPx(page.bottomMargin));
        for (const auto &object : band->objects()) {
            PreparedItem item;
            // Object bounds are relative to their band, so each one is shifted by the margin
            // origin and the band's top.
            item.rect = object->bounds().translated(origin + QPointF(0, band->top));
            item.frameLines = static_cast<quint8>(object->frame.lines);
            item.frameColor = rgbaOf(object->frame.color);
            item.frameWidth = static_cast<float>(object->frame.width);
            item.fillColor = rgbaOf(object->fillColor);
            switch (object->kind()) {
            case ReportObject::Kind::Text:
                setText(item, static_cast<const ReportText &>(*object), out);
                break;
            case ReportObject::Kind::Picture:
                setPicture(item, static_cast<const ReportPicture &>(*object), out);
                break;
            case ReportObject::Kind::Barcode:
                // continue skips the append below, so a bar code that could not be encoded leaves
                // no empty item behind.
                if (!setBarcode(item, static_cast<const ReportBarcode &>(*object), out))
                    continue;
                break;
            case ReportObject::Kind::Line:
                item.kind = PreparedItem::Kind::Line;
                if (static_cast<const ReportLine &>(*object).diagonalUp)
                    item.options |= PreparedItem::LineDiagonalUp;
                break;
            case ReportObject::Kind::Rectangle:
                item.kind = PreparedItem::Kind::Rectangle;
                item.radius = static_cast<float>(static_cast<const ReportRectangle &>(*object).cornerRadius);
                break;
            }
            sheet.items.append(item);
        }
    }
    out.pages.append(sheet);
    return out;
}
