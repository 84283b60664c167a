#pragma once

#include "reports/ReportTypes.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVector>

// One drawing instruction of a prepared page. Coordinates are report pixels
// from the page's top left corner.
struct PreparedItem {
    enum class Kind : quint8 { Text, Line, Rectangle, Picture, Barcode };
    enum Option : quint8 {
        PictureStretch = 1,
        PictureKeepAspect = 2,
        PictureCenter = 4,
        LineDiagonalUp = 8,
        SwissCross = 16,
        TextClipped = 32
    };

    Kind kind = Kind::Text;
    quint8 hAlign = 0; // HAlign
    quint8 vAlign = 0; // VAlign
    quint8 frameLines = 0;
    quint8 options = 0;
    quint16 font = 0; // index into PreparedReport::fonts
    float frameWidth = 1;
    float gapX = 0;
    float gapY = 0;
    float lineSpacing = 0;
    float radius = 0;        // rounded rectangle corners
    QRgb color = 0xff000000; // text, line or bar colour
    QRgb frameColor = 0xff000000;
    QRgb fillColor = 0; // alpha 0: no fill
    QRectF rect;
    QString text; // text: the laid-out lines joined by "\n"; bar code: the readable text
    // Justified text: one byte per line, 0 for a line that is spread to the
    // full width, 1 for the last line of a paragraph (printed from the left).
    QByteArray paragraphEnds;
    QByteArray data;   // bar code: one byte per module, 1 = dark
    int dataWidth = 0; // bar code: modules per row (a QR code's side)
    int image = -1;    // picture: index into PreparedReport::images
};

struct PreparedPage {
    double width = 0;  // pixels
    double height = 0; // pixels
    QVector<PreparedItem> items;
};

// The pages a preparation produced, with the fonts and images they share.
class PreparedReport {
public:
    int pageCount() const { return static_cast<int>(pages.size()); }
    void clear();
    quint16 fontIndex(const ReportFont &font);
    int imageIndex(const QImage &image, const QString &key);

    QVector<PreparedPage> pages;
    QVector<ReportFont> fonts;
    QVector<QImage> images;

private:
    QHash<QString, quint16> fontKeys;
    QHash<QString, int> imageKeys;
};
