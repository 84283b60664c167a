/*
 * Pure rules for the report module: choosing a printer, naming table data sets and splitting an
 * export file name into folder and cleaned file name. They read no shared state, so each result
 * depends only on the arguments.
 */
#include "reports/Zeb_FR3Rules.h"

#include "core/Zeb_TextUtils.h"

#include <QFileInfo>

QString ChooseReportPrinter(const QString &storedPrinter, const QStringList &installedPrinters, int currentIndex,
                            const QString &requestedPrinter)
{
    const QString stored = storedPrinter.trimmed();
    if (!stored.isEmpty() && IsIncluded(stored, installedPrinters.join(QLatin1Char(',')), QStringLiteral(","), true))
        return stored;
    // An index outside the list gives no printer, and a non-blank requested printer replaces the
    // indexed one either way.
    QString chosen =
        currentIndex >= 0 && currentIndex < installedPrinters.size() ? installedPrinters.at(currentIndex) : QString();
    if (!requestedPrinter.trimmed().isEmpty())
        chosen = requestedPrinter.trimmed();
    return chosen;
}

QString ReportDataSetUserName(const QString &tableName, const QStringList &earlierNames, int position)
{
    QString name = tableName;
    name.remove(QLatin1Char(' '));
    name.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    name.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    name.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    name.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    // Example: table "Kunden" at position 3, after an earlier "kunden", becomes "Kunden3"; the
    // suffixed name is not checked again.
    for (const QString &earlier : earlierNames) {
        if (earlier.compare(name, Qt::CaseInsensitive) == 0)
            return name + QString::number(position);
    }
    return name;
}

QString ReportDataSetComponentName(const QString &userName, int position)
{
    return QStringLiteral("frxDB%1_%2").arg(position).arg(QString(userName).remove(QLatin1Char('-')));
}

ExportTarget SplitExportTarget(const QString &fileName, const QString &format)
{
    const QString text = fileName.trimmed();
    int split = text.lastIndexOf(QLatin1Char('\\'));
    if (split < 0)
        split = text.lastIndexOf(QLatin1Char('/'));
    ExportTarget target;
    target.folder = split >= 0 ? text.left(split) : QString();
    // With no separator split is -1, so mid(0) keeps the whole text as the file name.
    QString name = text.mid(split + 1);
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            c = QLatin1Char('_');
    }
    // Example: "Report" with format "PDF" becomes "Report.pdf", while "Report.txt" keeps its
    // suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + format.toLower();
    target.fileName = name;
    return target;
}
