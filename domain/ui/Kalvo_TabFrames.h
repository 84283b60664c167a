#pragma once

#include <QString>
#include <functional>

class QWidget;

// The business frame of a main tab, chosen by the tab's number (30 Adressen,
// 40 Lager, 50 FestTexte, 60 Stammdaten, 80 OP-Liste, 90 Verkauf). The main
// window asks here for the frame of every tab it creates; a number without a
// frame keeps the generic mask.
//
// This interface stays as it is, since the frame units register against it:
// - TKalvoTabFrameFactory makes the frame on the tab's page; the frame opens
//   its tables, initialises itself and answers under the tab's caption. It
//   returns nullptr when it cannot be made (a table is missing), and the page
//   then keeps the generic mask.
// - RegisterTabFrame(number, factory) registers or replaces the factory of a
//   number and gives back the one it replaced; an empty factory removes it.
// - CreateTabFrame(number, page, caption, tableName) makes the frame, or
//   gives nullptr when no factory is registered or the factory failed.
//
// The frames of this library are listed in BusinessTabFrames of the unit
// (one line per tab, in tab-number order) and registered before the first
// look-up.
using TKalvoTabFrameFactory = std::function<QWidget *(QWidget *page, const QString &caption, const QString &tableName)>;

TKalvoTabFrameFactory RegisterTabFrame(int tabNumber, TKalvoTabFrameFactory factory);
bool HasTabFrame(int tabNumber);
QWidget *CreateTabFrame(int tabNumber, QWidget *page, const QString &caption, const QString &tableName);
