/*
 * Writes the chosen pages of a prepared report as UTF-8 text. Each row's cells go to the character
 * column their left edge maps to, and pages are separated by form feeds. The target file is
 * replaced only when QSaveFile commits; otherwise its error string is returned.
 */
#include "reports/ExportFilter.h"

#include "reports/PreparedReport.h"

#include <QSaveFile>

namespace {
// Report pixels per character column: about the advance of a 10 pt Arial
// character, so that columns keep their places.
constexpr double pixelsPerColumn = 7.0;
} // namespace

bool TextExportFilter::write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                             const ExportOptions &, QString *error)
{
    QString out;
    bool first = true;
    for (const int page : pages) {
        if (!first)
            out += QLatin1Char('\f');
        first = false;
        for (const TextRow &row : textRowsOf(report, page)) {
            QString line;
            for (const PreparedItem *cell : row.cells) {
                // Example: a cell whose left edge is at 70 px lands in column 10; a right-aligned
                // cell 140 px wide is padded on the left to 20 characters.
                const int column = qRound(cell->rect.left() / pixelsPerColumn);
                QString text = cell->text;
                text.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (cell->hAlign == static_cast<quint8>(HAlign::Right)) {
                    const int width = qRound(cell->rect.width() / pixelsPerColumn);
                    text = text.rightJustified(width);
                }
                // When the line already reaches or passes the column, a single blank keeps
                // overlapping cells apart and neither is cut.
                if (line.size() < column)
                    line += QString(column - line.size(), QLatin1Char(' '));
                else if (!line.isEmpty())
                    line += QLatin1Char(' ');
                line += text;
            }
            // Lines of blanks only are written as empty lines.
            out += line.trimmed().isEmpty() ? QString() : line;
            out += QLatin1Char('\n');
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
