#include "ui/main/MainForm.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "base/TrustedFiles.h"
#include "core/AutoRun.h"
#include "core/DebugLog.h"
#include "core/FaxSettings.h"
#include "core/GeneralSettings.h"
#include "core/MessageBox.h"
#include "core/ProgramContext.h"
#include "core/ReceiveFaxCommands.h"
#include "fax/FaxJobs.h"
#include "fax/LineFax.h"
#include "line/FaxDevice.h"
#include "line/LineView.h"
#include "network/MailForwarding.h"
#include "network/NetworkSetupSettings.h"
#include "network/WorkstationServer.h"
#include "platform/faxprinter/FaxPrinterSpool.h"
#include "runtime/LineAssembly.h"
#include "script/ScriptTrust.h"
#include "telephony/CallerIdSetup.h"
#include "telephony/CoordinationTables.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/ExternalCallerId.h"
#include "telephony/LineControl.h"
#include "telephony/LineSlots.h"
#include "telephony/TapiAddresses.h"
#include "ui/common/ActionIcons.h"
#include "ui/common/CommandBoundary.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/OwnedWindows.h"
#include "ui/common/QtPrintLoader.h"
#include "ui/common/ScreenPlaces.h"
#include "ui/common/Splash.h"
#include "ui/common/Tips.h"
#include "ui/devices/CallerIdSetupForms.h"
#include "ui/devices/InvalidModemForm.h"
#include "ui/devices/ModemSelectForm.h"
#include "ui/devices/ModemSetupForm.h"
#include "ui/dialer/BusyTimeOut.h"
#include "ui/dialer/DialerForm.h"
#include "ui/editor/PropertyPickers.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/fax/FaxDesk.h"
#include "ui/fax/FaxSetupAdvanced.h"
#include "ui/fax/FaxSetupForm.h"
#include "ui/main/AutoRunWindows.h"
#include "ui/main/MainCommands.h"
#include "ui/main/ShutdownWindow.h"
#include "ui/main/StatusWindow.h"
#include "ui/main/StatusWindowSettings.h"
#include "ui/main/WindowTiling.h"
#include "ui/network/NetworkDialogs.h"
#include "ui/network/WorkstationSession.h"
#include "ui/phonebook/BookSetupForm.h"
#include "ui/phonebook/PhonebookForm.h"
#include "ui/voicemail/CheckDatabaseForm.h"
#include "ui/voicemail/SelectMailboxForm.h"
#include "ui/voicemail/VoiceMailCommands.h"
#include "voicemail/NewMessages.h"
#include "voicemail/SystemSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cstdio>

namespace calvora {

namespace {

VoiceMailContext voiceMail(WorkstationClient* station = nullptr) {
    ProgramContext& g = G();
    return VoiceMailContext{*g.databases.voice, g.folders, g.edition, QtSoundDevices(), station};
}

} // namespace

MainForm::MainForm(QWidget* parent) : MainForm(QtPrintLoader::program(), parent) {}

MainForm::MainForm(QtPrintLoader& printing, QWidget* parent)
    : QMainWindow(parent), m_mdi(new QMdiArea), m_toolBar(new QToolBar), m_printing(printing) {
    setObjectName(QStringLiteral("MainForm"));
    setCentralWidget(m_mdi);
    // A window left past the frame's edge (the frame made smaller, a window dragged out) is
    // scrolled to rather than lost.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_toolBar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setMovable(false);
    addToolBar(m_toolBar);
    BuildMainMenuBar(menuBar());
    BuildMainToolBar(m_toolBar);
    statusBar()->showMessage(G().edition.ProductTitle);
    // A frame narrower than 6000 twips or lower than its toolbar plus 1600 twips is too small.
    setMinimumSize(400, 200);
    // Where the window manager would put it with the start's notices open, its foot could be off
    // the screen.
    PlaceInMiddleOfScreen(*this, QSize(900, 640));
    connect(&NewMessages::instance(), &NewMessages::captionsUpdated, this, &MainForm::updateCaption);
    m_faxDesk = new FaxDesk(
        [this] {
            return ProgramFaxContext(G(), station(), [this](qint64 faxid) {
                for (ScriptWindow* window : scriptWindows())
                    LineFaxOf(window->scriptLine()).jobDeleted(faxid);
            });
        },
        [this] { CheckFaxDevice(); }, G().edition.FaxEnabled, this);
    connectCommands();
    connect(&StartTimer, &Timer::timeout, this, [this] {
        RunCommand(QStringLiteral("main"), QStringLiteral("MainForm:StartTimer_Timer"),
                   [this] { StartTimer_Timer(); });
        // The edition's own line has started, or said why it did not.
        m_lineStarts.release();
    });
    connect(&ReceiveFaxCommands::instance(), &ReceiveFaxCommands::enabledChanged, this,
            &MainForm::setReceiveFaxEnabled);
    setReceiveFaxEnabled(ReceiveFaxCommands::instance().isEnabled());
    pendingWindows = [this] { return otherOpenWindows(true); };
}

QList<QWidget*> MainForm::otherOpenWindows(bool keepingProgramRunning) const {
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != this && window->isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
            !qobject_cast<frmShutDown*>(window) && !qobject_cast<ScriptWindow*>(window) &&
            window->testAttribute(Qt::WA_QuitOnClose) == keepingProgramRunning)
            windows << window;
    }
    return windows;
}

