#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "platform/tapi/sim/FarEndServer.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "ui/common/QtPrompter.h"
#include "ui/main/MainForm.h"
#include "ui/main/Splash.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
bool quitRequested = false;

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the program through the event loop, so it closes in order.
void quitOnSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        // A modal window (the splash, a question) runs its own loop: close it too.
        quitRequested = true;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isModal() && window->isVisible())
                window->close();
        // Not quit(): that asks the main window to close, which running lines refuse.
        QCoreApplication::exit(0);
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
    // The databases close while the application still exists, on every way out.
    struct CloseGlobals {
        ~CloseGlobals() { calvora::ResetGlobals(); }
    } closeGlobals;
    const bool unattended = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (unattended)
        calvora::SetPrompter(std::make_unique<calvora::ConsolePrompter>());
    else
        calvora::SetPrompter(std::make_unique<calvora::QtPrompter>());

    calvora::StartProcedure start;
    const auto outcome = start.run();
    calvora::G().unattended = unattended;
    switch (outcome) {
    case calvora::StartProcedure::Outcome::Ready:
        break;
    case calvora::StartProcedure::Outcome::AlreadyRunning:
        return 0;
    case calvora::StartProcedure::Outcome::Failed:
        std::fprintf(stderr, "%s\n", qPrintable(start.failure()));
        return 1;
    }
    calvora::frmSplash::ShowStartUp(calvora::G());
    // The telephone lines; made before the main window, so they end after its line sessions.
    calvora::tapi::SimulatedExchange exchange;
    const calvora::tapi::ProviderInstallation installedExchange(exchange);
    calvora::MainForm mainForm;
    mainForm.MDIForm_Load();
    // The workstation edition runs without its main window.
    if (!calvora::G().edition.isWorkstation())
        mainForm.show();
    if (quitRequested)
        return 0;
    // The workstation has no window of its own before the login: without one it has nothing to do.
    if (calvora::G().edition.isWorkstation() && !mainForm.ConnectToServer())
        return 0;
    calvora::StartProcedure::rereadDebugLines();
    // The far end of the simulated lines, driven from outside by calvora-phone.
    calvora::tapi::FarEndServer farEnd(exchange);
    QString farEndError;
    if (!farEnd.listen(calvora::G().folders.root(), &farEndError))
        std::fprintf(stderr, "The simulated lines cannot be driven from outside: %s\n",
                     qPrintable(farEndError));
    std::fprintf(stderr, "%s started; program folder %s\n", qPrintable(calvora::G().edition.ProductTitle),
                 qPrintable(calvora::G().folders.root()));
    // Closing the main window ends the program; a refused close keeps it running.
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
