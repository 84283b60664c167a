/*
 * Copies every property except the owner, so a copy made by clone belongs to no band until a band
 * adds it.
 */
#include "reports/ReportObject.h"

ReportObject::ReportObject(const ReportObject &other)
    : name(other.name), tag(other.tag), left(other.left), top(other.top), width(other.width), height(other.height),
      visible(other.visible), stretchMode(other.stretchMode), shiftMode(other.shiftMode), anchors(other.anchors),
      beforePrint(other.beforePrint), frame(other.frame), fillColor(other.fillColor)
{
}

void ReportObject::setBounds(const QRectF &rect)
{
    left = rect.left();
    top = rect.top();
    width = rect.width();
    height = rect.height();
}
