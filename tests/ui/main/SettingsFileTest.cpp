// The settings files byte for byte: what a fresh installation writes as it starts, and what each
// settings window writes on top of that when its user presses Ok, with nothing changed or with one
// typical change. The expected files are kept under tests/data/settings/<case>/; with
// CALVORA_WRITE_SETTINGS_TO=<folder> a run writes the files it holds there instead of comparing.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "core/StartProcedure.h"
#include "platform/settings/Settings.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "ui/common/Splash.h"
#include "ui/common/Tips.h"
#include "ui/main/UserPaths.h"
#include "voicemail/MessageStoreCheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <vector>

namespace calvora {
namespace {

using test::child;
using test::frontPanel;
using test::menu;
using test::pressing;
using Answer = std::function<int(QDialog&)>;

// Types `text` into the box `box` of the dialog, then presses `button`.
Answer typing(const char* box, const char* text, const char* button) {
    return [=](QDialog& d) {
        child<QLineEdit>(d, box)->setText(QString::fromLatin1(text));
        return pressing(QString::fromLatin1(button))(d);
    };
}

// Presses `first`, whose dialog is answered by the next answer, then `then`.
Answer pressingBoth(const char* first, const char* then) {
    return [=](QDialog& d) {
        test::press(d, QString::fromLatin1(first));
        return pressing(QString::fromLatin1(then))(d);
    };
}

// A window that ends by itself (the splash, a loading window) is left to do so.
int waiting(QDialog& d) {
    bool closed = false;
    QObject::connect(&d, &QDialog::finished, [&] { closed = true; });
    Clock::advanceUntil([&] { return closed; }, 10000);
    return d.result();
}

// A window without buttons of its own, closed from its title bar; `tick` is a box ticked first.
Answer closingWith(const char* tick) {
    return [=](QDialog& d) {
        d.show();
        if (tick)
            child<QCheckBox>(d, tick)->setChecked(true);
        d.close();
        return d.result();
    };
}

struct Installation {
    const char* edition;
    int lines; // the dialer's front panel is there with one line only
};
constexpr Installation kShipped{"4", 4};
constexpr Installation kNetworkFaxServer{"9", 4};
constexpr Installation kAnswerPhone{"11", 4};
constexpr Installation kVoiceAndFaxOfOneLine{"3", 1};
constexpr Installation kVideoPhone{"6", 1};
constexpr Installation kIpPhone{"7", 1};
constexpr Installation kWorkstation{"1", 1};

struct Case {
    const char* name;
    Installation installation;
    // The user's way to the window once the program has started (none: the start alone), and the
    // answer of each dialog the start and that way open, in turn.
    std::function<void(MainForm&)> open;
    std::vector<Answer> dialogs;
    // What the user types where the program asks for a text.
    const char* typed = nullptr;
};

// The Tip of the Day the start left open, closed with its Ok.
void okOnTheTips(MainForm&) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* tips = qobject_cast<frmTip*>(w); tips && tips->isVisible())
            return test::click(*tips, "cmdOK");
    ADD_FAILURE() << "no Tip of the Day open";
}

