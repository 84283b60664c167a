#include "reports/ReportXml.h"

#include "reports/ReportBarcode.h"
#include "reports/ReportLine.h"
#include "reports/ReportPicture.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
const QString rootName = QStringLiteral("KalvorixReport");

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Attribute access with defaults; numbers always use ".".
class Attributes {
public:
    explicit Attributes(const QXmlStreamAttributes &attributes) : list(attributes) {}
    QString text(const char *name, const QString &fallback = QString()) const
    {
        const QLatin1String key(name);
        return list.hasAttribute(key) ? list.value(key).toString() : fallback;
    }
    double real(const char *name, double fallback) const
    {
        bool ok = false;
        const double value = text(name).toDouble(&ok);
        return ok ? value : fallback;
    }
    int integer(const char *name, int fallback) const
    {
        bool ok = false;
        const int value = text(name).toInt(&ok);
        return ok ? value : fallback;
    }
    bool boolean(const char *name, bool fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    QColor color(const char *name, const QColor &fallback) const
    {
        const QLatin1String key(name);
        return list.hasAttribute(key) ? colorFromText(list.value(key).toString()) : fallback;
    }

private:
    QXmlStreamAttributes list;
};

void writeFont(QXmlStreamWriter &xml, const ReportFont &font)
{
    xml.writeStartElement(QStringLiteral("Font"));
    xml.writeAttribute(QStringLiteral("family"), font.family);
    xml.writeAttribute(QStringLiteral("size"), number(font.size));
    xml.writeAttribute(QStringLiteral("bold"), flag(font.bold));
    xml.writeAttribute(QStringLiteral("italic"), flag(font.italic));
    xml.writeAttribute(QStringLiteral("underline"), flag(font.underline));
    xml.writeAttribute(QStringLiteral("strikeOut"), flag(font.strikeOut));
    xml.writeAttribute(QStringLiteral("color"), colorText(font.color));
    xml.writeEndElement();
}

ReportFont readFont(const Attributes &a)
{
    ReportFont font;
    font.family = a.text("family", font.family);
    font.size = a.real("size", font.size);
    font.bold = a.boolean("bold", false);
    font.italic = a.boolean("italic", false);
    font.underline = a.boolean("underline", false);
    font.strikeOut = a.boolean("strikeOut", false);
    font.color = a.color("color", font.color);
    return font;
}

const char *elementName(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return "Text";
    case ReportObject::Kind::Picture:
        return "Picture";
    case ReportObject::Kind::Line:
        return "Line";
    case ReportObject::Kind::Rectangle:
        return "Rectangle";
    case ReportObject::Kind::Barcode:
        return "Barcode";
    }
    return "Text";
}

std::unique_ptr<ReportObject> objectFor(QStringView element)
{
    if (element == QLatin1String("Text"))
        return std::make_unique<ReportText>();
    if (element == QLatin1String("Picture"))
        return std::make_unique<ReportPicture>();
    if (element == QLatin1String("Line"))
        return std::make_unique<ReportLine>();
    if (element == QLatin1String("Rectangle"))
        return std::make_unique<ReportRectangle>();
    if (element == QLatin1String("Barcode"))
        return std::make_unique<ReportBarcode>();
    return nullptr;
}

void writeCommon(QXmlStreamWriter &xml, const ReportObject &object)
{
    xml.writeAttribute(QStringLiteral("name"), object.name);
    xml.writeAttribute(QStringLiteral("tag"), QString::number(object.tag));
    xml.writeAttribute(QStringLiteral("left"), number(object.left));
    xml.writeAttribute(QStringLiteral("top"), number(object.top));
    xml.writeAttribute(QStringLiteral("width"), number(object.width));
    xml.writeAttribute(QStringLiteral("height"), number(object.height));
    xml.writeAttribute(QStringLiteral("visible"), flag(object.visible));
    xml.writeAttribute(QStringLiteral("stretchMode"), stretchModeName(object.stretchMode));
    xml.writeAttribute(QStringLiteral("shiftMode"), shiftModeName(object.shiftMode));
    xml.writeAttribute(QStringLiteral("anchors"), anchorsText(object.anchors));
    xml.writeAttribute(QStringLiteral("frameLines"), frameLinesText(object.frame.lines));
    xml.writeAttribute(QStringLiteral("frameColor"), colorText(object.frame.color));
    xml.writeAttribute(QStringLiteral("frameWidth"), number(object.frame.width));
    xml.writeAttribute(QStringLiteral("fillColor"), colorText(object.fillColor));
}

