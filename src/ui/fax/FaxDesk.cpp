/*
 * Routes each document the fax printer finishes into one of three places: the Send-a-Fax window
 * already open, a new window, or PrintedFaxFile to wait. New windows are opened later through two
 * one-shot timers, one over the main window and one over the front panel. The front panel's load
 * or a workstation's login releases the file that waited. m_window points at the open window only
 * while openSendFax runs its modal loop.
 */
#include "ui/fax/FaxDesk.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "fax/FaxJobs.h"
#include "platform/faxprinter/FaxPrinterSpool.h"

#include <QFileInfo>

namespace calvora {

namespace {

bool ExistsAndNotEmpty(const QString& storedFile) {
    return !storedFile.isEmpty() && FileExistsB(storedFile) && QFileInfo(ToFsPath(storedFile)).size() > 0;
}

} // namespace

FaxDesk::FaxDesk(std::function<SendFaxContext()> context, std::function<void()> checkFaxDevice,
                 bool faxEnabled, QWidget* owner)
    : QObject(owner), m_context(std::move(context)), m_checkFaxDevice(std::move(checkFaxDevice)),
      m_faxEnabled(faxEnabled), m_owner(owner) {
    connect(&Blubtimer, &Timer::timeout, this, &FaxDesk::Blubtimer_Timer);
    connect(&DialerBlubtimer, &Timer::timeout, this, &FaxDesk::DialerBlubtimer_Timer);
}

FaxDesk::~FaxDesk() = default;

void FaxDesk::openSendFax(const QString& storedFile, QWidget* parent) {
    SendFaxWindow window(m_context(), parent ? parent : m_owner);
    // This is set for the whole modal run, so a print job that finishes meanwhile is added to this
    // window rather than opening another.
    m_window = &window;
    window.FaxType = QStringLiteral("new");
    if (ExistsAndNotEmpty(storedFile))
        window.FaxFile = storedFile;
    window.LoadFax();
    Prompts().exec(window);
    m_window = nullptr;
    // The device check runs only when the user queued the fax rather than cancelling.
    if (!window.Cancel && m_checkFaxDevice)
        m_checkFaxDevice();
}

bool FaxDesk::startPrinter(const QString& spoolFsFolder, const ProgramFolders& folders, QString* error) {
    // The name generator captures `folders` by reference, so it must outlive the spool. Calling
    // this again replaces and destroys any earlier spool.
    m_printer = std::make_unique<FaxPrinterSpool>(
        spoolFsFolder, folders.temp(), [&folders] { return ToFsPath(OutgoingFaxFile(folders, 0, 99999)); });
    connect(m_printer.get(), &FaxPrinterSpool::PrintJobDone, this, &FaxDesk::FaxitPrint_PrintJobDone);
    return m_printer->start(error);
}

void FaxDesk::StartUpDone() {
    m_started = true;
    if (!m_context().edition.hasFrontPanel())
        Blubtimer.setEnabled(true);
}

void FaxDesk::FaxitPrint_PrintJobDone(const QString& fsPath, int result, const QString& error) {
    if (result != 0) {
        MsgBox(error);
        return;
    }
    const QString stored = ToStoredPath(fsPath);
    const bool usable = QFileInfo(fsPath).size() > 0;
    const SendFaxContext context = m_context();
    // No window can be shown yet: the latest such document waits.
    if (context.atWorkstation() ? context.mailbox.isEmpty() : !m_started) {
        if (usable)
            PrintedFaxFile = stored;
        return;
    }
    // The main window comes forward over the program that printed; where it is kept hidden (the
    // front-panel editions) it stays so, and the window opens over the front panel.
    if (m_owner && m_owner->isVisible()) {
        if (m_owner->isMinimized())
            m_owner->showNormal();
        m_owner->raise();
        m_owner->activateWindow();
    }
    if (m_window) {
        m_window->closeModalChildren();
        if (usable)
            m_window->addPrintedFile(stored);
        return;
    }
    // An empty file still reaches the routing below, and openSendFax then opens the window without
    // an attachment.
    if (!context.atWorkstation() && !m_faxEnabled) {
        MsgBox(QStringLiteral("Sending of faxes is not supported in this version."));
        return;
    }
    if (context.edition.isFaxServer()) {
        handToDialer(stored);
    } else if (context.atWorkstation()) {
        m_printFileName = stored;
        Blubtimer.setEnabled(true);
    } else {
        openSendFax(stored);
    }
}

void FaxDesk::Blubtimer_Timer() {
    Blubtimer.setEnabled(false);
    // A handed file is offered once; one printed during start-up stays offered.
    const QString file =
        m_printFileName.isEmpty() ? PrintedFaxFile : std::exchange(m_printFileName, QString());
    if (!FileExistsB(file))
        return;
    openSendFax(file);
}

void FaxDesk::DialerForm_Load(QWidget* dialer) {
    m_dialer = dialer;
    const int code = m_context().edition.code();
    // Other edition codes leave PrintedFaxFile waiting for LoggedIn or the main window's timer.
    if ((code == 5 || code == 9 || code == 11) && !PrintedFaxFile.isEmpty())
        handToDialer(std::exchange(PrintedFaxFile, QString()));
}

void FaxDesk::stopPrinter() {
    m_printer.reset();
}

void FaxDesk::LoggedIn() {
    if (!PrintedFaxFile.isEmpty())
        handToDialer(std::exchange(PrintedFaxFile, QString()));
}

void FaxDesk::handToDialer(const QString& storedFile) {
    DialerPrintFileName = storedFile;
    DialerBlubtimer.setEnabled(true);
}

void FaxDesk::DialerBlubtimer_Timer() {
    DialerBlubtimer.setEnabled(false);
    // m_dialer is a QPointer, so once the front panel is gone it is null and the window opens over
    // the main window instead. An empty or missing file still opens the window, just without the
    // attachment.
    openSendFax(DialerPrintFileName, m_dialer);
}

} // namespace calvora
