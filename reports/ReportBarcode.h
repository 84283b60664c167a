#pragma once

#include "reports/ReportObject.h"

// A bar code whose content is a text with expressions, as in text objects.
class ReportBarcode : public ReportObject {
public:
    enum class Type { Ean13, Code128, QrCode, SwissQrCode };

    Kind kind() const override { return Kind::Barcode; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportBarcode>(*this); }

    Type type = Type::Ean13;
    QString text;
    QString dataSetName;
    QString dataField;
    bool showText = true;
    QColor color = Qt::black;
    ReportFont font;
};

QString barcodeTypeName(ReportBarcode::Type type);
ReportBarcode::Type barcodeTypeFromName(const QString &name, bool *ok = nullptr);
