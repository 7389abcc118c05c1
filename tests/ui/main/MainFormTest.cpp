#include "ui/main/MainForm.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/LineView.h"
#include "platform/faxprinter/FaxPrinterSpool.h"
#include "platform/settings/Settings.h"
#include "support/HelpWindowLookup.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/common/QtPrompter.h"
#include "ui/common/Splash.h"
#include "ui/common/Tips.h"
#include "ui/devices/InvalidModemForm.h"
#include "ui/dialer/DialerForm.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/fax/FaxDesk.h"
#include "ui/main/MainCommands.h"
#include "ui/main/ShutdownWindow.h"
#include "ui/main/StartUpWindows.h"
#include "ui/main/StatusWindow.h"
#include "ui/main/StatusWindowLines.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

class MainFormTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // The splash of start-up, left to close by itself, and the tips it leaves open.
    static QPointer<frmTip> splashThenTips(ScriptedPrompter& answers) {
        answers.dialogs << [](QDialog& splash) {
            Clock::advanceUntil([&] { return !splash.isVisible() && splash.result() != 0; }, 10000);
            return splash.result();
        };
        return frmSplash::ShowStartUp(G());
    }
    // The main window loaded and shown, with three new script windows.
    static void openThreeScripts(MainForm& form) {
        form.MDIForm_Load();
        form.show();
        for (int i = 0; i < 3; ++i)
            form.CMenuFileNew_Click();
    }
};

TEST_F(MainFormTest, LoadBuildsTheCatalogueTheStatusWindowAndTheActionMenu) {
    G().databases.voice->exec("INSERT INTO booting(formindex) VALUES('Index 9')");
    MainForm form;
    form.MDIForm_Load();
    EXPECT_EQ(DeviceCatalogue::instance().size(), 5) << "the pseudo device and four simulated modems";
    EXPECT_EQ(DeviceCatalogue::instance().at(2)->AddressName, "Simulated Modem 1");
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM booting").toInt(), 0)
        << "stale coordination rows go";
    EXPECT_EQ(G().fax.defaultMailbox, "100");
    EXPECT_EQ(G().fax.mailbox, "100");
    EXPECT_FALSE(form.statusWindowShown());
    QMenu* actions = FindMenu(form.menuBar(), "mAction");
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->actions().size(), 21) << "no Supervised Transfer in edition 4, Receive Fax last";
    for (QAction* item : actions->actions())
        EXPECT_TRUE(item->isEnabled()) << "script windows insert through it: " << item->text().toStdString();
    for (const char* folder : {"uservox", "messages", "coverdata", "faxout", "temp", "logs", "debug"})
        EXPECT_TRUE(QFileInfo(home() + folder).isDir()) << folder;
}

// A mailbox folder that holds a link out of the program folder, made while the folder could be
// reached: the check of the message store names it, nothing in that folder is changed, and the
// start stops before a line could record into it.
TEST_F(MainFormTest, ALinkOutOfTheProgramFolderInAMailboxFolderStopsTheStart) {
    QTemporaryDir elsewhere;
    writeFile(home() + "messages/box100/v1.wav", "a message without its marker");
    const QString link = home() + "messages/box100/v2.wav";
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(link).constData()),
              0);
    MainForm form;
    EXPECT_FALSE(form.MDIForm_Load());
    const QString said = "The program folder " + home() + " holds the link " + link +
                         ", which leads out of it, to " + elsewhere.path() +
                         ". Remove that link, or start the program with a folder of your own (CALVORA_HOME).";
    EXPECT_EQ(form.startFailure(), said);
    EXPECT_EQ(prompter().messages(), QStringList{said});
    EXPECT_EQ(QDir(home() + "messages/box100").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"v1.wav", "v2.wav"}))
        << "the message is not marked";
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());

    QFile::remove(link);
    prompter().shown.clear();
    MainForm started;
    EXPECT_TRUE(started.MDIForm_Load());
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join("\n").toStdString();
}

