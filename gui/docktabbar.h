#pragma once

// The bar of the docks tabbed with a dock, as the main window lays it out.

#include <Qt>

class QDockWidget;
class QMainWindow;

// What a dock's part of its area holds beyond the dock across `orientation`:
// the bar of the docks tabbed with it where it lies that way (above or below
// them across Qt::Vertical, beside them across Qt::Horizontal); none for a
// dock alone.
int dockTabBarExtent(const QMainWindow *window, QDockWidget *dock, Qt::Orientation orientation);
