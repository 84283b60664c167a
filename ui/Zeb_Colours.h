#pragma once

#include "core/Zeb_Colours.h"

#include <QColor>
#include <QPalette>

// The colour on screen. System colours take their colour from `palette`;
// clNone and clDefault give an invalid QColor (the widget keeps its own).
QColor ToQColor(TColor colour, const QPalette &palette);
