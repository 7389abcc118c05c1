#include "XWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

int FirstRowOfColour(const QString& display, unsigned long window, int x, unsigned long rgb) {
    ::Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d)
        return -1;
    int row = -1;
    XWindowAttributes a = {};
    if (XGetWindowAttributes(d, window, &a) && x >= 0 && x < a.width) {
        if (XImage* column = XGetImage(d, window, x, 0, 1, unsigned(a.height), AllPlanes, ZPixmap)) {
            for (int y = 0; y < a.height && row < 0; ++y)
                if ((XGetPixel(column, 0, y) & 0xFFFFFF) == rgb)
                    row = y;
            XDestroyImage(column);
        }
    }
    XCloseDisplay(d);
    return row;
}

} // namespace calvora::test
