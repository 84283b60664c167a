/*
 * Writes the selected pages as CSV. Each text row from textRowsOf becomes one line of fields,
 * joined by the filter's separator and ended with CRLF. The file is written as UTF-8 with a
 * byte-order mark through QSaveFile, so the target is replaced only when commit succeeds.
 */
#include "reports/ExportFilter.h"

#include "reports/PreparedReport.h"

#include <QSaveFile>
#include <QStringList>

namespace {
// Newlines become spaces, so each row stays one record. A field is quoted when it holds the
// separator or a quote, or starts or ends with a space. Inner quotes are doubled: a"b becomes
// "a""b".
QString csvField(QString text, QChar separator)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.contains(separator) || text.contains(QLatin1Char('"')) || text.startsWith(QLatin1Char(' ')) ||
        text.endsWith(QLatin1Char(' '))) {
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}
} // namespace

bool CsvExportFilter::write(const PreparedReport &report, const QList<int> &pages, const QString &path,
                            const ExportOptions &, QString *error)
{
    QString out;
    for (const int page : pages) {
        for (const TextRow &row : textRowsOf(report, page)) {
            QStringList fields;
            for (const PreparedItem *cell : row.cells)
                fields << csvField(cell->text, separator);
            out += fields.join(separator) + QLatin1String("\r\n");
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // A byte-order mark lets spreadsheet programs read the umlauts right.
    file.write("\xEF\xBB\xBF");
    file.write(out.toUtf8());
    // If commit fails, the previous file at the path is left in place.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
