// The program's own help window: every edition's pages, the topic a window asks for, links, back
// and forward, and links that leave the help for the desktop.
#include "ui/common/HtmlHelp.h"
#include "core/ProgramContext.h"
#include "support/HelpWindowLookup.h"
#include "support/TestEnvironment.h"
#include "support/UrlCatcher.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HelpPages.h"
#include "ui/dialer/DialerForm.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"

#include <QAction>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

using namespace calvora;
using test::HelpPageShown;

namespace {

// Clicks the link with `href` in the help window as the mouse does, through the window system, so
// that a window a modal dialog blocks takes no click.
void clickLink(const QString& href) {
    QTextBrowser* browser = test::HelpBrowserShown();
    // ASSERT and FAIL in a helper only return from it; the calling test goes on, and its later
    // checks fail instead.
    ASSERT_TRUE(browser);
    // The href is compared as written in the page, fragment by fragment, not resolved against the
    // page's location.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // One past the fragment's start puts the cursor inside the link, so cursorRect lands
            // on its text rather than on the boundary with the text before it.
            cursor.setPosition(fragment.position() + 1);
            browser->setTextCursor(cursor);
            // Scrolls the link into the viewport, so the point clicked is one the window shows.
            browser->ensureCursorVisible();
            // The click is given to the top-level QWindow, so the point is mapped from viewport
            // coordinates to that window's.
            const QPoint at =
                browser->viewport()->mapTo(browser->window(), browser->cursorRect(cursor).center());
            QTest::mouseClick(browser->window()->windowHandle(), Qt::LeftButton, {}, at);
            return;
        }
    }
    FAIL() << "no link to " << href.toStdString();
}

// Narrower, a page is a column of a few words a line.
constexpr int kLeastHelpWidth = 400;

// Shows `dialog` as the program does, active, and asks for its help as `ask` says; then checks that
// the help stands where it can be read: whole on the screen, not a strip, and in front of the
// dialog, as a dialog of its own that the window manager keeps above it (and so above the windows
// the dialog belongs to), while the dialog keeps the keys: Escape still closes it.
void askHelpAndRead(QDialog& dialog, const std::function<void()>& ask) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test::kHangMs));
    ask();
    QWidget* help = test::HelpWindowShown();
    ASSERT_TRUE(help);
    // frameGeometry includes the title bar and border, and availableGeometry leaves out what the
    // desktop reserves, so the whole window must be usable.
    EXPECT_TRUE(dialog.screen()->availableGeometry().contains(help->frameGeometry()));
    EXPECT_GE(help->width(), kLeastHelpWidth);
    EXPECT_EQ(help->windowType(), Qt::Dialog);
    // The help's window is transient for the dialog's, which is what ties it above the dialog.
    EXPECT_EQ(help->windowHandle()->transientParent(), dialog.windowHandle());
    // The help must open without taking activation from the dialog.
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(test::HelpWindowShown()) << "the help closes with its dialog";
}

// Triggers a help window action found by object name; it must be enabled, since trigger on a
// disabled action does nothing and the page checks after it would fail with a less direct message.
void trigger(const char* action) {
    QWidget* window = test::HelpWindowShown();
    ASSERT_TRUE(window);
    QAction* a = window->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_TRUE(a) << action;
    EXPECT_TRUE(a->isEnabled()) << action;
    a->trigger();
}

} // namespace

class HtmlHelpTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
    }
    // The current edition's help file, resolved through the program's folders.
    QString helpFile() const { return G().folders.file(G().edition.HelpFile); }
    // Pages shared by all editions live under help/, apart from each edition's own folder.
    QString shared(const char* page) const { return home() + "help/" + page; }
};

