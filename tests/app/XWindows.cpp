#include "XWindows.h"

#include <X11/Xlib.h>

namespace calvora::test {

bool AskWindowToClose(const QString& display, unsigned long window) {
    ::Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d)
        return false;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return true;
}

} // namespace calvora::test