void readCommon(const Attributes &a, ReportObject &object)
{
    object.name = a.text("name");
    object.tag = a.integer("tag", 0);
    object.left = a.real("left", 0);
    object.top = a.real("top", 0);
    object.width = a.real("width", 0);
    object.height = a.real("height", 0);
    object.visible = a.boolean("visible", true);
    object.stretchMode = stretchModeFromName(a.text("stretchMode"));
    object.shiftMode = shiftModeFromName(a.text("shiftMode"));
    object.anchors = anchorsFromText(a.text("anchors", QStringLiteral("left,top")));
    object.frame.lines = frameLinesFromText(a.text("frameLines"));
    object.frame.color = a.color("frameColor", Qt::black);
    object.frame.width = a.real("frameWidth", 1);
    object.fillColor = a.color("fillColor", QColor());
}

void writeSpecific(QXmlStreamWriter &xml, const ReportObject &object)
{
    switch (object.kind()) {
    case ReportObject::Kind::Text: {
        const auto &text = static_cast<const ReportText &>(object);
        xml.writeAttribute(QStringLiteral("hAlign"), hAlignName(text.hAlign));
        xml.writeAttribute(QStringLiteral("vAlign"), vAlignName(text.vAlign));
        xml.writeAttribute(QStringLiteral("wordWrap"), flag(text.wordWrap));
        xml.writeAttribute(QStringLiteral("allowExpressions"), flag(text.allowExpressions));
        xml.writeAttribute(QStringLiteral("delimiters"), text.expressionDelimiters);
        xml.writeAttribute(QStringLiteral("lineSpacing"), number(text.lineSpacing));
        xml.writeAttribute(QStringLiteral("gapX"), number(text.gapX));
        xml.writeAttribute(QStringLiteral("gapY"), number(text.gapY));
        xml.writeAttribute(QStringLiteral("dataSet"), text.dataSetName);
        xml.writeAttribute(QStringLiteral("dataField"), text.dataField);
        break;
    }
    case ReportObject::Kind::Picture: {
        const auto &picture = static_cast<const ReportPicture &>(object);
        xml.writeAttribute(QStringLiteral("file"), picture.fileName);
        xml.writeAttribute(QStringLiteral("dataSet"), picture.dataSetName);
        xml.writeAttribute(QStringLiteral("dataField"), picture.dataField);
        xml.writeAttribute(QStringLiteral("keepAspect"), flag(picture.keepAspect));
        xml.writeAttribute(QStringLiteral("center"), flag(picture.center));
        xml.writeAttribute(QStringLiteral("stretch"), flag(picture.stretch));
        break;
    }
    case ReportObject::Kind::Line:
        xml.writeAttribute(QStringLiteral("diagonalUp"), flag(static_cast<const ReportLine &>(object).diagonalUp));
        break;
    case ReportObject::Kind::Rectangle:
        xml.writeAttribute(QStringLiteral("cornerRadius"),
                           number(static_cast<const ReportRectangle &>(object).cornerRadius));
        break;
    case ReportObject::Kind::Barcode: {
        const auto &barcode = static_cast<const ReportBarcode &>(object);
        xml.writeAttribute(QStringLiteral("type"), barcodeTypeName(barcode.type));
        xml.writeAttribute(QStringLiteral("dataSet"), barcode.dataSetName);
        xml.writeAttribute(QStringLiteral("dataField"), barcode.dataField);
        xml.writeAttribute(QStringLiteral("showText"), flag(barcode.showText));
        xml.writeAttribute(QStringLiteral("color"), colorText(barcode.color));
        break;
    }
    }
}

