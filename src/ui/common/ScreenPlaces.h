#pragma once
// Where a window that the program places itself opens on the screen.
#include <QSize>

class QWidget;

namespace calvora {

// Sizes `window` (not shown yet) to `size`, less where the screen is smaller, and places it in the
// middle of its screen, whole with its frame. Left to the window manager, it could be put clear of
// the windows that opened before it, with its foot off the screen.
void PlaceInMiddleOfScreen(QWidget& window, QSize size);

// Places `window` beside `neighbour` (both whole with their frames), covering none of it: to its
// right where the screen has room, else to its left; where neither side holds it, on the side with
// more room, narrowed to that room where the room holds the window's own least width, else against
// the screen's edge. Its top is the neighbour's, raised as far as the screen's foot asks.
void PlaceBeside(QWidget& window, const QWidget& neighbour);

// The same where the screen has room beside `neighbour` (its least width counts); where it has not,
// over the neighbour's
// middle (and as far aside as the screen's edges ask), so that the whole window shows there rather
// than a strip of it at the screen's edge.
void PlaceBesideOrOver(QWidget& window, const QWidget& neighbour);

} // namespace calvora
