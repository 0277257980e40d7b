#pragma once

// Display settings shared by the process-list views and their rows.

#include <QMetaType>

// How a row shows its items: in the automatic mode a row of many items is
// summarised, else its items are drawn as boxes. The same numbers name the
// effective view of a row (1 detailed, 2 summary).
enum GroupDisplayView
{
    AutomaticView = 0,
    DetailedView = 1,
    SummaryView = 2
};

// The shape of an item's box in the detailed view.
enum PListItemShape
{
    EllipseShape = 0,
    RectangleShape = 1
};

Q_DECLARE_METATYPE(GroupDisplayView)
Q_DECLARE_METATYPE(PListItemShape)
