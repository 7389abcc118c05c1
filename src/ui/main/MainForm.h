#pragma once
// The main window: a frame for the script windows with the menus, toolbar and status bar that open
// every other window of the system, the line status window, and the orderly shutdown.
#include "base/Timer.h"
#include "telephony/StartKind.h"
#include "ui/fax/TiffPrinter.h"
#include "ui/main/LineStarts.h"
#include "ui/main/StatusWindowLines.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QToolBar;

namespace calvora {

struct AutoRunEntry;
struct FaxSetupLinks;
class LineView;
enum class LineState;
class MailForwarding;
class MarkedSetDisposal;
class MarkedSetWorker;
class ScriptWindow;
class WorkstationClient;
class WorkstationServer;
class WorkstationSession;
class frmStatus;
class DialerForm;
class FaxDesk;

class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr);
    // Prints and lists printers through `printing` instead of the program's own print module.
    explicit MainForm(QtPrintLoader& printing, QWidget* parent = nullptr);
    ~MainForm() override;

    // The start-up sequence of the main window; run once, before the window is shown. False when
    // the start must stop (startFailure() says why; it was shown).
    bool MDIForm_Load();
    QString startFailure() const { return m_startFailure; }
    // The end of the start: the load holds it until its lines, and the edition's own line, have
    // started or said why not; the program holds it for its own steps.
    LineStarts& lineStarts() { return m_lineStarts; }

    // Running number of script windows; never reused.
    int32_t lScriptcount = 0;

    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* Toolbar1() const { return m_toolBar; }
    StatusWindowLines& statusWindowLines() { return m_statusWindowLines; }
    frmStatus* statusWindow() const { return m_status; }
    bool statusWindowShown() const;

    // Shows the status window when it is hidden and hides it when it shows (the check mark and the
    // setting follow).
    void mShowStatusWindow_Click();
    void TakeControl();

    // Script windows: each takes the next number, tag "Index n"; New and the service methods give
    // it the caption "Script n".
    void CMenuFileNew_Click();
    // A cancelled or failed open uses up its number.
    void CMenuFileOpen_Click();
    // The fax line's start is of kind `by`: the user's, or the program's start's, beside which what
    // the start only tells holds nothing up.
    void RunFaxScript(bool Receiving, StartKind by = StartKind::Pressed);
    void RunDialerScript();
    void RunAnswerPhoneScript();
    // The single-purpose editions' automatic start; fires once.
    void StartTimer_Timer();
    Timer StartTimer{this, 1};
    // Receive a fax now: on a line waiting for calls, or on a new fax line.
    void mReceiveFax_Click();
    // An item of the Action menu: inserts its action type into the script window that raised the
    // menu (else the active one).
    void mInsertAction_Click(int16_t Index);
    // The phone book browser, for browsing and editing.
    static void mopenphonebook_Click();
    // The open script windows in the order they were made; a window by its tag.
    QList<ScriptWindow*> scriptWindows() const;
    ScriptWindow* scriptWindow(const QString& tag) const;
    // The fax desk: the Send-a-Fax window and the fax printer.
    FaxDesk& faxDesk() const { return *m_faxDesk; }
    // After a fax was queued: tells the user when no line will send it.
    void CheckFaxDevice();
    // Asks the program's end, once each changed script was asked about (Cancel keeps it running);
    // no close steps, no wait window.
    void CmenuFileExit_Click();

    // The lines of the open script windows, and whether one of them runs (a line under its script
    // check runs nothing yet).
    void addLine(LineView* line);
    bool anyLineRuns() const;
    // Ends what every script window's line does as the program ends: running lines stop, starts
    // under way (under their script check too) are given up.
    void StopLines();
    // The dialer window of the one-line and front-panel editions (null in the others).
    DialerForm* dialerWindow() const { return m_dialer; }
    // The window the user takes for the program: the front panel in the editions that have one,
    // this window in the others.
    QWidget* programWindow();
    // The network fax server tells a logged-in workstation how many faxes its mailbox holds.
    void UpdateWorkStation(const QString& mailbox);
    // The workstation edition logs in to its server, unless it is logged in or logging in.
    void ConnectToServer();
    MailForwarding* mailForwarding() const { return m_mail; }
    WorkstationServer* workstationServer() const { return m_server; }

    // The windows other than script windows that the shutdown still waits for: by default every
    // other window still open that keeps the program running. A window with nothing to finish (the
    // help, the tips, a notice) says so by not keeping it running (Qt::WA_QuitOnClose off) and is
    // closed with the main window.
    std::function<QList<QWidget*>()> pendingWindows;
    // The Window menu's tiling: Qt::Vertical side by side, Qt::Horizontal one above the other.
    void tileSubWindows(Qt::Orientation orientation);
    // "Arrange Icons": lines up the minimised windows along the bottom of the frame.
    void arrangeIcons();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The steps of the load.
    void fillActionMenu();
    // False, the start's failure shown, when a script of the auto-run list may be changed by
    // another user.
    bool autoRunScriptsTrusted();
    void makeProgramFolders();
    // Takes the fax printer's jobs; a print folder of no use is told once.
    void startFaxPrinter();
    // The message store check of the editions that run it, or the count of the new messages; false,
    // the start's failure shown, when the store holds what another user can change.
    bool checkMessageStore(MarkedSetDisposal& markedSets);
    // The device catalogue, listed in the status window as it is found.
    void findDevices();
    void placeStatusWindow();
    void disposeOfMarkedSets(MarkedSetDisposal markedSets);
    void startMailForwarding();

    bool anyLineIn(LineState state) const;
    void connectCommands();
    void showStatusWindow(bool show);
    // The Window menu's list of the open windows, made afresh each time the menu opens.
    void listOpenWindows(QMenu* menu);
    // The windows of their own beside the main window and its script windows that keep the program
    // running, or those that do not.
    QList<QWidget*> otherOpenWindows(bool keepingProgramRunning) const;
    void updateCaption();
    void readFaxIdentity();
    void readDisconnectRemove();
    void seedExternalCallerIds();
    // Opens the switchboard's serial port ("externalport" n is the n-th serial device).
    void CallerIDStartTimer_Timer();
    void readDefaultFaxMailbox();
    // Opens the auto-load scripts of the auto-run list and starts those marked auto-activate.
    void autoLoad();
    void refuseAutoRunEntry(const QString& tag, const AutoRunEntry& row, const QString& why);
    ScriptWindow* createScriptWindow(bool withCaption);
    void showScriptWindow(ScriptWindow* window, bool visible = true);
    void discardScriptWindow(ScriptWindow* window);
    void setReceiveFaxEnabled(bool enabled);
    void loadDialer();
    // The one-line dialer, shown from the tool bar beside the main window.
    void showDialer();
    // Setup, Fax, and the front panel's set-up: the fax set-up with the help file, the
    // workstation's server and the network fax server's users, over `parent`.
    void mSetupFax_Click(QWidget* parent);
    void startWorkstationServer();
    // The workstation's connection to its server, once it logged in.
    WorkstationClient* station() const;

    QMdiArea* m_mdi;
    QToolBar* m_toolBar;
    QString m_startFailure;
    StatusWindowLines m_statusWindowLines;
    frmStatus* m_status = nullptr;
    QMdiSubWindow* m_statusSub = nullptr;
    QList<QPointer<LineView>> m_lines;
    // A close came while lines checked their scripts for a start: their starts were given up, and
    // the close goes on once the last check has returned.
    bool m_closeAfterChecks = false;
    QList<QPointer<ScriptWindow>> m_scripts;
    DialerForm* m_dialer = nullptr;
    MailForwarding* m_mail = nullptr;
    WorkstationServer* m_server = nullptr;
    WorkstationSession* m_session = nullptr;
    QPointer<ScriptWindow> m_actionMenuOwner;
    // Lists the printers and prints received faxes when automatic printing is on.
    QtPrintLoader& m_printing;
    TiffPrinter m_faxPrinter{m_printing};
    FaxDesk* m_faxDesk = nullptr;
    MarkedSetWorker* m_markedSets = nullptr;
    LineStarts m_lineStarts;
};

} // namespace calvora
