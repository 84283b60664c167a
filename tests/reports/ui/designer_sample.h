#pragma once

// A small invoice template and its data, shared by the designer tests and
// the screenshot recipe (scripts/designer-screenshot).

#include "reports/ReportBand.h"
#include "reports/ReportMemoryDataSet.h"
#include "reports/ReportPage.h"
#include "reports/ReportTemplate.h"
#include "reports/ReportText.h"
#include "reports/ReportUnits.h"

#include <memory>

namespace designer_sample {
using ReportUnits::mmToPx;

// Converts a millimetre rectangle to pixels, so mm(0, 32, 85, 22) is a box 85 mm wide and 22 mm
// high, 32 mm below its band's top.
inline QRectF mm(double left, double top, double width, double height)
{
    return QRectF(mmToPx(left), mmToPx(top), mmToPx(width), mmToPx(height));
}

// Creates a text, moves it into the band and returns it typed as ReportText; by default it is 10
// pt, not bold and left aligned.
inline ReportText *text(ReportBand *band, const QString &name, const QString &content, const QRectF &bounds,
                        double size = 10, bool bold = false, HAlign align = HAlign::Left)
{
    auto object = std::make_unique<ReportText>();
    object->name = name;
    object->text = content;
    object->setBounds(bounds);
    object->font.size = size;
    object->font.bold = bold;
    object->hAlign = align;
    // The cast holds because the object just added is the ReportText created above.
    return static_cast<ReportText *>(band->addObject(std::move(object)));
}

// Creates a band at the given top and height in millimetres and hands it to the page; the caller
// picks the tops so that bands follow one another without overlap.
inline ReportBand *band(ReportPage *page, ReportBand::Kind kind, const QString &name, double topMm, double heightMm)
{
    auto created = std::make_unique<ReportBand>(kind, name);
    created->top = mmToPx(topMm);
    created->height = mmToPx(heightMm);
    return page->addBand(std::move(created));
}

// Header with the shop's name, the address block and the invoice number;
// column headings; one band per order line; the totals; the page number.
inline void buildInvoice(ReportTemplate &design)
{
    // Clears the template first so that earlier content does not mix into the sample.
    design.clear();
    design.description = QStringLiteral("Rechnung\nSprache=DE");
    design.variables.set(QStringLiteral(" Firma"), QVariant());
    design.variables.set(QStringLiteral("FirmaName"), QStringLiteral("Teehaus Kalvorix"));
    ReportPage *page = design.addPage(QStringLiteral("Page1"));
    ReportBand *head = band(page, ReportBand::Kind::PageHeader, QStringLiteral("PageHeader1"), 0, 85);
    text(head, QStringLiteral("MemoShop"), QStringLiteral("Teehaus Kalvorix"), mm(0, 0, 120, 12), 20, true);
    text(head, QStringLiteral("MemoShopAddress"), QStringLiteral("Marktgasse 7 · 3011 Bern · Tel. 031 311 22 33"),
         mm(0, 12, 120, 6), 9);
    ReportText *address =
        text(head, QStringLiteral("MemoAddress"),
             QStringLiteral("[<Verkauf.\"Name\">]\n[<Verkauf.\"Strasse\">]\n[<Verkauf.\"PLZ\">] [<Verkauf.\"Ort\">]"),
             mm(0, 32, 85, 22), 11);
    // Setting lines to 0 gives the address block no frame.
    address->frame.lines = 0;
    text(head, QStringLiteral("MemoTitle"), QStringLiteral("Rechnung"), mm(0, 62, 90, 9), 16, true);
    text(head, QStringLiteral("MemoDate"), QStringLiteral("Datum: [Date]"), mm(120, 62, 70, 6), 10, false,
         HAlign::Right);
    ReportBand *columns = band(page, ReportBand::Kind::ColumnHeader, QStringLiteral("ColumnHeader1"), 85, 8);
    // Each left is the previous left plus its width (0, 30, 120, 140, 165), so the last column
    // ends at 190 mm; the data cells below reuse the same columns.
    const struct {
        const char *name;
        const char *caption;
        double left;
        double width;
        HAlign align;
    } headings[] = {{"MemoHeader", "Artikel", 0, 30, HAlign::Left},
                    {"MemoHeader2", "Bezeichnung", 30, 90, HAlign::Left},
                    {"MemoHeader3", "Menge", 120, 20, HAlign::Right},
                    {"MemoHeader4", "Preis", 140, 25, HAlign::Right},
                    {"MemoHeader5", "Betrag", 165, 25, HAlign::Right}};
    for (const auto &heading : headings) {
        ReportText *cell = text(columns, QString::fromLatin1(heading.name), QString::fromUtf8(heading.caption),
                                mm(heading.left, 1, heading.width, 6), 10, true, heading.align);
        // A bottom frame line underlines every heading.
        cell->frame.lines = FrameBottom;
    }
    ReportBand *lines = band(page, ReportBand::Kind::MasterData, QStringLiteral("Masterdata1"), 93, 6);
    // The data band is bound to the Positionen data set, whose field names appear in the cell
    // expressions built below.
    lines->dataSetName = QStringLiteral("Positionen");
    const struct {
        const char *name;
        const char *field;
        double left;
        double width;
        HAlign align;
        const char *format;
    } cells[] = {{"MemoData", "ArtikelNummer", 0, 30, HAlign::Left, ""},
                 {"MemoData2", "Bezeichnung", 30, 90, HAlign::Left, ""},
                 {"MemoData3", "Menge", 120, 20, HAlign::Right, ""},
                 {"MemoData4", "Preis", 140, 25, HAlign::Right, "%2.2m"},
                 {"MemoData5", "Betrag", 165, 25, HAlign::Right, "%2.2m"}};
    for (const auto &cell : cells) {
        ReportText *data = text(lines, QString::fromLatin1(cell.name),
                                QStringLiteral("[<Positionen.\"%1\">]").arg(QString::fromLatin1(cell.field)),
                                mm(cell.left, 0, cell.width, 6), 10, false, cell.align);
        // An empty format string starts with its terminating zero, so only Preis and Betrag get a
        // number format.
        if (*cell.format) {
            data->displayFormat.kind = DisplayFormat::Kind::Number;
            data->displayFormat.format = QString::fromLatin1(cell.format);
        }
    }
    ReportBand *summary = band(page, ReportBand::Kind::ReportSummary, QStringLiteral("ReportSummary1"), 99, 20);
    text(summary, QStringLiteral("MemoTotalCaption"), QStringLiteral("Total CHF"), mm(120, 2, 45, 7), 11, true);
    // SumData lines up with the Betrag column at 165 mm and 25 mm wide, and its top frame line
    // rules it off above the total.
    ReportText *total = text(summary, QStringLiteral("SumData"), QStringLiteral("[SUM(<Positionen.\"Betrag\">)]"),
                             mm(165, 2, 25, 7), 11, true, HAlign::Right);
    total->frame.lines = FrameTop;
    total->displayFormat.kind = DisplayFormat::Kind::Number;
    total->displayFormat.format = QStringLiteral("%2.2m");
    ReportBand *foot = band(page, ReportBand::Kind::PageFooter, QStringLiteral("PageFooter1"), 119, 8);
    text(foot, QStringLiteral("MemoPage"), QStringLiteral("Seite [Page#] von [TotalPages#]"), mm(120, 1, 70, 6), 9,
         false, HAlign::Right);
}

// Order lines for the invoice's data band.
inline std::unique_ptr<ReportMemoryDataSet> invoiceLines()
{
    // The columns follow the order of the data band's cells, and each row gives Betrag as Menge
    // times Preis, for example 2 × 12.5 = 25.
    auto lines = std::make_unique<ReportMemoryDataSet>(
        QStringLiteral("Positionen"),
        QStringList{QStringLiteral("ArtikelNummer"), QStringLiteral("Bezeichnung"), QStringLiteral("Menge"),
                    QStringLiteral("Preis"), QStringLiteral("Betrag")});
    lines->appendRow({QStringLiteral("T-1001"), QStringLiteral("Darjeeling First Flush 100 g"), 2, 12.5, 25.0});
    lines->appendRow({QStringLiteral("T-2040"), QStringLiteral("Sencha Uji 50 g"), 1, 9.8, 9.8});
    lines->appendRow({QStringLiteral("Z-0007"), QStringLiteral("Teekanne Gusseisen 0,8 l"), 1, 48.0, 48.0});
    return lines;
}
// The customer of the invoice's address block.
inline std::unique_ptr<ReportMemoryDataSet> invoiceCustomer()
{
    // One customer row supplies the four fields that the address block refers to.
    auto customer = std::make_unique<ReportMemoryDataSet>(
        QStringLiteral("Verkauf"),
        QStringList{QStringLiteral("Name"), QStringLiteral("Strasse"), QStringLiteral("PLZ"), QStringLiteral("Ort")});
    customer->appendRow({QStringLiteral("Erika Muster"), QStringLiteral("Lindenweg 4"), QStringLiteral("3600"),
                         QStringLiteral("Thun")});
    return customer;
}
} // namespace designer_sample
