/*
 * Builds the program's main window (an MDI area, a fixed toolbar and the menu bar) and wires menu
 * items and toolbar buttons to their handlers by object name. Items that share a name get the same
 * handler, and the commands listed as unavailable are disabled. MDIForm_Load is meant to run after
 * construction, because the menus it fills and switches are built here. It reads fax and system
 * settings into the globals, makes the working folders, checks the voice database, creates the
 * status window and enumerates the telephony devices. Closing is refused while any registered line
 * runs, and the caption follows the NewMessages counts and the minimized state.
 */
#include "core/MainForm.h"

#include "core/AutoRunWindows.h"
#include "core/DebugLog.h"
#include "core/Globals.h"
#include "core/MainCommands.h"
#include "core/Paths.h"
#include "core/Prompts.h"
#include "core/ReceiveFaxCommands.h"
#include "core/ShutdownWindow.h"
#include "core/Splash.h"
#include "core/StatusWindow.h"
#include "core/Text.h"
#include "core/Tips.h"
#include "platform/settings/Settings.h"
#include "runtime/LineView.h"
#include "telephony/CoordinationTables.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/TapiAddresses.h"
#include "telephony/ModemSetupForm.h"
#include "voicemail/CheckDatabaseForm.h"
#include "voicemail/NewMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

