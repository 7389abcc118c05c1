#include "ui/common/ScreenPlaces.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace calvora {

void PlaceInMiddleOfScreen(QWidget& window, QSize size) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(size);
        return;
    }
    const QRect available = screen->availableGeometry();
    // A tenth of the screen is left for the frame, which is known only once the window is shown.
    size = size.boundedTo(available.size() * 9 / 10);
    window.resize(size);
    // A move places the frame's corner; an explicit place is one the window manager keeps.
    window.move(available.center() - QPoint(window.width() / 2, window.height() / 2));
}

} // namespace calvora