TEST_F(HtmlHelpTest, EveryEditionsHelpHoldsThePagesItsWindowsName) {
    // An empty topic asks for the contents; a topic with a '>' part is mapped to its page by
    // pageOfTopic.
    const QStringList voiceFax = {"", "script.htm", "messages.htm", "send_fax.htm", "fax setup.htm"};
    const QStringList frontPanel = {"", "messages.htm", "send_fax.htm", "fax setup.htm"};
    const QStringList boards = {"", "script.htm", "messages.htm"};
    const struct {
        const char* code;
        QStringList topics;
    } editions[] = {
        {"4", voiceFax},
        {"3", voiceFax},
        {"11", frontPanel},
        {"5", frontPanel},
        {"9", frontPanel},
        {"1", frontPanel},
        {"7",
         {"", "ipdialer.htm", "ipsetup.htm>sidewindow", "ipphonefirewalls.htm>sidewindow",
          "ipphonefirewalls.htm"}},
        {"6",
         {"", "ipdivazuraviz.htm", "ipvideosetup.htm>sidewindow", "videophonefirewalls.htm>sidewindow",
          "videophonefirewalls.htm"}},
        {"2", boards},
        {"10", boards},
        {"8", boards},
    };
    // Captures an href up to a quote or '#', so page.htm#part checks page.htm; a bare "#part"
    // captures nothing and is skipped by the .htm test.
    const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)"));
    for (const auto& e : editions) {
        const Edition edition = Edition::forCode(QString::fromLatin1(e.code), 1);
        SCOPED_TRACE(edition.HelpFile.toStdString());
        const HelpPages pages(G().folders.file(edition.HelpFile));
        const QString contents = QString::fromUtf8(readFile(pages.find("index.htm")));
        // The contents must come from the edition's folder, not from the shared pages.
        EXPECT_TRUE(pages.find("index.htm").startsWith(pages.folder())) << "the edition's own contents";
        EXPECT_TRUE(contents.contains("<h1>" + edition.ProductTitle + "</h1>"));
        // The topics its windows ask for, shown in the help window, and every page their links reach.
        QStringList toVisit;
        for (const QString& topic : e.topics) {
            SCOPED_TRACE(topic.toStdString());
            const QString file = pages.find(HelpPages::pageOfTopic(topic));
            ASSERT_FALSE(file.isEmpty());
            // Each topic is shown in the help window, and the page shown must be the one HelpPages
            // finds.
            EXPECT_TRUE(ShowHtmlHelp(pages.helpFile(), topic));
            EXPECT_EQ(HelpPageShown(), file);
            if (topic.isEmpty()) {
                EXPECT_EQ(test::HelpWindowShown()->windowTitle(), edition.ProductTitle + " Help")
                    << "said once";
            }
            toVisit << HelpPages::pageOfTopic(topic);
        }
        // Breadth-first walk over every page the topics reach; seen stops cycles, so index.htm
        // reached again from mainwindow.htm is read once.
        QSet<QString> seen;
        while (!toVisit.isEmpty()) {
            const QString page = toVisit.takeFirst();
            if (seen.contains(page))
                continue;
            seen << page;
            const QString html = QString::fromUtf8(readFile(pages.find(page)));
            EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
            for (auto m = link.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                // Only .htm targets are followed; web and mail links are left alone.
                if (target.endsWith(".htm")) {
                    EXPECT_FALSE(pages.find(target).isEmpty())
                        << page.toStdString() << " -> " << target.toStdString();
                    toVisit << target;
                }
            }
        }
    }
    // A page that could not be shown would have been told through the prompter, so its list must
    // stay empty across all editions.
    EXPECT_TRUE(prompter().shown.isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(HtmlHelpTest, OneWindowShowsEachTopicAskedForAndFollowsLinksBackAndForward) {
    ASSERT_TRUE(ShowHtmlHelp(helpFile()));
    QWidget* window = test::HelpWindowShown();
    ASSERT_TRUE(window);
    // With no topic the help opens the edition's contents from its own folder.
    EXPECT_EQ(HelpPageShown(), home() + "qeltmodem/index.htm");
    EXPECT_EQ(window->windowTitle(), "Calvora Advanced Telephony Help");
    // Back is disabled on the first page, since no history lies behind it.
    EXPECT_FALSE(window->findChild<QAction*>("helpBack")->isEnabled());
    // Placed by the program on the screen, not left to a window manager that may let it run off.
    EXPECT_TRUE(window->testAttribute(Qt::WA_Moved));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));

    // History after these clicks: contents, mainwindow.htm, fax setup.htm. Two Backs return to the
    // contents, and Forward goes to mainwindow.htm.
    clickLink("mainwindow.htm");
    EXPECT_EQ(HelpPageShown(), shared("mainwindow.htm"));
    clickLink("fax setup.htm");
    EXPECT_EQ(HelpPageShown(), shared("fax setup.htm"));
    EXPECT_EQ(window->windowTitle(), "Fax settings - Calvora Help");
    trigger("helpBack");
    EXPECT_EQ(HelpPageShown(), shared("mainwindow.htm"));
    trigger("helpBack");
    EXPECT_EQ(HelpPageShown(), home() + "qeltmodem/index.htm");
    trigger("helpForward");
    EXPECT_EQ(HelpPageShown(), shared("mainwindow.htm"));
    // A shared page's contents link leads to the edition's own contents.
    clickLink("index.htm");
    EXPECT_EQ(HelpPageShown(), home() + "qeltmodem/index.htm");
    EXPECT_FALSE(window->findChild<QAction*>("helpForward")->isEnabled());

    // A second request shows its topic in the same window; Contents goes home.
    ASSERT_TRUE(ShowHtmlHelp(helpFile(), "send_fax.htm"));
    // A second request reuses the open window rather than opening another.
    EXPECT_EQ(test::HelpWindowShown(), window);
    EXPECT_EQ(HelpPageShown(), shared("send_fax.htm"));
    trigger("helpContents");
    EXPECT_EQ(HelpPageShown(), home() + "qeltmodem/index.htm");
    // Closed, it comes back at the next request.
    window->close();
    // Once closed, the window is gone, and the next request must make a new one.
    EXPECT_FALSE(test::HelpWindowShown());
    ASSERT_TRUE(ShowHtmlHelp(helpFile(), "messages.htm"));
    EXPECT_EQ(HelpPageShown(), shared("messages.htm"));
    EXPECT_TRUE(prompter().shown.isEmpty()) << prompter().messages().join('|').toStdString();
}

