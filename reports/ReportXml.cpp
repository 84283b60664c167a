/*
 * Converts a report template to and from an XML document: the root holds options, a description, a
 * script, variables and pages, each page holds bands, and each band holds drawable objects. The
 * attributes of each element are described once, by templated functions that run with either
 * AttributeWriter or AttributeReader, so a field added to a description is both saved and loaded
 * with its default. Writing walks template, pages, bands and objects into a byte array through one
 * QXmlStreamWriter. Reading walks the same nesting through the single QXmlStreamReader held by
 * Reader, and every read step must leave the stream at the end of its element so the enclosing
 * readNextStartElement loop can go on. The file functions wrap the byte functions.
 */
#include "reports/ReportXml.h"

#include "reports/ReportBarcode.h"
#include "reports/ReportFactory.h"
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
// The root element name is checked on read and written on save; a document with any other root is
// rejected as "not a report template".
const QString rootName = QStringLiteral("KalvorixReport");

// Uses up to 10 significant digits in the shortest form, e.g. 12.5 gives "12.5" and 1.0/3 gives
// "0.3333333333", so ordinary measurements come back unchanged.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// Written as "1"/"0"; Attributes::boolean reads "1" and any case of "true" as true.
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Attribute access with defaults; numbers always use ".".
class Attributes {
public:
    explicit Attributes(const QXmlStreamAttributes &attributes) : list(attributes) {}
    // A missing attribute gives the fallback, while a present but empty one gives an empty string;
    // the typed readers below build on this.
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
    // An empty or missing value gives the fallback; any other text except "1" or "true" is false,
    // so "yes" reads as false.
    bool boolean(const char *name, bool fallback) const
    {
        const QString value = text(name);
        if (value.isEmpty())
            return fallback;
        return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    // The fallback applies only when the attribute is absent; a present value, even an empty one,
    // goes through colorFromText.
    QColor color(const char *name, const QColor &fallback) const
    {
        const QLatin1String key(name);
        return list.hasAttribute(key) ? colorFromText(list.value(key).toString()) : fallback;
    }

private:
    QXmlStreamAttributes list;
};

// The attributes of each kind of element are described once, by functions
// that take an attribute visitor: AttributeWriter writes them,
// AttributeReader reads them back with their defaults.
class AttributeWriter {
public:
    explicit AttributeWriter(QXmlStreamWriter &xml) : xml(xml) {}
    // The writer ignores every fallback and writes each attribute, even when it holds its default
    // value, so saved files are complete.
    void text(const char *name, QString &value, const QString & = QString()) { put(name, value); }
    void real(const char *name, double &value, double) { put(name, number(value)); }
    void integer(const char *name, int &value, int) { put(name, QString::number(value)); }
    void boolean(const char *name, bool &value, bool) { put(name, flag(value)); }
    void color(const char *name, QColor &value, const QColor &) { put(name, colorText(value)); }
    void character(const char *name, QChar &value, QChar) { put(name, QString(value)); }
    // A value written as a word (enumerations, flag lists).
    template <typename T, typename ToText, typename FromText>
    void coded(const char *name, T &value, ToText toText, FromText, const QString & = QString())
    {
        put(name, toText(value));
    }

private:
    void put(const char *name, const QString &value) { xml.writeAttribute(QLatin1String(name), value); }
    QXmlStreamWriter &xml;
};

class AttributeReader {
public:
    explicit AttributeReader(const QXmlStreamAttributes &attributes) : a(attributes) {}
    void text(const char *name, QString &value, const QString &fallback = QString()) { value = a.text(name, fallback); }
    void real(const char *name, double &value, double fallback) { value = a.real(name, fallback); }
    void integer(const char *name, int &value, int fallback) { value = a.integer(name, fallback); }
    void boolean(const char *name, bool &value, bool fallback) { value = a.boolean(name, fallback); }
    void color(const char *name, QColor &value, const QColor &fallback) { value = a.color(name, fallback); }
    // Takes the first character only, e.g. "ab" gives 'a'; a missing or empty attribute gives the
    // fallback.
    void character(const char *name, QChar &value, QChar fallback)
    {
        const QString text = a.text(name, QString(fallback));
        value = text.isEmpty() ? fallback : text.at(0);
    }
    // A missing attribute hands the fallback text, empty by default, to fromText, so the
    // conversion function decides what a missing word means; anchors pass "left,top" instead.
    template <typename T, typename ToText, typename FromText>
    void coded(const char *name, T &value, ToText, FromText fromText, const QString &fallback = QString())
    {
        value = fromText(a.text(name, fallback));
    }

private:
    Attributes a;
};

template <typename Io> void fontAttributes(Io &io, ReportFont &font)
{
    // Family, size and color fall back to a default-constructed font; the style flags always fall
    // back to false.
    const ReportFont defaults;
    io.text("family", font.family, defaults.family);
    io.real("size", font.size, defaults.size);
    io.boolean("bold", font.bold, false);
    io.boolean("italic", font.italic, false);
    io.boolean("underline", font.underline, false);
    io.boolean("strikeOut", font.strikeOut, false);
    io.color("color", font.color, defaults.color);
}

template <typename Io> void displayFormatAttributes(Io &io, DisplayFormat &format)
{
    io.coded("kind", format.kind, displayKindName, displayKindFromName);
    io.text("format", format.format);
    // Missing separators read as ',' for decimals and '.' for thousands.
    io.character("decimalSeparator", format.decimalSeparator, QLatin1Char(','));
    io.character("thousandSeparator", format.thousandSeparator, QLatin1Char('.'));
}

template <typename Io> void highlightAttributes(Io &io, ReportHighlight &highlight)
{
    io.text("condition", highlight.condition);
    io.color("fontColor", highlight.fontColor, QColor());
    io.color("fillColor", highlight.fillColor, QColor());
    io.boolean("bold", highlight.bold, false);
}

// Shared by all object kinds and run before specificAttributes, so both writer and reader see the
// common attributes first on each object element.
template <typename Io> void commonAttributes(Io &io, ReportObject &object)
{
    io.text("name", object.name);
    io.integer("tag", object.tag, 0);
    io.real("left", object.left, 0);
    io.real("top", object.top, 0);
    io.real("width", object.width, 0);
    io.real("height", object.height, 0);
    io.boolean("visible", object.visible, true);
    io.coded("stretchMode", object.stretchMode, stretchModeName, stretchModeFromName);
    io.coded("shiftMode", object.shiftMode, shiftModeName, shiftModeFromName);
    io.coded("anchors", object.anchors, anchorsText, anchorsFromText, QStringLiteral("left,top"));
    io.coded("frameLines", object.frame.lines, frameLinesText, frameLinesFromText);
    io.color("frameColor", object.frame.color, Qt::black);
    io.real("frameWidth", object.frame.width, 1);
    io.color("fillColor", object.fillColor, QColor());
}

template <typename Io> void dataBinding(Io &io, QString &dataSet, QString &dataField)
{
    io.text("dataSet", dataSet);
    io.text("dataField", dataField);
}

// Dispatches on kind() and downcasts; the cast is only right because each kind value is paired
// with its class, as newReportObject creates them.
template <typename Io> void specificAttributes(Io &io, ReportObject &object)
{
    switch (object.kind()) {
    case ReportObject::Kind::Text: {
        auto &text = static_cast<ReportText &>(object);
        io.coded("hAlign", text.hAlign, hAlignName, hAlignFromName);
        io.coded("vAlign", text.vAlign, vAlignName, vAlignFromName);
        io.boolean("wordWrap", text.wordWrap, true);
        io.boolean("clipped", text.clipped, false);
        io.boolean("allowExpressions", text.allowExpressions, true);
        // readObject resets this to "[,]" after reading when the stored value has no comma.
        io.text("delimiters", text.expressionDelimiters, QStringLiteral("[,]"));
        io.real("lineSpacing", text.lineSpacing, 0);
        io.real("gapX", text.gapX, 2);
        io.real("gapY", text.gapY, 1);
        dataBinding(io, text.dataSetName, text.dataField);
        break;
    }
    case ReportObject::Kind::Picture: {
        auto &picture = static_cast<ReportPicture &>(object);
        io.text("file", picture.fileName);
        dataBinding(io, picture.dataSetName, picture.dataField);
        io.boolean("keepAspect", picture.keepAspect, true);
        io.boolean("center", picture.center, false);
        io.boolean("stretch", picture.stretch, true);
        break;
    }
    case ReportObject::Kind::Line:
        io.boolean("diagonalUp", static_cast<ReportLine &>(object).diagonalUp, false);
        break;
    case ReportObject::Kind::Rectangle:
        io.real("cornerRadius", static_cast<ReportRectangle &>(object).cornerRadius, 0);
        break;
    case ReportObject::Kind::Barcode: {
        auto &barcode = static_cast<ReportBarcode &>(object);
        io.coded("type", barcode.type, barcodeTypeName, [](const QString &name) { return barcodeTypeFromName(name); });
        dataBinding(io, barcode.dataSetName, barcode.dataField);
        io.boolean("showText", barcode.showText, true);
        io.color("color", barcode.color, Qt::black);
        break;
    }
    }
}

// Everything of a band but its kind, which the band is created with.
template <typename Io> void bandAttributes(Io &io, ReportBand &band)
{
    io.text("name", band.name);
    io.real("top", band.top, 0);
    io.real("height", band.height, 0);
    io.boolean("stretch", band.stretch, false);
    io.boolean("allowSplit", band.allowSplit, false);
    io.boolean("startNewPage", band.startNewPage, false);
    io.boolean("printOnFirstPage", band.printOnFirstPage, true);
    io.boolean("visible", band.visible, true);
    io.text("dataSet", band.dataSetName);
    io.integer("rowCount", band.rowCount, 1);
    io.integer("columns", band.columns, 1);
    io.real("columnWidth", band.columnWidth, 0);
    io.real("columnGap", band.columnGap, 0);
    // child holds a band name as text; it is stored and written back without being resolved here.
    io.text("condition", band.condition);
    io.text("child", band.childBand);
}

// Margins, columns and visibility; paper size and orientation are read and
// written together by the page's own code.
template <typename Io> void pageAttributes(Io &io, ReportPage &page)
{
    io.real("leftMargin", page.leftMargin, 10);
    io.real("topMargin", page.topMargin, 10);
    io.real("rightMargin", page.rightMargin, 10);
    io.real("bottomMargin", page.bottomMargin, 10);
    io.integer("columns", page.columns, 1);
    io.real("columnWidth", page.columnWidth, 0);
    io.boolean("visible", page.visible, true);
}

// The descriptions take values by reference for the reader; the writer
// only reads them.
template <typename T, typename Describe> void writeAttributes(QXmlStreamWriter &xml, const T &value, Describe describe)
{
    AttributeWriter io(xml);
    describe(io, const_cast<T &>(value));
}

template <typename T, typename Describe>
void readAttributes(const QXmlStreamAttributes &attributes, T &value, Describe describe)
{
    AttributeReader io(attributes);
    describe(io, value);
}

void writeFont(QXmlStreamWriter &xml, const ReportFont &font)
{
    xml.writeStartElement(QStringLiteral("Font"));
    writeAttributes(xml, font, [](auto &io, ReportFont &f) { fontAttributes(io, f); });
    xml.writeEndElement();
}

// The font of the objects that have one.
ReportFont *fontOf(ReportObject &object)
{
    if (object.kind() == ReportObject::Kind::Text)
        return &static_cast<ReportText &>(object).font;
    if (object.kind() == ReportObject::Kind::Barcode)
        return &static_cast<ReportBarcode &>(object).font;
    return nullptr;
}

// Names the element written for each kind; objectFor relies on the same names to map an element
// back to a kind, so a name change breaks loading of saved files.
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
    // Reached only for a value outside the listed kinds.
    return "Text";
}