TEST_F(MainFormTest, StatusWindowFollowsItsSettingTheMenuItemAndItsCloseBox) {
    test::SaveAppSetting("statuswindow", "show", "1");
    MainForm form;
    form.MDIForm_Load();
    form.show();
    QAction* item = FindMenuAction(form.menuBar(), "mShowStatusWindow");
    ASSERT_TRUE(item);
    const auto expectShown = [&](bool shown, const char* when) {
        EXPECT_EQ(form.statusWindowShown(), shown) << when;
        EXPECT_EQ(item->isChecked(), shown) << when;
        EXPECT_EQ(GetAppSetting("statuswindow", "show"), shown ? "1" : "0") << when;
    };
    expectShown(true, "at start");
    item->trigger();
    expectShown(false, "the first click hides it");
    item->trigger();
    expectShown(true, "the second click brings it back");

    // The window's own close box hides it, as the menu item would.
    auto* frame = qobject_cast<QMdiSubWindow*>(form.statusWindow()->parentWidget());
    ASSERT_TRUE(frame);
    frame->close();
    expectShown(false, "closed by its close box");
    item->trigger();
    expectShown(true, "shown again from the menu");
}

TEST_F(MainFormTest, TheSetupButtonOpensTheSetupMenuUnderItself) {
    MainForm form;
    form.MDIForm_Load();
    form.move(0, 0);
    form.show();
    QAction* setup = FindButton(form.Toolbar1(), "buttonsetup");
    ASSERT_TRUE(setup);
    QWidget* button = form.Toolbar1()->widgetForAction(setup);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu* menu = FindMenu(form.menuBar(), "mSetup");
    ASSERT_TRUE(menu->isVisible());
    EXPECT_GT(button->mapTo(&form, QPoint(0, 0)).x(), 0) << "not the first button";
    EXPECT_EQ(menu->pos(), form.Toolbar1()->mapToGlobal(QPoint(button->x(), form.Toolbar1()->height())));
    menu->hide();
}

// The one-line dialer opens from the tool bar beside the main window where the screen has room,
// else over its right edge below its title, menus and tool bar; it is named after its device.
TEST_F(MainFormTest, TheOneLineDialerOpensBesideTheMainWindow) {
    startCore("3");
    G().edition = Edition::forCode("3", 1);
    for (const bool roomBeside : {true, false}) {
        SCOPED_TRACE(roomBeside ? "room beside" : "screen filled");
        MainForm form;
        form.MDIForm_Load();
        const QRect screen = form.screen()->availableGeometry();
        form.setGeometry(roomBeside ? QRect(screen.topLeft(), QSize(screen.width() / 3, screen.height() / 2))
                                    : screen);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kHangMs));
        DialerForm& dialer = *form.dialerWindow();
        EXPECT_EQ(dialer.windowTitle(), "Use No Tapi Device") << "no dialling device chosen yet";
        QAction* button = FindButton(form.Toolbar1(), "buttondialer");
        ASSERT_TRUE(button);
        QTest::mouseClick(form.Toolbar1()->widgetForAction(button), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialer, test::kHangMs));
        const QRect main = form.frameGeometry();
        const QRect placed = dialer.frameGeometry();
        EXPECT_TRUE(screen.contains(placed));
        if (roomBeside) {
            EXPECT_EQ(placed.left(), main.right() + 1);
            EXPECT_EQ(placed.top(), main.top());
        } else {
            EXPECT_EQ(placed.right(), screen.right());
            EXPECT_GT(placed.top(),
                      form.Toolbar1()->mapToGlobal(QPoint(0, form.Toolbar1()->height())).y() - 1);
        }
    }
}

// Edition 3 asks for its device at its first start, two seconds in, while its dialer is not shown:
// the device dialog opens over the main window, not at the hidden dialer's place in the screen's
// corner.
TEST_F(MainFormTest, TheFirstUsesDeviceDialogOpensOverTheMainWindow) {
    startCore("3");
    G().edition = Edition::forCode("3", 1);
    MainForm form;
    form.MDIForm_Load();
    const QRect screen = form.screen()->availableGeometry();
    form.setGeometry(QRect(screen.center() - QPoint(300, 200), QSize(600, 400)));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, test::kHangMs));
    ASSERT_FALSE(form.dialerWindow()->isVisible());
    prompter().answers << Answer::Ok;
    QString title;
    QRect placed;
    prompter().dialogs << [&](QDialog& devices) {
        title = devices.windowTitle();
        devices.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&devices, test::kHangMs));
        placed = devices.frameGeometry();
        return int(QDialog::Rejected);
    };
    Clock::advance(2100);
    ASSERT_EQ(prompter().messages(),
              QStringList{"Please configure Calvora Voice and Fax before your first use"});
    EXPECT_EQ(title, "Select Device to Use");
    const QPoint middle = form.frameGeometry().center();
    EXPECT_LE((placed.center() - middle).manhattanLength(), 2) << placed.x() << "," << placed.y();
}