TEST_F(HtmlHelpTest, WebAndMailLinksGoToTheDesktopAndAMissingPageIsTold) {
    // A page in the edition's folder with a web link, a mail link, a link to a missing page, and
    // one climbing out of the help folders.
    writeFile(
        home() + "qeltmodem/links.htm",
        "<html><head><title>Links</title></head><body><p><a href=\"https://www.calvora.example/\">web</a> "
        "<a href=\"mailto:ann@example.com\">mail</a> <a href=\"gone.htm\">gone</a> "
        "<a href=\"../../secret.htm\">out</a></p></body></html>");
    writeFile(home() + "secret.htm", "<html><body>not help</body></html>");
    // Records the URLs handed to the desktop instead of opening them.
    test::UrlCatcher desktop;
    ASSERT_TRUE(ShowHtmlHelp(helpFile(), "links.htm"));
    const QString links = home() + "qeltmodem/links.htm";
    clickLink("https://www.calvora.example/");
    clickLink("mailto:ann@example.com");
    EXPECT_EQ(desktop.opened,
              QList<QUrl>({QUrl("https://www.calvora.example/"), QUrl("mailto:ann@example.com")}));
    EXPECT_EQ(HelpPageShown(), links) << "the window stays where it was";
    // Links handed to the desktop leave the history untouched.
    EXPECT_FALSE(test::HelpWindowShown()->findChild<QAction*>("helpBack")->isEnabled());

    clickLink("gone.htm");
    clickLink("../../secret.htm");
    EXPECT_EQ(HelpPageShown(), links);
    // One message per refused link, in click order; the one leaving the help names only the file.
    const QStringList told = prompter().messages();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].startsWith("There is no help page for this topic (gone.htm)"))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].startsWith("There is no help page for this topic (secret.htm)"))
        << told[1].toStdString();

    // A topic without a page opens nothing and says so; the desktop is not asked.
    prompter().shown.clear();
    desktop.opened.clear();
    EXPECT_FALSE(ShowHtmlHelp(helpFile(), "nosuchpage.htm"));
    ASSERT_EQ(prompter().messages().size(), 1);
    // The message names the missing file, then, after a CR LF break, the folder holding the
    // edition's pages.
    EXPECT_TRUE(prompter().messages().first().startsWith(
        "There is no help page for this topic (nosuchpage.htm).\r\nThe help pages are kept in " + home() +
        "qeltmodem."))
        << prompter().messages().first().toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(HtmlHelpTest, HelpAskedForInAModalDialogCanBeReadWhileTheDialogWaits) {
    QDialog dialog;
    dialog.setModal(true);
    QString afterClick;
    // Runs inside the loop that exec starts, so the help opens and the link is clicked while the
    // modal dialog waits; reject then ends exec.
    QTimer::singleShot(0, &dialog, [&] {
        ShowHtmlHelp(helpFile(), "mainwindow.htm");
        clickLink("messages.htm");
        afterClick = HelpPageShown();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(afterClick, shared("messages.htm"));
}

// Help asked for in a dialog opens beside it where the screen has room (narrowed where the room is
// less than its width), and over the middle of it where there is none, whole on the screen and as
// wide as it opens; the dialog keeps the keys.
TEST_F(HtmlHelpTest, HelpFromADialogOpensBesideItWhereThereIsRoomElseOverIt) {
    // Dialog rectangles are sized from the primary screen's available area, so every case holds on
    // any screen size.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = screen.width();
    enum Where { Right, Left, Over, NotNarrowed };
    // With width w: a quarter-width dialog at the left edge leaves 3w/4 to its right, and mirrored
    // it leaves room on the left. Width w-300 leaves a 300 px column, narrower than
    // kLeastHelpWidth. A 3w/4 dialog at w/8 leaves w/8 on each side, and a full-width one none.
    const struct {
        const char* name;
        QRect dialog;
        Where where;
    } cases[] = {
        {"room to the right", QRect(screen.left(), screen.top(), w / 4, 300), Right},
        {"room to the left", QRect(screen.right() + 1 - w / 4, screen.top() + 40, w / 4, 300), Left},
        {"a column to the right", QRect(screen.left(), screen.top(), w - 300, 300), NotNarrowed},
        {"a strip either side", QRect(screen.left() + w / 8, screen.top() + 40, w * 3 / 4, 300), Over},
        {"the screen's width", QRect(screen.left(), screen.bottom() + 1 - 300, w, 300), Over},
    };
    // The width of the first help opened over a dialog; the second must match it whatever the
    // dialog's width.
    int readable = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog dialog;
        auto* ask = new QPushButton("&Help", &dialog);
        // Connected with the dialog as context, so the lambda is dropped when the dialog goes.
        QObject::connect(ask, &QPushButton::clicked, &dialog,
                         [&] { ShowHtmlHelpBeside(dialog, helpFile()); });
        dialog.setGeometry(c.dialog);
        askHelpAndRead(dialog, [&] {
            // Alt+H presses the &Help button by its underlined letter.
            test::pressWithAlt(Qt::Key_H);
            QWidget* help = test::HelpWindowShown();
            ASSERT_TRUE(help);
            const QRect placed = help->frameGeometry();
            const QRect next = dialog.frameGeometry();
            if (c.where == Right) {
                // QRect::right is left + width - 1, so a dialog at x 0 of width 480 ends at 479,
                // and the help must start at 480.
                EXPECT_EQ(placed.left(), next.right() + 1);
            }
            if (c.where == Left) {
                EXPECT_EQ(placed.right(), next.left() - 1);
            }
            if (c.where == NotNarrowed) {
                EXPECT_NE(placed.left(), next.right() + 1) << "no column beside it";
                EXPECT_GE(help->width(), 600) << "as wide as it opens";
            }
            if (c.where == Over) {
                readable = readable ? readable : help->width();
                EXPECT_EQ(help->width(), readable);
                // One pixel of slack, since QRect::center divides by two in integers.
                EXPECT_LE(qAbs(placed.center().x() - next.center().x()), 1) << placed.left();
                EXPECT_GE(help->width(), 600) << "as wide as it opens";
            }
        });
    }
}

// Help asked for in a dialog closes with it however the dialog goes, and Escape in the help closes
// the help alone.
TEST_F(HtmlHelpTest, HelpOfADialogClosesWithItAndEscapeClosesTheHelp) {
    enum class Ends { Ok, Escape, Frame, Deleted, EscapeInHelp };
    const struct {
        const char* name;
        Ends ends;
    } cases[] = {{"Ok", Ends::Ok},
                 {"Escape", Ends::Escape},
                 {"closed by its frame", Ends::Frame},
                 {"deleted while shown", Ends::Deleted},
                 {"Escape in the help", Ends::EscapeInHelp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by a unique_ptr so the Deleted case can destroy it while its help is shown.
        auto dialog = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(dialog.get());
        auto* help = NamedButton("HelpButton", "&Help", dialog.get());
        QObject::connect(help, &QPushButton::clicked, dialog.get(),
                         [&] { ShowHtmlHelpBeside(*dialog, helpFile()); });
        layout->addWidget(help);
        // The Ok button's callback accepts the dialog, and Return in the Ok case presses it.
        layout->addLayout(OkCancelRow(dialog.get(), "CmdOk", "CmdCancel", [&] { dialog->accept(); }));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), test::kHangMs));
        test::pressWithAlt(Qt::Key_H);
        QWidget* shown = test::HelpWindowShown();
        ASSERT_TRUE(shown);
        switch (c.ends) {
        case Ends::Ok:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Ends::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Ends::Frame:
            dialog->close();
            break;
        case Ends::Deleted:
            dialog.reset();
            break;
        case Ends::EscapeInHelp:
            QTest::keyClick(test::HelpBrowserShown(), Qt::Key_Escape);
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays";
            break;
        }
        EXPECT_FALSE(test::HelpWindowShown());
        // The dialog is null after the Deleted case, and it stays shown when only the help took
        // Escape.
        if (dialog && c.ends != Ends::EscapeInHelp) {
            EXPECT_FALSE(dialog->isVisible());
        }
    }
    // Help asked for elsewhere belongs to no dialog: one that goes later leaves it open.
    QDialog earlier;
    earlier.show();
    ShowHtmlHelpBeside(earlier, helpFile());
    ASSERT_TRUE(ShowHtmlHelp(helpFile(), "messages.htm"));
    earlier.hide();
    EXPECT_TRUE(test::HelpWindowShown());
}

