#pragma once

#include "reports/ReportObject.h"

#include <QByteArray>

// A picture: embedded image bytes, a file, or a data field holding image
// bytes or a file name.
class ReportPicture : public ReportObject {
public:
    Kind kind() const override { return Kind::Picture; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportPicture>(*this); }

    QByteArray imageData; // encoded image (PNG, JPEG, ...)
    QString fileName;
    QString dataSetName;
    QString dataField;
    bool keepAspect = true;
    bool center = false;
    bool stretch = true; // scaled to the object's size; else drawn at 96 dpi
};
