// The builders of fresh documents and the scripts that ship with the program.
#include "ScriptTestSupport.h"
#include "support/HeldToFileModes.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "script/ActionCreators.h"
#include "script/ShippedScripts.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>

using namespace calvora;
using namespace calvora::test;

namespace {

// Fixture that points the program folders at the test's home folder, so the builders and loaders
// below read settings, shipped scripts, prompts and voicefax.bin from there.
class DefaultScriptsTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        // Runs after the base SetUp, on the same context G() that each ScriptDocument below
        // receives through LineContext.
        G().folders = ProgramFolders(home());
    }
};

} // namespace

// With Catalogue(0) the answering builder makes a two-node tree: the answer root ID 1 with one
// hang-up child ID 2, so the next free key is 3.
TEST_F(DefaultScriptsTest, NewAnsweringScript) {
    ScriptDocument doc{LineContext(G())};
    doc.Caption = "Script1";
    doc.InitScript(Catalogue(0));
    // TreeShape writes key:type, with children in parentheses, so this is a root of type 0 holding
    // a single type 9999 node.
    EXPECT_EQ(TreeShape(doc), "ID 1:0(ID 2:9999)");
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 2"}));
    const ScriptAction& root = doc.action(1);
    EXPECT_EQ(root.Description, "Answer after 2 rings");
    // Setting 1 holds the ring count "2" that the description repeats, and setting 2 holds "6".
    EXPECT_EQ(test::SettingAt(root, 1), "2");
    EXPECT_EQ(test::SettingAt(root, 2), "6");
    // -1 marks the flag as set and 0 as clear, so the root accepts inserts but cannot be deleted.
    EXPECT_EQ(root.InsertAllowed, -1);
    EXPECT_EQ(root.DeleteAllowed, 0);
    EXPECT_EQ(doc.action(2).Description, "Hangup the line");
    EXPECT_EQ(doc.NextActionId, 3);
    ASSERT_EQ(doc.Variables.size(), 5);
    EXPECT_EQ(doc.Variables[4], (ScriptVariable{"LastMessage", "", 1}));
    // With no real device the line takes the pseudo device, and its name is added to the caption
    // as " on <device>".
    EXPECT_EQ(doc.LineDevice.AddressName, "Use No Tapi Device");
    EXPECT_EQ(doc.Caption, "Script1 on Use No Tapi Device");
    EXPECT_EQ(doc.WindowSize, QSize(8000, 5000));
}

// Each builder starts from its own entry and takes the named device only when it qualifies.
TEST_F(DefaultScriptsTest, BuildersChooseTheirDevice) {
    // Of three simulated modems the second loses both fax and voice: the answer builder must
    // refuse it, while the dialer still takes it.
    PortList ports = Catalogue(3);
    ports[2].HasFax = ports[2].HasVoice = false; // Simulated Modem 2 can do neither
    struct Case {
        const char* builder;
        const char* key;
        const char* value;
        const char* expected;
    };
    // Each row gives the builder, the settings key it reads, the value stored there and the device
    // it must end with. An unknown name ("Nowhere"), an empty value or an unfit device falls back
    // to that builder's own default: the pseudo device for the answer script, and the first modem
    // for the dialer and the answer phone.
    const QList<Case> cases = {
        {"answer", "defaultdevice", "Simulated Modem 3", "Simulated Modem 3"},
        {"answer", "defaultdevice", "Simulated Modem 2", "Use No Tapi Device"},
        {"dialer", "divazuravizdevice", "Simulated Modem 2", "Simulated Modem 2"},
        {"dialer", "divazuravizdevice", "Nowhere", "Simulated Modem 1"},
        {"fax", "faxdevice", "Simulated Modem 3", "Simulated Modem 3"},
        {"phone", "answerphonedevice", "Simulated Modem 3", "Simulated Modem 3"},
        {"phone", "answerphonedevice", "", "Simulated Modem 1"},
    };
    QString error;
    // The answer-phone rows read voicefax.bin, so the shipped files must exist before the loop
    // runs.
    ASSERT_TRUE(WriteShippedScripts(home(), &error)) << error.toStdString();
    for (const Case& c : cases) {
        // The value is stored before the build and cleared after it, so it cannot carry over into
        // a later row that reads the same key.
        test::SaveAppSetting("settings", c.key, c.value);
        ScriptDocument doc{LineContext(G())};
        const QString builder = c.builder;
        if (builder == "answer")
            doc.InitScript(ports);
        else if (builder == "dialer")
            doc.InitDialerScript(ports);
        else if (builder == "fax")
            doc.InitFaxScript(ports);
        else
            ASSERT_TRUE(doc.InitAnswerPhoneScript(ports));
        EXPECT_EQ(doc.LineDevice.AddressName, c.expected) << c.builder << " " << c.value;
        test::SaveAppSetting("settings", c.key, "");
    }
    // With only the pseudo device the settings are not read.
    test::SaveAppSetting("settings", "divazuravizdevice", "Simulated Modem 1");
    // With only the pseudo device in the list, the dialer takes it even though the setting names a
    // modem.
    ScriptDocument alone{LineContext(G())};
    alone.InitDialerScript(Catalogue(0));
    EXPECT_EQ(alone.LineDevice.AddressName, "Use No Tapi Device");
}