// The windows of the other editions open their own help, as their user reaches it.
class EditionHelpTest : public test::CalvoraTest {
protected:
    QString pages(const char* folder) const { return home() + folder + "/"; }
};

TEST_F(EditionHelpTest, HelpIndexOfTheMainWindowOpensTheEditionsContents) {
    // Each pass starts the core for another edition code, and MDIForm_Load builds the menus looked
    // up below.
    for (const char* code : {"3", "9"}) {
        SCOPED_TRACE(code);
        startCore(QString::fromLatin1(code));
        MainForm form;
        form.MDIForm_Load();
        QAction* index = FindMenuAction(form.menuBar(), QStringLiteral("mHelpHelp"));
        ASSERT_TRUE(index);
        index->trigger();
        // Comparing against QLatin1String compares the text, not the pointer.
        EXPECT_EQ(HelpPageShown(),
                  pages(code == QLatin1String("3") ? "qeltvoicefax" : "qeltnetfax") + "index.htm");
    }
}

TEST_F(EditionHelpTest, ManualOfTheFaxServersFrontPanelOpensItsContentsFromTheAboutPanel) {
    startCore("9");
    MainForm form;
    form.MDIForm_Load();
    DialerForm& panel = *form.dialerWindow();
    // Each handler in dialogs is taken, in order, by the next dialog shown through the prompter;
    // this one clicks the about panel's Help and returns its result.
    prompter().dialogs << [](QDialog& about) {
        test::click(about, "HelpButton");
        return about.result();
    };
    QAction* manual = test::child<QToolBar>(panel, "Toolbar1")->findChild<QAction*>("help");
    ASSERT_TRUE(manual);
    manual->trigger();
    EXPECT_EQ(HelpPageShown(), pages("qeltnetfax") + "index.htm");
    const QString html = test::HelpBrowserShown()->toPlainText();
    EXPECT_TRUE(html.contains("Calvora Network Fax Server")) << html.toStdString();
}

