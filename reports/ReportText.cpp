/*
 * Builds the printed text, turning a bound field into an expression: with delimiters "[,]", data
 * set Orders and field Total it yields [<Orders."Total">].
 */
#include "reports/ReportText.h"

QString ReportText::effectiveText() const
{
    if (text.isEmpty() && !dataField.isEmpty() && !dataSetName.isEmpty()) {
        const QString open = expressionDelimiters.section(QLatin1Char(','), 0, 0);
        const QString close = expressionDelimiters.section(QLatin1Char(','), 1, 1);
        return open + QLatin1Char('<') + dataSetName + QStringLiteral(".\"") + dataField + QStringLiteral("\">") +
               close;
    }
    return text;
}
