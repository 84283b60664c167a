#pragma once

#include "reports/PreparedReport.h"
#include "reports/ReportTypes.h"

#include <QVector>

// One printed instance of a band: its items relative to the band's top left.
struct BandInstance {
    double height = 0;
    QVector<PreparedItem> items;
};

// An item as laid out from its object, before shifting.
struct LaidOutItem {
    PreparedItem item;
    double designTop = 0;    // the object's top in the design
    double designBottom = 0; // the object's bottom in the design
    ShiftMode shift = ShiftMode::Never;
    StretchMode stretch = StretchMode::None;
};

// Moves objects down by the growth of the objects above them (all objects
// above for ShiftMode::Always, horizontally overlapping ones for
// WhenOverlapped), gives MaxHeight objects the band's height and returns the
// band: at least its design height, taller when `stretch` and objects grew.
BandInstance arrangeBand(QVector<LaidOutItem> items, double designHeight, bool stretch);

// Splits a band instance at `available` pixels: what fits stays in the
// first part; text crossing the edge is split between lines; other items
// crossing it move to the second part, whose coordinates start at 0.
struct BandSplit {
    BandInstance head;
    BandInstance tail;
};
BandSplit splitBand(const BandInstance &band, double available, const QVector<ReportFont> &fonts);
