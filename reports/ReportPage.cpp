/*
 * Holds a page's bands as owned pointers, with lookups by name and by kind, and keeps paper size
 * and orientation consistent. Adding a band sets its owner to this page and taking it out clears
 * the owner. The copy constructor copies each band through addBand, so the copies point to the new
 * page.
 */
#include "reports/ReportPage.h"

#include "reports/ReportUnits.h"

#include <algorithm>

ReportPage::ReportPage(const QString &name) : name(name)
{
}

ReportPage::ReportPage(const ReportPage &other)
    : name(other.name), leftMargin(other.leftMargin), topMargin(other.topMargin), rightMargin(other.rightMargin),
      bottomMargin(other.bottomMargin), columns(other.columns), columnWidth(other.columnWidth), visible(other.visible),
      width(other.width), height(other.height), pageOrientation(other.pageOrientation)
{
    for (const auto &band : other.children)
        addBand(std::make_unique<ReportBand>(*band));
}

ReportBand *ReportPage::addBand(std::unique_ptr<ReportBand> band)
{
    band->owner = this;
    children.push_back(std::move(band));
    return children.back().get();
}

std::unique_ptr<ReportBand> ReportPage::takeBand(ReportBand *band)
{
    // A band that is not on this page gives null; otherwise the caller takes ownership of the
    // removed band.
    auto it = std::find_if(children.begin(), children.end(), [band](const auto &p) { return p.get() == band; });
    if (it == children.end())
        return nullptr;
    std::unique_ptr<ReportBand> taken = std::move(*it);
    children.erase(it);
    taken->owner = nullptr;
    return taken;
}

ReportBand *ReportPage::findBand(const QString &bandName) const
{
    for (const auto &band : children) {
        if (band->name.compare(bandName, Qt::CaseInsensitive) == 0)
            return band.get();
    }
    return nullptr;
}

std::vector<ReportBand *> ReportPage::bandsOfKind(ReportBand::Kind kind) const
{
    std::vector<ReportBand *> result;
    for (const auto &band : children) {
        if (band->kind() == kind)
            result.push_back(band.get());
    }
    // The sort is stable, so bands at the same top keep the order in which they were added.
    std::stable_sort(result.begin(), result.end(), [](ReportBand *a, ReportBand *b) { return a->top < b->top; });
    return result;
}

ReportBand *ReportPage::firstBandOfKind(ReportBand::Kind kind) const
{
    const auto list = bandsOfKind(kind);
    return list.empty() ? nullptr : list.front();
}

void ReportPage::setOrientation(Orientation value)
{
    pageOrientation = value;
    const bool landscape = value == Orientation::Landscape;
    // Width and height are swapped only when they disagree with the new orientation: 210 by 297
    // set to Landscape becomes 297 by 210, and a square page stays unchanged.
    if ((landscape && width < height) || (!landscape && width > height))
        std::swap(width, height);
}

void ReportPage::setPaperSize(double widthMm, double heightMm)
{
    width = widthMm;
    height = heightMm;
    // The orientation follows from the sizes, and equal sides count as portrait.
    pageOrientation = width > height ? Orientation::Landscape : Orientation::Portrait;
}

double ReportPage::printableWidthPx() const
{
    // The margins are subtracted in millimetres before the single conversion to pixels.
    return ReportUnits::mmToPx(width - leftMargin - rightMargin);
}
