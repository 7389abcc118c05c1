#include "ui/common/OwnedWindows.h"
#include "base/Timer.h"

#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace calvora {

QRect TitleAndMenuBand(const QWidget& owner) {
    const QRect frame = owner.frameGeometry();
    int bottom = owner.geometry().top() - 1;
    // A main window's menu bar and top tool bars stand above its central widget.
    const auto* main = qobject_cast<const QMainWindow*>(&owner);
    if (const QWidget* central = main ? main->centralWidget() : nullptr; central && central->isVisible())
        bottom = central->mapToGlobal(QPoint(0, 0)).y() - 1;
    return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), qMax(bottom, frame.top())));
}

bool KeepAboveOwner(QWidget& window, QWidget& owner) {
    // An owner just shown is placed by the window manager a moment later: its title and menus
    // are measured where they come to stand (waiting a second at most). Either window may close
    // meanwhile, and one that deletes itself on close goes: a window closed is left closed.
    const QPointer<QWidget> placed(&window);
    const QPointer<QWidget> over(&owner);
    Clock::advanceUntil(
        [&over] { return !over || (over->windowHandle() && over->windowHandle()->isExposed()); }, 1000);
    if (!placed || !over || !window.isVisible() || !owner.isVisible())
        return false;
    // The frame the window manager gave the window is measured before it goes: reparented, the
    // window is made anew.
    const QRect before = window.frameGeometry();
    if (window.parentWidget() != &owner)
        window.setParent(&owner, window.windowFlags());
    const QRect band = TitleAndMenuBand(owner);
    const QRect ownerFrame = owner.frameGeometry();
    const QRect screen = owner.screen() ? owner.screen()->availableGeometry() : QRect();
    const QSize size = before.size();
    const int across = ownerFrame.center().x() - size.width() / 2;
    const QPoint candidates[] = {
        before.topLeft(),
        {across, band.bottom() + 1},
        {ownerFrame.right() + 1, ownerFrame.top()},
        {ownerFrame.left() - size.width(), ownerFrame.top()},
        {across, ownerFrame.top() - size.height()},
    };
    QPoint place = candidates[1];
    for (const QPoint& candidate : candidates) {
        const QRect rect(candidate, size);
        if (!rect.intersects(band) && (screen.isEmpty() || screen.contains(rect))) {
            place = candidate;
            break;
        }
    }
    // A move places the frame's corner; Qt keeps the place also for a window not shown yet.
    window.move(place);
    window.show();
    return true;
}

void BringToFront(QWidget& window) {
    window.raise();
    window.activateWindow();
}

} // namespace calvora
