/*
 * Maps band kinds to and from their stored names and manages the objects a band owns. Objects are
 * held as unique pointers; each one's owner is set to the band when it is added and cleared when
 * it is taken. Copying a band clones every object.
 */
#include "reports/ReportBand.h"

#include <algorithm>

namespace {
// The order must match ReportBand::Kind, since a kind's integer value indexes this array and an
// index found here is cast back to a kind.
const char *const kindNames[] = {"ReportTitle",  "ReportSummary", "PageHeader",  "PageFooter",  "ColumnHeader",
                                 "ColumnFooter", "MasterData",    "GroupHeader", "GroupFooter", "Child"};
constexpr int kindCount = 10;
} // namespace

QString bandKindName(ReportBand::Kind kind)
{
    return QString::fromLatin1(kindNames[static_cast<int>(kind)]);
}

ReportBand::Kind bandKindFromName(const QString &name, bool *ok)
{
    for (int i = 0; i < kindCount; ++i) {
        if (name.compare(QLatin1String(kindNames[i]), Qt::CaseInsensitive) == 0) {
            if (ok)
                *ok = true;
            return static_cast<ReportBand::Kind>(i);
        }
    }
    if (ok)
        *ok = false;
    // Unknown names fall back to MasterData; only ok tells the caller that the name was not found.
    return ReportBand::Kind::MasterData;
}

ReportBand::ReportBand(Kind kind, const QString &name) : name(name), bandKind(kind)
{
}

// The page pointer is not copied, so the copy belongs to no page until one takes it.
ReportBand::ReportBand(const ReportBand &other)
    : name(other.name), top(other.top), height(other.height), stretch(other.stretch), allowSplit(other.allowSplit),
      startNewPage(other.startNewPage), printOnFirstPage(other.printOnFirstPage), visible(other.visible),
      beforePrint(other.beforePrint), dataSetName(other.dataSetName), rowCount(other.rowCount), columns(other.columns),
      columnWidth(other.columnWidth), columnGap(other.columnGap), condition(other.condition),
      childBand(other.childBand), bandKind(other.bandKind)
{
    for (const auto &object : other.children)
        addObject(object->clone());
}

ReportObject *ReportBand::addObject(std::unique_ptr<ReportObject> object)
{
    object->owner = this;
    children.push_back(std::move(object));
    return children.back().get();
}

std::unique_ptr<ReportObject> ReportBand::takeObject(ReportObject *object)
{
    auto it = std::find_if(children.begin(), children.end(), [object](const auto &p) { return p.get() == object; });
    // A pointer that this band does not hold gives null and leaves the objects unchanged;
    // otherwise ownership passes to the caller.
    if (it == children.end())
        return nullptr;
    std::unique_ptr<ReportObject> taken = std::move(*it);
    children.erase(it);
    taken->owner = nullptr;
    return taken;
}

ReportObject *ReportBand::findObject(const QString &objectName) const
{
    for (const auto &object : children) {
        if (object->name.compare(objectName, Qt::CaseInsensitive) == 0)
            return object.get();
    }
    return nullptr;
}