void readSpecific(const Attributes &a, ReportObject &object)
{
    switch (object.kind()) {
    case ReportObject::Kind::Text: {
        auto &text = static_cast<ReportText &>(object);
        text.hAlign = hAlignFromName(a.text("hAlign"));
        text.vAlign = vAlignFromName(a.text("vAlign"));
        text.wordWrap = a.boolean("wordWrap", true);
        text.allowExpressions = a.boolean("allowExpressions", true);
        text.expressionDelimiters = a.text("delimiters", QStringLiteral("[,]"));
        if (!text.expressionDelimiters.contains(QLatin1Char(',')))
            text.expressionDelimiters = QStringLiteral("[,]");
        text.lineSpacing = a.real("lineSpacing", 0);
        text.gapX = a.real("gapX", 2);
        text.gapY = a.real("gapY", 1);
        text.dataSetName = a.text("dataSet");
        text.dataField = a.text("dataField");
        break;
    }
    case ReportObject::Kind::Picture: {
        auto &picture = static_cast<ReportPicture &>(object);
        picture.fileName = a.text("file");
        picture.dataSetName = a.text("dataSet");
        picture.dataField = a.text("dataField");
        picture.keepAspect = a.boolean("keepAspect", true);
        picture.center = a.boolean("center", false);
        picture.stretch = a.boolean("stretch", true);
        break;
    }
    case ReportObject::Kind::Line:
        static_cast<ReportLine &>(object).diagonalUp = a.boolean("diagonalUp", false);
        break;
    case ReportObject::Kind::Rectangle:
        static_cast<ReportRectangle &>(object).cornerRadius = a.real("cornerRadius", 0);
        break;
    case ReportObject::Kind::Barcode: {
        auto &barcode = static_cast<ReportBarcode &>(object);
        barcode.type = barcodeTypeFromName(a.text("type"));
        barcode.dataSetName = a.text("dataSet");
        barcode.dataField = a.text("dataField");
        barcode.showText = a.boolean("showText", true);
        barcode.color = a.color("color", Qt::black);
        break;
    }
    }
}

void writeTextElement(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        xml.writeTextElement(name, value);
}

void writeObject(QXmlStreamWriter &xml, const ReportObject &object)
{
    xml.writeStartElement(QLatin1String(elementName(object.kind())));
    writeCommon(xml, object);
    writeSpecific(xml, object);
    if (object.kind() == ReportObject::Kind::Text) {
        const auto &text = static_cast<const ReportText &>(object);
        writeFont(xml, text.font);
        xml.writeStartElement(QStringLiteral("DisplayFormat"));
        xml.writeAttribute(QStringLiteral("kind"), displayKindName(text.displayFormat.kind));
        xml.writeAttribute(QStringLiteral("format"), text.displayFormat.format);
        xml.writeAttribute(QStringLiteral("decimalSeparator"), QString(text.displayFormat.decimalSeparator));
        xml.writeAttribute(QStringLiteral("thousandSeparator"), QString(text.displayFormat.thousandSeparator));
        xml.writeEndElement();
        if (!text.highlight.condition.isEmpty()) {
            xml.writeStartElement(QStringLiteral("Highlight"));
            xml.writeAttribute(QStringLiteral("condition"), text.highlight.condition);
            xml.writeAttribute(QStringLiteral("fontColor"), colorText(text.highlight.fontColor));
            xml.writeAttribute(QStringLiteral("fillColor"), colorText(text.highlight.fillColor));
            xml.writeAttribute(QStringLiteral("bold"), flag(text.highlight.bold));
            xml.writeEndElement();
        }
        writeTextElement(xml, QStringLiteral("Content"), text.text);
    } else if (object.kind() == ReportObject::Kind::Barcode) {
        const auto &barcode = static_cast<const ReportBarcode &>(object);
        writeFont(xml, barcode.font);
        writeTextElement(xml, QStringLiteral("Content"), barcode.text);
    } else if (object.kind() == ReportObject::Kind::Picture) {
        const auto &picture = static_cast<const ReportPicture &>(object);
        if (!picture.imageData.isEmpty())
            xml.writeTextElement(QStringLiteral("Data"), QString::fromLatin1(picture.imageData.toBase64()));
    }
    writeTextElement(xml, QStringLiteral("BeforePrint"), object.beforePrint);
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter &xml, const ReportBand &band)
{
    xml.writeStartElement(QStringLiteral("Band"));
    xml.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind()));
    xml.writeAttribute(QStringLiteral("name"), band.name);
    xml.writeAttribute(QStringLiteral("top"), number(band.top));
    xml.writeAttribute(QStringLiteral("height"), number(band.height));
    xml.writeAttribute(QStringLiteral("stretch"), flag(band.stretch));
    xml.writeAttribute(QStringLiteral("allowSplit"), flag(band.allowSplit));
    xml.writeAttribute(QStringLiteral("startNewPage"), flag(band.startNewPage));
    xml.writeAttribute(QStringLiteral("printOnFirstPage"), flag(band.printOnFirstPage));
    xml.writeAttribute(QStringLiteral("visible"), flag(band.visible));
    xml.writeAttribute(QStringLiteral("dataSet"), band.dataSetName);
    xml.writeAttribute(QStringLiteral("rowCount"), QString::number(band.rowCount));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(band.columns));
    xml.writeAttribute(QStringLiteral("columnWidth"), number(band.columnWidth));
    xml.writeAttribute(QStringLiteral("columnGap"), number(band.columnGap));
    xml.writeAttribute(QStringLiteral("condition"), band.condition);
    xml.writeAttribute(QStringLiteral("child"), band.childBand);
    writeTextElement(xml, QStringLiteral("BeforePrint"), band.beforePrint);
    for (const auto &object : band.objects())
        writeObject(xml, *object);
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter &xml, const ReportPage &page)
{
    xml.writeStartElement(QStringLiteral("Page"));
    xml.writeAttribute(QStringLiteral("name"), page.name);
    xml.writeAttribute(QStringLiteral("paperWidth"), number(page.paperWidth()));
    xml.writeAttribute(QStringLiteral("paperHeight"), number(page.paperHeight()));
    xml.writeAttribute(QStringLiteral("orientation"), page.orientation() == ReportPage::Orientation::Landscape
                                                          ? QStringLiteral("landscape")
                                                          : QStringLiteral("portrait"));
    xml.writeAttribute(QStringLiteral("leftMargin"), number(page.leftMargin));
    xml.writeAttribute(QStringLiteral("topMargin"), number(page.topMargin));
    xml.writeAttribute(QStringLiteral("rightMargin"), number(page.rightMargin));
    xml.writeAttribute(QStringLiteral("bottomMargin"), number(page.bottomMargin));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(page.columns));
    xml.writeAttribute(QStringLiteral("columnWidth"), number(page.columnWidth));
    xml.writeAttribute(QStringLiteral("visible"), flag(page.visible));
    for (const auto &band : page.bands())
        writeBand(xml, *band);
    xml.writeEndElement();
}

