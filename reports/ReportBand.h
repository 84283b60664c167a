#pragma once

#include "reports/ReportObject.h"

#include <QString>
#include <memory>
#include <vector>

class ReportPage;

class ReportBand {
public:
    enum class Kind {
        ReportTitle,
        ReportSummary,
        PageHeader,
        PageFooter,
        ColumnHeader,
        ColumnFooter,
        MasterData,
        GroupHeader,
        GroupFooter,
        Child
    };

    ReportBand(Kind kind, const QString &name);
    ReportBand(const ReportBand &other); // copies the objects too; belongs to no page
    ReportBand &operator=(const ReportBand &) = delete;

    Kind kind() const { return bandKind; }
    ReportPage *page() const { return owner; }

    ReportObject *addObject(std::unique_ptr<ReportObject> object);
    std::unique_ptr<ReportObject> takeObject(ReportObject *object);
    ReportObject *findObject(const QString &objectName) const; // case-insensitive
    const std::vector<std::unique_ptr<ReportObject>> &objects() const { return children; }

    QString name;
    double top = 0;
    double height = 0;
    bool stretch = false;
    bool allowSplit = false;      // a band taller than the space left continues on the next page
    bool startNewPage = false;    // begins a new page before it is printed (not on an empty page)
    bool printOnFirstPage = true; // page header and footer
    bool visible = true;
    QString beforePrint;
    // Master data: the data set's user name; without one the band prints rowCount times.
    QString dataSetName;
    int rowCount = 1;
    // Master data: records side by side across the band (label sheets).
    int columns = 1;
    double columnWidth = 0; // pixels; 0: the band's width divided by the columns
    double columnGap = 0;   // pixels
    // Group header: a new group begins when the condition's value changes.
    QString condition;
    // The band printed right after this one (a Child band).
    QString childBand;

private:
    friend class ReportPage;
    Kind bandKind;
    ReportPage *owner = nullptr;
    std::vector<std::unique_ptr<ReportObject>> children;
};

QString bandKindName(ReportBand::Kind kind);
ReportBand::Kind bandKindFromName(const QString &name, bool *ok = nullptr);