TEST_F(MainFormTest, ClosingIsRefusedSilentlyWhileALineRuns) {
    MainForm form;
    form.MDIForm_Load();
    LineView line;
    form.addLine(&line);
    line.setLineState(LineState::Running);
    QCloseEvent refused;
    QCoreApplication::sendEvent(&form, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_TRUE(prompter().messages().isEmpty());
    line.setLineState(LineState::Stopped);
    QCloseEvent accepted;
    QCoreApplication::sendEvent(&form, &accepted);
    EXPECT_TRUE(accepted.isAccepted());
}

TEST_F(MainFormTest, ShutdownWaitsForOtherWindowsAndClosesThoseThatDoNotFinishInTime) {
    QWidget faxLog;
    faxLog.setWindowTitle("Fax Log");
    faxLog.show();
    frmShutDown wait(G().edition.ProductTitle,
                     [&] { return faxLog.isVisible() ? QList<QWidget*>{&faxLog} : QList<QWidget*>(); });
    EXPECT_EQ(wait.windowTitle(), "Shutting Down Calvora Advanced Telephony");
    bool finished = false;
    QObject::connect(&wait, &QDialog::finished, [&] { finished = true; });
    Clock::advance(500);
    EXPECT_EQ(wait.findChild<QListWidget*>(QStringLiteral("List1"))->count(), 1);
    EXPECT_FALSE(finished);
    faxLog.hide();
    Clock::advance(2000);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(prompter().messages().isEmpty());

    QWidget hung;
    hung.setWindowTitle("Hung Window");
    hung.show();
    frmShutDown giveUp(G().edition.ProductTitle,
                       [&] { return hung.isVisible() ? QList<QWidget*>{&hung} : QList<QWidget*>(); });
    bool gaveUp = false;
    QObject::connect(&giveUp, &QDialog::finished, [&] { gaveUp = true; });
    Clock::advance(frmShutDown::GiveUpAfterMs - 1000);
    EXPECT_FALSE(gaveUp) << "a minute is given";
    EXPECT_TRUE(hung.isVisible());
    Clock::advance(3000);
    EXPECT_TRUE(gaveUp);
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(prompter().messages().first().contains("did not finish in time and will be closed now"));
    EXPECT_TRUE(prompter().messages().first().contains("Hung Window"));
    EXPECT_FALSE(hung.isVisible()) << "closed, as the message says";
}

// Started as the program starts, the tips become a dialog of the program's window (the main
// window, or the front panel in an edition that has one), so that a click there does not bury
// them, and Return or Escape on them closes them.
TEST_F(MainFormTest, TheTipsAtStartUpStayAboveTheProgramsWindowAndCloseOnReturnOrEscape) {
    for (const auto& [edition, frontPanel] : {std::pair{"4", false}, std::pair{"11", true}}) {
        G().edition = Edition::forCode(QString::fromLatin1(edition), 4);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string("edition ") + edition + ", key " + std::to_string(key));
            const QPointer<frmTip> tips = splashThenTips(prompter());
            ASSERT_TRUE(tips);
            MainForm form;
            form.MDIForm_Load();
            form.show();
            BringStartUpWindowsToFront(form, tips);
            QWidget* programWindow = &form;
            if (frontPanel)
                programWindow = form.dialerWindow();
            EXPECT_EQ(tips->parentWidget(), programWindow);
            EXPECT_EQ(tips->windowType(), Qt::Dialog);
            ASSERT_TRUE(tips->isVisible());
            ASSERT_TRUE(tips->focusWidget());
            QTest::keyClick(tips->focusWidget(), key);
            EXPECT_FALSE(tips && tips->isVisible());
        }
    }
}

