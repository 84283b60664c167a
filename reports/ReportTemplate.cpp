/*
 * Holds a report design as owned pages and copies it deeply, duplicating every page through
 * ReportPage's copy constructor; lookups walk the pages in order and the first match wins.
 */
#include "reports/ReportTemplate.h"

ReportTemplate::ReportTemplate(const ReportTemplate &other)
    : description(other.description), script(other.script), variables(other.variables),
      decimalSeparator(other.decimalSeparator)
{
    for (const auto &page : other.children)
        children.push_back(std::make_unique<ReportPage>(*page));
}

ReportTemplate &ReportTemplate::operator=(const ReportTemplate &other)
{
    if (this == &other)
        return *this;
    // Pages are copied into a temporary first, so a failing copy leaves this template's pages
    // untouched.
    ReportTemplate copy(other);
    children = std::move(copy.children);
    description = other.description;
    script = other.script;
    variables = other.variables;
    decimalSeparator = other.decimalSeparator;
    return *this;
}

void ReportTemplate::clear()
{
    children.clear();
    description.clear();
    script.clear();
    variables.clear();
    // clear restores the default separator, a comma.
    decimalSeparator = QLatin1Char(',');
}

ReportPage *ReportTemplate::addPage(const QString &name)
{
    // Only an empty name is replaced; a given name is used even when another page already has it.
    const QString pageName = name.isEmpty() ? uniqueName(QStringLiteral("Page")) : name;
    children.push_back(std::make_unique<ReportPage>(pageName));
    return children.back().get();
}

ReportPage *ReportTemplate::findPage(const QString &name) const
{
    for (const auto &page : children) {
        if (page->name.compare(name, Qt::CaseInsensitive) == 0)
            return page.get();
    }
    return nullptr;
}

ReportBand *ReportTemplate::findBand(const QString &name) const
{
    for (const auto &page : children) {
        if (ReportBand *band = page->findBand(name))
            return band;
    }
    return nullptr;
}

ReportObject *ReportTemplate::findObject(const QString &name) const
{
    for (const auto &page : children) {
        for (const auto &band : page->bands()) {
            if (ReportObject *object = band->findObject(name))
                return object;
        }
    }
    return nullptr;
}

QString ReportTemplate::uniqueName(const QString &prefix) const
{
    // Counts up from 1 and checks pages, bands and objects: with Page1 and Page2 taken, addPage
    // gets Page3.
    for (int number = 1;; ++number) {
        const QString candidate = prefix + QString::number(number);
        if (!findPage(candidate) && !findBand(candidate) && !findObject(candidate))
            return candidate;
    }
}