// One row a case.
// clang-format off
const Case kCases[] = {
    {"FreshInstallation", kShipped, nullptr, {}},
    {"TipOfTheDayOk", kShipped, okOnTheTips, {}},
    {"AboutOk", kShipped, menu("mHelpAbout"), {pressing("OkButton")}},
    {"MessagesOk", kShipped, menu("mSetupMessages"), {pressing("ButtonOk")}},
    {"MessagesAdvancedOk", kShipped, menu("mSetupMessages"), {pressingBoth("MsgWaitingAdvancedButton", "ButtonOk"), pressing("ButtonOk")}},
    {"MessagesWithAnotherTrim", kShipped, menu("mSetupMessages"), {typing("DisconnectRemove", "5", "ButtonOk")}},
    {"FaxOk", kShipped, menu("mSetupFax"), {pressing("Okbutton")}},
    {"FaxAdvancedOk", kShipped, menu("mSetupFax"), {pressingBoth("Advancedbutton", "Okbutton"), pressing("Okbutton")}},
    {"FaxWithASenderName", kShipped, menu("mSetupFax"), {typing("FaxName", "Ann Lee", "Okbutton")}},
    {"DevicesOk", kShipped, menu("mSetupModem"), {pressing("Okbutton")}},
    {"DevicesWithAnotherDefault", kShipped, menu("mSetupModem"), {[](QDialog& d) {
         child<QComboBox>(d, "DefaultDevice")->setCurrentText("Simulated Modem 2");
         return pressing("Okbutton")(d);
     }}},
    {"DevicesAdvancedOk", kShipped, menu("mSetupModem"), {pressingBoth("AdvancedButton", "Okbutton"), pressing("Okbutton")}},
    {"CallerIdOk", kShipped, menu("mCallerID"), {pressing("CmdOk")}},
    {"CallerIdFromTheSwitchboardWithAnExtension",
     kShipped,
     menu("mCallerID"),
     {[](QDialog& d) {
          child<QRadioButton>(d, "mUseExternalSource")->click();
          test::press(d, "ButtonSetup");
          return pressing("CmdOk")(d);
      },
      pressingBoth("PhoneEditButton", "CmdOk")},
     "201"},
    {"PhoneBookSetupOk", kShipped, menu("mSetupPhoneBook"), {pressing("OkButton")}},
    {"PhoneBookClosed", kShipped, menu("mopenphonebook"), {pressing("Command1")}},
    {"StatusWindowShown", kShipped, menu("mShowStatusWindow"), {}},
    {"StatusWindowShownAndHiddenAgain",
     kShipped,
     [](MainForm& form) {
         menu("mShowStatusWindow")(form);
         menu("mShowStatusWindow")(form);
     },
     {}},
    {"AutoLoadClosed", kShipped, menu("mAutoload"), {pressing("CloseButton")}},
    {"MessageOverviewClosed", kShipped, menu("mViewMessages"), {waiting, pressing("exit")}},
    {"SendAFaxClosed", kShipped, menu("mSendFax"), {pressing("mexit")}},
    {"SendLogClosed", kShipped, menu("mSendFax"), {pressingBoth("sendlog", "mexit"), pressing("CancelButton")}},
    {"SendAFaxSent", kShipped, menu("mSendFax"), {[](QDialog& d) {
         child<QComboBox>(d, "FaxNumber")->setEditText("0123 456");
         child<QLineEdit>(d, "FaxName")->setText("Adams, Bo");
         child<QComboBox>(d, "CoverPage")->setCurrentText("Urgent!");
         return pressing("SendFaxButton")(d);
     }}},
    {"MailboxAdded", kShipped, menu("mAddMailbox"), {[](QDialog& d) {
         for (const auto& [box, text] : {std::pair{"firstname", "Ann"}, std::pair{"lastname", "Lee"},
                                         std::pair{"mailboxnr", "205"}, std::pair{"pasword", "1234"}})
             child<QLineEdit>(d, box)->setText(QString::fromLatin1(text));
         test::press(d, "CreateMailBoxButton");
         return pressing("ButtonOk")(d);
     }}},
    {"VoiceAndFaxOfOneLineBusyOk", kVoiceAndFaxOfOneLine, menu("mSetupDialer"), {pressing("Okbutton")}},
    {"AnswerPhoneDeviceOk", kAnswerPhone, frontPanel("setup"), {pressingBoth("SetupDevice", "Cancelbutton"), pressing("Okbutton")}},
    {"VideoPhoneStarted", kVideoPhone, nullptr, {}},
    {"IpPhoneStarted", kIpPhone, nullptr, {}},
    {"IpPhoneSetupOk", kIpPhone, frontPanel("setup"), {pressing("ButtonOk"), closingWith(nullptr)}},
    {"IpPhoneFirewallAdviceNoMore", kIpPhone, frontPanel("setup"), {pressing("ButtonOk"), closingWith("DontShow")}},
    {"VideoPhoneChatShown",
     kVideoPhone,
     [](MainForm& form) { test::press(*form.dialerWindow(), "ChatButton"); },
     {}},
    {"WorkstationStarted", kWorkstation, nullptr, {}},
    {"WorkstationServerSet", kWorkstation, frontPanel("setup"), {typing("ServerAddress", "server.office", "Okbutton")}},
    {"NetworkFaxServerSetupOk", kNetworkFaxServer, frontPanel("setup"), {pressing("Okbutton")}},
    {"NetworkSetupOk", kNetworkFaxServer, frontPanel("setup"), {pressingBoth("SetupNetworkButton", "Okbutton"), pressing("CmdOk")}},
    {"NetworkSetupWithAnotherPort", kNetworkFaxServer, frontPanel("setup"), {pressingBoth("SetupNetworkButton", "Okbutton"), typing("PortBox", "6400", "CmdOk")}},
    {"EMailSetupOk", kNetworkFaxServer, frontPanel("setup"), {pressingBoth("SetupNetworkButton", "Okbutton"), pressingBoth("Command1", "CmdOk"), pressing("Okbutton")}},
};
// clang-format on

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// The settings folder of this case's program.
QString settingsFolder() {
    return QFileInfo(SettingsFilePath(G().edition.RegAppName)).absolutePath();
}

