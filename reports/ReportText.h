#pragma once

#include "reports/DisplayFormat.h"
#include "reports/ReportObject.h"

// Colours a text object takes while its condition is true for the record.
struct ReportHighlight {
    QString condition; // expression; empty: never
    QColor fontColor;  // invalid: unchanged
    QColor fillColor;  // invalid: unchanged
    bool bold = false;

    bool operator==(const ReportHighlight &other) const = default;
};

// A text (memo) object: literal text with expressions in square brackets.
class ReportText : public ReportObject {
public:
    Kind kind() const override { return Kind::Text; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ReportText>(*this); }

    // The text to print: the data field reference when a field is bound and
    // the text is empty, else the text.
    QString effectiveText() const;

    QString text;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool clipped = false; // nothing of the text is drawn outside the object
    bool allowExpressions = true;
    QString expressionDelimiters = QStringLiteral("[,]");
    double lineSpacing = 0; // extra pixels between lines
    double gapX = 2;        // inner padding left and right
    double gapY = 1;        // inner padding top and bottom
    DisplayFormat displayFormat;
    QString dataSetName;
    QString dataField;
    ReportHighlight highlight;
};
