/*
 * Exports the chosen pages as an OpenDocument text by filling a QTextDocument. Each text row from
 * textRowsOf becomes a paragraph whose cells are separated by tabs, and each cell keeps its own
 * font and colour. Every page after the first opens with a paragraph that forces a page break. The
 * document is serialised to memory first and then saved through QSaveFile.
 */
#include "reports/ExportFilter.h"

#include "reports/PreparedReport.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

namespace {
// Only the family, size, weight, slant, underline, strike-out and colour of the report font carry
// over into the character format.
QTextCharFormat charFormatOf(const ReportFont &font, QRgb color)
{
    QTextCharFormat format;
    format.setFontFamilies({font.family});
    format.setFontPointSize(font.size);
    format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic);
    format.setFontUnderline(font.underline);
    format.setFontStrikeOut(font.strikeOut);
    format.setForeground(QColor::fromRgba(color));
    return format;
}
} // namespace

bool OdtExportFilter::write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                            const ExportOptions &, QString *error)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    bool firstParagraph = true;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        bool pageStart = p > 0;
        // The first paragraph reuses the empty block that a new QTextDocument already holds, so
        // the output does not open with a blank line. pageStart is cleared after one use, so only
        // a page's first paragraph carries the break.
        const auto startParagraph = [&] {
            QTextBlockFormat block;
            if (pageStart)
                block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            pageStart = false;
            if (firstParagraph)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block);
            firstParagraph = false;
        };
        const QList<TextRow> rows = textRowsOf(report, pages.at(p));
        // A page without text (lines, pictures only) still is a page: an
        // empty paragraph keeps its break.
        if (rows.isEmpty())
            startParagraph();
        for (const TextRow &row : rows) {
            startParagraph();
            for (qsizetype c = 0; c < row.cells.size(); ++c) {
                const PreparedItem *cell = row.cells.at(c);
                if (c > 0)
                    cursor.insertText(QStringLiteral("\t"));
                QString text = cell->text;
                // A line separator keeps a multi-line cell inside one paragraph instead of
                // splitting the row.
                text.replace(QLatin1Char('\n'), QChar::LineSeparator);
                cursor.insertText(text, charFormatOf(report.fonts.value(cell->font), cell->color));
            }
        }
    }
    // The writer closes its device, which a QSaveFile must not be; the zip
    // is made in memory and saved in one piece.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The "odf" format makes QTextDocumentWriter produce the zipped OpenDocument package.
    QTextDocumentWriter writer(&buffer, QByteArrayLiteral("odf"));
    if (!writer.write(&document)) {
        *error = QStringLiteral("%1: the document cannot be written as ODF").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
