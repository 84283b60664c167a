/*
 * Keeps one process-wide map from tab number to frame factory, filled with this library's frames
 * the first time any function here touches it. RegisterTabFrame edits the map, HasTabFrame asks
 * it, and CreateTabFrame looks a number up and runs its factory on the given page.
 */
#include "domain/ui/Kalvo_TabFrames.h"

#include "domain/ui/Kalvo_LAAdressenFrame.h"
#include "domain/ui/Kalvo_LALagerFrame.h"
#include "domain/ui/Kalvo_LAOpListeFrame.h"
#include "domain/ui/Kalvo_LAVerkaufFrame.h"
#include "domain/ui/Kalvo_StammdatenFrame.h"

#include <QWidget>
#include <map>

namespace {

// The frames of this library, one line per tab in tab-number order.
std::map<int, TKalvoTabFrameFactory> BusinessTabFrames()
{
    std::map<int, TKalvoTabFrameFactory> frames;
    frames[30] = &TKalvo_LAAdressenFrame::CreateTabFrame;
    frames[40] = &TKalvo_LALagerFrame::CreateTabFrame;
    frames[50] = &TKalvo_FesttexteFrame::CreateTabFrame;
    frames[60] = &TKalvo_StammdatenFrame::CreateTabFrame;
    frames[80] = &TKalvo_LAOpListeFrame::CreateTabFrame;
    frames[90] = &TKalvo_LAVerkaufFrame::CreateTabFrame;
    return frames;
}

std::map<int, TKalvoTabFrameFactory> &registry()
{
    // A function-local static, so the seeding runs once, on the first call, whichever of the three
    // public functions comes first.
    static std::map<int, TKalvoTabFrameFactory> factories = BusinessTabFrames();
    return factories;
}

} // namespace

TKalvoTabFrameFactory RegisterTabFrame(int tabNumber, TKalvoTabFrameFactory factory)
{
    TKalvoTabFrameFactory replaced;
    const auto found = registry().find(tabNumber);
    if (found != registry().end()) {
        replaced = std::move(found->second);
        // Erased before the emplace below, since emplace leaves an existing key's value untouched;
        // with an empty factory the number simply stays removed.
        registry().erase(found);
    }
    if (factory)
        registry().emplace(tabNumber, std::move(factory));
    return replaced;
}

bool HasTabFrame(int tabNumber)
{
    return registry().count(tabNumber) > 0;
}

QWidget *CreateTabFrame(int tabNumber, QWidget *page, const QString &caption, const QString &tableName)
{
    const auto found = registry().find(tabNumber);
    if (found == registry().end())
        return nullptr;
    // A copy: the factory may register another frame meanwhile.
    const TKalvoTabFrameFactory factory = found->second;
    return factory(page, caption, tableName);
}
