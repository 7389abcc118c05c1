#pragma once
// Where a window that the program places itself opens on the screen.
#include <QSize>

class QWidget;

namespace calvora {

// Sizes `window` (not shown yet) to `size`, less where the screen is smaller, and places it in the
// middle of its screen, whole with its frame. Left to the window manager, it could be put clear of
// the windows that opened before it, with its foot off the screen.
void PlaceInMiddleOfScreen(QWidget& window, QSize size);

// Places `window` beside `neighbour`, both whole with their frames: to its right where the screen
// has room, else to its left. Where neither side holds it, on the side with more room: narrowed to
// that room where the room holds the window's own least width, else against the screen's edge, over
// part of the neighbour. Its top is the neighbour's, raised as far as the screen's foot asks.
void PlaceBeside(QWidget& window, const QWidget& neighbour);

// The same where the room beside `neighbour` holds the window, narrowed at most to its least width;
// where it does not, across the neighbour's middle (as far aside as the screen's edges ask), so that
// the whole window shows rather than a strip of it at the screen's edge.
void PlaceBesideOrOver(QWidget& window, const QWidget& neighbour);

} // namespace calvora