TEST_F(EditionHelpTest, HelpOfTheAnswerPhonesDeviceSetupOpensTheFaxSettingsPage) {
    startCore("11");
    MainForm form;
    form.MDIForm_Load();
    DialerForm& panel = *form.dialerWindow();
    QStringList opened;
    // The device setup opens from the answer phone setup, so the second handler runs inside the
    // first one's click.
    prompter().dialogs << [&](QDialog& setup) {
        opened << setup.objectName();
        test::click(setup, "SetupDevice");
        return int(QDialog::Rejected);
    };
    QStringList shown;
    prompter().dialogs << [&](QDialog& device) {
        opened << device.objectName();
        test::click(device, "HelpButton");
        shown << HelpPageShown();
        // Its contents are the answer phone's.
        test::HelpWindowShown()->findChild<QAction*>("helpContents")->trigger();
        shown << HelpPageShown();
        return int(QDialog::Rejected);
    };
    QTest::mouseClick(test::child<QPushButton>(panel, "ModemButton"), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"frmSetupAnswerPhone", "FaxSetupForm"}));
    EXPECT_EQ(shown, QStringList({home() + "help/fax setup.htm", pages("qeltanswer") + "index.htm"}));
}

TEST_F(EditionHelpTest, TheNetworkFaxServersSetupWindowsOpenItsHelp) {
    startCore("9");
    MainForm form;
    form.MDIForm_Load();
    DialerForm& panel = *form.dialerWindow();
    QStringList shown;
    // Three nested handlers: Fax Setup opens Network Setup, whose Command1 opens the mail dialog;
    // each records the page its Help shows.
    prompter().dialogs << [&](QDialog& fax) {
        test::click(fax, "HelpButton");
        shown << HelpPageShown();
        test::click(fax, "SetupNetworkButton");
        return int(QDialog::Rejected);
    };
    prompter().dialogs << [&](QDialog& network) {
        test::click(network, "HelpButton");
        shown << HelpPageShown();
        test::click(network, "Command1");
        return int(QDialog::Rejected);
    };
    prompter().dialogs << [&](QDialog& mail) {
        test::click(mail, "Helpbutton");
        shown << HelpPageShown() + " (mail)";
        return int(QDialog::Rejected);
    };
    test::child<QToolBar>(panel, "Toolbar1")->findChild<QAction*>("setup")->trigger();
    EXPECT_EQ(shown, QStringList({home() + "help/fax setup.htm", pages("qeltnetfax") + "index.htm",
                                  pages("qeltnetfax") + "index.htm (mail)"}));
}

