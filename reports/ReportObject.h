#pragma once

#include "reports/ReportTypes.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>

class ReportBand;

// One object on a band. Positions are pixels relative to the band's top left.
class ReportObject {
public:
    enum class Kind { Text, Picture, Line, Rectangle, Barcode };

    virtual ~ReportObject() = default;
    virtual Kind kind() const = 0;
    // A copy with every property; the copy belongs to no band yet.
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    QRectF bounds() const { return QRectF(left, top, width, height); }
    void setBounds(const QRectF &rect);
    ReportBand *band() const { return owner; }

    QString name;
    int tag = 0;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;
    StretchMode stretchMode = StretchMode::None;
    ShiftMode shiftMode = ShiftMode::Never;
    int anchors = AnchorLeft | AnchorTop;
    QString beforePrint; // script statements run before the object is printed
    ReportFrame frame;
    QColor fillColor; // invalid: transparent

protected:
    ReportObject() = default;
    ReportObject(const ReportObject &other);
    ReportObject &operator=(const ReportObject &) = delete;

private:
    friend class ReportBand;
    ReportBand *owner = nullptr;
};
