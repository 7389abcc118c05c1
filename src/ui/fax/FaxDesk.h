#pragma once
// The fax work of the main window: the Send-a-Fax window for a new fax, and the fax printer whose
// printed documents are added to the open Send-a-Fax window, open a new one, or wait until one
// can be shown (during start-up, before a workstation's login, or for the front panel's turn).
#include "base/Timer.h"
#include "ui/fax/SendFaxWindow.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace calvora {

class FaxPrinterSpool;

class FaxDesk : public QObject {
    Q_OBJECT
public:
    // `context` is asked each time a window opens (the sender may have changed); `checkFaxDevice`
    // runs after a fax was queued.
    FaxDesk(std::function<SendFaxContext()> context, std::function<void()> checkFaxDevice, bool faxEnabled,
            QWidget* owner);
    ~FaxDesk() override;

    // Opens a new Send-a-Fax window over `parent` (the main window when none), with the page file
    // attached when it exists and is not empty.
    void openSendFax(const QString& storedFile = QString(), QWidget* parent = nullptr);

    // Watches the fax printer's spool folder; false with a reason when it cannot.
    bool startPrinter(const QString& spoolFsFolder, const ProgramFolders& folders, QString* error);
    FaxPrinterSpool* printer() const { return m_printer.get(); }
    // The program is closing: printed documents are no longer taken.
    void stopPrinter();
    void FaxitPrint_PrintJobDone(const QString& fsPath, int result, const QString& error);

    // A printed document that arrived while no Send-a-Fax window could be shown (stored path).
    QString PrintedFaxFile;
    // Start-up is over: printed documents are routed from now on, and in the editions that show
    // the main window at start the one printed meanwhile is offered.
    void StartUpDone();
    // The main window's one-shot hand-off: opens the Send-a-Fax window with the handed file, or
    // with `PrintedFaxFile`.
    Timer Blubtimer{this, 1000};
    void Blubtimer_Timer();

    // The front panel's share (editions 1, 5, 9 and 11): its load and a workstation's login hand it
    // the file that waited; its one-shot timer opens the Send-a-Fax window over it, with the file
    // when it exists and is not empty, without it otherwise.
    void DialerForm_Load(QWidget* dialer);
    void LoggedIn();
    QString DialerPrintFileName;
    Timer DialerBlubtimer{this, 500};
    void DialerBlubtimer_Timer();

private:
    void handToDialer(const QString& storedFile);

    std::function<SendFaxContext()> m_context;
    std::function<void()> m_checkFaxDevice;
    bool m_faxEnabled;
    bool m_started = false;
    QWidget* m_owner;
    QPointer<QWidget> m_dialer;
    QPointer<SendFaxWindow> m_window;
    // The file a print job handed to the main window's timer.
    QString m_printFileName;
    std::unique_ptr<FaxPrinterSpool> m_printer;
};

} // namespace calvora
