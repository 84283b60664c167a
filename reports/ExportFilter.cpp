/*
 * Chooses the export filter for a format name and splits a prepared page's text into rows for the
 * row-based exports. createExportFilter maps a trimmed, upper-cased name to a new filter.
 * textRowsOf keeps a page's non-empty text items and returns them grouped into rows, top to
 * bottom, with cells from left to right.
 */
#include "reports/ExportFilter.h"

#include "reports/PreparedReport.h"

#include <algorithm>

std::unique_ptr<ExportFilter> createExportFilter(const QString &format)
{
    const QString upper = format.trimmed().toUpper();
    if (upper == QLatin1String("PDF"))
        return std::make_unique<PdfExportFilter>();
    if (upper == QLatin1String("CSV"))
        return std::make_unique<CsvExportFilter>();
    if (upper == QLatin1String("HTML") || upper == QLatin1String("HTM"))
        return std::make_unique<HtmlExportFilter>();
    if (upper == QLatin1String("TXT"))
        return std::make_unique<TextExportFilter>();
    if (upper == QLatin1String("ODT"))
        return std::make_unique<OdtExportFilter>();
    if (upper == QLatin1String("PNG") || upper == QLatin1String("BMP") || upper == QLatin1String("TIFF"))
        return std::make_unique<ImageExportFilter>(upper);
    // JPEG becomes JPG, so both spellings give the same image format and default extension.
    if (upper == QLatin1String("JPG") || upper == QLatin1String("JPEG"))
        return std::make_unique<ImageExportFilter>(QStringLiteral("JPG"));
    // Any other name, including an empty one, gives null.
    return nullptr;
}

QList<TextRow> textRowsOf(const PreparedReport &report, int page)
{
    QList<const PreparedItem *> items;
    for (const PreparedItem &item : report.pages.at(page).items) {
        if (item.kind == PreparedItem::Kind::Text && !item.text.isEmpty())
            items << &item;
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const PreparedItem *a, const PreparedItem *b) { return a->rect.top() < b->rect.top(); });
    QList<TextRow> rows;
    // A row's top is the top of its first item, so the window does not slide: tops 10, 12 and 14
    // give the rows {10, 12} and {14}, since 14 - 10 > 3.
    for (const PreparedItem *item : items) {
        // Items whose tops lie within a few pixels share a row.
        if (rows.isEmpty() || item->rect.top() - rows.last().top > 3.0)
            rows.append(TextRow{item->rect.top(), {}});
        rows.last().cells << item;
    }
    for (TextRow &row : rows) {
        std::stable_sort(row.cells.begin(), row.cells.end(),
                         [](const PreparedItem *a, const PreparedItem *b) { return a->rect.left() < b->rect.left(); });
    }
    // The cells point into the report's own items, so the rows must not outlive the report or a
    // change to that page.
    return rows;
}
