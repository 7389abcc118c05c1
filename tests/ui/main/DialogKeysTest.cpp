// What Return and Escape press in each dialog, opened as its user opens it: text typed into the
// dialog's first box, then the key sent to the widget that has the focus.
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "ui/dialer/DialerForm.h"
#include "ui/editor/ScriptWindow.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/UserPaths.h"
#include "voicemail/MailboxTable.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>

namespace calvora {
namespace {

using test::frontPanel;
using test::menu;

// The first box the user can type into, in the order Tab goes through the dialog.
QLineEdit* firstBox(QDialog& dialog) {
    for (QWidget* w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain())
        if (auto* box = qobject_cast<QLineEdit*>(w); box && box->isVisible() && box->isEnabled())
            return box;
    return nullptr;
}

struct Keyed {
    QStringList pressed; // the buttons the key ran, in order
    bool open = true;    // the dialog still shown afterwards
};

// Shows the dialog, lets `fill` do what its user does first (by default: types into the first box),
// then sends `key` to the focused widget.
Keyed sendKey(QDialog& dialog, const std::function<void(QDialog&)>& fill, Qt::Key key) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog, test::kHangMs));
    fill(dialog);
    auto keyed = std::make_shared<Keyed>();
    QList<QMetaObject::Connection> watches;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        watches << QObject::connect(b, &QPushButton::clicked,
                                    [keyed, b] { keyed->pressed << b->objectName(); });
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == &dialog || dialog.isAncestorOf(focus)));
    QTest::keyClick(focus ? focus : &dialog, key);
    for (const QMetaObject::Connection& c : watches)
        QObject::disconnect(c);
    keyed->open = dialog.isVisible();
    return *keyed;
}

std::function<void(QDialog&)> typeIntoFirstBox(const QString& text) {
    return [text](QDialog& d) {
        QLineEdit* box = firstBox(d);
        ASSERT_TRUE(box) << d.objectName().toStdString();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    };
}

