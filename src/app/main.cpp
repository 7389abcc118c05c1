#include "DisplayLoss.h"
#include "base/Prompts.h"
#include "core/LibraryCheck.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "platform/tapi/sim/FarEndServer.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/ScriptLine.h"
#include "telephony/LineControl.h"
#include "ui/common/DialogRules.h"
#include "ui/common/QtPrompter.h"
#include "ui/common/QuietPlatformNotices.h"
#include "ui/common/SharedIconStyle.h"
#include "ui/common/Splash.h"
#include "ui/common/Tips.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/LastProgramWindow.h"
#include "ui/main/MainForm.h"
#include "ui/main/StartUpWindows.h"
#include "voicemail/MessageStoreCheck.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
// Set once the lines exist: ends their calls and stops them before the program ends.
std::function<void()> endCallsAndLines;

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

// SIGINT and SIGTERM end the program through the event loop, so it closes in order.
void quitOnSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char c;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &c, 1);
        // A modal box or dialog (the splash, a question) runs a loop of its own inside the code
        // that opened it: it closes as cancelled, bypassing the dialog's own closing (which may
        // store what it shows), and no box opened by the code after it waits either.
        calvora::CancelPrompts();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window);
                dialog && dialog->isModal() && dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
        // Not quit(): that asks the main window to close, which running lines refuse. The calls
        // and lines end once every loop has returned (endAsAsked), not here inside the code a box
        // interrupted.
        calvora::G().end.ask(0);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

// Runs the event loop until `done` or the time is up; once the display is gone, only the events
// posted meanwhile are delivered, as the loop would only find the display gone again.
void waitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < ms) {
        if (!calvora::DisplayGone()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            continue;
        }
        QCoreApplication::sendPostedEvents();
        QThread::msleep(10);
    }
}

// A signal ends the program as its callers would: each far end hangs up (a message being recorded
// is saved whole, as on any hang-up), then every line stops (its coordination rows go with it) and
// every start under way is given up, a script check among them.
void endInOrder(calvora::tapi::SimulatedExchange& exchange, calvora::MainForm& mainForm) {
    exchange.HangUpAll();
    const auto inCall = [&mainForm] {
        for (calvora::ScriptWindow* window : mainForm.scriptWindows())
            if (window->lineControl().hasCall())
                return true;
        return false;
    };
    waitUntil([&] { return !inCall(); }, 5000);
    mainForm.StopLines();
    waitUntil([&] { return !mainForm.anyLineRuns(); }, 5000);
}

// However the end was asked for, once the loops have returned: the calls and lines end in order,
// and the program with the code it was asked to end with.
int endAsAsked(int loopCode = 0) {
    if (endCallsAndLines)
        endCallsAndLines();
    return calvora::G().end.asked().value_or(loopCode);
}

bool endAsked() {
    return calvora::G().end.asked().has_value();
}

// A start makes and drops windows, images and tables in bursts. Memory freed on the way is kept
// for the next ones rather than handed back to the system and taken from it anew, page by page; a
// window's backing store (a few MiB) comes from the same kept memory.
void keepFreedMemoryForReuse() {
    constexpr int kLargestFromHeap = 16 << 20;
    constexpr int kKeptAtTop = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
}

// Qt spreads a large fill over the threads of its global pool, which nothing else here uses.
// Starting and waking a thread for each part of a window's fill costs more than the fill itself:
// one thread, kept for the program's life, does them.
void fillOnOneThread() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

constexpr int kFailed = 1;
constexpr int kUsage = 64;

const char kUsageText[] =
    "Usage: calvora [--help] [--version] [--check-libraries]\n"
    "\n"
    "Starts Calvora Advanced Telephony: the telephony server with its four simulated lines.\n"
    "The program folder is $CALVORA_HOME when set, else ~/.local/share/Calvora/calvora; the\n"
    "settings are kept in ~/.config/Calvora/qeltmodem.ini. calvora-phone drives the lines.\n"
    "\n"
    "  --help     shows this text and ends\n"
    "  --version  shows the version and ends\n"
    "  --check-libraries  names each library the program cannot use, and the package to\n"
    "             install, and ends (with 1 when there is one)\n";

// The library check's own program, beside this one.
QString libraryCheckProgram() {
    return QCoreApplication::applicationDirPath() + u'/' + QLatin1String(calvora::kLibraryCheckProgram);
}

// The program's own options end it before any folder, setting or database is touched. Returns
// the exit code when the command line ends the program, -1 when it starts.
int handleCommandLine(const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsageText, stdout);
            return 0;
        }
        if (arg == QLatin1String("--check-libraries")) {
            const QStringList problems = calvora::UnusableLibraries(libraryCheckProgram());
            for (const QString& problem : problems)
                std::printf("%s\n", qPrintable(problem));
            return problems.isEmpty() ? 0 : kFailed;
        }
        if (arg == QLatin1String("--version")) {
            std::printf("calvora %d.%d.%d\n", CALVORA_VERSION_MAJOR, CALVORA_VERSION_MINOR,
                        CALVORA_VERSION_PATCH);
            return 0;
        }
    }
    if (!args.isEmpty()) {
        std::fprintf(stderr, "calvora: unknown argument \"%s\"\n\n%s", qPrintable(args.first()), kUsageText);
        return kUsage;
    }
    return -1;
}

