// A window writes the keys it owns and no others: a key it does not write stays in the user's
// settings file as it was (an odd value byte for byte), and a key never set stays absent.
#include "core/ProgramContext.h"
#include "dialer/DirectoryService.h"
#include "platform/settings/Settings.h"
#include "support/ScriptedPrompter.h"
#include "support/SimulatedLines.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/WidgetLookup.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/common/QtPrintLoader.h"
#include "ui/devices/CallerIdSetupForms.h"
#include "ui/devices/ModemSetupForm.h"
#include "ui/dialer/BusyTimeOut.h"
#include "ui/dialer/DialerForm.h"
#include "ui/dialer/FirewallForm.h"
#include "ui/dialer/IpDialerSetupForm.h"
#include "ui/fax/FaxSetupForm.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/UserPaths.h"
#include "ui/network/NetworkDialogs.h"
#include "ui/voicemail/SetupMessagesForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <functional>
#include <map>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

using namespace calvora;

namespace {

using test::child;
using test::click;

// Every key of every settings file, "file/section/key" to its text as the file holds it.
using Ini = std::map<QString, QString>;

// Stored values the windows must not touch unless they own them: odd texts their readers
// convert, and keys that only the user sets.
const struct {
    const char* section;
    const char* key;
    const char* value;
} kPrepared[] = {
    {"settings", "busy", "07"},
    {"settings", "speaker", "On"},
    {"settings", "DeleteMessage", "1"},
    {"settings", "usespeakerphone", "1.0"},
    {"ipdialer", "floatingwindows", "2"},
    {"ipdialer", "showsetup", "yes"},
    {"ipdialer", "camerarefresh", "4.5"},
    {"fax", "enableautoprint", "1"},
    {"fax", "defaultprinter", "Office Laser"},
    {"fax", "speakermode", "5"},
    {"fax", "retries", "3"},
    {"fax", "onlyfaxrings", "06"},
    {"networksetup", "listenaddress", " 10.0.0.1 "},
    {"networklogin", "save", "1"},
    {"networklogin", "password", "secret"},
    {"netmailing", "netmailing_cafile", " /etc/ssl/office.pem "},
};

Ini Snapshot() {
    ResetSettingsCache(); // every file as written so far
    Ini ini;
    const QString folder = QFileInfo(SettingsFilePath(QStringLiteral("qeltmodem"))).absolutePath();
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files)) {
        QSettings s(file.absoluteFilePath(), QSettings::IniFormat);
        for (const QString& key : s.allKeys())
            ini[file.baseName() + u'/' + key] = s.value(key).toString();
    }
    return ini;
}

// The keys added, removed or changed, as "section/key".
QStringList Changed(const Ini& before, const Ini& after) {
    QStringList keys;
    const auto name = [](const QString& full) { return full.section(u'/', 1); };
    for (const auto& [key, value] : after)
        if (auto it = before.find(key); it == before.end() || it->second != value)
            keys << name(key);
    for (const auto& [key, value] : before)
        if (!after.count(key))
            keys << name(key);
    keys.sort();
    return keys;
}

class WindowSettingsTest : public test::CalvoraTest {
protected:
    void start(const char* edition) {
        startCore(QString::fromLatin1(edition));
        G().edition = Edition::forCode(QString::fromLatin1(edition), 1);
        test::StartSimulatedLines(exchange());
        for (const auto& p : kPrepared)
            test::SaveAppSetting(p.section, p.key, p.value);
    }
};

struct Writer {
    const char* what;
    const char* edition;
    // Opens the window, calls `ready` once it is open, then acts as its user does; the modal
    // dialogs it opens are answered by `prompter`.
    std::function<void(ScriptedPrompter& prompter, const std::function<void()>& ready)> act;
    QStringList written;
};

// The fax set-up of the editions that answer calls, opened from their own menus.
void OkInFaxSetup(ScriptedPrompter&, const std::function<void()>& ready) {
    FaxSetupForm form(G().edition, G().fax, DeviceCatalogue::instance().ports());
    ready();
    click(form, "Okbutton");
}

void PrintTo(const Writer& w, std::ostream* out) {
    *out << w.what << ", edition " << w.edition;
}

