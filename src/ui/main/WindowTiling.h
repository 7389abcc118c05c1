#pragma once
// Where the Window menu's tiling puts the windows of the main window's window area.
#include <QList>
#include <QRect>
#include <QSize>

namespace calvora {

// The places of windows with the given minimum sizes in an area of size `area`: side by side
// (Qt::Vertical) or one above the other (Qt::Horizontal), in order, sharing the area evenly. A
// window never gets less than its minimum size; where the windows do not fit so, they overlap in
// order, each at least `stride` (a title bar's height) after the one before and, side by side, a
// stride lower, so that every window's whole title bar still shows. What goes past the area's far
// edge is reached by scrolling.
QList<QRect> TiledWindowPlaces(const QSize& area, const QList<QSize>& minimums, Qt::Orientation orientation,
                               int stride);

} // namespace calvora
