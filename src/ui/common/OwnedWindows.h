#pragma once
// Windows that open by themselves over another window (at start, or when another closes): each
// stays above its owner and leaves the owner's title bar and menus in sight.
#include <QRect>

class QWidget;

namespace calvora {

// The part of `owner` on the screen that its title bar, menu bar and top tool bars take: all of a
// main window above its central widget.
QRect TitleAndMenuBand(const QWidget& owner);

// Makes `window` (already shown) a dialog of `owner`, so that a click on the owner does not bury
// it, and shows it again where it hides no title or menu of the owner: where it was when that was
// clear of them, else below them, beside the owner or above it, on the owner's screen. Events run
// first, while the owner comes to stand: false when either window closed or went meanwhile, and
// then nothing is done (and neither may be touched before it is looked at again).
bool KeepAboveOwner(QWidget& window, QWidget& owner);

// Raises `window` and makes it the active window, so that Return and Escape reach it.
void BringToFront(QWidget& window);

} // namespace calvora