class Reader {
public:
    explicit Reader(const QByteArray &bytes) : xml(bytes) {}

    bool read(ReportTemplate *report, QString *error)
    {
        if (!xml.readNextStartElement() || xml.name() != rootName) {
            *error = QStringLiteral("not a report template");
            return false;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Description"))
                report->description = xml.readElementText();
            else if (xml.name() == QLatin1String("Script"))
                report->script = xml.readElementText();
            else if (xml.name() == QLatin1String("Options"))
                readOptions(report);
            else if (xml.name() == QLatin1String("Variables"))
                readVariables(report);
            else if (xml.name() == QLatin1String("Page"))
                readPage(report);
            else
                xml.skipCurrentElement();
        }
        if (xml.hasError()) {
            *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
            return false;
        }
        return true;
    }

private:
    void readOptions(ReportTemplate *report)
    {
        const Attributes a(xml.attributes());
        const QString separator = a.text("decimalSeparator", QStringLiteral(","));
        report->decimalSeparator = separator.isEmpty() ? QLatin1Char(',') : separator.at(0);
        xml.skipCurrentElement();
    }

    void readVariables(ReportTemplate *report)
    {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Variable")) {
                const Attributes a(xml.attributes());
                report->variables.set(a.text("name"), a.text("value"));
            }
            xml.skipCurrentElement();
        }
    }

    void readPage(ReportTemplate *report)
    {
        const Attributes a(xml.attributes());
        ReportPage *page = report->addPage(a.text("name"));
        page->setPaperSize(a.real("paperWidth", 210), a.real("paperHeight", 297));
        page->setOrientation(a.text("orientation") == QLatin1String("landscape") ? ReportPage::Orientation::Landscape
                                                                                 : ReportPage::Orientation::Portrait);
        page->leftMargin = a.real("leftMargin", 10);
        page->topMargin = a.real("topMargin", 10);
        page->rightMargin = a.real("rightMargin", 10);
        page->bottomMargin = a.real("bottomMargin", 10);
        page->columns = std::max(1, a.integer("columns", 1));
        page->columnWidth = a.real("columnWidth", 0);
        page->visible = a.boolean("visible", true);
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Band"))
                readBand(page);
            else
                xml.skipCurrentElement();
        }
    }

    void readBand(ReportPage *page)
    {
        const Attributes a(xml.attributes());
        bool known = false;
        const ReportBand::Kind kind = bandKindFromName(a.text("kind"), &known);
        if (!known) {
            xml.raiseError(QStringLiteral("unknown band kind \"%1\"").arg(a.text("kind")));
            return;
        }
        auto band = std::make_unique<ReportBand>(kind, a.text("name"));
        band->top = a.real("top", 0);
        band->height = a.real("height", 0);
        band->stretch = a.boolean("stretch", false);
        band->allowSplit = a.boolean("allowSplit", false);
        band->startNewPage = a.boolean("startNewPage", false);
        band->printOnFirstPage = a.boolean("printOnFirstPage", true);
        band->visible = a.boolean("visible", true);
        band->dataSetName = a.text("dataSet");
        band->rowCount = a.integer("rowCount", 1);
        band->columns = std::max(1, a.integer("columns", 1));
        band->columnWidth = a.real("columnWidth", 0);
        band->columnGap = a.real("columnGap", 0);
        band->condition = a.text("condition");
        band->childBand = a.text("child");
        ReportBand *added = page->addBand(std::move(band));
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("BeforePrint")) {
                added->beforePrint = xml.readElementText();
                continue;
            }
            std::unique_ptr<ReportObject> object = objectFor(xml.name());
            if (!object) {
                xml.skipCurrentElement();
                continue;
            }
            readObject(*object);
            added->addObject(std::move(object));
        }
    }

    void readObject(ReportObject &object)
    {
        const Attributes a(xml.attributes());
        readCommon(a, object);
        readSpecific(a, object);
        while (xml.readNextStartElement()) {
            const QStringView element = xml.name();
            const Attributes inner(xml.attributes());
            if (element == QLatin1String("Font")) {
                if (object.kind() == ReportObject::Kind::Text)
                    static_cast<ReportText &>(object).font = readFont(inner);
                else if (object.kind() == ReportObject::Kind::Barcode)
                    static_cast<ReportBarcode &>(object).font = readFont(inner);
                xml.skipCurrentElement();
            } else if (element == QLatin1String("DisplayFormat") && object.kind() == ReportObject::Kind::Text) {
                DisplayFormat &format = static_cast<ReportText &>(object).displayFormat;
                format.kind = displayKindFromName(inner.text("kind"));
                format.format = inner.text("format");
                const QString decimal = inner.text("decimalSeparator", QStringLiteral(","));
                const QString thousand = inner.text("thousandSeparator", QStringLiteral("."));
                format.decimalSeparator = decimal.isEmpty() ? QLatin1Char(',') : decimal.at(0);
                format.thousandSeparator = thousand.isEmpty() ? QLatin1Char('.') : thousand.at(0);
                xml.skipCurrentElement();
            } else if (element == QLatin1String("Highlight") && object.kind() == ReportObject::Kind::Text) {
                ReportHighlight &highlight = static_cast<ReportText &>(object).highlight;
                highlight.condition = inner.text("condition");
                highlight.fontColor = inner.color("fontColor", QColor());
                highlight.fillColor = inner.color("fillColor", QColor());
                highlight.bold = inner.boolean("bold", false);
                xml.skipCurrentElement();
            } else if (element == QLatin1String("Content")) {
                const QString content = xml.readElementText();
                if (object.kind() == ReportObject::Kind::Text)
                    static_cast<ReportText &>(object).text = content;
                else if (object.kind() == ReportObject::Kind::Barcode)
                    static_cast<ReportBarcode &>(object).text = content;
            } else if (element == QLatin1String("Data") && object.kind() == ReportObject::Kind::Picture) {
                static_cast<ReportPicture &>(object).imageData =
                    QByteArray::fromBase64(xml.readElementText().toLatin1());
            } else if (element == QLatin1String("BeforePrint")) {
                object.beforePrint = xml.readElementText();
            } else {
                xml.skipCurrentElement();
            }
        }
    }

    QXmlStreamReader xml;
};
} // namespace

bool readReportXml(const QByteArray &bytes, ReportTemplate *report, QString *error)
{
    ReportTemplate loaded;
    QString reason;
    Reader reader(bytes);
    if (!reader.read(&loaded, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    *report = loaded;
    return true;
}

QByteArray writeReportXml(const ReportTemplate &report)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(rootName);
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("Options"));
    xml.writeAttribute(QStringLiteral("decimalSeparator"), QString(report.decimalSeparator));
    xml.writeEndElement();
    writeTextElement(xml, QStringLiteral("Description"), report.description);
    writeTextElement(xml, QStringLiteral("Script"), report.script);
    xml.writeStartElement(QStringLiteral("Variables"));
    for (const QString &name : report.variables.names()) {
        xml.writeStartElement(QStringLiteral("Variable"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(QStringLiteral("value"), report.variables.value(name).toString());
        xml.writeEndElement();
    }
    xml.writeEndElement();
    for (const auto &page : report.pages())
        writePage(xml, *page);
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool loadReportFile(const QString &path, ReportTemplate *report, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return readReportXml(file.readAll(), report, error);
}

bool saveReportFile(const QString &path, const ReportTemplate &report, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(writeReportXml(report)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
