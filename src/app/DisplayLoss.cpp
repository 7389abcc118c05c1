#include "DisplayLoss.h"

#include <QApplication>
#include <QByteArray>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
// Last: its macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>

namespace calvora {

namespace {

EndOfTheProgram theEnd;
QtMessageHandler qtMessages = nullptr;
bool gone = false;

constexpr int kNotStarted = 1;

// While Qt connects to the display, as the application is made.
bool connecting = false;
// The display Qt said it could not connect to; empty while it has said nothing of the kind.
QString unreachable;
constexpr char kNoConnection[] = "could not connect to display ";

// The local display of DISPLAY (":0", "unix:0.1") and its server's sockets, the file and the
// abstract one, learnt before Qt connects so that a fault handler can look at them. None for a
// display over the network, whose going cannot be seen from here.
struct LocalDisplay {
    QByteArray name;
    sockaddr_un file{};
    sockaddr_un abstract{};
    socklen_t abstractLength = 0;
    char wentAway[200] = {};
} display;

void LearnTheDisplay() {
    display.name = qgetenv("DISPLAY");
    std::snprintf(display.wentAway, sizeof display.wentAway,
                  "The display %s went away as the program connected to it: the program cannot start.\n",
                  display.name.constData());
    const auto number = QRegularExpression(QStringLiteral("^(?:unix)?:(\\d+)(?:\\.\\d+)?$"))
                            .match(QString::fromLatin1(display.name));
    if (!number.hasMatch()) {
        display.name.clear();
        return;
    }
    const QByteArray path = "/tmp/.X11-unix/X" + number.captured(1).toLatin1();
    display.file.sun_family = AF_UNIX;
    std::memcpy(display.file.sun_path, path.constData(), size_t(path.size()));
    display.abstract.sun_family = AF_UNIX;
    std::memcpy(display.abstract.sun_path + 1, path.constData(), size_t(path.size()));
    display.abstractLength = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(path.size()));
}

bool Answers(const sockaddr_un& address, socklen_t length) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answers = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    if (fd >= 0)
        ::close(fd);
    return answers;
}

// Whether the local display's server has gone: neither of its sockets takes a connection, within
// the moment a server takes to close them once it has let its clients go. Safe in a signal handler.
bool DisplayRefuses() {
    if (display.name.isEmpty())
        return false;
    for (int look = 0; look < 40; ++look) {
        if (!Answers(display.file, sizeof display.file) && !Answers(display.abstract, display.abstractLength))
            return true;
        const timespec pause{0, 50'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// Says why the program cannot start and ends it; safe in a signal handler.
[[noreturn]] void EndNotStarted(const char* word) {
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, word, std::strlen(word));
    ::_exit(kNotStarted);
}

// Qt's X11 platform, met by the display's loss between its connection and its first screens,
// follows a reply it did not get. That fault, with the display seen gone, is the loss; any other
// stays the fault it is (the handler is reset, and the fault comes again as it would have).
void OnFaultWhileConnecting(int) {
    if (DisplayRefuses())
        EndNotStarted(display.wentAway);
}

struct sigaction faultHandlingBefore {};

void GuardTheConnecting() {
    connecting = true;
    struct sigaction sa {};
    sa.sa_handler = OnFaultWhileConnecting;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGSEGV, &sa, &faultHandlingBefore);
}

bool InCategory(const QMessageLogContext& context, const char* category) {
    return context.category && !std::strcmp(context.category, category);
}

// The windows leave the display: Qt lets go of each one's window on the X server, and the widgets,
// hidden, keep their state. What the end then changes in them (a caption counting the message
// kept, a line's status) reaches neither Qt's xcb nor Xlib, which, its connection gone, would
// crash on a request. Qt hides a window before it lets it go; the widgets are not told, as they
// would answer on windows still on the display (a maximized script window retitles the main one).
void TakeWindowsOffTheDisplay() {
    struct Untold : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            return event->type() == QEvent::Hide || event->type() == QEvent::HideToParent;
        }
    } untold;
    qApp->installEventFilter(&untold);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (QWindow* window = widget->windowHandle(); window && window->handle())
            window->destroy();
    qApp->removeEventFilter(&untold);
}

// The end is done where the loss is met, and the process ends there: returning would let the
// caller end it otherwise (Qt's exit, Xlib's request on a connection that is gone). Met again
// inside the end (a part of it ran the event loop, or showed a window anew), the end is done again
// from there.
[[noreturn]] void EndHere() {
    if (!gone) {
        gone = true;
        std::fprintf(stderr, "The display has gone: the calls end, and the program with them.\n");
        TakeWindowsOffTheDisplay();
    }
    const int code = theEnd();
    std::fflush(nullptr);
    std::_Exit(code);
}

// The loss met while Qt connects ends a start that has not begun; later, the program.
[[noreturn]] void EndWhereMet() {
    if (connecting)
        EndNotStarted(display.wentAway);
    EndHere();
}

void Hear(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The platform plugin could not be made for want of the display: Qt's own words would blame the
    // plugin and the installation, and abort.
    if (connecting && type == QtFatalMsg)
        std::fflush(nullptr);
    if (connecting && !unreachable.isEmpty() &&
        (type == QtFatalMsg || InCategory(context, "qt.qpa.plugin"))) {
        if (type == QtFatalMsg)
            EndNotStarted(("No connection to the display " + unreachable +
                           " could be made: the program cannot start.\n")
                              .toLocal8Bit()
                              .constData());
        return;
    }
    if (connecting && type == QtFatalMsg && DisplayRefuses())
        EndNotStarted(display.wentAway);
    // Said by Qt's xcb, and by Qt's Xlib handler while the application is being made: the program's
    // own word stands for it, not beside it.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        EndWhereMet();
    qtMessages(type, context, text);
    if (type != QtWarningMsg)
        return;
    if (connecting && InCategory(context, "qt.qpa.xcb") && text.startsWith(QLatin1String(kNoConnection)))
        unreachable = text.mid(int(std::strlen(kNoConnection)));
}

// Xlib met the loss inside a call of whatever touched a window. Its default handler calls exit(),
// and were this one to return, the call would go on to write a request into a buffer it no longer
// has (Qt's xcb holds the connection's socket): the end is done from here.
int OnXlibLoss(Display*) {
    EndWhereMet();
}

} // namespace

void EndWithTheDisplay(EndOfTheProgram end) {
    theEnd = std::move(end);
    LearnTheDisplay();
    qtMessages = qInstallMessageHandler(Hear);
    // Qt sets its own once it has opened the display, and DisplayConnected this one again.
    XSetIOErrorHandler(OnXlibLoss);
    GuardTheConnecting();
}

void DisplayConnected() {
    connecting = false;
    sigaction(SIGSEGV, &faultHandlingBefore, nullptr);
    XSetIOErrorHandler(OnXlibLoss);
}

bool DisplayGone() {
    return gone;
}

} // namespace calvora
