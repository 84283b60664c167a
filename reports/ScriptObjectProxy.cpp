/*
 * Implements the script view of one report object or one band. Exactly one of the two pointers is
 * set, by the constructor used, and each getter tests object first and otherwise uses band. Bands
 * expose name, visibility, top and height; setting left, top, width, tag or colors on a band does
 * nothing, and their getters return 0 or an empty string.
 */
#include "reports/ScriptObjectProxy.h"

#include "reports/ReportBand.h"
#include "reports/ReportBarcode.h"
#include "reports/ReportText.h"

namespace {
ReportText *asText(ReportObject *object)
{
    // Gives null for null and for every non-text object, so the font accessors do nothing on them.
    return object && object->kind() == ReportObject::Kind::Text ? static_cast<ReportText *>(object) : nullptr;
}
} // namespace

ScriptObjectProxy::ScriptObjectProxy(ReportObject *object) : object(object)
{
}

ScriptObjectProxy::ScriptObjectProxy(ReportBand *band) : band(band)
{
}

QString ScriptObjectProxy::name() const
{
    return object ? object->name : band->name;
}

bool ScriptObjectProxy::visible() const
{
    return object ? object->visible : band->visible;
}

void ScriptObjectProxy::setVisible(bool value)
{
    if (object)
        object->visible = value;
    else
        band->visible = value;
}

QString ScriptObjectProxy::text() const
{
    if (ReportText *text = asText(object))
        return text->text;
    // Barcodes share the Text property with text objects; every other kind reads as empty.
    if (object && object->kind() == ReportObject::Kind::Barcode)
        return static_cast<ReportBarcode *>(object)->text;
    return QString();
}

void ScriptObjectProxy::setText(const QString &value)
{
    if (ReportText *text = asText(object))
        text->text = value;
    else if (object && object->kind() == ReportObject::Kind::Barcode)
        static_cast<ReportBarcode *>(object)->text = value;
}

double ScriptObjectProxy::left() const
{
    return object ? object->left : 0;
}

void ScriptObjectProxy::setLeft(double value)
{
    if (object)
        object->left = value;
}

double ScriptObjectProxy::top() const
{
    return object ? object->top : band->top;
}

void ScriptObjectProxy::setTop(double value)
{
    // Only objects move; a band's top is read-only through this property.
    if (object)
        object->top = value;
}

double ScriptObjectProxy::width() const
{
    return object ? object->width : 0;
}

void ScriptObjectProxy::setWidth(double value)
{
    if (object)
        object->width = value;
}

double ScriptObjectProxy::height() const
{
    return object ? object->height : band->height;
}

void ScriptObjectProxy::setHeight(double value)
{
    if (object)
        object->height = value;
    else
        band->height = value;
}

int ScriptObjectProxy::tag() const
{
    return object ? object->tag : 0;
}

void ScriptObjectProxy::setTag(int value)
{
    if (object)
        object->tag = value;
}

QString ScriptObjectProxy::color() const
{
    // Color means the fill color, converted with colorText/colorFromText as in the template file.
    return object ? colorText(object->fillColor) : QString();
}

void ScriptObjectProxy::setColor(const QString &value)
{
    if (object)
        object->fillColor = colorFromText(value);
}

QString ScriptObjectProxy::fontColor() const
{
    if (ReportText *text = asText(object))
        return colorText(text->font.color);
    return QString();
}

void ScriptObjectProxy::setFontColor(const QString &value)
{
    if (ReportText *text = asText(object))
        text->font.color = colorFromText(value);
}

bool ScriptObjectProxy::fontBold() const
{
    ReportText *text = asText(object);
    return text && text->font.bold;
}

void ScriptObjectProxy::setFontBold(bool value)
{
    if (ReportText *text = asText(object))
        text->font.bold = value;
}