// What start-up leaves open comes up over the program's window as its dialogs, clear of its title
// and menus even where the window manager put that window under them: a modem driver notice over
// the tips, active; once it is closed the tips are active again, and Return closes them.
TEST_F(MainFormTest, TheStartUpWindowsAreActiveInTurnAboveTheProgramsWindowAndClearOfItsMenus) {
    for (const char* edition : {"4", "11"}) {
        SCOPED_TRACE(edition);
        G().edition = Edition::forCode(QString::fromLatin1(edition), 4);
        const QPointer<frmTip> tips = splashThenTips(prompter());
        ASSERT_TRUE(tips);
        MainForm form;
        form.MDIForm_Load();
        const QPointer<InvalidModemForm> notice =
            ShowModemDriverNotices(G().folders, {{"Fast Voice 56k", "2.0", "\r\nOld."}}).value(0);
        form.show();
        auto* owner = qobject_cast<QMainWindow*>(form.programWindow());
        ASSERT_TRUE(owner);
        owner->move(tips->x(), tips->y() + tips->height() / 2 - owner->menuBar()->height());
        BringStartUpWindowsToFront(form, tips);
        // The title bar, the menu bar and the tool bars: everything above the window's body.
        const QRect titleAndMenu(owner->frameGeometry().topLeft(),
                                 QPoint(owner->frameGeometry().right(),
                                        owner->centralWidget()->mapToGlobal(QPoint(0, 0)).y() - 1));
        for (QWidget* window : {static_cast<QWidget*>(notice), static_cast<QWidget*>(tips)}) {
            SCOPED_TRACE(window->windowTitle().toStdString());
            EXPECT_EQ(window->parentWidget(), owner);
            EXPECT_TRUE(window->isVisible());
            EXPECT_FALSE(window->frameGeometry().intersects(titleAndMenu));
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(notice, test::kHangMs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(notice && notice->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowActive(tips, test::kHangMs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(tips && tips->isVisible());
    }
}

// The modem driver notices of one start open a step apart, each whole on the screen, so that every
// one shows its corner and title from under those opened after it.
TEST_F(MainFormTest, TheModemDriverNoticesOfOneStartOpenApart) {
    MainForm form;
    form.MDIForm_Load();
    QList<ModemDriverNotice> found;
    for (int i = 1; i <= 4; ++i)
        found.append({"Fast Voice " + QString::number(i), "2.0", "\r\nOld."});
    const QList<InvalidModemForm*> notices = ShowModemDriverNotices(G().folders, found);
    ASSERT_EQ(notices.size(), 4);
    form.show();
    BringStartUpWindowsToFront(form, nullptr);
    const QRect screen = form.screen()->availableGeometry();
    for (qsizetype i = 0; i < notices.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect frame = notices[i]->frameGeometry();
        EXPECT_TRUE(notices[i]->isVisible());
        EXPECT_TRUE(screen.contains(frame));
        for (qsizetype above = i + 1; above < notices.size(); ++above)
            EXPECT_FALSE(notices[above]->frameGeometry().contains(frame.topLeft() + QPoint(8, 8))) << above;
    }
    qDeleteAll(notices);
}

// With the tips and a modem driver notice open first, the program's window (the main window, or
// the front panel standing for it) still opens where the program puts it, whole on the screen: the
// window manager would put it clear of them, its foot off the screen.
TEST_F(MainFormTest, TheProgramsWindowOpensWholeOnTheScreenWhateverOpenedBeforeIt) {
    for (const char* edition : {"4", "11"}) {
        SCOPED_TRACE(edition);
        G().edition = Edition::forCode(QString::fromLatin1(edition), 4);
        const QPointer<frmTip> tips = splashThenTips(prompter());
        MainForm form;
        form.MDIForm_Load();
        const QPointer<InvalidModemForm> notice =
            ShowModemDriverNotices(G().folders, {{"Fast Voice 56k", "2.0", "\r\nOld."}}).value(0);
        ASSERT_TRUE(tips && notice && notice->isVisible());
        form.show();
        BringStartUpWindowsToFront(form, tips);
        QWidget* window = form.programWindow();
        EXPECT_TRUE(window->testAttribute(Qt::WA_Moved)) << "placed by the program, not the window manager";
        EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    }
}

// Editions 9 and 1 ask their first-use question over the tips two seconds after start. Answered
// (Cancel, then the note after it, and the workstation's hint), the question leaves the tips
// active: Return closes them.
TEST_F(MainFormTest, OnceTheFirstUseQuestionIsAnsweredTheTipsAreActiveAgain) {
    for (const char* edition : {"9", "1"}) {
        SCOPED_TRACE(edition);
        startCore(QString::fromLatin1(edition));
        G().edition = Edition::forCode(QString::fromLatin1(edition), 1);
        // Until the question, the boxes of start-up are answered by script.
        auto scripted = std::make_unique<ScriptedPrompter>();
        ScriptedPrompter& answers = *scripted;
        SetPrompter(std::move(scripted));
        const QPointer<frmTip> tips = splashThenTips(answers);
        ASSERT_TRUE(tips);
        MainForm form;
        form.MDIForm_Load();
        if (!G().edition.isWorkstation())
            form.show();
        BringStartUpWindowsToFront(form, tips);
        ASSERT_TRUE(QTest::qWaitForWindowActive(tips, test::kHangMs));

        SetPrompter(std::make_unique<QtPrompter>());
        QStringList asked;
        auto* answer = new QTimer(&form);
        answer->setInterval(10);
        QObject::connect(answer, &QTimer::timeout, [&asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || asked.contains(box->text()))
                return;
            asked << box->text();
            QTest::keyClick(box->focusWidget(), asked.size() == 1 ? Qt::Key_Escape : Qt::Key_Return);
        });
        answer->start();
        Clock::advance(2100);
        answer->stop();
        // The workstation then goes on to its server: with none set, it says where to set one.
        const bool workstation = G().edition.isWorkstation();
        ASSERT_EQ(asked.size(), workstation ? 3 : 2) << asked.join(" / ").toStdString();
        EXPECT_TRUE(asked.first().endsWith("before your first use"));
        if (workstation) {
            EXPECT_TRUE(asked.last().startsWith("You have not specified a IP address"));
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(tips, test::kHangMs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(tips && tips->isVisible());
    }
}

// The help, the tips left open at start-up and a modem driver notice have nothing to finish: they
// close with the main window at once, with no wait window, and no window is left to keep the
// program running.
TEST_F(MainFormTest, ClosingTheMainWindowClosesTheHelpTheTipsAndTheNoticesAtOnce) {
    MainForm form;
    form.MDIForm_Load();
    form.show();
    FindMenuAction(form.menuBar(), "mHelpHelp")->trigger();
    ASSERT_TRUE(test::HelpWindowShown());
    const QPointer<frmTip> tips = frmTip::OpenAtStartUp(G());
    const QPointer<InvalidModemForm> notice =
        ShowModemDriverNotices(G().folders, {{"Fast Voice 56k", "2.0", "\r\nOld."}}).value(0);
    ASSERT_TRUE(tips && tips->isVisible() && notice && notice->isVisible());
    const qsizetype shownBefore = prompter().shown.size();
    const qint64 before = Clock::nowMs();
    EXPECT_TRUE(form.close());
    EXPECT_EQ(prompter().shown.size(), shownBefore) << "no wait window, no message";
    EXPECT_EQ(Clock::nowMs(), before);
    EXPECT_FALSE(test::HelpWindowShown());
    EXPECT_TRUE(!tips || !tips->isVisible());
    EXPECT_TRUE(!notice || !notice->isVisible());
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible()) << window->windowTitle().toStdString();
    delete tips.data();
    delete notice.data();
}

TEST_F(MainFormTest, TileVerticalPutsTheWindowsSideBySideAndHorizontalOneAboveTheOther) {
    MainForm form;
    openThreeScripts(form);
    QMdiArea* area = form.mdiArea();
    // Wide and high enough for three script windows side by side and one above the other.
    const QSize least = area->subWindowList().last()->minimumSize();
    form.resize(3 * least.width() + 100, 3 * least.height() + 200);
    auto geometries = [&] {
        QList<QRect> out;
        for (QMdiSubWindow* w : area->subWindowList())
            if (w->isVisible())
                out << w->geometry();
        return out;
    };
    FindMenuAction(form.menuBar(), "mWindowTileVertical")->trigger();
    const QList<QRect> vertical = geometries();
    ASSERT_EQ(vertical.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vertical[i].top(), 0);
        EXPECT_EQ(vertical[i].height(), area->viewport()->height());
        if (i > 0) {
            EXPECT_EQ(vertical[i].left(), vertical[i - 1].right() + 1);
        }
    }
    FindMenuAction(form.menuBar(), "mWindowTileHorizontal")->trigger();
    const QList<QRect> horizontal = geometries();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(horizontal[i].left(), 0);
        EXPECT_EQ(horizontal[i].width(), area->viewport()->width());
        if (i > 0) {
            EXPECT_EQ(horizontal[i].top(), horizontal[i - 1].bottom() + 1);
        }
    }
}

// In a frame too small for three, the tiled and cascaded script windows overlap rather than cut
// their toolbar short or hide the action tree.
TEST_F(MainFormTest, ArrangedScriptWindowsKeepTheirMinimumWidth) {
    MainForm form;
    openThreeScripts(form);
    form.resize(900, 640);
    QMdiArea* area = form.mdiArea();
    QList<QMdiSubWindow*> frames;
    for (QMdiSubWindow* w : area->subWindowList())
        if (qobject_cast<ScriptWindow*>(w->widget()))
            frames << w;
    ASSERT_EQ(frames.size(), 3);
    for (const char* command : {"mWindowTileVertical", "mWindowTileHorizontal", "mWindowCascade"}) {
        FindMenuAction(form.menuBar(), command)->trigger();
        for (QMdiSubWindow* frame : frames) {
            auto* script = qobject_cast<ScriptWindow*>(frame->widget());
            EXPECT_GE(script->width(), script->minimumWidth()) << command;
            EXPECT_TRUE(frame->contentsRect().contains(script->geometry()))
                << command << ": the frame shows the whole script window";
            const QWidget* modem =
                script->findChild<QToolBar*>("Toolbar1")->widgetForAction(script->button("modem"));
            EXPECT_TRUE(modem && modem->isVisible()) << command << ": the toolbar reaches the Modem button";
            const auto* tree = script->findChild<QTreeView*>("ScriptWindow");
            EXPECT_GT(tree->width(), 50) << command << ": the action tree can be seen";
        }
        if (QLatin1String(command) != QLatin1String("mWindowCascade")) {
            for (QMdiSubWindow* frame : frames)
                EXPECT_TRUE(area->viewport()->rect().contains(frame->geometry())) << command;
        }
    }
}

// At the main window's opening size (on a screen that holds it whole) three script windows fit
// neither side by side nor one above the other: tiled, they overlap in order and each one's title
// bar shows. Made narrower, the frame scrolls to what no longer fits, so every window's buttons can
// still be reached.
TEST_F(MainFormTest, TiledWindowsEachShowTheirTitleBarAndStayReachableInANarrowerFrame) {
    for (const char* command : {"mWindowTileVertical", "mWindowTileHorizontal"}) {
        SCOPED_TRACE(command);
        MainForm form;
        form.resize(900, 640);
        openThreeScripts(form);
        QMdiArea* area = form.mdiArea();
        FindMenuAction(form.menuBar(), command)->trigger();
        QList<QMdiSubWindow*> stacked; // from the bottom up
        for (QMdiSubWindow* w : area->subWindowList(QMdiArea::StackingOrder))
            if (w->isVisible())
                stacked << w;
        ASSERT_EQ(stacked.size(), 3);
        const int titleBar = stacked[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, stacked[0]);
        for (int i = 0; i < stacked.size(); ++i) {
            const QRect frame = stacked[i]->geometry();
            EXPECT_TRUE(area->viewport()->rect().contains(frame)) << i;
            const QRect titleBarRect(frame.topLeft(), QSize(frame.width(), titleBar));
            QRegion title(titleBarRect);
            for (int above = i + 1; above < stacked.size(); ++above) {
                EXPECT_NE(stacked[above]->geometry(), frame) << i << " and " << above;
                title -= stacked[above]->geometry();
            }
            EXPECT_EQ(title, QRegion(titleBarRect)) << "window " << i << ": its whole title bar shows";
        }

        form.resize(form.minimumWidth(), form.height());
        QCoreApplication::sendPostedEvents();
        QScrollBar* across = area->horizontalScrollBar();
        QScrollBar* down = area->verticalScrollBar();
        const auto scrollTo = [&](bool end) {
            across->setValue(end ? across->maximum() : across->minimum());
            down->setValue(end ? down->maximum() : down->minimum());
        };
        for (QMdiSubWindow* window : stacked) {
            scrollTo(false);
            EXPECT_GE(window->x(), 0);
            EXPECT_GE(window->y(), 0);
            scrollTo(true);
            EXPECT_LE(window->geometry().right(), area->viewport()->width() - 1)
                << "its right edge is reached";
            EXPECT_LE(window->geometry().bottom(), area->viewport()->height() - 1) << "its bottom is reached";
        }
    }
}

TEST_F(MainFormTest, TheWindowMenuListsTheOpenWindowsAndArrangeIconsLinesUpTheMinimisedOnes) {
    MainForm form;
    openThreeScripts(form);
    QMdiArea* area = form.mdiArea();
    QMenu* menu = FindMenu(form.menuBar(), "mWindow");
    ASSERT_TRUE(menu);
    const auto listed = [&] {
        emit menu->aboutToShow();
        QList<QAction*> items;
        for (QAction* a : menu->actions())
            if (a->property("windowList").toBool() && !a->isSeparator())
                items << a;
        return items;
    };
    QList<QAction*> items = listed();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->text().startsWith("&1 Script 1 on ")) << items[0]->text().toStdString();
    EXPECT_TRUE(items[2]->text().startsWith("&3 Script 3 on ")) << items[2]->text().toStdString();
    EXPECT_TRUE(items[2]->isChecked()) << "the last opened is the active one";
    items[0]->trigger();
    EXPECT_TRUE(area->activeSubWindow()->widget()->windowTitle().startsWith("Script 1 on "));
    items = listed();
    ASSERT_EQ(items.size(), 3) << "the list is made afresh, not appended to";
    EXPECT_TRUE(items[0]->isChecked());
    EXPECT_EQ(menu->actions().first()->objectName(), "mWindowCascade")
        << "the arrangement commands stay first";

    // Two windows minimised: Arrange Icons lines them up along the bottom, the third stays as it is.
    const QList<QMdiSubWindow*> subs = area->subWindowList();
    QMdiSubWindow* normal = nullptr;
    QList<QMdiSubWindow*> minimised;
    for (QMdiSubWindow* w : subs) {
        if (!w->isVisible())
            continue;
        if (minimised.size() < 2) {
            w->showMinimized();
            minimised << w;
        } else {
            normal = w;
        }
    }
    ASSERT_TRUE(normal);
    minimised[0]->move(200, 40);
    minimised[1]->move(10, 90);
    const QRect before = normal->geometry();
    FindMenuAction(form.menuBar(), "mWindowIcons")->trigger();
    EXPECT_EQ(minimised[0]->geometry().bottom(), area->viewport()->rect().bottom());
    EXPECT_EQ(minimised[1]->geometry().bottom(), area->viewport()->rect().bottom());
    EXPECT_EQ(minimised[0]->x(), 0);
    EXPECT_EQ(minimised[1]->x(), minimised[0]->width());
    EXPECT_EQ(normal->geometry(), before) << "not a cascade";
    EXPECT_TRUE(minimised[0]->isMinimized());
}

TEST_F(MainFormTest, ClosingWhileAnotherWindowIsOpenShowsTheWaitWindowUntilItGoes) {
    MainForm form;
    form.MDIForm_Load();
    form.show();
    QWidget faxLog;
    faxLog.setWindowTitle("Fax Log");
    faxLog.show();
    QStringList listed;
    prompter().dialogs << [&](QDialog& wait) {
        Clock::advance(500);
        for (int i = 0; i < wait.findChild<QListWidget*>(QStringLiteral("List1"))->count(); ++i)
            listed << wait.findChild<QListWidget*>(QStringLiteral("List1"))->item(i)->text();
        faxLog.close();
        bool finished = false;
        QObject::connect(&wait, &QDialog::finished, [&] { finished = true; });
        Clock::advanceUntil([&] { return finished; }, 2500);
        return finished ? int(QDialog::Accepted) : -1;
    };
    QCloseEvent close;
    QCoreApplication::sendEvent(&form, &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_EQ(listed, QStringList{"Fax Log"});
    EXPECT_TRUE(prompter().dialogs.isEmpty()) << "the wait window was shown";
}

TEST_F(MainFormTest, TheRecordingTrimIsBoundedToNineSeconds) {
    const struct {
        const char* stored;
        int seconds;
    } cases[] = {{"3", 3}, {"9.5", 9}, {"10", 0}, {"25", 0}, {"-2", 0}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases) {
        test::SaveAppSetting("system", "disconnectremove", c.stored);
        G().calls.disconnectRemoveSeconds = -1;
        MainForm form;
        form.MDIForm_Load();
        EXPECT_EQ(G().calls.disconnectRemoveSeconds, c.seconds) << c.stored;
    }
}

// A print folder set as an empty or relative name is refused, naming the setting, in a notice and
// the error log: it is not a folder of the working folder, whose jobs stay untouched.
TEST_F(MainFormTest, APrintFolderThatIsNoFullPathIsRefusedNamingTheSetting) {
    const QString working = home() + "working";
    ASSERT_TRUE(QDir().mkpath(working + "/spool"));
    ::chmod(QFile::encodeName(working + "/spool").constData(), 0700);
    const QString job = working + "/spool/calvorafax-job-1-1";
    writeFile(job, "%!PS\nshowpage\n");
    ::chmod(QFile::encodeName(job).constData(), 0600);
    struct WorkingFolder {
        QString before = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(before); }
    } restored;
    ASSERT_TRUE(QDir::setCurrent(working));
    for (const char* folder : {"spool", ""}) {
        test::SaveAppSetting("fax", "printerspool", folder);
        prompter().shown.clear();
        MainForm form;
        form.MDIForm_Load();
        const QString said =
            QString("The fax printer folder \"%1\" is not a full path; printed documents are "
                    "not taken from it (setting \"printerspool\" of section \"fax\")")
                .arg(folder);
        QStringList notices;
        for (const auto& shown : prompter().shown)
            if (shown.kind == "notice")
                notices << shown.text;
        EXPECT_EQ(notices.join('|').toStdString(), said.toStdString());
        EXPECT_TRUE(QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt")).contains(said))
            << folder;
        EXPECT_TRUE(QFile::exists(job)) << folder;
        EXPECT_FALSE(form.faxDesk().printer()->busy());
    }
}

TEST_F(MainFormTest, TheNetworkCommandOpensTheNetworkSetup) {
    MainForm form;
    form.MDIForm_Load();
    QStringList opened;
    prompter().dialogs << [&](QDialog& dialog) {
        opened << dialog.objectName();
        return int(QDialog::Rejected);
    };
    QAction* item = FindMenuAction(form.menuBar(), "mNetworkSetup");
    ASSERT_TRUE(item);
    // The item is hidden in every edition; its command still opens the window.
    item->trigger();
    EXPECT_EQ(opened, QStringList{"frmSetupNetwork"});
}

// A window opened from a dialog is that dialog's, so that the window manager keeps the dialog above
// the main window while it is open: the fax strings from Tapi Devices Setup's "...", the users from
// the network fax server's Fax Setup, the fax set-up from the answer-phone's set-up.
TEST_F(MainFormTest, AWindowOpenedFromASetUpDialogIsThatDialogs) {
    struct Case {
        const char* edition;
        int lines;
        std::function<void(MainForm&)> open;
        const char* button;
        QString owned;
    };
    const auto menu = [](const char* item) {
        return [item](MainForm& form) { FindMenuAction(form.menuBar(), item)->trigger(); };
    };
    const Case cases[] = {
        {"4", 4, menu("mSetupModem"), "AdvancedButton",
         "Advanced Settings for Simulated Modem 1 of Tapi Devices Setup"},
        {"9", 1, menu("mSetupFax"), "SetupUsersButton", "Mailbox List Form of Fax Setup"},
        {"11", 1, [](MainForm& form) { test::click(*form.dialerWindow(), "ModemButton"); }, "SetupDevice",
         "Fax Setup of AnswerPhone Setup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        startCore(QString::fromLatin1(c.edition));
        G().edition = Edition::forCode(QString::fromLatin1(c.edition), c.lines);
        MainForm form;
        form.MDIForm_Load();
        QString owned;
        QDialog* setup = nullptr;
        prompter().dialogs << [&](QDialog& dialog) {
            setup = &dialog;
            test::click(dialog, c.button);
            return int(QDialog::Rejected);
        } << [&](QDialog& dialog) {
            owned = dialog.windowTitle() +
                    (dialog.parentWidget() == setup && dialog.isWindow() ? " of " : " not of ") +
                    setup->windowTitle();
            return int(QDialog::Rejected);
        };
        c.open(form);
        EXPECT_EQ(owned.toStdString(), c.owned.toStdString());
        EXPECT_TRUE(prompter().dialogs.isEmpty()) << "both windows opened";
        prompter().dialogs.clear();
    }
}
