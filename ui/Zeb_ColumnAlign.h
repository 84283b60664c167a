#pragma once

#include "core/Zeb_ColumnLayout.h"

#include <Qt>

// Where a column's cells and caption stand, for the grid and the list view.
inline Qt::Alignment ToQtAlignment(TColumnAlign align)
{
    switch (align) {
    case TColumnAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TColumnAlign::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