// The program's own options that end it at once (--help, --version, --check-libraries) are
// answered before any folder, setting or database is touched, and before any display is opened.
std::optional<int> answeredWithoutStarting(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h") ||
            !std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "--check-libraries")) {
            // Knows where the program lies, and nothing else.
            const QCoreApplication core(argc, argv);
            return handleCommandLine({QString::fromLocal8Bit(argv[i])});
        }
    return std::nullopt;
}

void runOffscreenWithoutADisplay() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "No display found: running with the offscreen platform.\n");
    }
}

// The display going away ends the program as a signal does, the databases closed at once: what is
// left is not run with the display gone.
void endWithTheDisplay() {
    calvora::EndWithTheDisplay([] {
        calvora::G().end.ask(0);
        const int code = endAsAsked();
        calvora::ResetGlobals();
        return code;
    });
}

void setUpTheLook() {
    fillOnOneThread();
    QApplication::setStyle(new calvora::SharedIconStyle);
    // Latin text is laid out without the shaping engine (no kerning): the windows lay out their
    // captions and labels again at every change of a line's state, and shaping each time costs more
    // than everything else a start does with text.
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    QApplication::setFont(font);
}

// A library opened on first use is opened only once a check in a process of its own has found it
// usable: one that crashes as it loads ends that process, not this one.
struct GatedLibraries {
    explicit GatedLibraries(calvora::LibraryClearance& clearance) {
        calvora::LazyLibrary::setGate(&clearance);
    }
    ~GatedLibraries() { calvora::LazyLibrary::setGate(nullptr); }
};

// The databases close while the application still exists, on every way out.
struct GlobalsClosedAtTheEnd {
    ~GlobalsClosedAtTheEnd() { calvora::ResetGlobals(); }
};

// Boxes on the screen, or on the terminal without a display; the boxes' owner on the screen.
calvora::QtPrompter* installPrompter(bool unattended) {
    if (unattended) {
        calvora::SetPrompter(std::make_unique<calvora::ConsolePrompter>());
        return nullptr;
    }
    auto prompter = std::make_unique<calvora::QtPrompter>();
    calvora::QtPrompter* boxes = prompter.get();
    calvora::SetPrompter(std::move(prompter));
    return boxes;
}

// A refused start is told in a box, and on the terminal once: without a display the console
// prompter has written the box's text there already.
int refused(const QString& why, bool unattended) {
    if (!unattended)
        std::fprintf(stderr, "%s\n", qPrintable(why));
    return kFailed;
}

// The start procedure: the edition, the globals, the one instance, the databases and the folders.
// The exit code when the program ends there.
std::optional<int> runTheStartProcedure(calvora::StartProcedure& start, calvora::LibraryClearance& clearance,
                                        bool unattended) {
    start.clearLibrariesThrough(clearance);
    // The main window's check of the message store lists every mailbox folder anyway, and judges
    // what they hold on the way.
    if (calvora::MessageStoreCheck::RunsAtStart(
            calvora::Edition::forCode(QStringLiteral(CALVORA_EDITION), CALVORA_LINES)))
        start.leaveMailboxLeftoversToTheStoreCheck();
    const auto outcome = start.run();
    calvora::G().unattended = unattended;
    if (outcome != calvora::StartProcedure::Outcome::Ready)
        return refused(start.failure(), unattended);
    // Each step of the start that lets events run may have been told to end the program (a
    // signal, Exit, the close of its window, a script it cannot do without): it ends there.
    if (endAsked())
        return endAsAsked();
    return std::nullopt;
}

// The lines end in order with the program from the moment they exist until they go.
struct LinesEndedInOrder {
    LinesEndedInOrder(calvora::tapi::SimulatedExchange& exchange, calvora::MainForm& mainForm) {
        endCallsAndLines = [&exchange, &mainForm] { endInOrder(exchange, mainForm); };
    }
    ~LinesEndedInOrder() { endCallsAndLines = nullptr; }
};

