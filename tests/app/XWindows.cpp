/*
 * Opens a fresh connection to the named X display for each request and closes it before returning,
 * so no state is shared between calls and the tests never include the X headers. The free
 * functions each do one thing: send a window the close request a window manager would, read back
 * pixels a window shows, or fetch the CLIPBOARD text. SelectionOwner is the exception: it keeps a
 * connection and a never-mapped 1x1 window for its whole life, claims PRIMARY in the constructor,
 * and answers requests on a background thread until the destructor stops and joins it. EventComes
 * lets both that thread and ClipboardText wait for events without blocking forever.
 */
#include "XWindows.h"

#include <QElapsedTimer>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <atomic>
#include <poll.h>
#include <thread>

namespace calvora::test {

namespace {

// Waits up to `ms` for the connection to have an event to read.
bool EventComes(::Display* d, int ms) {
    // Xlib may already hold events it read off the socket, which poll cannot see, so the queue is
    // checked first.
    if (XPending(d))
        return true;
    pollfd connection = {ConnectionNumber(d), POLLIN, 0};
    // Readable data need not make a whole event, so XPending is asked again before answering yes.
    return poll(&connection, 1, ms) > 0 && XPending(d);
}

} // namespace

bool AskWindowToClose(const QString& display, unsigned long window) {
    ::Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d)
        return false;
    // Laid out as the WM_PROTOCOLS convention wants: format 32, the WM_DELETE_WINDOW atom in the
    // first long and a timestamp in the second.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes only to the client that created the window.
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
    // The column is checked against the window's width first, because reading outside the window
    // is an X error.
    if (XGetWindowAttributes(d, window, &a) && x >= 0 && x < a.width) {
        // One pixel wide and the window's full height, so y counts rows from the window's top.
        if (XImage* column = XGetImage(d, window, x, 0, 1, unsigned(a.height), AllPlanes, ZPixmap)) {
            // The loop stops at the first match; each pixel is masked to its low 24 bits before
            // comparing, so a value read as 0xFF00FF00 compares as 0x00FF00.
            for (int y = 0; y < a.height && row < 0; ++y)
                if ((XGetPixel(column, 0, y) & 0xFFFFFF) == rgb)
                    row = y;
            XDestroyImage(column);
        }
    }
    XCloseDisplay(d);
    return row;
}

std::vector<unsigned long> PixelsOf(const QString& display, unsigned long window, int x, int y, int width,
                                    int height) {
    std::vector<unsigned long> pixels;
    ::Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d)
        return pixels;
    // Only a rectangle inside the window can be read (anything else is an X error, which ends the
    // program).
    XWindowAttributes a = {};
    if (!XGetWindowAttributes(d, window, &a) || x < 0 || y < 0 || width <= 0 || height <= 0 ||
        x + width > a.width || y + height > a.height) {
        XCloseDisplay(d);
        return pixels;
    }
    // Rows are outer and columns inner, so pixel (c, r) lands at index r * width + c; in a 3x2
    // rectangle row 1 starts at index 3.
    if (XImage* part = XGetImage(d, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap)) {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back(XGetPixel(part, column, row) & 0xFFFFFF);
        XDestroyImage(part);
    }
    XCloseDisplay(d);
    return pixels;
}

// Holds everything the serving thread touches, so the header needs no X types.
struct SelectionOwner::Client {
    ::Display* display = nullptr;
    Window window = 0;
    QByteArray text;
    bool owned = false;
    // Atomic because the destructor sets it on one thread while serve reads it on another.
    std::atomic<bool> done = false;
    std::thread serving;

    // Hands the text, or the list of its forms, to the program that asks; refuses any other form.
    void answer(const XSelectionRequestEvent& request) {
        const Atom targets = XInternAtom(display, "TARGETS", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        XSelectionEvent reply = {};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // An old client names no property: the target's name serves.
        const Atom property = request.property == None ? request.target : request.property;
        if (request.target == targets) {
            // A TARGETS request gets the list of the three forms handed out, as 32-bit atoms.
            const Atom forms[] = {targets, utf8, XA_STRING};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(forms), 3);
            reply.property = property;
        } else if (request.target == utf8 || request.target == XA_STRING) {
            XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
            reply.property = property;
        }
        // For any other target reply.property stays None from the zeroing above, which tells the
        // requestor the conversion was refused.
        XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display);
    }

    void serve() {
        while (!done) {
            // The 50 ms wait lets the loop notice done within about that long; a blocking
            // XNextEvent could leave the destructor's join waiting.
            if (!EventComes(display, 50))
                continue;
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionRequest)
                answer(e.xselectionrequest);
        }
    }
};

SelectionOwner::SelectionOwner(const QString& display, const QByteArray& text)
    : m_client(std::make_unique<Client>()) {
    Client& c = *m_client;
    c.text = text;
    c.display = XOpenDisplay(display.toLatin1().constData());
    if (!c.display)
        return;
    c.window = XCreateSimpleWindow(c.display, DefaultRootWindow(c.display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(c.display, XA_PRIMARY, c.window, CurrentTime);
    // Ownership is read back from the server rather than assumed from the call.
    c.owned = XGetSelectionOwner(c.display, XA_PRIMARY) == c.window;
    // The lambda captures a reference to the heap object m_client owns, which stays in place for
    // the thread's life.
    c.serving = std::thread([&c] { c.serve(); });
}

SelectionOwner::~SelectionOwner() {
    // When the display did not open no thread was started, so there is nothing to join or close.
    if (!m_client->display)
        return;
    // Setting done before join lets serve leave within one wait; the display is closed only once
    // the thread no longer uses it.
    m_client->done = true;
    m_client->serving.join();
    XCloseDisplay(m_client->display);
}

bool SelectionOwner::owns() const {
    return m_client->owned;
}

QString ClipboardText(const QString& display, int ms) {
    ::Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d)
        return QString();
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom property = XInternAtom(d, "CALVORA_TEST_CLIPBOARD", False);
    const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    QElapsedTimer waited;
    waited.start();
    // The one timer bounds both the wait for an owner and the wait for its reply, so ms covers the
    // whole call.
    while (XGetSelectionOwner(d, clipboard) == None && waited.elapsed() < ms)
        poll(nullptr, 0, 50);
    QString text;
    XConvertSelection(d, clipboard, utf8, property, window, CurrentTime);
    XEvent e;
    while (waited.elapsed() < ms) {
        // Only a SelectionNotify for this window is taken; other events stay queued.
        if (!EventComes(d, 50) || !XCheckTypedWindowEvent(d, window, SelectionNotify, &e))
            continue;
        // None means the owner refused or could not give UTF8_STRING, so the text stays empty.
        if (e.xselection.property == None)
            break;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        // Reads and deletes the property in one call, up to 65536 32-bit units; for 8-bit text
        // count is the number of bytes.
        if (XGetWindowProperty(d, window, property, 0, 65536, True, AnyPropertyType, &type, &format, &count,
                               &left, &data) == Success &&
            data) {
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
            XFree(data);
        }
        break;
    }
    XDestroyWindow(d, window);
    XCloseDisplay(d);
    return text;
}

} // namespace calvora::test