// Tries each kind in turn, e.g. element "Line" creates a line object; an unknown element gives
// nullptr and readBand skips it.
std::unique_ptr<ReportObject> objectFor(QStringView element)
{
    for (const ReportObject::Kind kind :
         {ReportObject::Kind::Text, ReportObject::Kind::Picture, ReportObject::Kind::Line,
          ReportObject::Kind::Rectangle, ReportObject::Kind::Barcode}) {
        if (element == QLatin1String(elementName(kind)))
            return newReportObject(kind);
    }
    return nullptr;
}

// Empty strings are not written at all; on read a missing element leaves the field at its default,
// which is also empty.
void writeTextElement(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    if (!value.isEmpty())
        xml.writeTextElement(name, value);
}

// Attributes come first, then child elements; Font, DisplayFormat and Highlight are written for
// the kinds readObject accepts them for.
void writeObject(QXmlStreamWriter &xml, const ReportObject &object)
{
    xml.writeStartElement(QLatin1String(elementName(object.kind())));
    writeAttributes(xml, object, [](auto &io, ReportObject &o) {
        commonAttributes(io, o);
        specificAttributes(io, o);
    });
    if (object.kind() == ReportObject::Kind::Text) {
        const auto &text = static_cast<const ReportText &>(object);
        writeFont(xml, text.font);
        xml.writeStartElement(QStringLiteral("DisplayFormat"));
        writeAttributes(xml, text.displayFormat, [](auto &io, DisplayFormat &f) { displayFormatAttributes(io, f); });
        xml.writeEndElement();
        // The highlight is written only when it has a condition; otherwise the reader keeps the
        // object's default highlight.
        if (!text.highlight.condition.isEmpty()) {
            xml.writeStartElement(QStringLiteral("Highlight"));
            writeAttributes(xml, text.highlight, [](auto &io, ReportHighlight &h) { highlightAttributes(io, h); });
            xml.writeEndElement();
        }
        writeTextElement(xml, QStringLiteral("Content"), text.text);
    } else if (object.kind() == ReportObject::Kind::Barcode) {
        const auto &barcode = static_cast<const ReportBarcode &>(object);
        writeFont(xml, barcode.font);
        writeTextElement(xml, QStringLiteral("Content"), barcode.text);
    } else if (object.kind() == ReportObject::Kind::Picture) {
        const auto &picture = static_cast<const ReportPicture &>(object);
        // Image bytes are stored as Base64 text; readObject decodes them with
        // QByteArray::fromBase64.
        if (!picture.imageData.isEmpty())
            xml.writeTextElement(QStringLiteral("Data"), QString::fromLatin1(picture.imageData.toBase64()));
    }
    writeTextElement(xml, QStringLiteral("BeforePrint"), object.beforePrint);
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter &xml, const ReportBand &band)
{
    xml.writeStartElement(QStringLiteral("Band"));
    // The kind is written separately because bandAttributes leaves it out; readBand needs it
    // before creating the band.
    xml.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind()));
    writeAttributes(xml, band, [](auto &io, ReportBand &b) { bandAttributes(io, b); });
    writeTextElement(xml, QStringLiteral("BeforePrint"), band.beforePrint);
    for (const auto &object : band.objects())
        writeObject(xml, *object);
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter &xml, const ReportPage &page)
{
    xml.writeStartElement(QStringLiteral("Page"));
    xml.writeAttribute(QStringLiteral("name"), page.name);
    // Paper size and orientation go through the page's accessors rather than pageAttributes;
    // readPage reads them back with 210 by 297 and portrait as defaults.
    xml.writeAttribute(QStringLiteral("paperWidth"), number(page.paperWidth()));
    xml.writeAttribute(QStringLiteral("paperHeight"), number(page.paperHeight()));
    xml.writeAttribute(QStringLiteral("orientation"), page.orientation() == ReportPage::Orientation::Landscape
                                                          ? QStringLiteral("landscape")
                                                          : QStringLiteral("portrait"));
    writeAttributes(xml, page, [](auto &io, ReportPage &p) { pageAttributes(io, p); });
    for (const auto &band : page.bands())
        writeBand(xml, *band);
    xml.writeEndElement();
}

