#pragma once
// One way to install a rule the program keeps for every window.
#include <QObject>

class QDialog;
class QEvent;

namespace calvora {

// A rule for every window the application shows: while it lives, it is told each event of every
// object before the object itself (an event filter of the application) and lets the event pass,
// unless its eventFilter() takes it. A rule derives from this and overrides eventFilter() alone;
// `DialogRules` makes each one.
class WindowRule : public QObject {
public:
    ~WindowRule() override;
    WindowRule(const WindowRule&) = delete;
    WindowRule& operator=(const WindowRule&) = delete;

protected:
    WindowRule();

    // The dialog that `event` shows as a window, before it is mapped and before its own show
    // handling; null for any other event or object.
    static QDialog* dialogShown(QObject* watched, const QEvent* event);
};

} // namespace calvora