void MainForm::tileSubWindows(Qt::Orientation orientation) {
    QList<QMdiSubWindow*> windows;
    QList<QSize> minimums;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (w->isVisible() && !w->isMinimized()) {
            w->showNormal();
            windows << w;
            minimums << w->minimumSize().expandedTo(w->minimumSizeHint());
        }
    if (windows.isEmpty())
        return;
    // Overlapping windows leave at least a title bar's height of each one showing.
    const int titleBar =
        windows.first()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.first());
    const QList<QRect> places = TiledWindowPlaces(m_mdi->viewport()->size(), minimums, orientation, titleBar);
    // In order, each over the one before, so the part of each that shows is its leading edge.
    for (int i = 0; i < windows.size(); ++i) {
        windows[i]->setGeometry(places[i]);
        windows[i]->raise();
    }
}

MainForm::~MainForm() = default;

void MainForm::connectCommands() {
    QMenuBar* bar = menuBar();
    auto on = [&](const char* name, auto handler) {
        const QString context = QStringLiteral("MainForm:") + QString::fromLatin1(name);
        const auto guarded = [context, handler] { RunCommand(QStringLiteral("main"), context, handler); };
        if (QAction* a = FindMenuAction(bar, QString::fromLatin1(name)))
            connect(a, &QAction::triggered, this, guarded);
        if (QAction* b = FindButton(m_toolBar, QString::fromLatin1(name)))
            connect(b, &QAction::triggered, this, guarded);
    };
    on("CMenuFileNew", [this] { CMenuFileNew_Click(); });
    on("mSetupDialer", [this] { BusyTimeOut::Edit(this); });
    on("buttonnew", [this] { CMenuFileNew_Click(); });
    on("CMenuFileOpen", [this] { CMenuFileOpen_Click(); });
    on("buttonopen", [this] { CMenuFileOpen_Click(); });
    on("mSendFax", [this] { m_faxDesk->openSendFax(); });
    on("sendfax", [this] { m_faxDesk->openSendFax(); });
    on("mSetupFax", [this] { mSetupFax_Click(this); });
    on("mReceiveFax", [this] { mReceiveFax_Click(); });
    on("receivefax", [this] { mReceiveFax_Click(); });
    on("CmenuFileExit", [this] { CmenuFileExit_Click(); });
    on("mSetupModem", [this] {
        ModemSetupForm dialog(G().edition, [](int addressIndex, QWidget* owner) {
            FaxSetupAdvanced strings(owner);
            strings.ShowStrings(addressIndex);
            Prompts().exec(strings);
        });
        Prompts().exec(dialog);
    });
    on("mAutoload", [] {
        frmAutoRun dialog(G());
        Prompts().exec(dialog);
    });
    on("mCallerID", [this] {
        frmSetupCallerID dialog(DeviceCatalogue::instance().ports(), G().folders.file(G().edition.HelpFile),
                                this);
        Prompts().exec(dialog);
    });
    on("mopenphonebook", [] { mopenphonebook_Click(); });
    on("phonebook", [] { mopenphonebook_Click(); });
    on("mSetupPhoneBook", [] {
        BookSetupForm dialog(G().edition, G().folders);
        Prompts().exec(dialog);
    });
    on("mNetworkSetup", [this] {
        frmSetupNetwork dialog(G().folders.file(G().edition.HelpFile), this, m_server);
        Prompts().exec(dialog);
    });
    on("mShowStatusWindow", [this] { mShowStatusWindow_Click(); });
    on("mHelpAbout", [] { frmSplash::ShowAbout(G()); });
    on("mShowTips", [] { frmTip::ShowTips(G()); });
    on("mHelpHelp", [] { ShowHtmlHelp(G().folders.file(G().edition.HelpFile)); });
    on("buttonhelp", [] { ShowHtmlHelp(G().folders.file(G().edition.HelpFile)); });
    on("buttonweb", [] { OpenOnDesktop(QUrl(G().edition.WebUrl), QStringLiteral("the web page")); });
    on("buttonsetup", [this] {
        // Under the Setup button: its left edge, the toolbar's bottom.
        QMenu* setup = FindMenu(menuBar(), QStringLiteral("mSetup"));
        QAction* button = FindButton(m_toolBar, QStringLiteral("buttonsetup"));
        if (!setup || !button)
            return;
        const QWidget* clicked = m_toolBar->widgetForAction(button);
        const int left = clicked ? clicked->mapTo(this, QPoint(0, 0)).x() : 0;
        setup->popup(mapToGlobal(QPoint(left, m_toolBar->y() + m_toolBar->height())));
    });
    on("mViewMessages", [this] { mViewMessages_Click(voiceMail(station())); });
    on("buttonmessage", [this] { mViewMessages_Click(voiceMail(station())); });
    on("mOpenEditor", [] { mOpenEditor_Click(voiceMail()); });
    on("buttoneditor", [] { mOpenEditor_Click(voiceMail()); });
    on("mConvertWaveFiles", [] { mConvertWaveFiles_Click(voiceMail()); });
    on("mAddMailbox", [] { mAddMailbox_Click(voiceMail()); });
    on("mEditMailbox", [] { mEditMailbox_Click(voiceMail()); });
    on("mDeleteMailbox", [] { mDeleteMailbox_Click(voiceMail()); });
    on("mSetupMessages", [] {
        // The window keeps the trim within 0 to 9 seconds; the lines read it as whole seconds.
        QString trim = QString::number(G().calls.disconnectRemoveSeconds);
        mSetupMessages_Click(voiceMail(), DeviceCatalogue::instance().ports(), trim);
        G().calls.disconnectRemoveSeconds = int(Val(trim));
    });
    on("mWindowCascade", [this] { m_mdi->cascadeSubWindows(); });
    on("mWindowTileHorizontal", [this] { tileSubWindows(Qt::Horizontal); });
    on("mWindowTileVertical", [this] { tileSubWindows(Qt::Vertical); });
    on("mWindowIcons", [this] { arrangeIcons(); });
    if (QMenu* windows = FindMenu(bar, QStringLiteral("mWindow")))
        connect(windows, &QMenu::aboutToShow, this, [this, windows] { listOpenWindows(windows); });
}