// Holds the stream for one parse; read is called once and the private helpers each start on the
// element they handle and consume it up to its end tag.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : xml(bytes) {}

    bool read(ReportTemplate *report, QString *error)
    {
        // The first start element must be the root; anything else, including an empty document,
        // fails before any field of report is touched.
        if (!xml.readNextStartElement() || xml.name() != rootName) {
            *error = QStringLiteral("not a report template");
            return false;
        }
        // Child elements may come in any order and unknown ones are skipped, so files with extra
        // elements still load.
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
            *error = QStringLiteral("line %1: %2").arg(QString::number(xml.lineNumber()), xml.errorString());
            return false;
        }
        return true;
    }

private:
    // Only the first character of the separator is kept; an empty value falls back to ','.
    void readOptions(ReportTemplate *report)
    {
        const Attributes a(xml.attributes());
        const QString separator = a.text("decimalSeparator", QStringLiteral(","));
        report->decimalSeparator = separator.isEmpty() ? QLatin1Char(',') : separator.at(0);
        // Moves past the end tag, which the caller's readNextStartElement loop requires.
        xml.skipCurrentElement();
    }

    void readVariables(ReportTemplate *report)
    {
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("Variable")) {
                const Attributes a(xml.attributes());
                report->variables.set(a.text("name"), a.text("value"));
            }
            // Every child, Variable or not, is skipped to its end tag after its attributes are
            // taken, keeping the loop in step.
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
        readAttributes(xml.attributes(), *page, [](auto &io, ReportPage &p) { pageAttributes(io, p); });
        // A missing, unparsable or non-positive column count becomes 1, e.g. "0" or "-2" read as
        // 1.
        page->columns = std::max(1, page->columns);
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
        // raiseError stops the reader, so every enclosing readNextStartElement loop ends and
        // read() reports the error; the bands and pages already added are discarded with the
        // temporary template in readReportXml.
        if (!known) {
            xml.raiseError(QStringLiteral("unknown band kind \"%1\"").arg(a.text("kind")));
            return;
        }
        // The band is created with its kind and an empty name, then the name and the rest come
        // from bandAttributes.
        auto band = std::make_unique<ReportBand>(kind, QString());
        readAttributes(xml.attributes(), *band, [](auto &io, ReportBand &b) { bandAttributes(io, b); });
        band->columns = std::max(1, band->columns);
        // The page takes ownership; the returned pointer stays usable while the page holds the
        // band.
        ReportBand *added = page->addBand(std::move(band));
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("BeforePrint")) {
                added->beforePrint = xml.readElementText();
                continue;
            }
            // Any child that is neither BeforePrint nor an object element is skipped.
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
        readAttributes(xml.attributes(), object, [](auto &io, ReportObject &o) {
            commonAttributes(io, o);
            specificAttributes(io, o);
        });
        // A delimiter setting without a comma cannot be split into an opening and a closing part,
        // so it is replaced by the default.
        if (object.kind() == ReportObject::Kind::Text) {
            QString &delimiters = static_cast<ReportText &>(object).expressionDelimiters;
            if (!delimiters.contains(QLatin1Char(',')))
                delimiters = QStringLiteral("[,]");
        }
        while (xml.readNextStartElement()) {
            const QStringView element = xml.name();
            // The attributes are copied before the stream moves on, since readElementText and
            // skipCurrentElement advance past them.
            const QXmlStreamAttributes inner = xml.attributes();
            if (element == QLatin1String("Font")) {
                if (ReportFont *font = fontOf(object))
                    readAttributes(inner, *font, [](auto &io, ReportFont &f) { fontAttributes(io, f); });
                xml.skipCurrentElement();
            } else if (element == QLatin1String("DisplayFormat") && object.kind() == ReportObject::Kind::Text) {
                readAttributes(inner, static_cast<ReportText &>(object).displayFormat,
                               [](auto &io, DisplayFormat &f) { displayFormatAttributes(io, f); });
                xml.skipCurrentElement();
            } else if (element == QLatin1String("Highlight") && object.kind() == ReportObject::Kind::Text) {
                readAttributes(inner, static_cast<ReportText &>(object).highlight,
                               [](auto &io, ReportHighlight &h) { highlightAttributes(io, h); });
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
    // Parsing goes into a fresh template so that a failure part way through, after pages were
    // already added, leaves the caller's template untouched.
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
    // Indents nested elements by one space per level.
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
    // Each variable's value is written as text with toString(), so on read it comes back as a
    // string whatever type it had.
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

// Reads the whole file into memory before parsing; an open failure reports the file's own error
// text.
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
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing file as it was.
    QSaveFile file(path);
    // The checks short-circuit in order, so commit runs only after open and write succeed.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeReportXml(report)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
