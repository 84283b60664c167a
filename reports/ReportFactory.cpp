/*
 * Creates bands and objects in code and gives each one with an empty name the first free
 * prefix-plus-number name on its page. The new item is handed to the page or band, which keeps
 * ownership and returns the stored pointer. objectNamePrefix and newReportObject map each object
 * kind to its name prefix or to a default instance.
 */
#include "reports/ReportFactory.h"

#include "reports/ReportBarcode.h"
#include "reports/ReportLine.h"
#include "reports/ReportPage.h"
#include "reports/ReportPicture.h"
#include "reports/ReportRectangle.h"
#include "reports/ReportText.h"

namespace {
// A name counts as taken when it matches the page's own name, any band's name (both ignoring
// case), or anything a band's findObject finds for it. A null page has no names taken, so the
// first candidate wins.
bool nameUsed(const ReportPage *page, const QString &name)
{
    if (!page)
        return false;
    for (const auto &band : page->bands()) {
        if (band->name.compare(name, Qt::CaseInsensitive) == 0 || band->findObject(name))
            return true;
    }
    return page->name.compare(name, Qt::CaseInsensitive) == 0;
}

QString freeName(const ReportPage *page, const QString &prefix)
{
    // Counting starts at 1 and has no upper bound, and each candidate scans every band again. For
    // example, with Memo1 and Memo2 taken, the third check returns Memo3.
    for (int number = 1;; ++number) {
        const QString candidate = prefix + QString::number(number);
        if (!nameUsed(page, candidate))
            return candidate;
    }
}

} // namespace

ReportBand *createBand(ReportPage *page, ReportBand::Kind kind, double top, double height, bool stretch,
                       const QString &name)
{
    // The name is chosen before the band is added to the page, so the new band never counts
    // against its own name; the kind name from bandKindName serves as the prefix.
    auto band = std::make_unique<ReportBand>(kind, name.isEmpty() ? freeName(page, bandKindName(kind)) : name);
    band->top = top;
    band->height = height;
    band->stretch = stretch;
    // addBand sets the band's owner to the page and keeps it; the returned pointer stays valid
    // while the page holds the band.
    return page->addBand(std::move(band));
}

ReportText *createText(ReportBand *band, const QRectF &bounds, const QString &text, const QString &name)
{
    auto object = std::make_unique<ReportText>();
    // The search runs over band->page(), so the name is unique across all bands of that page, not
    // only this band.
    object->name = name.isEmpty() ? freeName(band->page(), QStringLiteral("Memo")) : name;
    object->setBounds(bounds);
    object->text = text;
    // addObject returns the base pointer; casting it back is valid because the object added was
    // created as a ReportText.
    return static_cast<ReportText *>(band->addObject(std::move(object)));
}

ReportPicture *createPicture(ReportBand *band, const QRectF &bounds, const QString &name)
{
    auto object = std::make_unique<ReportPicture>();
    object->name = name.isEmpty() ? freeName(band->page(), QStringLiteral("Picture")) : name;
    object->setBounds(bounds);
    return static_cast<ReportPicture *>(band->addObject(std::move(object)));
}

ReportObject *cloneObject(const ReportObject &sample, ReportBand *band, const QString &name)
{
    // The sample is still on its band while the new name is chosen, so cloning onto the sample's
    // own band never reuses the sample's name.
    std::unique_ptr<ReportObject> copy = sample.clone();
    copy->name = name.isEmpty() ? freeName(band->page(), objectNamePrefix(sample.kind())) : name;
    return band->addObject(std::move(copy));
}

QString objectNamePrefix(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("Memo");
    case ReportObject::Kind::Picture:
        return QStringLiteral("Picture");
    case ReportObject::Kind::Line:
        return QStringLiteral("Line");
    case ReportObject::Kind::Rectangle:
        return QStringLiteral("Shape");
    case ReportObject::Kind::Barcode:
        return QStringLiteral("Barcode");
    }
    // Reached only for a value outside the listed kinds, such as an enum converted from an unknown
    // number.
    return QStringLiteral("Object");
}

std::unique_ptr<ReportObject> newReportObject(ReportObject::Kind kind)
{
    switch (kind) {
    case ReportObject::Kind::Text:
        return std::make_unique<ReportText>();
    case ReportObject::Kind::Picture:
        return std::make_unique<ReportPicture>();
    case ReportObject::Kind::Line:
        return std::make_unique<ReportLine>();
    case ReportObject::Kind::Rectangle:
        return std::make_unique<ReportRectangle>();
    case ReportObject::Kind::Barcode:
        return std::make_unique<ReportBarcode>();
    }
    return nullptr;
}
