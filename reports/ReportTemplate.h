#pragma once

#include "reports/ReportPage.h"
#include "reports/ReportVariables.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The design of a report: pages with their bands and objects, the description
// lines, the script and the variables stored with the design.
class ReportTemplate {
public:
    ReportTemplate() = default;
    ReportTemplate(const ReportTemplate &other);
    ReportTemplate &operator=(const ReportTemplate &other);

    void clear();
    ReportPage *addPage(const QString &name = QString()); // "Page%d" when no name is given
    ReportPage *findPage(const QString &name) const;
    const std::vector<std::unique_ptr<ReportPage>> &pages() const { return children; }
    ReportBand *findBand(const QString &name) const;
    ReportObject *findObject(const QString &name) const;
    // A name not used by any page, band or object: prefix followed by a number.
    QString uniqueName(const QString &prefix) const;

    QString description; // lines
    QString script;      // JavaScript run before the report is prepared
    ReportVariables variables;
    // Defaults for numbers written without a display format.
    QChar decimalSeparator = QLatin1Char(',');

private:
    std::vector<std::unique_ptr<ReportPage>> children;
};