// The main window loaded, with its lines, and shown. The exit code when the program ends there.
std::optional<int> loadTheMainWindow(QApplication& app, calvora::MainForm& mainForm,
                                     const QPointer<calvora::frmTip>& tips, calvora::QtPrompter* boxes,
                                     bool unattended) {
    const bool loaded = mainForm.MDIForm_Load();
    if (endAsked())
        return endAsAsked();
    if (!loaded)
        return refused(mainForm.startFailure(), unattended);
    // The workstation edition runs without its main window.
    if (!calvora::G().edition.isWorkstation())
        mainForm.show();
    // Closing the main window (or the front panel standing for it) ends the program, from the
    // moment it shows; a refused close keeps it running.
    calvora::EndWithLastProgramWindow(app, mainForm);
    // A notice that opens while the start-up windows are placed is the program window's from the
    // start: made anew as its dialog just after it showed, it could stay unmapped.
    if (boxes)
        boxes->setNoticeOwner(mainForm.programWindow());
    calvora::BringStartUpWindowsToFront(mainForm, tips);
    if (endAsked())
        return endAsAsked();
    return std::nullopt;
}

// The far end of the simulated lines, driven from outside by calvora-phone.
void listenForTheFarEnd(calvora::tapi::FarEndServer& farEnd) {
    QString farEndError;
    if (!farEnd.listen(calvora::G().folders.root(), &farEndError))
        std::fprintf(stderr, "The simulated lines cannot be driven from outside: %s\n",
                     qPrintable(farEndError));
}

// Told once every step of the start has run and every line meant to serve has started or said
// why not, so a call placed on the word is answered; never once the end is asked. The libraries
// opened on first use are checked from then on.
void sayStartedOnceTheLinesHaveStarted(QApplication& app, calvora::MainForm& mainForm,
                                       calvora::LibraryCheck& libraries) {
    QObject::connect(&mainForm.lineStarts(), &calvora::LineStarts::finished, &app,
                     [&libraries](const QStringList& notServing) {
                         if (endAsked())
                             return;
                         for (const QString& named : notServing)
                             std::fprintf(stderr, "Not serving: %s\n", qPrintable(named));
                         std::fprintf(stderr, "%s started; program folder %s\n",
                                      qPrintable(calvora::G().edition.ProductTitle),
                                      qPrintable(calvora::G().folders.root()));
                         libraries.start();
                     });
}

} // namespace

int main(int argc, char** argv) {
    // The umask stays the user's: a file he saves where he chose takes it. The program's own files
    // are private by the folders they lie in, made the user's alone (MakeFolders), and a file
    // holding a secret is made owner-only whatever the umask.
    keepFreedMemoryForReuse();
    if (const std::optional<int> code = answeredWithoutStarting(argc, argv))
        return *code;
    runOffscreenWithoutADisplay();
    endWithTheDisplay();
    QApplication app(argc, argv);
    calvora::DisplayConnected();
    // Without a display, Qt's words on what its platform cannot do are no news to the user.
    const calvora::QuietPlatformNotices quietPlatform;
    setUpTheLook();
    // What is left once Qt has taken its own options (-platform and the like).
    if (const int code = handleCommandLine(QCoreApplication::arguments().mid(1)); code >= 0)
        return code;
    QApplication::setOrganizationName(QStringLiteral("Calvora"));
    QApplication::setApplicationName(QStringLiteral("calvora"));
    quitOnSignals(app);
    calvora::LibraryClearance clearance(libraryCheckProgram());
    const GatedLibraries gated(clearance);
    const GlobalsClosedAtTheEnd closeGlobals;
    const bool unattended = QGuiApplication::platformName() == QLatin1String("offscreen");
    calvora::QtPrompter* boxes = installPrompter(unattended);
    // Every dialog, the splash window's and the start's notices too, under the program's rules.
    const calvora::DialogRules dialogRules;
    // Holds the program folder until the end.
    calvora::StartProcedure start(QStringLiteral(CALVORA_EDITION), CALVORA_LINES);
    if (const std::optional<int> code = runTheStartProcedure(start, clearance, unattended))
        return *code;
    // The tips window stays open while the lines start.
    const QPointer<calvora::frmTip> tips = calvora::frmSplash::ShowStartUp(calvora::G());
    if (endAsked())
        return endAsAsked();
    // The telephone lines; made before the main window, so they end after its line sessions.
    calvora::tapi::SimulatedExchange exchange;
    const calvora::tapi::ProviderInstallation installedExchange(exchange);
    calvora::MainForm mainForm;
    const LinesEndedInOrder lines(exchange, mainForm);
    // The program's own steps up to the far end's listening are part of the start.
    mainForm.lineStarts().hold();
    if (const std::optional<int> code = loadTheMainWindow(app, mainForm, tips, boxes, unattended))
        return *code;
    calvora::StartProcedure::rereadDebugLines();
    calvora::tapi::FarEndServer farEnd(exchange);
    listenForTheFarEnd(farEnd);
    // The libraries opened on first use are checked once the lines serve, in a process of their own,
    // unless they are as a check found them all usable.
    calvora::LibraryCheck libraries(libraryCheckProgram(),
                                    calvora::G().folders.file(QLatin1String(calvora::kLibrariesChecked)),
                                    &clearance);
    sayStartedOnceTheLinesHaveStarted(app, mainForm, libraries);
    mainForm.lineStarts().release();
    return endAsAsked(app.exec());
}