namespace calvora {

namespace {

// Widens Latin-1 section, key and default to QString so callers can pass plain literals to
// GetAppSetting.
QString setting(const char* section, const char* key, const char* defaultValue) {
    return GetAppSetting(QString::fromLatin1(section), QString::fromLatin1(key),
                         QString::fromLatin1(defaultValue));
}

// Windows whose commands belong to parts of the system that are not in this build stay disabled.
const char* const kUnavailableCommands[] = {
    "mViewMessages", "buttonmessage",   "mOpenEditor",  "buttoneditor",   "mConvertWaveFiles",
    "mSendFax",      "sendfax",         "mReceiveFax",  "receivefax",     "mopenphonebook",
    "phonebook",     "mAddMailbox",     "mEditMailbox", "mDeleteMailbox", "mSetupMessages",
    "mSetupFax",     "mSetupPhoneBook", "mCallerID",    "mSetupDialer",   "buttondialer",
    "mNetworkSetup", "CMenuFileNew",    "buttonnew",    "CMenuFileOpen",  "buttonopen",
};

} // namespace

MainForm::MainForm(QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea), m_toolBar(new QToolBar) {
    setObjectName(QStringLiteral("MainForm"));
    setCentralWidget(m_mdi);
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setMovable(false);
    addToolBar(m_toolBar);
    BuildMainMenuBar(menuBar());
    BuildMainToolBar(m_toolBar);
    statusBar()->showMessage(G().edition.ProductTitle);
    // A frame narrower than 6000 twips or lower than its toolbar plus 1600 twips is too small.
    setMinimumSize(400, 200);
    resize(900, 640);
    connect(&NewMessages::instance(), &NewMessages::captionsUpdated, this, &MainForm::updateCaption);
    connectCommands();
}

MainForm::~MainForm() = default;

void MainForm::connectCommands() {
    QMenuBar* bar = menuBar();
    // Connects one handler to both the menu action and the toolbar button with this object name;
    // whichever is not found is skipped, so a name may exist in only one place.
    auto on = [&](const char* name, auto handler) {
        if (QAction* a = FindMenuAction(bar, QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, handler);
        if (QAction* b = FindButton(m_toolBar, QString::fromLatin1(name)))
            connect(b, &QAction::triggered, this, handler);
    };
    on("CmenuFileExit", [this] { CmenuFileExit_Click(); });
    on("mSetupModem", [] {
        ModemSetupForm dialog;
        Prompts().exec(dialog);
    });
    on("mAutoload", [] {
        frmAutoRun dialog;
        Prompts().exec(dialog);
    });
    on("mShowStatusWindow", [this] { mShowStatusWindow_Click(); });
    on("mHelpAbout", [] { frmSplash::ShowAbout(); });
    on("mShowTips", [] { frmTip::ShowTips(); });
    // The help path joins AppFolder and the file name with no separator added, as the folder paths
    // in MDIForm_Load do.
    on("mHelpHelp", [] { ShowHtmlHelp(G().AppFolder + G().edition.HelpFile); });
    on("buttonhelp", [] { ShowHtmlHelp(G().AppFolder + G().edition.HelpFile); });
    on("buttonweb", [] { QDesktopServices::openUrl(QUrl(G().edition.WebUrl)); });
    // Pops the Setup menu up just under the toolbar: the toolbar's bottom edge is mapped from this
    // window to screen coordinates.
    on("buttonsetup", [this] {
        if (QMenu* setup = FindMenu(menuBar(), QStringLiteral("mSetup")))
            setup->popup(mapToGlobal(QPoint(0, m_toolBar->geometry().bottom())));
    });
    on("mWindowCascade", [this] { m_mdi->cascadeSubWindows(); });
    // QMdiArea has a single tiling mode, so horizontal and vertical tiling do the same thing here.
    on("mWindowTileHorizontal", [this] { m_mdi->tileSubWindows(); });
    on("mWindowTileVertical", [this] { m_mdi->tileSubWindows(); });
    on("mWindowIcons", [this] { m_mdi->cascadeSubWindows(); });
    // Runs after the connections above, so an unavailable command keeps no usable entry point even
    // if a handler were connected to it.
    for (const char* name : kUnavailableCommands) {
        if (QAction* a = FindMenuAction(bar, QString::fromLatin1(name)))
            a->setEnabled(false);
        if (QAction* b = FindButton(m_toolBar, QString::fromLatin1(name)))
            b->setEnabled(false);
    }
}

void MainForm::readFaxIdentity() {
    Globals& g = G();
    // Edition code 1 reads no sender identity and sends with no retries; the sender fields keep
    // whatever they held before.
    if (g.edition.code() == 1) {
        g.FaxRetries = 0;
        return;
    }
    // A missing setting yields a single space rather than an empty string.
    g.SenderName = setting("fax", "name", " ");
    g.SenderCompany = setting("fax", "company", " ");
    g.SenderFax = setting("fax", "fax", " ");
    g.SenderPhone = setting("fax", "phone", " ");
    g.FaxRetries = ValInt(setting("fax", "retries", "0"));
    g.FaxMailbox = QStringLiteral("100");
}

void MainForm::readDisconnectRemove() {
    // Reset first, so any value outside 0 to under 10 leaves "0": "2.5" is kept as "2.5", while
    // "12" or "-1" gives "0".
    G().DisconnectRemoveSeconds = QStringLiteral("0");
    const double v = Val(setting("system", "disconnectremove", "0"));
    if (v >= 0 && v < 10)
        G().DisconnectRemoveSeconds = QString::number(v);
}

void MainForm::seedExternalCallerIds() {
    Database& db = *G().VoiceDb;
    // The table is rebuilt from the settings on each load; a failed delete is traced under code
    // 3000, but the inserts still go ahead.
    if (!db.exec(QStringLiteral("DELETE FROM ext_cid")))
        TraceError(QStringLiteral("main"), 3000, db.lastError(), QStringLiteral("MainForm:MDIForm_Load"));
    const PortList& ports = DeviceCatalogue::instance().ports();
    // Starts at index 1, so port 0 never gets an entry. The key carries the port's address index,
    // for example "externalcid3" for AddressIndex 3. Each row starts with a one-space caller ID.
    for (int i = 1; i < ports.size(); ++i) {
        const QString extension =
            Trim(GetAppSetting(QStringLiteral("settings"),
                               QStringLiteral("externalcid") + QString::number(ports[i].AddressIndex)));
        if (!extension.isEmpty())
            db.exec(QStringLiteral("INSERT INTO ext_cid(extension,callerid) VALUES(?,' ')"), {extension});
    }
}

void MainForm::readDefaultFaxMailbox() {
    const QVariant box =
        G().VoiceDb->scalar(QStringLiteral("SELECT mailboxnr FROM userinfo WHERE default_fax_box=1"));
    // The global is only replaced when a mailbox is flagged as the default fax box; otherwise it
    // keeps its earlier value.
    if (box.isValid())
        G().DefaultFaxMailbox = Trim(box.toString());
}

void MainForm::MDIForm_Load() {
    Globals& g = G();
    const int edition = g.edition.code();
    g.FaxSendLogOpen = 0;
    // The action menu is filled before the feature switches are applied, so the switches also
    // cover the items just added.
    FillActionMenu(FindMenu(menuBar(), QStringLiteral("mAction")), g.edition);
    readFaxIdentity();
    ApplyFeatureSwitches(menuBar(), m_toolBar, g.edition);

    QDir root;
    // mkpath also creates missing parent folders and succeeds when a folder already exists, so
    // this is harmless on every start.
    root.mkpath(g.AppFolder + QStringLiteral("uservox"));
    root.mkpath(g.MessagesFolder);
    if (edition == 1 || g.edition.FaxEnabled == -1) {
        root.mkpath(g.AppFolder + QStringLiteral("coverdata"));
        root.mkpath(g.AppFolder + QStringLiteral("faxout"));
    }
    for (const char* folder : {"temp", "logs", "debug"})
        root.mkpath(g.AppFolder + QString::fromLatin1(folder));
    readDisconnectRemove();

    // With voice enabled, editions 6 and 7 get neither the database check nor the count. With
    // voice disabled, only the captions are refreshed.
    if (g.edition.VoiceEnabled == -1 && edition != 6 && edition != 7) {
        ShowDatabaseCheck(*g.VoiceDb);
        NewMessages::instance().CountNewMessages(*g.VoiceDb);
    } else if (g.edition.VoiceEnabled != -1) {
        NewMessages::instance().UpdateMessageCaptions();
    }

    m_status = new frmStatus(m_lineStates);
    // Connected before the catalogue is reset and the devices enumerated, so ports added by the
    // enumeration reach the line states.
    connect(&DeviceCatalogue::instance(), &DeviceCatalogue::portsAdded, this,
            [this] { m_lineStates.AddPorts(); });
    connect(m_status, &frmStatus::closedByUser, this, [this] { mShowStatusWindow_Click(); });
    DeviceCatalogue::instance().reset();
    EnumerateTapiDevices();

    // Runs after enumeration because it reads the port list that enumeration fills.
    if (g.edition.VoiceEnabled == -1 && g.ExternalCidSource == 0)
        seedExternalCallerIds();
    CoordinationTables::ClearAll(*g.VoiceDb);
    readDefaultFaxMailbox();

    m_statusSub = m_mdi->addSubWindow(m_status);
    // The status window may only be shown for editions other than 1, 5, 6, 7, 9 and 11, and only
    // when the saved "show" setting is "1".
    const bool fullWindow =
        edition != 1 && edition != 5 && edition != 6 && edition != 7 && edition != 9 && edition != 11;
    const bool show = g.edition.VoiceEnabled == -1 && fullWindow &&
                      setting("statuswindow", "show", "0") == QLatin1String("1");
    m_statusSub->setVisible(show);
    // The menu check mirrors the window's starting visibility, which mShowStatusWindow_Click
    // relies on when toggling.
    if (QAction* item = FindMenuAction(menuBar(), QStringLiteral("mShowStatusWindow"))) {
        item->setCheckable(true);
        item->setChecked(show);
    }
    updateCaption();
}

bool MainForm::statusWindowShown() const {
    // False before MDIForm_Load creates the window and after closeEvent removes it.
    return m_statusSub && m_statusSub->isVisible();
}

void MainForm::mShowStatusWindow_Click() {
    QAction* item = FindMenuAction(menuBar(), QStringLiteral("mShowStatusWindow"));
    // Counts as shown only when the menu is checked and the window is visible. The saved setting
    // and the new state are both the opposite of that, so a window the user closed is recorded as
    // hidden.
    const bool shown = item && item->isChecked() && statusWindowShown();
    SaveAppSetting(QStringLiteral("statuswindow"), QStringLiteral("show"),
                   shown ? QStringLiteral("0") : QStringLiteral("1"));
    if (m_statusSub) {
        m_statusSub->setVisible(!shown);
        m_status->setVisible(!shown);
    }
    if (item) {
        item->setCheckable(true);
        item->setChecked(!shown);
    }
}

void MainForm::TakeControl() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // Processes pending events so the raise and activation take effect before the caller
    // continues.
    QApplication::processEvents();
}

void MainForm::addLine(LineView* line) {
    m_lines.append(line);
}

bool MainForm::anyLineRuns() const {
    // The QPointer entries become null when a line is deleted, so those entries are skipped rather
    // than dereferenced.
    for (const QPointer<LineView>& line : m_lines)
        if (line && line->lineRuns())
            return true;
    return false;
}

void MainForm::closeEvent(QCloseEvent* event) {
    // A running line refuses the close silently: nothing has been unloaded yet.
    if (anyLineRuns()) {
        event->ignore();
        return;
    }
    if (m_statusSub) {
        m_mdi->removeSubWindow(m_status);
        m_statusSub->deleteLater();
        m_statusSub = nullptr;
    }
    // pendingWindows is called only when it is set; if it reports windows, the close waits in the
    // shutdown dialog.
    if (pendingWindows && !pendingWindows().isEmpty()) {
        frmShutDown wait(pendingWindows, this);
        Prompts().exec(wait);
    }
    event->accept();
}

void MainForm::CmenuFileExit_Click() {
    // The wait cursor is shown and painted before the databases close.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    // Ending at once must still leave the databases closed and whole.
    if (G().VoiceDb)
        G().VoiceDb->close();
    if (G().FaxDb)
        G().FaxDb->close();
    QApplication::restoreOverrideCursor();
    // Leaves the event loop directly without going through closeEvent, so the running-line check
    // there does not apply on this path.
    QCoreApplication::exit(0);
}

void MainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimizing or restoring switches between the short and long captions.
    if (event->type() == QEvent::WindowStateChange)
        updateCaption();
}

void MainForm::updateCaption() {
    const NewMessages& counts = NewMessages::instance();
    const QString caption = isMinimized() ? counts.ShortCaption : counts.LongCaption;
    // Falls back to the product title when NewMessages has no caption yet.
    setWindowTitle(caption.isEmpty() ? G().edition.ProductTitle : caption);
    if (QAction* button = FindButton(m_toolBar, QStringLiteral("buttonmessage")))
        button->setData(counts.ImageKey);
}

} // namespace calvora