void MainForm::listOpenWindows(QMenu* menu) {
    // The open windows follow the arrangement commands, numbered, the active one checked.
    for (QAction* item : menu->actions())
        if (item->property("windowList").toBool())
            delete item;
    int number = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->isVisible())
            continue;
        if (number == 0)
            menu->addSeparator()->setProperty("windowList", true);
        ++number;
        const QString title = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        QAction* item = menu->addAction(QStringLiteral("&%1 %2").arg(number).arg(title));
        item->setProperty("windowList", true);
        item->setCheckable(true);
        item->setChecked(sub == m_mdi->activeSubWindow());
        const QPointer<QMdiSubWindow> target = sub;
        connect(item, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
    }
}

void MainForm::arrangeIcons() {
    // The minimised windows line up along the bottom of the frame, left to right, row above row.
    const QRect area = m_mdi->viewport()->rect();
    int x = 0;
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (!sub->isVisible() || !sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void MainForm::mopenphonebook_Click() {
    // Browsing only: nothing is handed back.
    PhonebookForm browser(G().edition, *G().databases.voice);
    browser.setOkVisible(false);
    Prompts().exec(browser);
}

void MainForm::readFaxIdentity() {
    ProgramContext& g = G();
    if (g.edition.isWorkstation()) {
        g.fax.retries = 0;
        return;
    }
    const FaxSettings fax = FaxSettings::read();
    g.fax.senderName = fax.name;
    g.fax.senderCompany = fax.company;
    g.fax.senderFax = fax.fax;
    g.fax.senderPhone = fax.phone;
    g.fax.retries = fax.retriesInRange();
    g.fax.mailbox = QStringLiteral("100");
}

void MainForm::readDisconnectRemove() {
    G().calls.disconnectRemoveSeconds = SystemSettings::read().disconnectRemoveSeconds();
}

void MainForm::seedExternalCallerIds() {
    Database& db = *G().databases.voice;
    if (!db.exec(QStringLiteral("DELETE FROM ext_cid")))
        TraceError(QStringLiteral("main"), 3000, db.lastError(), QStringLiteral("MainForm:MDIForm_Load"));
    const PortList& ports = DeviceCatalogue::instance().ports();
    for (int i = 1; i < ports.size(); ++i) {
        const QString extension = Trim(LineExtension(ports[i].AddressIndex));
        if (!extension.isEmpty())
            db.exec(QStringLiteral("INSERT INTO ext_cid(extension,callerid) VALUES(?,' ')"), {extension});
    }
}

void MainForm::CallerIDStartTimer_Timer() {
    auto* reader = new ExternalCallerIdReader(*G().databases.voice, this);
    connect(reader, &ExternalCallerIdReader::recordReceived, this,
            [this](const QString& text) { statusBar()->showMessage(text); });
    // Two seconds after the load, maybe amid the start: the lines go on meanwhile.
    if (!reader->open(SwitchboardPortDevice(SwitchboardPortIndex())))
        Notify(QStringLiteral("Could not open external port to receive Caller ID information.\r\nPlease "
                              "check the settings"),
               Icon::None);
}

void MainForm::readDefaultFaxMailbox() {
    const QVariant box =
        G().databases.voice->scalar(QStringLiteral("SELECT mailboxnr FROM userinfo WHERE default_fax_box=1"));
    if (box.isValid())
        G().fax.defaultMailbox = Trim(box.toString());
}

bool MainForm::MDIForm_Load() {
    ProgramContext& g = G();
    const Edition& edition = g.edition;
    NewMessages::instance().setEdition(edition);
    g.fax.sendLogOpen = false;
    fillActionMenu();
    readFaxIdentity();
    const bool dialerWanted = ApplyFeatureSwitches(menuBar(), m_toolBar, edition).loadDialer;
    g.fax.printFax = [this](const QString& tiff, const QString& printer, QString* error) {
        return m_faxPrinter.PrintTiff(tiff, printer, error);
    };
    const bool autoLoads = edition.VoiceEnabled && !edition.hasFrontPanel();
    if (autoLoads && !autoRunScriptsTrusted())
        return false;
    if (edition.isNetworkFaxServer())
        startWorkstationServer();
    makeProgramFolders();
    readDisconnectRemove();
    startFaxPrinter();
    // Sets that owners deleted by telephone are disposed of once the lines run; nothing lists them.
    MarkedSetDisposal markedSets;
    if (!checkMessageStore(markedSets))
        return false;
    findDevices();
    if (edition.VoiceEnabled && g.calls.externalCallerId()) {
        seedExternalCallerIds();
        Timer::singleShot(2000, this, [this] { CallerIDStartTimer_Timer(); });
    }
    CoordinationTables::ClearAll(*g.databases.voice);
    readDefaultFaxMailbox();
    placeStatusWindow();
    // The dialer comes before the auto-run lines, so that each line reports to it from its start.
    if (dialerWanted || edition.hasFrontPanel())
        loadDialer();
    if (autoLoads)
        autoLoad();
    disposeOfMarkedSets(std::move(markedSets));
    if (edition.hasFrontPanel() && !edition.isWorkstation()) {
        m_lineStarts.hold();
        StartTimer.setEnabled(true);
    }
    startMailForwarding();
    updateCaption();
    m_faxDesk->StartUpDone();
    return true;
}

void MainForm::fillActionMenu() {
    QMenu* actionMenu = FindMenu(menuBar(), QStringLiteral("mAction"));
    FillActionMenu(actionMenu, G().edition);
    for (QAction* item : actionMenu->actions()) {
        const int index = item->property("index").toInt();
        connect(item, &QAction::triggered, this, [this, index] {
            RunCommand(QStringLiteral("main"), QStringLiteral("MainForm:mInsertAction_Click"),
                       [&] { mInsertAction_Click(int16_t(index)); });
        });
    }
}

bool MainForm::autoRunScriptsTrusted() {
    // The scripts the lines are to run by themselves are judged before anything serves: one that
    // another user may change stops the start.
    for (const AutoRunEntry& row : AutoRunTable(*G().databases.voice).entries())
        if (row.autoload == 1)
            if (QString refused = UntrustedAutoRunScript(ToFsPath(row.filename)); !refused.isEmpty()) {
                m_startFailure = std::move(refused);
                MsgBoxFinal(m_startFailure, Icon::Critical);
                return false;
            }
    return true;
}

void MainForm::makeProgramFolders() {
    const ProgramContext& g = G();
    MakeFolders(g.folders.uservox());
    MakeFolders(g.folders.messages());
    if (g.edition.isWorkstation() || g.edition.FaxEnabled) {
        MakeFolders(g.folders.file(QStringLiteral("coverdata")));
        MakeFolders(g.folders.file(QStringLiteral("faxout")));
    }
    for (const QString& folder : {g.folders.temp(), g.folders.logs(), g.folders.debug()})
        MakeFolders(folder);
}

void MainForm::startFaxPrinter() {
    const ProgramContext& g = G();
    if (!(g.edition.FaxEnabled || g.edition.isWorkstation()) || !g.databases.fax)
        return;
    // The fax printer's jobs wait in its folder until the main window can take them.
    QString error;
    const std::optional<QString> setting = FaxSettings::read().printerSpool;
    const QString folder = setting.value_or(DefaultFaxPrinterFolder());
    if (m_faxDesk->startPrinter(folder, g.folders, &error))
        return;
    // A folder set by hand: whoever set it hears where to mend it. The user's own folder in the
    // shared print folder is told when it is there but of no use (another user made it first):
    // printing to the fax is dead until it goes, and the sticky print folder lets only its owner or
    // an administrator remove it. Where the print queue is not set up at all, nothing waits on it,
    // and a line on the error output says so. Each is told once.
    const QFileInfo there(folder);
    if (!setting && !there.exists() && !there.isSymLink()) {
        qWarning("%s", qPrintable(error));
        return;
    }
    constexpr auto& table = SettingsRows<FaxSettings>::table;
    const QString others = WhoElseMayRemove(folder);
    error +=
        setting
            ? QStringLiteral(" (setting \"%1\" of section \"%2\")")
                  .arg(QLatin1String(table.key(&FaxSettings::printerSpool)), QLatin1String(table.sectionName))
        : others.isEmpty()
            ? QStringLiteral(". Once that folder is removed, the program makes it anew at its next start.")
            : QStringLiteral(". ") + others +
                  QStringLiteral("; the program then makes the folder anew at its next start.");
    Notify(error);
    LogError(QStringLiteral("main"), 0, error, QStringLiteral("MainForm:MDIForm_Load"));
}

bool MainForm::checkMessageStore(MarkedSetDisposal& markedSets) {
    ProgramContext& g = G();
    if (MessageStoreCheck::RunsAtStart(g.edition)) {
        const MessageStoreCheck::Outcome checked =
            ShowDatabaseCheck(*g.databases.voice, g.folders, markedSets, &m_startFailure);
        // No line may record into, or play from, what another user can change.
        if (checked == MessageStoreCheck::Outcome::ForeignContent) {
            MsgBoxFinal(m_startFailure, Icon::Critical);
            return false;
        }
        if (checked != MessageStoreCheck::Outcome::Done)
            NewMessages::instance().CountNewMessages(*g.databases.voice, g.folders);
    } else if (!g.edition.VoiceEnabled) {
        NewMessages::instance().UpdateMessageCaptions();
    }
    return true;
}

void MainForm::findDevices() {
    // The status window lists each device as the catalogue finds it.
    m_status = new frmStatus(m_statusWindowLines);
    connect(&DeviceCatalogue::instance(), &DeviceCatalogue::portsAdded, this,
            [this] { m_statusWindowLines.AddPorts(); });
    connect(m_status, &frmStatus::closedByUser, this, [this] { showStatusWindow(false); });
    DeviceCatalogue::instance().reset();
    EnumerateTapiDevices(G().edition, G().folders);
    ShowModemDriverNotices(G().folders, DeviceCatalogue::instance().driverNotices());
}

void MainForm::placeStatusWindow() {
    const Edition& edition = G().edition;
    m_statusSub = m_mdi->addSubWindow(m_status);
    m_statusSub->setWindowIcon(ActionIcon(QStringLiteral("modem")));
    const bool show = edition.VoiceEnabled && !edition.hasFrontPanel() && StatusWindowSettings::read().show;
    m_statusSub->setVisible(show);
    if (QAction* item = FindMenuAction(menuBar(), QStringLiteral("mShowStatusWindow"))) {
        item->setCheckable(true);
        item->setChecked(show);
    }
}

void MainForm::disposeOfMarkedSets(MarkedSetDisposal markedSets) {
    if (markedSets.isEmpty())
        return;
    m_markedSets = new MarkedSetWorker(this);
    connect(m_markedSets, &MarkedSetWorker::finished, this, [](auto, const QStringList& notes) {
        for (const QString& note : notes)
            Trace(QStringLiteral("dbcheck"), note);
    });
    m_markedSets->start(std::move(markedSets));
}

void MainForm::startMailForwarding() {
    // The copy-queue worker and its mail delivery.
    const int code = G().edition.code();
    if (code != 2 && code != 3 && code != 4 && code != 9)
        return;
    m_mail = new MailForwarding(*G().databases.voice, G().folders, this);
    m_mail->queue.CopyTimer.setEnabled(true);
}

QWidget* MainForm::programWindow() {
    if (G().edition.hasFrontPanel() && m_dialer)
        return m_dialer;
    return this;
}

void MainForm::loadDialer() {
    m_dialer = new DialerForm(G(), this);
    m_dialer->setWindowFlag(Qt::Window);
    m_dialer->phone().setScriptLineFinder([this](const QString& tag) -> ScriptLine* {
        ScriptWindow* window = scriptWindow(tag);
        return window ? &window->scriptLine() : nullptr;
    });
    m_dialer->showMainWindow = [this] {
        showNormal();
        raise();
    };
    m_dialer->receiveFax = [this] { mReceiveFax_Click(); };
    m_dialer->sendFax = [this] { m_faxDesk->openSendFax(QString(), m_dialer); };
    m_dialer->showMessages = [this] { mViewMessages_Click(voiceMail(station())); };
    m_dialer->connectToServer = [this] { ConnectToServer(); };
    m_dialer->setupFax = [this](QWidget* owner) { mSetupFax_Click(owner); };
    m_faxDesk->DialerForm_Load(m_dialer);
    if (QAction* button = FindButton(m_toolBar, QStringLiteral("buttondialer")))
        connect(button, &QAction::triggered, m_dialer, [this] { showDialer(); });
    if (G().edition.hasFrontPanel()) {
        // Standing for the main window, it opens whole on the screen as that window would.
        PlaceInMiddleOfScreen(*m_dialer, m_dialer->size());
        m_dialer->show();
        if (G().edition.isIpPhone())
            m_dialer->directoryTimer().start();
    }
}

void MainForm::showDialer() {
    if (!m_dialer->isVisible()) {
        PlaceBeside(*m_dialer, *this);
        // A main window that leaves no room beside it keeps its title, menus and tool bar in sight.
        const QRect band = TitleAndMenuBand(*this);
        if (m_dialer->frameGeometry().intersects(band)) {
            int top = band.bottom() + 1;
            if (const QScreen* on = screen())
                top = qMin(top, on->availableGeometry().bottom() + 1 - m_dialer->frameGeometry().height());
            m_dialer->move(m_dialer->x(), top);
        }
    }
    m_dialer->show();
    m_dialer->raise();
}

void MainForm::mSetupFax_Click(QWidget* parent) {
    FaxSetupLinks links{
        G().folders.file(G().edition.HelpFile), station(), [](QWidget* owner) {
            SelectMailboxForm users(voiceMail(), owner);
            users.findChild<QWidget*>(QStringLiteral("Okbutton"))->hide();
            users.findChild<QPushButton*>(QStringLiteral("Cancelbutton"))->setText(QStringLiteral("Close"));
            Prompts().exec(users);
        }};
    links.workstationServer = m_server;
    links.printing = &m_printing;
    FaxSetupForm dialog(G().edition, G().fax, DeviceCatalogue::instance().ports(), parent, std::move(links));
    Prompts().exec(dialog);
}

void MainForm::startWorkstationServer() {
    ProgramContext& g = G();
    m_server = new WorkstationServer(*g.databases.voice, *g.databases.fax, g.folders, g.fax,
                                     g.edition.NetworkUsers, this);
    const int port = NetworkSetupSettings::ListenPort();
    // All addresses unless the settings name one: workstations reach the server over the LAN.
    const QString address = NetworkSetupSettings::read().listenAddress;
    const WorkstationServer::ListenResult listening = m_server->listen(quint16(port), address);
    // A port the system chose is found nowhere else: the workstations' set-up needs it.
    if (listening == WorkstationServer::ListenResult::Listening && port == 0)
        std::fprintf(stderr, "The workstation server listens on port %d.\n", int(m_server->port()));
    if (listening == WorkstationServer::ListenResult::Failed)
        qWarning("The workstation server cannot listen on %s port %d.",
                 qPrintable(address.isEmpty() ? QStringLiteral("all addresses") : address), port);
    // Told as the program starts: the lines start meanwhile.
    if (listening == WorkstationServer::ListenResult::PortInUse)
        Notify(
            QStringLiteral("The TCP port you selected for the network is already in use on this computer by "
                           "another program. Please change the port in Setup/Network."),
            Icon::Critical);
}

void MainForm::UpdateWorkStation(const QString& mailbox) {
    if (m_server)
        m_server->UpdateWorkStation(mailbox);
}

WorkstationClient* MainForm::station() const {
    return m_session ? &m_session->client() : nullptr;
}

void MainForm::ConnectToServer() {
    if (!m_session) {
        m_session = new WorkstationSession(*G().databases.fax, G().fax, this);
        connect(m_session, &WorkstationSession::loggedIn, this, [this] {
            if (m_dialer)
                m_dialer->ConnectedToServer();
            m_faxDesk->LoggedIn();
        });
    } else if (m_session->client().isConnected()) {
        // A workstation logged in stays so.
        return;
    }
    m_session->Start();
}

void MainForm::autoLoad() {
    const QList<AutoRunEntry> rows = AutoRunTable(*G().databases.voice).entries();
    int loaded = 0;
    for (const AutoRunEntry& row : rows) {
        // One script per line: further rows would only fight over the lines.
        if (loaded >= G().edition.MaxPorts)
            break;
        if (row.autoload != 1)
            continue;
        // Only a regular file is read, so nothing named here can hold start-up up. A file that is
        // there but cannot be read is a script that cannot be read, told in the log of the window it
        // would have had; one that is missing, or no plain file, is the main log's.
        QString unreadable;
        if (FileExists(row.filename) != -1) {
            const QString fsPath = ToFsPath(row.filename);
            unreadable = QFileInfo(fsPath).isFile() ? UnreadableText(row.filename) : QString();
            if (unreadable.isEmpty()) {
                refuseAutoRunEntry(
                    QStringLiteral("main"), row,
                    NoFileText(row.filename, QStringLiteral("File does not exist: ") + fsPath));
                continue;
            }
        }
        ScriptWindow* window = createScriptWindow(false);
        if (!unreadable.isEmpty() || !window->document().LoadScript(row.filename, row.tapidevice, false,
                                                                    DeviceCatalogue::instance().ports())) {
            refuseAutoRunEntry(window->Tag(), row,
                               unreadable.isEmpty() ? window->document().lastError() : unreadable);
            discardScriptWindow(window);
            continue;
        }
        ++loaded;
        window->scriptReady();
        showScriptWindow(window);
        // Nobody may be at the screen: a refusal is told without holding up the next line.
        if (row.autoactivate != 0)
            window->lineControl().Start(StartKind::Unattended);
        // The lines started by earlier rows go on before the next row, once nothing of this one is
        // held: among those events its window may close.
        Clock::processQueued();
    }
}

void MainForm::refuseAutoRunEntry(const QString& tag, const AutoRunEntry& row, const QString& why) {
    // Unattended start-up: the reason goes to the trace and the error log, never to a box, and
    // start-up goes on with the next entry. It names the line the script was meant for.
    const std::optional<PortRecord> device =
        LineDeviceFor(row.tapidevice, DeviceCatalogue::instance().ports());
    const QString named =
        NamedWithItsLine(device ? device->AddressIndex : 0, FileNameOfPath(ToFsPath(row.filename)), why);
    Trace(tag, OnOneLine(named));
    LogError(tag, 0, named, QStringLiteral("MainForm:MDIForm_Load"));
    if (row.autoactivate != 0)
        m_lineStarts.notServing(OnOneLine(named));
}

ScriptWindow* MainForm::createScriptWindow(bool withCaption) {
    ++lScriptcount;
    auto* window = new ScriptWindow(CreateScriptLine(lScriptcount));
    ScriptLine& line = window->scriptLine();
    // Whichever way its line is started, a start under way when the program's start ends is
    // waited for.
    m_lineStarts.watch(window->lineControl());
    if (withCaption)
        line.document().Caption = QStringLiteral("Script ") + QString::number(lScriptcount);
    connect(&window->lineControl(), &LineControl::scriptStarted, &m_statusWindowLines,
            &StatusWindowLines::ChangeScript);
    connect(&line.document(), &ScriptDocument::scriptSaved, &m_statusWindowLines,
            &StatusWindowLines::ChangeScript);
    const StatusDisplay& display = line.interpreter().display();
    connect(&display, &StatusDisplay::statusWindowStatus, &m_statusWindowLines,
            &StatusWindowLines::ChangeStatus);
    connect(&display, &StatusDisplay::statusWindowCaller, &m_statusWindowLines,
            &StatusWindowLines::ChangeCallerID);
    addLine(&line.view());
    if (m_dialer && G().edition.DialerEnabled)
        m_dialer->phone().attach(line);
    m_scripts.append(window);
    // The network fax server tells a workstation logged in for the receiving mailbox.
    connect(&LineFaxOf(line), &LineFax::faxFiled, this, &MainForm::UpdateWorkStation);
    window->setActionMenu([this, window](const QPoint& at) {
        // The window that raises the menu is the one its items insert into.
        m_actionMenuOwner = window;
        if (QMenu* menu = FindMenu(menuBar(), QStringLiteral("mAction")))
            menu->popup(at);
    });
    return window;
}

void MainForm::mInsertAction_Click(int16_t Index) {
    QMenu* menu = FindMenu(menuBar(), QStringLiteral("mAction"));
    const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
    if (Index < 0 || Index >= items.size())
        return;
    ScriptWindow* window = m_actionMenuOwner;
    if (!window && m_mdi->activeSubWindow())
        window = qobject_cast<ScriptWindow*>(m_mdi->activeSubWindow()->widget());
    if (window)
        window->InsertAction(int16_t(items.at(Index)->data().toInt()));
}

void MainForm::showScriptWindow(ScriptWindow* window, bool visible) {
    QMdiSubWindow* sub = m_mdi->addSubWindow(window);
    // However the frame gets its size (tiled, cascaded, dragged), never below the script window's
    // minimum, which follows its toolbar.
    sub->layout()->setSizeConstraint(QLayout::SetMinimumSize);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(ActionIcon(QStringLiteral("script")));
    sub->setVisible(visible);
}

void MainForm::discardScriptWindow(ScriptWindow* window) {
    m_scripts.removeAll(window);
    delete window;
}

QList<ScriptWindow*> MainForm::scriptWindows() const {
    QList<ScriptWindow*> windows;
    for (const QPointer<ScriptWindow>& w : m_scripts)
        if (w)
            windows.append(w);
    return windows;
}

ScriptWindow* MainForm::scriptWindow(const QString& tag) const {
    for (ScriptWindow* w : scriptWindows())
        if (w->Tag() == tag)
            return w;
    return nullptr;
}

void MainForm::CMenuFileNew_Click() {
    ScriptWindow* window = createScriptWindow(true);
    window->document().InitScript(DeviceCatalogue::instance().ports());
    window->scriptReady();
    showScriptWindow(window);
}

void MainForm::CMenuFileOpen_Click() {
    ScriptWindow* window = createScriptWindow(false);
    ScriptDocument& doc = window->document();
    if (!doc.LoadScript(QString(), QString(), false, DeviceCatalogue::instance().ports())) {
        // A damaged file is told here; a cancelled choice or a missing file was told already.
        if (!doc.lastError().isEmpty())
            MsgBox(doc.lastError(), Buttons::Ok, Icon::Exclamation);
        discardScriptWindow(window);
        return;
    }
    window->scriptReady();
    showScriptWindow(window);
}

void MainForm::RunFaxScript(bool Receiving, StartKind by) {
    ScriptWindow* window = createScriptWindow(true);
    window->document().InitFaxScript(DeviceCatalogue::instance().ports());
    if (Receiving)
        LineFaxOf(window->scriptLine()).ReceiveOnStart();
    window->scriptReady();
    showScriptWindow(window, !G().edition.isFaxServer());
    window->lineControl().Start(by);
}

void MainForm::RunDialerScript() {
    ScriptWindow* window = createScriptWindow(true);
    window->document().InitDialerScript(DeviceCatalogue::instance().ports());
    window->scriptReady();
    showScriptWindow(window, false);
    window->lineControl().Start(StartKind::WithTheProgram);
}

void MainForm::RunAnswerPhoneScript() {
    ScriptWindow* window = createScriptWindow(true);
    if (!window->document().InitAnswerPhoneScript(DeviceCatalogue::instance().ports())) {
        // Without its built-in script this edition has nothing to run.
        LogError(window->Tag(), 0, window->document().lastError(),
                 QStringLiteral("MainForm:RunAnswerPhoneScript"));
        discardScriptWindow(window);
        G().end.ask(1);
        return;
    }
    // The front panel dials on the answer-phone's own line.
    if (m_dialer)
        m_dialer->phone().setDialAddressIndex(window->document().LineDevice.AddressIndex);
    window->scriptReady();
    showScriptWindow(window, false);
    window->lineControl().Start(StartKind::WithTheProgram);
}

void MainForm::StartTimer_Timer() {
    StartTimer.setEnabled(false);
    hide();
    const Edition& edition = G().edition;
    if (edition.isAnswerPhone())
        RunAnswerPhoneScript();
    if (edition.isFaxServer())
        RunFaxScript(false, StartKind::WithTheProgram);
    if (edition.isIpPhone())
        RunDialerScript();
}

void MainForm::CheckFaxDevice() {
    const Edition& edition = G().edition;
    Database& voice = *G().databases.voice;
    const QString ask = QStringLiteral("The fax will not be send until your device is listening for incoming "
                                       "calls. Do you want to do this now?");
    if (edition.code() == 11) {
        if (voice.query(QStringLiteral("SELECT * FROM tapidevicestack")).count() == 0)
            MsgBox(
                QStringLiteral("Faxes will not be send until you have a selected a valid device in setup."));
        return;
    }
    // The device the fax set-up shows is the one in effect, also before the set-up was saved.
    const QString device = FaxDeviceInEffect(DeviceCatalogue::instance().ports());
    const bool oneLine = edition.code() == 4 && edition.MaxPorts == 1;
    if (device == QLatin1String(kNoDeviceName)) {
        if (oneLine) {
            if (MsgBox(ask, Buttons::YesNo) == Answer::Yes)
                RunFaxScript(false);
        } else if (!edition.isWorkstation()) {
            MsgBox(QStringLiteral(
                "This fax will not be send until you have selected a device to send faxes with.\n"
                "You can do this in Setup."));
        }
        return;
    }
    if (edition.code() != 4)
        return;
    const Recordset listening =
        oneLine ? voice.query(QStringLiteral("SELECT * FROM tapidevicestack"))
                : voice.query(QStringLiteral("SELECT * FROM tapidevicestack WHERE addressname=?"), {device});
    if (listening.count() == 0 && MsgBox(ask, Buttons::YesNo) == Answer::Yes)
        RunFaxScript(false);
}

void MainForm::setReceiveFaxEnabled(bool enabled) {
    if (QAction* item = FindMenuAction(menuBar(), QStringLiteral("mReceiveFax")))
        item->setEnabled(enabled);
    if (QAction* button = FindButton(m_toolBar, QStringLiteral("receivefax")))
        button->setEnabled(enabled);
}

void MainForm::mReceiveFax_Click() {
    const bool listening =
        G().databases.voice->scalar(QStringLiteral("SELECT COUNT(*) FROM tapidevicestack")).toInt() > 0;
    if (!listening) {
        if (MsgBox(QStringLiteral("You cannot receive a fax unless your device is listening for incoming "
                                  "calls. Do you want to start listening now?"),
                   Buttons::YesNo) != Answer::Yes)
            return;
        const QString device = GeneralSettings::read().defaultDevice.value_or(QString());
        if (device.isEmpty() || device == QLatin1String(kNoDeviceName)) {
            ModemSelectForm dialog(G().edition);
            dialog.setWindowTitle(QStringLiteral("Select a device to receive a fax"));
            dialog.LoadTapiDevices();
            Prompts().exec(dialog);
            const PortRecord* chosen = DeviceCatalogue::instance().at(int(dialog.SelectedPortIndex) + 1);
            if (dialog.Cancel || !chosen)
                return;
            // The fax script started next reads the device chosen from the settings.
            SaveField<&GeneralSettings::defaultDevice>(chosen->AddressName, Refused::KeptForThisRun);
        }
        ReceiveFaxCommands::instance().setEnabled(false);
        RunFaxScript(true);
        return;
    }
    // The line that holds the first line slot takes the fax, and only while it waits for a call.
    const LineSlot* first = LineSlots(1);
    ScriptWindow* window = first && !first->OwnerTag.isEmpty() ? scriptWindow(first->OwnerTag) : nullptr;
    if (!window)
        return;
    if (window->scriptLine().view().statusKind != StatusKind::WaitingForCall) {
        MsgBox(QStringLiteral("You cannot receive fax at this moment"));
        return;
    }
    // Only the fax line's queue opens the call for a fax on request: asked of another line, the
    // request would wait for ever with the commands greyed.
    const QString faxDevice = FaxDeviceInEffect(DeviceCatalogue::instance().ports());
    const QString lineDevice = window->lineControl().LineDevice().AddressName;
    if (!G().edition.linesAreFaxLines() && lineDevice != faxDevice) {
        if (MsgBox(QStringLiteral("Faxes are received on %1, not on %2, the device of the first line.\n"
                                  "Do you want to open the fax set-up now?")
                       .arg(faxDevice, lineDevice),
                   Buttons::YesNo, Icon::Question) == Answer::Yes)
            mSetupFax_Click(this);
        return;
    }
    ReceiveFaxCommands::instance().setEnabled(false);
    LineFaxOf(window->scriptLine()).ReceiveNow();
}

bool MainForm::statusWindowShown() const {
    return m_statusSub && m_statusSub->isVisible();
}

void MainForm::mShowStatusWindow_Click() {
    // The menu item's check mark has already flipped when its click gets here: the window says
    // whether it shows.
    showStatusWindow(!(m_statusSub && !m_statusSub->isHidden()));
}

void MainForm::showStatusWindow(bool show) {
    StatusWindowSettings shown = StatusWindowSettings::read();
    shown.show = show;
    shown.saveAll(Refused::Dropped);
    if (m_statusSub) {
        m_statusSub->setVisible(show);
        m_status->setVisible(show);
    }
    if (QAction* item = FindMenuAction(menuBar(), QStringLiteral("mShowStatusWindow"))) {
        item->setCheckable(true);
        item->setChecked(show);
    }
}

void MainForm::TakeControl() {
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    QApplication::processEvents();
}

void MainForm::addLine(LineView* line) {
    m_lines.append(line);
    connect(line, &LineView::lineStateChanged, this, [this] {
        if (!m_closeAfterChecks || anyLineIn(LineState::Checking))
            return;
        m_closeAfterChecks = false;
        // Queued: the check's start is still on its way out.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
}

bool MainForm::anyLineIn(LineState state) const {
    for (const QPointer<LineView>& line : m_lines)
        if (line && line->lineState() == state)
            return true;
    return false;
}

bool MainForm::anyLineRuns() const {
    return anyLineIn(LineState::Running);
}

void MainForm::StopLines() {
    for (ScriptWindow* window : scriptWindows())
        window->lineControl().StopForExit();
}

void MainForm::closeEvent(QCloseEvent* event) {
    // A running line refuses the close silently: nothing has been unloaded yet.
    if (anyLineRuns()) {
        event->ignore();
        return;
    }
    // A script check lets events run between its steps, this close among them; its window cannot
    // go from under it. The start is given up, and the close comes back once the check has
    // returned.
    if (anyLineIn(LineState::Checking)) {
        event->ignore();
        m_closeAfterChecks = true;
        StopLines();
        return;
    }
    // Each script window closes through its own close step, which may still keep it open (unsaved
    // changes the user does not want to give up): then nothing else is unloaded either.
    for (ScriptWindow* window : scriptWindows()) {
        QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        if (!(sub ? sub->close() : window->close())) {
            event->ignore();
            return;
        }
    }
    // The fax printer's listener, the dialer and the status window go with the main window; in
    // the front-panel editions closing the dialer ends the program here.
    m_faxDesk->stopPrinter();
    if (m_dialer) {
        for (ScriptWindow* window : scriptWindows())
            window->lineControl().setDialer(nullptr);
        DialerForm* dialer = std::exchange(m_dialer, nullptr);
        dialer->close();
        dialer->deleteLater();
    }
    if (m_statusSub) {
        m_mdi->removeSubWindow(m_status);
        m_statusSub->deleteLater();
        m_statusSub = nullptr;
    }
    // The windows that have nothing to finish (help, tips, notices) go at once, each through its
    // own close step.
    for (QWidget* window : otherOpenWindows(false))
        window->close();
    if (pendingWindows && !pendingWindows().isEmpty()) {
        frmShutDown wait(G().edition.ProductTitle, pendingWindows, this);
        Prompts().exec(wait);
    }
    event->accept();
}

void MainForm::CmenuFileExit_Click() {
    // A changed script is asked about as closing its window would; Cancel keeps the program running.
    for (ScriptWindow* window : scriptWindows())
        if (!window->AskToSaveChanges())
            return;
    // The calls, the lines and the databases end where every way out ends them, once the loops
    // have returned.
    G().end.ask(0);
}

void MainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        updateCaption();
}

void MainForm::updateCaption() {
    const NewMessages& counts = NewMessages::instance();
    const QString caption = isMinimized() ? counts.ShortCaption : counts.LongCaption;
    setWindowTitle(caption.isEmpty() ? G().edition.ProductTitle : caption);
    if (QAction* button = FindButton(m_toolBar, QStringLiteral("buttonmessage"))) {
        button->setData(counts.ImageKey);
        button->setIcon(MailPicture(counts.ImageKey));
        // The other buttons are text only; this one shows its picture beside the text.
        if (auto* tool = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(button)))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
}

} // namespace calvora