// The lines of `expected` and `actual` that differ, as "file:line: - expected" and
// "file:line: + actual", the line numbers of the file each line is in (a longest common
// subsequence of whole lines keeps the rest aligned).
QStringList Differences(const QString& file, const QByteArray& expected, const QByteArray& actual) {
    const QList<QByteArray> a = expected.split('\n');
    const QList<QByteArray> b = actual.split('\n');
    std::vector<std::vector<int>> common(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (qsizetype i = a.size() - 1; i >= 0; --i)
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            common[i][j] =
                a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    QStringList out;
    qsizetype i = 0;
    qsizetype j = 0;
    const auto line = [&](qsizetype n, char sign, const QByteArray& text) {
        out << QStringLiteral("%1:%2: %3 %4")
                   .arg(file)
                   .arg(n + 1)
                   .arg(QLatin1Char(sign))
                   .arg(QString::fromUtf8(text));
    };
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i] == b[j]) {
            ++i;
            ++j;
        } else if (j == b.size() || (i < a.size() && common[i + 1][j] >= common[i][j + 1])) {
            line(i, '-', a[i]);
            ++i;
        } else {
            line(j, '+', b[j]);
            ++j;
        }
    }
    return out;
}

class SettingsFileTest : public test::CalvoraTest, public ::testing::WithParamInterface<Case> {
protected:
    // Every settings file as bytes, by file name. The test's own folders (the print folder each case
    // gets before it starts, so that none watches the machine's spool) differ from run to run: they
    // read "<temp>".
    std::map<QString, QByteArray> files() const {
        ResetSettingsCache();
        QString temp = home();
        temp.chop(QStringLiteral("/home/").size());
        std::map<QString, QByteArray> out;
        for (const QFileInfo& f :
             QDir(settingsFolder()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files))
            out[f.fileName()] = readFile(f.absoluteFilePath()).replace(temp.toUtf8(), "<temp>");
        return out;
    }
};

TEST_P(SettingsFileTest, HoldsTheExpectedBytes) {
    const Case& c = GetParam();
    // As the program starts: the splash until its time is up, the tips it then leaves open, and the
    // main window, shown unless the edition runs without it.
    const QString edition = QString::fromLatin1(c.installation.edition);
    StartProcedure start(edition, c.installation.lines);
    const bool storeCheck = MessageStoreCheck::RunsAtStart(Edition::forCode(edition, c.installation.lines));
    if (storeCheck)
        start.leaveMailboxLeftoversToTheStoreCheck();
    ASSERT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
    prompter().dialogs << waiting;
    if (storeCheck) // its window, as the main window loads
        prompter().dialogs << waiting;
    for (const Answer& answer : c.dialogs)
        prompter().dialogs << answer;
    if (c.typed)
        prompter().inputs << QString::fromLatin1(c.typed);
    frmSplash::ShowStartUp(G());
    MainForm form;
    form.MDIForm_Load();
    if (!G().edition.isWorkstation())
        form.show();
    if (c.open)
        c.open(form);
    EXPECT_TRUE(prompter().dialogs.isEmpty()) << "not every dialog on the way was opened";

    const QString expectedFolder = QStringLiteral(CALVORA_TEST_SOURCE_DIR "/data/settings/") + c.name;
    const std::map<QString, QByteArray> actual = files();
    if (const QString out = qEnvironmentVariable("CALVORA_WRITE_SETTINGS_TO"); !out.isEmpty()) {
        for (const auto& [name, bytes] : actual)
            writeFile(out + u'/' + QString::fromLatin1(c.name) + u'/' + name, bytes);
        return;
    }
    std::map<QString, QByteArray> expected;
    for (const QFileInfo& f : QDir(expectedFolder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files))
        expected[f.fileName()] = readFile(f.absoluteFilePath());
    ASSERT_FALSE(expected.empty()) << "no expected files in " << expectedFolder.toStdString();
    QStringList names;
    for (const auto& [name, bytes] : expected)
        names << name;
    for (const auto& [name, bytes] : actual)
        if (!expected.count(name))
            names << name;
    for (const QString& name : names) {
        const auto want = expected.find(name);
        const auto got = actual.find(name);
        if (want == expected.end() || got == actual.end()) {
            ADD_FAILURE() << name.toStdString() << (got == actual.end() ? " not written" : " not expected");
            continue;
        }
        EXPECT_TRUE(want->second == got->second)
            << "- expected, + written:\n"
            << Differences(name, want->second, got->second).join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SettingsFileTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace calvora
