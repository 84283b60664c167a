/*
 * Holds the captions of the report preview as a key-to-text table: the constructor fills in German
 * defaults, loadFromFile lays entries read from a text file over them, and text looks a key up,
 * falling back to the key itself.
 */
#include "reports/ReportResources.h"

#include "core/Zeb_FileUtils.h"

// Built-in captions; "PageOf" carries %1 and %2 placeholders for the caller to fill with
// QString::arg.
ReportResources::ReportResources()
    : texts{{QStringLiteral("PreviewTitle"), QStringLiteral("Vorschau")},
            {QStringLiteral("Print"), QStringLiteral("Drucken")},
            {QStringLiteral("Export"), QStringLiteral("Exportieren")},
            {QStringLiteral("EMail"), QStringLiteral("E-Mail")},
            {QStringLiteral("FirstPage"), QStringLiteral("Erste Seite")},
            {QStringLiteral("PriorPage"), QStringLiteral("Vorherige Seite")},
            {QStringLiteral("NextPage"), QStringLiteral("Nächste Seite")},
            {QStringLiteral("LastPage"), QStringLiteral("Letzte Seite")},
            {QStringLiteral("WholePage"), QStringLiteral("Ganze Seite")},
            {QStringLiteral("PageWidth"), QStringLiteral("Seitenbreite")},
            {QStringLiteral("ZoomIn"), QStringLiteral("Vergrößern")},
            {QStringLiteral("ZoomOut"), QStringLiteral("Verkleinern")},
            {QStringLiteral("Thumbnails"), QStringLiteral("Miniaturen")},
            {QStringLiteral("Close"), QStringLiteral("Schließen")},
            {QStringLiteral("PageOf"), QStringLiteral("Seite %1 von %2")},
            {QStringLiteral("ExportFilter"), QStringLiteral("PDF-Dateien (*.pdf)")},
            {QStringLiteral("ExportTitle"), QStringLiteral("Exportieren nach")}}
{
}

bool ReportResources::loadFromFile(const QString &path)
{
    QString content;
    if (!ReadTextFile(path, &content))
        return false;
    // Each line is trimmed, so Windows line ends lose their trailing carriage return before the
    // comment and '=' checks.
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Only the first '=' splits, so a value may itself contain '='; a line without one, or
        // starting with one, is skipped. Example: " Print = Drucken " stores "Print" with
        // "Drucken".
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        // Insert replaces a built-in or earlier caption of the same key; keys match with letter
        // case.
        texts.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return true;
}

QString ReportResources::text(const QString &key) const
{
    return texts.value(key, key);
}
