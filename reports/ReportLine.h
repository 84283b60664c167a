#pragma once

#include "reports/ReportObject.h"

// A line from the object's top left to its bottom right; width or height 0
// makes it horizontal or vertical. Colour and width come from the frame.
class ReportLine : public ReportObject {
public:
    Kind kind() const override { return Kind::Line; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportLine>(*this); }

    bool diagonalUp = false; // from bottom left to top right
};