const Writer kWriters[] = {
    {"Setup > Fax, Ok",
     "4",
     [](ScriptedPrompter& prompter, const std::function<void()>& ready) {
         MainForm form;
         form.MDIForm_Load();
         ready();
         prompter.dialogs << test::pressing("Okbutton");
         test::menu("mSetupFax")(form);
     },
     // The speaker mode "5" has no option to show it: it stays.
     {"fax/callingcard", "fax/company", "fax/fax", "fax/localid", "fax/name", "fax/outsideline", "fax/phone",
      "fax/speakervolume", "settings/faxdevice"}},
    {"Fax set-up of the answer-phone, Ok",
     "11",
     OkInFaxSetup,
     {"answerphone/answer", "answerphone/rings", "fax/callingcard", "fax/company", "fax/fax", "fax/localid",
      "fax/name", "fax/outsideline", "fax/phone", "fax/speakervolume", "settings/answerphonedevice"}},
    {"Fax set-up of the network fax server, Ok",
     "9",
     OkInFaxSetup,
     {"fax/callingcard", "fax/company", "fax/fax", "fax/localid", "fax/name", "fax/onlyfaxanswer",
      "fax/onlyfaxrings", "fax/outsideline", "fax/phone", "fax/speakervolume", "settings/faxdevice"}},
    {"Fax set-up of the workstation, Ok",
     "1",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         FaxSetupForm form(G().edition, G().fax, PortList(1));
         child<QLineEdit>(form, "ServerAddress")->setText("server.office");
         ready();
         click(form, "Okbutton");
     },
     {"networksetup/servername", "networksetup/talksock"}},
    {"the dialer's Chat button",
     "6",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         DialerForm form(G());
         ready();
         QTest::mouseClick(child<QPushButton>(form, "ChatButton"), Qt::LeftButton);
     },
     {"ipdialer/showchat"}},
    {"IP Phone Setup, Ok",
     "7",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         // No directory server: opening the window looks for the address in vain, at once.
         test::SaveAppSetting("ipdialer", "directoryserver", "http://127.0.0.1:1");
         DirectoryService directory;
         IpDialerSetupForm form(G().edition, G().folders, directory);
         ready();
         QTest::mouseClick(child<QPushButton>(form, "ButtonOk"), Qt::LeftButton);
     },
     // Without a fixed address the typed one is not written; the floating box, clear for a
     // stored "2", writes "0".
     {"General/screencalls", "ipdialer/camerarefresh", "ipdialer/connectiontype", "ipdialer/fenmarkfirstname",
      "ipdialer/fenmarkid", "ipdialer/fenmarklastname", "ipdialer/fenmarkpassword",
      "ipdialer/fenmarksalutation", "ipdialer/floatingwindows", "ipdialer/hasfixedipaddress",
      "ipdialer/picturequality", "ipdialer/ringfile", "ipdialer/usecamera"}},
    {"the firewall advice, closed with its box ticked",
     "6",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         FirewallForm form(G().edition, G().folders);
         ready();
         form.show();
         child<QCheckBox>(form, "DontShow")->setChecked(true);
         form.close();
     },
     {"ipdialer/dontshowfirewall"}},
    {"Busy or Hangup, Ok",
     "3",
     [](ScriptedPrompter& prompter, const std::function<void()>& ready) {
         ready();
         prompter.dialogs << test::pressing("Okbutton");
         BusyTimeOut::Edit(nullptr);
     },
     {"settings/busy"}},
    {"Tapi Devices Setup, Ok",
     "4",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         ModemSetupForm form(G().edition);
         ready();
         click(form, "Okbutton");
     },
     {"settings/defaultdevice"}},
    {"Network Setup, Ok with another port",
     "9",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         frmSetupNetwork form(QString{});
         ready();
         child<QLineEdit>(form, "PortBox")->setText("6400");
         click(form, "CmdOk");
     },
     {"networksetup/listensock"}},
    {"Login, Ok without saving the login",
     "1",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         frmLogin form;
         ready();
         child<QLineEdit>(form, "MailboxBox")->setText("101");
         child<QLineEdit>(form, "PasswordBox")->setText("4321");
         child<QCheckBox>(form, "SaveStuff")->setChecked(false);
         click(form, "CmdOk");
     },
     {"networklogin/save"}},
    {"E-mail forwarding, Ok",
     "9",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         MailerSetupform form(QString{});
         ready();
         child<QLineEdit>(form, "ServerName")->setText("mail.office");
         click(form, "Okbutton");
     },
     {"netmailing/netmailing_authenticate", "netmailing/netmailing_emailaddress",
      "netmailing/netmailing_password", "netmailing/netmailing_servername",
      "netmailing/netmailing_serverport", "netmailing/netmailing_username"}},
};

class WindowWritesItsOwnKeys : public WindowSettingsTest, public ::testing::WithParamInterface<Writer> {};

