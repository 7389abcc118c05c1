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

namespace {

enum class NoRoom { AgainstTheEdge, OverTheNeighbour };

void placeBeside(QWidget& window, const QWidget& neighbour, NoRoom noRoom) {
    const QRect next = neighbour.frameGeometry();
    const QScreen* screen = neighbour.screen() ? neighbour.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.move(next.right() + 1, next.top());
        return;
    }
    const QRect available = screen->availableGeometry();
    QSize frame = window.frameGeometry().size();
    // A window not shown yet has no frame to measure: it gets one like its neighbour's.
    if (frame == window.size())
        frame += neighbour.frameGeometry().size() - neighbour.size();
    const int right = qMax(0, available.right() - next.right());
    const int left = qMax(0, next.left() - available.left());
    const bool toRight = right >= frame.width() || right >= left;
    const int room = toRight ? right : left;
    // Narrowed no further than the window's own least width: a fixed window not at all.
    const int leastWidth = qMax(window.minimumWidth(), window.minimumSizeHint().width());
    if (room < frame.width() && room >= frame.width() - (window.width() - leastWidth)) {
        window.resize(window.width() - (frame.width() - room), window.height());
        frame.setWidth(room);
    }
    int x = toRight ? qMin(next.right() + 1, available.right() + 1 - frame.width())
                    : qMax(next.left() - frame.width(), available.left());
    if (room < frame.width() && noRoom == NoRoom::OverTheNeighbour)
        x = qBound(available.left(), next.center().x() - frame.width() / 2,
                   qMax(available.left(), available.right() + 1 - frame.width()));
    const int y = qMax(available.top(), qMin(next.top(), available.bottom() + 1 - frame.height()));
    window.move(x, y);
}

} // namespace

void PlaceBeside(QWidget& window, const QWidget& neighbour) {
    placeBeside(window, neighbour, NoRoom::AgainstTheEdge);
}

void PlaceBesideOrOver(QWidget& window, const QWidget& neighbour) {
    placeBeside(window, neighbour, NoRoom::OverTheNeighbour);
}

} // namespace calvora