TEST_F(DefaultScriptsTest, DialerAndFaxScripts) {
    ScriptDocument dialer{LineContext(G())};
    dialer.InitDialerScript(Catalogue(1));
    // The dialer's root holds a wait action of type 7 and a hang-up, and the next free key is 4.
    EXPECT_EQ(TreeShape(dialer), "ID 1:0(ID 2:7,ID 3:9999)");
    EXPECT_EQ(test::SettingAt(dialer.action(1), 1), "90");
    EXPECT_EQ(test::SettingAt(dialer.action(2), 1), "90");
    EXPECT_EQ(dialer.action(2).Description, "Just wait");
    EXPECT_EQ(dialer.action(2).DeleteAllowed, -1);
    // The dialer keeps one default-constructed variable, unlike the five of the answering script.
    EXPECT_EQ(dialer.Variables, QList<ScriptVariable>{ScriptVariable()});
    EXPECT_EQ(dialer.NextActionId, 4);

    // onlyfaxrings from the fax section becomes the root's ring count. In this edition faxdevice
    // decides the line, and defaultdevice is passed over.
    test::SaveAppSetting("fax", "onlyfaxrings", "2");
    test::SaveAppSetting("settings", "faxdevice", "Simulated Modem 2");
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 3");
    ScriptDocument fax{LineContext(G())};
    fax.InitFaxScript(Catalogue(4));
    EXPECT_EQ(TreeShape(fax), "ID 1:0(ID 2:22,ID 3:9999)");
    EXPECT_EQ(test::SettingAt(fax.action(1), 1), "2");
    EXPECT_EQ(fax.action(1).Description, "Answer after 2 rings");
    EXPECT_EQ(fax.action(2).Description, "Receive a fax now");
    // The receive action stores mailbox mode "fixed" at setting 1 and mailbox 100 at setting 2.
    EXPECT_EQ(test::SettingAt(fax.action(2), 1), "fixed") << "a mailbox that takes the fax";
    EXPECT_EQ(test::SettingAt(fax.action(2), 2), "100");
    EXPECT_EQ(fax.Caption, "Fax Script on Simulated Modem 2");

    // Edition 4 with one line reads the default device; the fax-only editions drop voice.
    G().edition.MaxPorts = 1;
    // With one line allowed, the fax builder takes Modem 3 from defaultdevice instead of Modem 2
    // from faxdevice, and the device keeps its voice flag.
    ScriptDocument oneLine{LineContext(G())};
    oneLine.InitFaxScript(Catalogue(4));
    EXPECT_EQ(oneLine.LineDevice.AddressName, "Simulated Modem 3");
    EXPECT_TRUE(oneLine.LineDevice.HasVoice);
    // Edition code "5" clears the voice flag on the chosen device, although the device list is the
    // same as before.
    G().edition = Edition::forCode("5");
    ScriptDocument faxOnly{LineContext(G())};
    faxOnly.InitFaxScript(Catalogue(4));
    EXPECT_FALSE(faxOnly.LineDevice.HasVoice);
}

