#include "core/Globals.h"
#include "core/StartProcedure.h"
#include "platform/tapi/FarEndServer.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the program through the event loop, so it closes in order.
void quitOnSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        app.quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "No display found: running with the offscreen platform.\n");
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Calvora"));
    QApplication::setApplicationName(QStringLiteral("calvora"));
    quitOnSignals(app);

    calvora::StartProcedure start;
    switch (start.run()) {
    case calvora::StartProcedure::Outcome::Ready:
        break;
    case calvora::StartProcedure::Outcome::AlreadyRunning:
        return 0;
    case calvora::StartProcedure::Outcome::Failed:
        std::fprintf(stderr, "%s\n", qPrintable(start.failure()));
        return 1;
    }
    calvora::StartProcedure::rereadDebugLines();
    // The far end of the simulated lines, driven from outside by calvora-phone.
    calvora::tapi::FarEndServer farEnd;
    QString farEndError;
    if (!farEnd.listen(calvora::G().AppFolder, &farEndError))
        std::fprintf(stderr, "The simulated lines cannot be driven from outside: %s\n",
                     qPrintable(farEndError));
    std::fprintf(stderr, "%s started; program folder %s\n", qPrintable(calvora::G().edition.ProductTitle),
                 qPrintable(calvora::G().AppFolder));
    const int rc = app.exec();
    calvora::ResetGlobals();
    return rc;
}
