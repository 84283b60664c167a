/*
 * Lays out printed band instances and splits them at a page edge. arrangeBand takes items already
 * sized from their objects and moves each one down by the growth of items that lay above it in the
 * design. It then optionally stretches the band down to its lowest item and extends MaxHeight
 * items to that height. splitBand cuts a band at a given height. Items above the edge stay, items
 * below it move up into a second part, text crossing the edge is divided between lines, and other
 * crossing items move whole. Items below a divided text are then pushed down by the extra room the
 * text needs.
 */
#include "reports/BandLayout.h"

#include "reports/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
// Tolerance in pixels, so edges that touch within rounding count as touching rather than
// overlapping.
constexpr double epsilon = 0.01;

// True only when the two horizontal spans share more than epsilon; edges that merely meet do not
// overlap.
bool overlapsHorizontally(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() - epsilon && b.left() < a.right() - epsilon;
}
} // namespace

BandInstance arrangeBand(QVector<LaidOutItem> items, double designHeight, bool stretch)
{
    // Items are visited in design-top order through an index list, so items itself keeps its input
    // order for the output. stable_sort keeps items with equal tops in input order.
    std::vector<int> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&items](int a, int b) { return items[a].designTop < items[b].designTop; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        LaidOutItem &current = items[order[i]];
        if (current.shift == ShiftMode::Never)
            continue;
        double shift = 0;
        // Only items visited earlier are considered. One counts as above when its design bottom is
        // no lower than this item's design top.
        for (std::size_t j = 0; j < i; ++j) {
            const LaidOutItem &above = items[order[j]];
            if (above.designBottom > current.designTop + epsilon)
                continue;
            if (current.shift == ShiftMode::WhenOverlapped && !overlapsHorizontally(above.item.rect, current.item.rect))
                continue;
            // An item's growth is its laid-out bottom minus its design bottom. That bottom already
            // includes the item's own shift, so shifts chain: if an item grows by 10, the item
            // under it moves by 10, and an item under that one moves by at least 10.
            shift = std::max(shift, above.item.rect.bottom() - above.designBottom);
        }
        // Negative growth, from a shrunk item, never moves anything up.
        if (shift > 0)
            current.item.rect.translate(0, shift);
    }
    BandInstance band;
    band.height = designHeight;
    // Without stretch, the band keeps its design height even when items reach beyond it.
    if (stretch) {
        for (const LaidOutItem &laid : items)
            band.height = std::max(band.height, laid.item.rect.bottom());
    }
    band.items.reserve(items.size());
    for (LaidOutItem &laid : items) {
        // MaxHeight items are extended only when the band stretches, and an item that already
        // reaches lower is never shortened.
        if (laid.stretch == StretchMode::MaxHeight && stretch)
            laid.item.rect.setBottom(std::max(laid.item.rect.bottom(), band.height));
        band.items.append(laid.item);
    }
    return band;
}

BandSplit splitBand(const BandInstance &band, double available, const QVector<ReportFont> &fonts)
{
    BandSplit split;
    // The first part always takes exactly the available height, even when its items end higher.
    split.head.height = available;
    // The starting tail height is the part of the band below the edge. For a 100-high band split
    // at 70 it is 30, and it is never negative.
    double tailBottom = std::max(0.0, band.height - available);
    // A split text may need more room below the edge than it had in the
    // band (its last line on the first part left a gap); what lay below it
    // moves down by as much.
    struct Growth {
        double designBottom;
        double extra;
    };
    QVector<Growth> growths;
    QVector<QPair<int, double>> movedTops; // tail item, its top in the band
    for (const PreparedItem &item : band.items) {
        // Items ending at the edge, within epsilon, stay in the first part. Items starting at or
        // below the edge move up by available and keep their gaps to one another.
        if (item.rect.bottom() <= available + epsilon) {
            split.head.items.append(item);
            continue;
        }
        if (item.rect.top() >= available - epsilon) {
            PreparedItem moved = item;
            moved.rect.translate(0, -available);
            // Records the item's original top, so that it can later be pushed below any text that
            // grew.
            movedTops.append({static_cast<int>(split.tail.items.size()), item.rect.top()});
            split.tail.items.append(moved);
            continue;
        }
        if (item.kind == PreparedItem::Kind::Text && !item.text.isEmpty()) {
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            const double lineHeight = TextLayout::lineHeight(fonts.value(item.font));
            const double pitch = lineHeight + item.lineSpacing;
            // room is the height from the top of the text, after its gap, down to the edge. The
            // last line needs no spacing after it, which is why lineSpacing is added before
            // dividing. Example: top 50, edge 100, gapY 2, line height 12, spacing 3 give a room
            // of 48, and (48 + 3) / 15 = 3.4, so 3 lines stay.
            const double room = available - item.rect.top() - item.gapY;
            const int fit = std::clamp(static_cast<int>(std::floor((room + item.lineSpacing + epsilon) / pitch)), 0,
                                       static_cast<int>(lines.size()));
            // With fit 0, nothing of the text stays in the first part.
            if (fit > 0) {
                PreparedItem first = item;
                first.text = lines.mid(0, fit).join(QLatin1Char('\n'));
                // paragraphEnds is split at the same index, fit, as the lines.
                first.paragraphEnds = item.paragraphEnds.left(fit);
                first.rect.setBottom(available);
                split.head.items.append(first);
            }
            if (fit < lines.size()) {
                PreparedItem rest = item;
                rest.text = lines.mid(fit).join(QLatin1Char('\n'));
                rest.paragraphEnds = item.paragraphEnds.mid(fit);
                const int restLines = static_cast<int>(lines.size()) - fit;
                // Height the remaining lines need: their line heights, the spacing between them
                // and gapY above and below. For example, 4 lines of 12 with spacing 3 and gapY 2
                // give 48 + 9 + 4 = 61.
                const double restHeight = restLines * lineHeight + (restLines - 1) * item.lineSpacing + 2 * item.gapY;
                rest.rect = QRectF(item.rect.left(), 0, item.rect.width(),
                                   std::max(restHeight, item.rect.bottom() - available));
                // extra is how much taller the rest is than the part of the item that crossed the
                // edge. Items moved from below the edge whose design top lies at or below this
                // item's bottom move down by it.
                growths.append({item.rect.bottom(), rest.rect.bottom() - (item.rect.bottom() - available)});
                tailBottom = std::max(tailBottom, rest.rect.bottom());
                split.tail.items.append(rest);
            }
            continue;
        }
        // Non-text items, and texts with an empty string, that cross the edge move whole to the
        // top of the second part.
        PreparedItem moved = item;
        moved.rect.moveTop(0);
        tailBottom = std::max(tailBottom, moved.rect.bottom());
        split.tail.items.append(moved);
    }
    // Each item moved from below the edge takes the largest growth among split texts ending at or
    // above its top. Rests of split texts and items moved whole across the edge are not shifted
    // here.
    for (const auto &[index, designTop] : movedTops) {
        double extra = 0;
        for (const Growth &growth : growths) {
            if (growth.designBottom <= designTop + epsilon)
                extra = std::max(extra, growth.extra);
        }
        PreparedItem &moved = split.tail.items[index];
        moved.rect.translate(0, extra);
        tailBottom = std::max(tailBottom, moved.rect.bottom());
    }
    // An empty second part has height 0, even when the band reached beyond the edge.
    split.tail.height = split.tail.items.isEmpty() ? 0 : tailBottom;
    return split;
}