// A new mailbox's required boxes, typed one after the other.
void typeNewMailbox(QDialog& d) {
    for (const auto& [box, text] : {std::pair{"firstname", "Ann"}, std::pair{"lastname", "Lee"},
                                    std::pair{"mailboxnr", "205"}, std::pair{"pasword", "1234"}}) {
        auto* edit = d.findChild<QLineEdit*>(box);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
}

const char* const kNothing = "";

struct Case {
    const char* name;
    const char* edition;
    // The user's way to the dialog: a command of the main window (or of the window it opens), then
    // the button pressed in each dialog on the way.
    std::function<void(MainForm&)> open;
    QStringList via;
    const char* dialog;
    std::function<void(QDialog&)> fill;
    // none where Return closes the dialog without a button; kNothing where its default button is
    // off, so that Return presses nothing and the dialog stays
    const char* returnPresses;
    const char* escapePresses; // none where Escape closes the dialog without a button
    // What must hold after Return (true) or Escape (false).
    std::function<void(bool)> check;
};

std::function<void(MainForm&)> newScriptWindowsButton(const char* button) {
    return [button](MainForm& form) {
        form.CMenuFileNew_Click();
        ASSERT_FALSE(form.scriptWindows().isEmpty());
        form.scriptWindows().last()->findChild<QToolBar*>("Toolbar1")->findChild<QAction*>(button)->trigger();
    };
}

class DialogKeysTest : public test::CalvoraTest {
protected:
    // Runs the case's way to its dialog with `key` sent there; returns what the key pressed.
    Keyed run(const Case& c, Qt::Key key) {
        startCore(QString::fromLatin1(c.edition));
        test::SaveAppSetting("ipdialer", "showsetup", "1");
        MainForm form;
        form.MDIForm_Load();
        form.show();
        for (const QString& button : c.via)
            prompter().dialogs << test::pressing(button);
        Keyed keyed;
        bool reached = false;
        prompter().dialogs << [&](QDialog& d) {
            reached = true;
            EXPECT_TRUE(
                d.objectName() == c.dialog ||
                QString::fromLatin1(d.metaObject()->className()).endsWith(QString::fromLatin1(c.dialog)))
                << d.metaObject()->className();
            keyed = sendKey(d, c.fill ? c.fill : typeIntoFirstBox("6999"), key);
            return d.result();
        };
        c.open(form);
        EXPECT_TRUE(reached) << "the dialog was not opened";
        return keyed;
    }
};

const QString kPort = QStringLiteral("6999");

const Case kCases[] = {
    {"NetworkSetupFromTheFaxSetupOfEditionNine",
     "9",
     frontPanel("setup"),
     {"SetupNetworkButton"},
     "frmSetupNetwork",
     nullptr,
     "CmdOk",
     "cmdCancel",
     [](bool returned) {
         // The port typed is checked and kept only when Ok ran.
         EXPECT_EQ(GetAppSetting("networksetup", "listensock") == kPort, returned);
     }},
    {"NewMailboxWithItsBoxesFilled",
     "4",
     menu("mAddMailbox"),
     {},
     "mailboxform",
     typeNewMailbox,
     // Ok, the default, is off until the mailbox exists: only Create makes it.
     kNothing,
     "ButtonCancel",
     [](bool) { EXPECT_FALSE(MailboxTable(*G().databases.voice, G().folders).read("205").has_value()); }},
    {"MailboxEditorRightAfterCreate",
     "4",
     menu("mAddMailbox"),
     {},
     "mailboxform",
     [](QDialog& d) {
         typeNewMailbox(d);
         QPushButton* create = d.findChild<QPushButton*>("CreateMailBoxButton");
         create->setFocus();
         create->click();
         ASSERT_FALSE(create->isEnabled()) << "created";
     },
     "ButtonOk",
     "ButtonCancel",
     nullptr},
    {"UserVariablesOfAScriptWindow",
     "4",
     newScriptWindowsButton("variables"),
     {},
     "Uservariablesform",
     [](QDialog&) {},
     "OkButton",
     "CancelButton",
     nullptr},
    {"BroadcastListsNumber",
     "4",
     menu("mSendFax"),
     {"mBroadcast", "AddAttachmentbutton"},
     "frmEditFaxBroadcast",
     nullptr,
     "CmdOk",
     "cmdCancel",
     nullptr},
    {"AutoRunEntry",
     "4",
     menu("mAutoload"),
     {"AddButton"},
     "frmEditAutorun",
     nullptr,
     "OkButton",
     "CancelButton",
     nullptr},
    {"IpPhoneSetupFromTheDialersSetupMenu",
     "7",
     [](MainForm& form) {
         ASSERT_TRUE(form.dialerWindow());
         // No directory server: the address is looked for in vain, at once.
         test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
         test::press(*form.dialerWindow(), "mSetupSetup");
     },
     {},
     "frmIPDialerSetup",
     [](QDialog& d) {
         auto* name = d.findChild<QLineEdit*>("FenMarkFirstName");
         name->setFocus();
         QTest::keyClicks(name, "Anna");
     },
     "ButtonOk",
     "ButtonCancel",
     [](bool returned) { EXPECT_EQ(GetAppSetting("ipdialer", "fenmarkfirstname") == "Anna", returned); }},
    {"AutoRunListsDelay", "4", menu("mAutoload"), {}, "frmAutoRun", nullptr, "CloseButton", nullptr, nullptr},
    {"FaxSetup", "4", menu("mSetupFax"), {}, "FaxSetupForm", nullptr, "Okbutton", "Command1", nullptr},
    {"DevicesSetup",
     "4",
     menu("mSetupModem"),
     {},
     "ModemSetupForm",
     [](QDialog&) {},
     "Okbutton",
     "Command1",
     nullptr},
    {"MailboxList",
     "4",
     menu("mEditMailbox"),
     {},
     "SelectMailboxForm",
     [](QDialog&) {},
     "Okbutton",
     "Cancelbutton",
     nullptr},
    {"BusyOrHangup",
     "4",
     menu("mSetupDialer"),
     {},
     "BusyTimeOut",
     typeIntoFirstBox("30"),
     "Okbutton",
     "Command1",
     [](bool returned) { EXPECT_EQ(GetAppSetting("settings", "busy") == "30", returned); }},
    {"ConvertWaveFiles",
     "4",
     menu("mConvertWaveFiles"),
     {},
     "frmConvertWaveFiles",
     [](QDialog&) {},
     "CmdOk",
     "cmdCancel",
     nullptr},
    // The advice after a confirmed IP phone set-up: both its buttons open other windows.
    {"FirewallAdvice",
     "7",
     [](MainForm& form) {
         ASSERT_TRUE(form.dialerWindow());
         test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
         test::press(*form.dialerWindow(), "mSetupSetup");
     },
     {"ButtonOk"},
     "frmFirewall",
     [](QDialog&) {},
     nullptr,
     nullptr,
     nullptr},
};

class DialogKeys : public DialogKeysTest, public ::testing::WithParamInterface<std::tuple<Case, Qt::Key>> {};

TEST_P(DialogKeys, ReturnPressesTheDefaultButtonAndEscapeTheCancelButton) {
    const Case& c = std::get<0>(GetParam());
    const Qt::Key key = std::get<1>(GetParam());
    const Keyed keyed = run(c, key);
    if (key == Qt::Key_Return && c.returnPresses == kNothing) {
        EXPECT_EQ(keyed.pressed, QStringList());
        EXPECT_TRUE(keyed.open);
    } else if (key == Qt::Key_Return && c.returnPresses) {
        EXPECT_EQ(keyed.pressed, QStringList{c.returnPresses});
    } else if (key == Qt::Key_Return) {
        // A dialog whose buttons all open other windows: Return closes it.
        EXPECT_EQ(keyed.pressed, QStringList());
        EXPECT_FALSE(keyed.open);
    } else {
        EXPECT_EQ(keyed.pressed, c.escapePresses ? QStringList{c.escapePresses} : QStringList());
        EXPECT_FALSE(keyed.open);
    }
    if (c.check)
        c.check(key == Qt::Key_Return);
}

// A dialog opens in its first box with the value it holds selected, so that what the user types
// at once replaces that value rather than joins it ("127.0.0.1WS").
TEST_F(DialogKeysTest, WhatIsTypedAtOnceReplacesTheValueOfTheBoxTheDialogOpensIn) {
    const auto typeAtOnce = [](QDialog& d) {
        QLineEdit* box = firstBox(d);
        ASSERT_TRUE(box);
        ASSERT_EQ(QApplication::focusWidget(), box);
        ASSERT_FALSE(box->text().isEmpty());
        QTest::keyClicks(box, "42");
        EXPECT_EQ(box->text(), "42");
    };
    const Case cases[] = {
        {"TheWorkstationsFaxSetupAtItsFirstUse",
         "1",
         [](MainForm& form) {
             test::SaveAppSetting("networksetup", "servername", "127.0.0.1");
             frontPanel("setup")(form);
         },
         {},
         "FaxSetupForm",
         typeAtOnce,
         nullptr,
         nullptr,
         nullptr},
        {"BusyOrHangup", "4", menu("mSetupDialer"), {}, "BusyTimeOut", typeAtOnce, nullptr, nullptr, nullptr},
        {"NetworkSetupFromTheFaxSetupOfEditionNine",
         "9",
         frontPanel("setup"),
         {"SetupNetworkButton"},
         "frmSetupNetwork",
         typeAtOnce,
         nullptr,
         nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c, Qt::Key_Escape);
    }
}

TEST_F(DialogKeysTest, TheUserVariablesEndOnlyThroughOkOrCancel) {
    startCore();
    MainForm form;
    form.MDIForm_Load();
    form.show();
    bool closed = true;
    prompter().dialogs << [&](QDialog& d) {
        d.show();
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        // What the window manager's close box or Alt+F4 asks for.
        closed = d.close();
        return d.result();
    };
    newScriptWindowsButton("variables")(form);
    EXPECT_FALSE(closed);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Case, Qt::Key>>& info) {
    const Case& c = std::get<0>(info.param);
    return std::string(c.name) + (std::get<1>(info.param) == Qt::Key_Return ? "Return" : "Escape");
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeys,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Qt::Key_Return, Qt::Key_Escape)),
                         caseName);

} // namespace
} // namespace calvora
