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
// more room, narrowed to that room. Its top is the neighbour's, raised as far as the screen's foot
// asks.
void PlaceBeside(QWidget& window, const QWidget& neighbour);

} // namespace calvora