TEST_F(DefaultScriptsTest, AnswerPhoneScriptReadsVoicefaxBin) {
    // Nothing, a folder (one shut to its owner too) or a pipe at the name: no file, the reinstall
    // message, and the reason naming what stands there, for the log and on a line after the message.
    const QString path = home() + "voicefax.bin";
    // The test goes no further unless held() is true, because the chmod-0 cases below depend on
    // it.
    const HeldToFileModes user;
    ASSERT_TRUE(user.held());
    // The entries run in order and each builds on the one before: nothing, then a folder with mode
    // 0, then the folder is removed and a pipe takes its name. The error must end with each
    // entry's reason.
    const struct {
        std::function<void()> make;
        const char* reason;
    } notThere[] = {
        {[] {}, "voicefax.bin is missing"},
        {[&] {
             QDir().mkpath(path);
             ::chmod(QFile::encodeName(path).constData(), 0);
         },
         "voicefax.bin is not a file but a folder"},
        {[&] {
             QDir().rmdir(path);
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
         },
         "voicefax.bin is not a file but a pipe"},
    };
    for (const auto& c : notThere) {
        SCOPED_TRACE(c.reason);
        c.make();
        // A fresh prompter for each case, so messages() holds only this attempt's dialogs.
        newPrompter();
        ScriptDocument missing{LineContext(G())};
        EXPECT_FALSE(missing.InitAnswerPhoneScript(Catalogue(1)));
        EXPECT_TRUE(missing.lastError().endsWith(c.reason)) << missing.lastError().toStdString();
        // The reason goes on a line after the reinstall text only when something stands at the
        // name; a plain missing file gets the bare message.
        const bool stands = !QString(c.reason).endsWith("missing");
        EXPECT_EQ(prompter().messages(),
                  QStringList{"Missing file\r\nProgram will now end\r\nPlease reinstall" +
                              (stands ? "\r\n" + missing.lastError() : QString())});
    }
    // The pipe left by the last entry must go before the shipped files write a file under the same
    // name.
    QFile::remove(path);

    // A file the user may not read is neither missing nor another kind: the system's reason follows
    // the reinstall message.
    QString error;
    ASSERT_TRUE(WriteShippedScripts(home(), &error)) << error.toStdString();
    // Here a regular file exists but has mode 0, so the error gives the path followed by the
    // system's text "Permission denied".
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    newPrompter();
    ScriptDocument unreadable{LineContext(G())};
    EXPECT_FALSE(unreadable.InitAnswerPhoneScript(Catalogue(1)));
    EXPECT_EQ(unreadable.lastError(), "The file " + path + " cannot be read: Permission denied");
    EXPECT_EQ(
        prompter().messages(),
        QStringList{"Missing file\r\nProgram will now end\r\nPlease reinstall\r\n" + unreadable.lastError()});
    // Read access is restored so the successful build below can read the shipped file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);

    // The rings value from the answerphone section becomes the root's ring count of 7.
    test::SaveAppSetting("answerphone", "rings", "7");
    ScriptDocument doc{LineContext(G())};
    ASSERT_TRUE(doc.InitAnswerPhoneScript(Catalogue(2)));
    // Answer, greeting of mailbox 100, message into mailbox 100, hang up.
    EXPECT_EQ(TreeShape(doc), "ID 1:0(ID 3:2,ID 4:8(ID 5:800(ID 6:9999)),ID 2:9999)");
    EXPECT_EQ(test::SettingAt(doc.action(1), 1), "7");
    // The greeting plays from the mailbox of number 100, and the message action stores into fixed
    // mailbox 100 at settings 3 and 4.
    EXPECT_EQ(test::SettingAt(doc.action(2), 1), "mailbox");
    EXPECT_EQ(test::SettingAt(doc.action(2), 2), "100");
    EXPECT_EQ(test::SettingAt(doc.action(3), 3), "fixed");
    EXPECT_EQ(test::SettingAt(doc.action(3), 4), "100");
    // A built script has no file path and no answer schedule until it is saved.
    EXPECT_TRUE(doc.ScriptPath.isEmpty());
    EXPECT_TRUE(doc.AnswerSchedule.isEmpty());
    EXPECT_EQ(doc.NextActionId, 7);
    EXPECT_EQ(doc.LineDevice.AddressName, "Simulated Modem 1");

    // A damaged voicefax.bin is refused with a reason, told before the end.
    writeFile(home() + "voicefax.bin", QByteArray(40, '\x01'));
    newPrompter();
    ScriptDocument damaged{LineContext(G())};
    EXPECT_FALSE(damaged.InitAnswerPhoneScript(Catalogue(1)));
    EXPECT_TRUE(damaged.lastError().contains("voicefax.bin")) << damaged.lastError().toStdString();
    // Here the reason leads the message, unlike the missing and unreadable cases, where it follows
    // the reinstall text.
    EXPECT_EQ(prompter().messages(),
              QStringList{damaged.lastError() + "\r\nProgram will now end\r\nPlease reinstall"});
}