// Help from the wide windows stands in front of them where it can be read, and each keeps the keys:
// Send a Fax, Message Overview and Messages Setup, and the network fax server's Network Setup, a
// dialog of its Fax Setup.
TEST_F(EditionHelpTest, HelpOfTheWideWindowsStandsInFrontOfThem) {
    startCore("4");
    {
        MainForm form;
        form.MDIForm_Load();
        form.show();
        // Clicks the tool's button with the mouse, as a user would, instead of triggering its
        // action.
        const auto clickTool = [](QDialog& d, const char* key) {
            for (QToolBar* bar : d.findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (a->objectName() == QLatin1String(key)) {
                        QTest::mouseClick(bar->widgetForAction(a), Qt::LeftButton);
                        return;
                    }
            ADD_FAILURE() << "no tool " << key;
        };
        QStringList asked;
        prompter().dialogs << [&](QDialog& fax) {
            asked << fax.objectName();
            askHelpAndRead(fax, [&] { clickTool(fax, "mhelphelp"); });
            return fax.result();
        } << [&](QDialog& loading) {
            Clock::advanceUntil([&] { return loading.result() == QDialog::Accepted; }, 1500);
            return loading.result();
        } << [&](QDialog& overview) {
            asked << overview.objectName();
            askHelpAndRead(overview, [&] { clickTool(overview, "help"); });
            return overview.result();
        } << [&](QDialog& setup) {
            asked << setup.objectName();
            askHelpAndRead(setup, [&] { test::pressWithAlt(Qt::Key_H); });
            return setup.result();
        };
        for (const char* item : {"mSendFax", "mViewMessages", "mSetupMessages"})
            FindMenuAction(form.menuBar(), item)->trigger();
        EXPECT_EQ(asked, QStringList({"Sendfax_1", "MessageOverViewform", "setup_msgs"}));
    }

    startCore("9");
    MainForm form;
    form.MDIForm_Load();
    DialerForm& panel = *form.dialerWindow();
    QString network;
    prompter().dialogs << [&](QDialog& fax) {
        fax.show();
        test::click(fax, "SetupNetworkButton");
        return int(QDialog::Rejected);
    } << [&](QDialog& setup) {
        network = setup.objectName();
        // Network Setup must be a child of Fax Setup, so its help is checked against a dialog
        // opened from another dialog.
        EXPECT_EQ(setup.parentWidget() ? setup.parentWidget()->objectName() : QString(), "FaxSetupForm");
        askHelpAndRead(setup, [&] { test::pressWithAlt(Qt::Key_H); });
        return setup.result();
    };
    test::child<QToolBar>(panel, "Toolbar1")->findChild<QAction*>("setup")->trigger();
    EXPECT_EQ(network, "frmSetupNetwork");
}
