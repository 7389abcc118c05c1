// Return in a dialog presses its default button once a window one of its buttons opened has closed,
// and Escape still cancels: each dialog as the program shows it, under the rules it installs, its
// windows the desktop's.
#include "ui/common/DefaultButtons.h"

#include "core/ProgramContext.h"
#include "dialer/DirectoryService.h"
#include "platform/settings/Settings.h"
#include "script/ScriptDocument.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "support/WidgetLookup.h"
#include "ui/common/DialogParts.h"
#include "ui/common/QtPrompter.h"
#include "ui/common/SoundCard.h"
#include "ui/dialer/IpDialerSetupForm.h"
#include "ui/editor/ActionDialogs.h"
#include "ui/editor/SqlForm.h"
#include "ui/editor/UserVariablesForm.h"
#include "ui/voicemail/SetupAnswerPhoneForm.h"

#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace calvora;

namespace {

// Closes with Escape every window that opens over `dialog` while it lives, and counts them.
class WindowsClosed {
public:
    // Every 10 ms the timer looks at the active modal window; it only fires while an event loop
    // runs, such as the nested loop of a window the opener's click shows. The dialog itself, a
    // hidden window, and no window at all are passed over.
    explicit WindowsClosed(QDialog& dialog) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &dialog] {
            QWidget* window = QApplication::activeModalWidget();
            // m_closing stops a window that is still going from being counted and sent Escape
            // again on a later tick; as a QPointer it becomes null once that window is deleted.
            if (!window || window == &dialog || !window->isVisible() || m_closing == window)
                return;
            m_closing = window;
            ++count;
            // Escape goes to the window's focus widget when there is one, where a user's key would
            // land.
            QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
        });
        m_timer.start();
    }
    // Number of distinct windows that were sent Escape.
    int count = 0;

private:
    QTimer m_timer;
    QPointer<QWidget> m_closing;
};

// Buttons are named by object name, and each is looked up among the dialog's children.
struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    const char* opener;        // the button that opens a window
    const char* returnPresses; // once that window has closed
    const char* escapePresses; // none where Escape closes the dialog without a button
};

// The fixture installs a QtPrompter, so prompts the forms raise go through it rather than the base
// fixture's prompter.
class DefaultButtonsTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        SetPrompter(std::make_unique<QtPrompter>());
    }
    // A single directory, handed by reference to each IP phone set-up form, which it outlives.
    DirectoryService m_directory;
};

} // namespace

TEST_F(DefaultButtonsTest, ReturnAfterAWindowAButtonOpenedPressesTheDefaultAndEscapeCancels) {
    test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
    // Declared outside the cases because the SQL case's lambdas capture them by reference, so they
    // must outlive each form built from them.
    SqlExchange exchange{"ODBC;DSN=Sales;", "select", "", ""};
    ScriptDocument doc{LineContext(G())};
    const Case cases[] = {
        {"AnswerPhone Setup's Mailbox",
         [] {
             return std::make_unique<SetupAnswerPhoneForm>(
                 VoiceMailContext{*G().databases.voice, G().folders, G().edition, QtSoundDevices()}, nullptr);
         },
         "SetupMailbox", "Cancelbutton", nullptr},
        {"Pickup Schedule's Add",
         [] { return std::make_unique<frmPickupSchedule>(QList<AnswerScheduleEntry>{}); }, "AddButton",
         "CmdOk", "cmdCancel"},
        {"Edit SQL Action's user variables",
         [&] {
             return std::make_unique<SQLForm>(
                 exchange, QList<OdbcDataSource>{{"Sales", "SQLite3"}},
                 [&doc](const QString& preset, QWidget* owner) {
                     return DisplayUserVariables(doc, false, preset, owner);
                 },
                 QString());
         },
         "Varbutton", "CmdOk", nullptr},
        {"IP phone set-up's ring",
         [this] { return std::make_unique<IpDialerSetupForm>(G().edition, G().folders, m_directory); },
         "RingButton", "ButtonOk", "ButtonCancel"},
    };
    // Each case runs twice with a fresh dialog, once per key, since Escape closes it.
    for (const Case& c : cases)
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? " Return" : " Escape"));
            const std::unique_ptr<QDialog> dialog = c.open();
            dialog->show();
            QApplication::setActiveWindow(dialog.get());
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), test::kHangMs));
            // Built after activation and before the click, so its timer is already running when
            // the click's window opens and blocks in its own loop until Escape closes it.
            const WindowsClosed closed(*dialog);
            QTest::mouseClick(test::child<QPushButton>(*dialog, c.opener), Qt::LeftButton);
            ASSERT_EQ(closed.count, 1);
            // The key below goes to the focus widget, so the dialog must be active again first.
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get(), test::kHangMs));

            // Clicks are recorded only from here on, so the opener's own click is not in the list.
            QStringList pressed;
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                QObject::connect(b, &QPushButton::clicked, [&pressed, b] { pressed << b->objectName(); });
            QTest::keyClick(QApplication::focusWidget(), key);
            const char* expected = key == Qt::Key_Return ? c.returnPresses : c.escapePresses;
            // A null entry means no button may be pressed.
            EXPECT_EQ(pressed, expected ? QStringList{expected} : QStringList());
            if (key == Qt::Key_Escape) {
                // Escape must close the dialog even where no button records a press.
                EXPECT_FALSE(dialog->isVisible());
            }
        }
}

// A menu opened from the keyboard in a dialog where nothing else takes the keys leaves them with the
// menu bar once closed; Escape still presses the dialog's Cancel, whatever its click does.
TEST_F(DefaultButtonsTest, EscapePressesCancelAfterAMenuWasOpenedFromTheKeyboard) {
    // Only a menu bar and a Cancel that cannot take focus, so nothing in the dialog takes the
    // keys.
    QDialog dialog;
    auto* menus = new QMenuBar;
    menus->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    auto* cancel = NamedButton("Command1", "&Cancel", &dialog);
    cancel->setFocusPolicy(Qt::NoFocus);
    int cancelled = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelled; });
    EscapePresses(&dialog, cancel);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setMenuBar(menus);
    layout->addWidget(cancel);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, test::kHangMs));
    // The dialog stands in when no widget has focus, which is likely here since Cancel refuses
    // focus.
    const auto focused = [&]() -> QWidget* {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : &dialog;
    };
    // Alt+F opens the File menu by its underlined letter.
    QTest::keyClick(focused(), Qt::Key_F, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    // The first Escape after the menu closed is the menu bar's; only the second reaches the
    // dialog.
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 0) << "the menu bar's own Escape leaves the menus";
    QTest::keyClick(focused(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
}