TEST_P(WindowWritesItsOwnKeys, AndNoOthers) {
    const Writer& w = GetParam();
    start(w.edition);
    Ini before;
    w.act(prompter(), [&] { before = Snapshot(); });
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(Changed(before, Snapshot()).join(", ").toStdString(), w.written.join(", ").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Writers, WindowWritesItsOwnKeys, ::testing::ValuesIn(kWriters));

// The writes of the settings files as the file system counts them: each write replaces its file.
class SettingsFileWrites {
public:
    SettingsFileWrites() : m_watch(inotify_init1(IN_NONBLOCK)) {
        const QString folder = QFileInfo(SettingsFilePath(QStringLiteral("qeltmodem"))).absolutePath();
        inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~SettingsFileWrites() { close(m_watch); }
    SettingsFileWrites(const SettingsFileWrites&) = delete;
    SettingsFileWrites& operator=(const SettingsFileWrites&) = delete;

    int count() {
        alignas(inotify_event) char events[4096];
        ssize_t size = 0;
        while ((size = read(m_watch, events, sizeof events)) > 0)
            for (ssize_t at = 0; at < size;) {
                const auto* e = reinterpret_cast<const inotify_event*>(events + at);
                if (e->len > 0 && QByteArray(e->name).endsWith(".ini"))
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        return m_count;
    }

private:
    int m_watch;
    int m_count = 0;
};

// The Oks whose keys lie in several records or depend on the user's choices.
const Writer kOks[] = {
    kWriters[0],
    kWriters[1],
    kWriters[2],
    kWriters[5],
    {"Caller ID from the switchboard, Ok",
     "4",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         frmSetupCallerIDDK280 form(DeviceCatalogue::instance().ports(), QString());
         ready();
         click(form, "CmdOk");
     },
     {}},
    {"Messages, Ok with another trim and device",
     "4",
     [](ScriptedPrompter&, const std::function<void()>& ready) {
         const SoundDevices none;
         QString trim = QStringLiteral("0");
         SetupMessagesForm form(VoiceMailContext{*G().databases.voice, G().folders, G().edition, none},
                                DeviceCatalogue::instance().ports(), trim);
         ready();
         child<QLineEdit>(form, "DisconnectRemove")->setText("5");
         child<QComboBox>(form, "MessageWaitingDevice")->setCurrentIndex(1);
         click(form, "ButtonOk");
     },
     {}},
};

class OkWritesOnce : public WindowSettingsTest, public ::testing::WithParamInterface<Writer> {};

// An Ok is written whole or not at all: one write, so that a file that cannot take it keeps none
// of it rather than a part no window ever showed.
TEST_P(OkWritesOnce, WhateverItWrites) {
    const Writer& w = GetParam();
    start(w.edition);
    std::optional<SettingsFileWrites> writes;
    w.act(prompter(), [&] { writes.emplace(); });
    ASSERT_TRUE(writes);
    EXPECT_EQ(writes->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Oks, OkWritesOnce, ::testing::ValuesIn(kOks));

// With no printer to list (the print service stopped), the printer and auto-print of received
// faxes stay as stored for when the printers return.
TEST_F(WindowSettingsTest, FaxSetupKeepsThePrinterItCannotList) {
    start("4");
    FaxSetupForm form(G().edition, G().fax, DeviceCatalogue::instance().ports());
    ASSERT_EQ(child<QComboBox>(form, "PrinterList")->count(), 0) << "this computer lists no printer";
    EXPECT_FALSE(child<QCheckBox>(form, "EnableAutoPrint")->isEnabled());
    click(form, "Okbutton");
    EXPECT_EQ(GetAppSetting("fax", "enableautoprint"), "1");
    EXPECT_EQ(GetAppSetting("fax", "defaultprinter"), "Office Laser");
}

// A print service that lists other printers, but not the one stored: Fax Setup, opened from the
// main window's menu, shows the stored printer chosen and Ok keeps it; picking a listed printer
// stores that one.
TEST_F(WindowSettingsTest, FaxSetupKeepsAStoredPrinterTheServiceDoesNotList) {
    start("4");
    QtPrintLoader printService(QStringLiteral(CALVORA_PRINT_SERVICE_DIR "/libcalvora-qtprint.so"));
    MainForm form(printService);
    form.MDIForm_Load();
    const auto setup = [&](const QString& pick) {
        QStringList listed;
        prompter().dialogs << [&](QDialog& dialog) {
            auto* printers = child<QComboBox>(dialog, "PrinterList");
            for (int i = 0; i < printers->count(); ++i)
                listed << printers->itemText(i) + (i == printers->currentIndex() ? "*" : "");
            if (!pick.isEmpty())
                printers->setCurrentIndex(printers->findText(pick));
            click(dialog, "Okbutton");
            return dialog.result();
        };
        FindMenuAction(form.menuBar(), "mSetupFax")->trigger();
        return listed.join(", ").toStdString();
    };
    EXPECT_EQ(setup({}), "Front Desk, Back Office, Office Laser*");
    EXPECT_EQ(GetAppSetting("fax", "defaultprinter").toStdString(), "Office Laser");
    EXPECT_EQ(GetAppSetting("fax", "enableautoprint"), "1");
    EXPECT_EQ(setup("Back Office"), "Front Desk, Back Office, Office Laser*");
    EXPECT_EQ(GetAppSetting("fax", "defaultprinter").toStdString(), "Back Office");
    EXPECT_EQ(setup({}), "Front Desk, Back Office*");
}

} // namespace