// The shipped scripts are made for every user who starts the program: readable under the
// builder's umask, never owner-only, as every other file of the data folder.
TEST_F(DefaultScriptsTest, TheShippedScriptsAreReadableByEveryUserUnderTheBuildersUmask) {
    // With umask 022 only group and other write bits are masked, so a file the writer made
    // owner-only would stay 0600 and fail the check. The old umask is restored before the ASSERT,
    // so a failure cannot leave the process changed.
    const mode_t before = ::umask(022);
    QString error;
    const bool written = WriteShippedScripts(home() + "data", &error);
    ::umask(before);
    ASSERT_TRUE(written) << error.toStdString();
    for (const char* name : {"voicefax.bin", "scripts/samples/answermachine.cfe",
                             "scripts/samples/digitmenu.cfe", "scripts/samples/faxreceiver.cfe"}) {
        // lstat keeps a symbolic link from being followed, and the low twelve mode bits must be
        // exactly 0644.
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(home() + "data/" + name).constData(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
    }
}

TEST_F(DefaultScriptsTest, SamplesLoadAndRouteTheMenu) {
    QString error;
    ASSERT_TRUE(WriteShippedScripts(home(), &error));
    ScriptDocument machine{LineContext(G())};
    // The answering-machine sample loads into the same tree the answer-phone builder makes.
    ASSERT_TRUE(machine.LoadScript(home() + "scripts/samples/answermachine.cfe", "", false, Catalogue(1)));
    EXPECT_EQ(TreeShape(machine), "ID 1:0(ID 3:2,ID 4:8(ID 5:800(ID 6:9999)),ID 2:9999)");
    EXPECT_EQ(machine.Variables.size(), 5);

    ScriptDocument menu{LineContext(G())};
    ASSERT_TRUE(menu.LoadScript(home() + "scripts/samples/digitmenu.cfe", "", false, Catalogue(1)));
    // The root's first child is the digit action, whose accepted digits "12" give outcomes 301 and
    // 302, then 313 and the trailing hang-up.
    const QString get = menu.tree().childKeys("ID 1").first();
    EXPECT_EQ(test::SettingAt(*menu.actionOfNode(get), 4), "12");
    EXPECT_EQ(ChildTypes(menu, get), (QList<int>{301, 302, 313, 9999}));
    const QStringList outcomes = menu.tree().childKeys(get);
    // The outcome for digit 1 leads to a message action of type 8 into mailbox 100, and the
    // outcome for digit 2 only hangs up.
    const ScriptAction* message = menu.actionOfNode(menu.tree().childKeys(outcomes.at(0)).first());
    EXPECT_EQ(message->ActionType, 8);
    EXPECT_EQ(test::SettingAt(*message, 4), "100");
    EXPECT_EQ(ChildTypes(menu, outcomes.at(1)), QList<int>{9999});

    ScriptDocument fax{LineContext(G())};
    ASSERT_TRUE(fax.LoadScript(home() + "scripts/samples/faxreceiver.cfe", "", false, Catalogue(1)));
    // The fax sample has a receive action ID 3 with its 2200 outcome and that outcome's hang-up,
    // placed before the root's hang-up ID 2.
    EXPECT_EQ(TreeShape(fax), "ID 1:0(ID 3:22(ID 4:2200(ID 5:9999)),ID 2:9999)");
    EXPECT_EQ(test::SettingAt(fax.action(2), 2), "100");
}
