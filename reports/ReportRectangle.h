#pragma once

#include "reports/ReportObject.h"

// A rectangle drawn with the frame's colour and width and the fill colour.
class ReportRectangle : public ReportObject {
public:
    Kind kind() const override { return Kind::Rectangle; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportRectangle>(*this); }

    double cornerRadius = 0;
};
