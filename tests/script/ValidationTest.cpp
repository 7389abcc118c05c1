// Checking a script before its line starts: the rules of every action type, the walk over the tree
// and the device checks, on a real program folder with its prompts and voice database.
#include "ScriptTestSupport.h"
#include "support/SettingPositions.h"
#include "support/TestEnvironment.h"
#include "support/WaveFixtures.h"

#include "core/ProgramContext.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ActionRules.h"
#include "script/ScriptValidator.h"
#include "voicemail/MailboxTable.h"

#include <QMap>

using namespace calvora;
using namespace calvora::test;
using namespace calvora::ActionCode;

namespace {

// Catalogue positions (1-based, as in the system) of the devices the tests use.
enum Device { NoDevice = 1, Modem = 2, FaxOnly = 3, VoiceOnly = 4, Dialogic = 5, Isdn = 6 };

// Builds a six-entry catalogue: the pseudo device and one modem from Catalogue(1), then four
// devices, each indexed by the list size at the time, so Fax Only gets 2 and the last gets 5, one
// below its Device position.
PortList TestCatalogue() {
    PortList ports = Catalogue(1);
    auto add = [&ports](const char* name, const char* tsp, bool voice, bool fax) {
        PortRecord p;
        p.AddressName = QString::fromLatin1(name);
        p.ServiceProvider = QString::fromLatin1(tsp);
        p.AddressIndex = int16_t(ports.size());
        p.HasVoice = voice;
        p.HasFax = fax;
        ports << p;
    };
    add("Fax Only", "unimdm.tsp", false, true);
    add("Voice Only", "unimdm.tsp", true, false);
    add("Dialogic Line", "d41mt.tsp", true, true);
    add("ISDN Line", "avmtapi.tsp", true, true);
    return ports;
}

// Appended to each refusal given because the chosen device lacks the voice or fax an action needs.
const QString kNewModem = QStringLiteral("\r\nPlease select another modem");

class ValidationTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        // Prompts under uservox: a mono 16-bit 8 kHz wave of 800 samples of value 1000, and two
        // stereo copies, one in a subfolder, which the rules count as not valid.
        const QByteArray tone = Int16Bytes(std::vector<int16_t>(800, 1000));
        writeFile(G().folders.root() + "uservox/good.wav", PcmWaveBytes(8000, 16, 1, tone));
        writeFile(G().folders.root() + "uservox/stereo.wav", PcmWaveBytes(8000, 16, 2, tone));
        writeFile(G().folders.root() + "uservox/sub/stereo.wav", PcmWaveBytes(8000, 16, 2, tone));
        // Mailbox 556 has leaving and retrieving messages switched off; the cases show the
        // greeting check refusing it while Leave Message and Process Mailbox accept it.
        createMailbox("556");
        ASSERT_TRUE(G().databases.voice->exec(
            "UPDATE Userinfo SET leavemessage_enabled = 0, retrievemessage_enabled = 0 WHERE mailboxnr = ?",
            {"556"}));
        ports = TestCatalogue();
    }

    // Creates a mailbox with PIN 1234 through the mailbox table; an ASSERT failure here returns
    // from this helper only, though gtest still records it against the test.
    static void createMailbox(const QString& number) {
        MailboxTable mailboxes(*G().databases.voice, G().folders);
        Mailbox box;
        box.mailboxnr = number;
        box.firstname = "Pat";
        box.lastname = "Lee";
        ASSERT_TRUE(mailboxes.create(box, "1234")) << mailboxes.lastError().toStdString();
    }

    // A new script on the device at that catalogue position.
    void newScript(ScriptDocument& doc, int device = Modem) {
        // InitScript picks a device of its own, which is then replaced by the entry at the 1-based
        // position.
        doc.InitScript(ports);
        doc.LineDevice = ports.at(device - 1);
    }

    // Adds an action of the type at the root, as the editor's insert does; returns its index.
    static int addAction(ScriptDocument& doc, int16_t type, int anchor = 1) {
        // Mirrors the editor: the root is index 1, Delay gets "1", the digit menu all 13 outcomes
        // and Date Time Select all 7 days ticked, an SQL query is inserted as a bare child, and
        // any other type tries the plain creator and, when that returns 0, the branching one.
        // anchor is the index the insert works from, 1 for the root.
        switch (type) {
        case AnswerPhone:
            return 1;
        case Delay:
            return CreateDelay(doc, anchor, "1");
        case Get1Digit:
            return MakeGet1Digit(doc, anchor, QList<bool>(13, true));
        case DateTimeSelect:
            return MakeDateTimeSelect(doc, anchor, QList<bool>(7, true));
        case SqlQuery:
            return doc.InsertChildNode(anchor, 0, "Do SQL Query", SqlQuery, -1, -1);
        default:
            if (const int index = CreatePlainAction(doc, anchor, type))
                return index;
            return CreateBranchingAction(doc, anchor, type);
        }
    }

    bool validate(ScriptDocument& doc, ScriptValidator* validator = nullptr) {
        // Runs ValidateScript on the given validator or on a local one; unless a test set its own
        // device dialog, a stub stands in that counts its calls and sets the device at
        // chooseInDialog, leaving it alone for 0.
        ScriptValidator own(doc, ports);
        ScriptValidator& v = validator ? *validator : own;
        if (!v.SelectTapiPort)
            v.SelectTapiPort = [this, &doc] {
                ++dialogs;
                if (chooseInDialog)
                    doc.LineDevice = ports.at(chooseInDialog - 1);
            };
        return v.ValidateScript();
    }

    PortList ports;
    // Calls of the device dialog stub, reset by the tests that count them.
    int dialogs = 0;
    int chooseInDialog = 0; // catalogue position the device dialog picks, 0 for Cancel
};

} // namespace

// A setting left empty, or below its least number, is checked as the property panel shows it; the
// others stay as stored, also where a new action would hold something.
TEST_F(ValidationTest, AnEmptySettingIsCheckedAsThePanelShowsIt) {
    // Each case stores one setting of a bare action, runs FillDisplayDefaults and expects what the
    // panel would show.
    const struct {
        int16_t type;
        int position;
        const char* stored;
        const char* checked;
    } cases[] = {
        {GetDigits, 3, "", "no"},
        {GetDigits, 3, "yes", "yes"},
        {GetDigits, 4, "", "yes"},
        {GetDigits, 4, "no", "no"},
        {GetDigits, 5, "", "1"},
        {GetDigits, 5, "0", "0"},
        {GetDigits, 7, "", ""},
        {LeaveMessage, 5, "", "no"},
        {LeaveMessage, 1, "", ""},
        {LeaveMessage, 6, "", ""},
        {SupervisedTransfer, 4, "", "5"},
        {SupervisedTransfer, 4, "4.9", "5"},
        {SupervisedTransfer, 4, "abc", "5"},
        {SupervisedTransfer, 4, "5", "5"},
        {SupervisedTransfer, 4, " 12", " 12"},
        {SupervisedTransfer, 1, "", ""},
        {RecognizeSpeech, 5, "", ""},
        {PlayGreeting, 4, "", ""},
    };
    for (const auto& c : cases) {
        ScriptAction a;
        a.ActionType = c.type;
        SettingAt(a, c.position) = c.stored;
        // For Supervised Transfer position 4, an empty value, 4.9 and abc all become 5, while 5
        // and " 12" stay as stored; Get Digits position 5 keeps 0 but fills an empty value with 1.
        FillDisplayDefaults(a);
        EXPECT_EQ(SettingAt(a, c.position), c.checked)
            << c.type << "/" << c.position << " \"" << c.stored << '"';
    }
}

TEST_F(ValidationTest, RulesOfEveryActionType) {
    G().calls.speechRecAvailable = false; // the speech rules with an engine have their own test
    // Refusal suffix for a prompt that is missing or not a usable wave; Get1Digit gives the
    // shorter "Does not exist" instead.
    const QString full = " Does not exist or is not a valid wave file";
    struct Case {
        int16_t type;
        // Setting positions are 1-based and written over what the creator stored; positions not
        // named keep the creator's values.
        QMap<int, QString> settings;
        QString message; // "" when the action passes
        // A 1-based catalogue position; the plain modem, which can do voice and fax, unless a case
        // names another.
        int device = Modem;
    };
    // Cases that pass on purpose: in file mode a name with another suffix than .wav is not
    // checked; Get1Digit with an empty second prompt; a Get Digits count of -2, only a non-number
    // being refused; a missing Modem Transfer message file, where only an invalid one is refused;
    // Dial Number on the fax-only device; a variable-mode password check naming a missing mailbox.
    // Variable Select passes equal texts, and unequal ones, abc against ABC included, must both be
    // numbers, " 20 " counting as one.
    const QList<Case> cases = {
        {AnswerPhone, {{1, "0"}}, "You need to have at least 1 ring before answer"},
        {AnswerPhone, {{1, "1 ring"}}, ""},
        {PlayGreeting,
         {{1, "text to speech"}},
         "You can not play a greeting with a fax modem" + kNewModem,
         FaxOnly},
        {PlayGreeting, {{1, "text to speech"}}, "", VoiceOnly},
        {PlayGreeting, {{1, "variable"}, {9, "nothere.wav"}}, "The Default Greeting must exist"},
        {PlayGreeting, {{1, "variable"}, {9, "stereo.wav"}}, ""},
        {PlayGreeting, {{1, "file"}, {2, ""}}, "You have selected no file to be played"},
        {PlayGreeting, {{1, "file"}, {2, "stereo.wav"}}, "The file : stereo.wav" + full},
        {PlayGreeting, {{1, "file"}, {2, "gone.wav"}}, "The file : gone.wav" + full},
        {PlayGreeting, {{1, "file"}, {2, "good.wav"}}, ""},
        {PlayGreeting, {{1, "file"}, {2, "never\\made.AVI"}}, ""},
        {PlayGreeting, {{1, "mailbox"}, {2, "555"}}, "Mailbox : 555 Does not exist"},
        {PlayGreeting, {{1, "mailbox"}, {2, "556"}}, "Mailbox : 556 Does not exist"},
        {PlayGreeting, {{1, "mailbox"}, {2, "1' OR '1'='1"}}, "Mailbox : 1' OR '1'='1 Does not exist"},
        {PlayGreeting, {{1, "mailbox"}, {2, "100"}}, ""},
        {Get1Digit, {}, "You can not do a get 1 digit action with a fax modem" + kNewModem, FaxOnly},
        {Get1Digit, {{1, ""}}, "You must select a greeting for 'Greeting Name'"},
        {Get1Digit, {{1, "stereo.wav"}}, "The file : stereo.wav Does not exist"},
        {Get1Digit, {{2, "gone.wav"}}, "The file : gone.wav Does not exist"},
        // A file in a folder below the prompts is named as the file system writes it.
        {Get1Digit, {{2, "sub\\gone.wav"}}, "The file : sub/gone.wav Does not exist"},
        {Get1Digit, {{2, ""}}, ""},
        {SupervisedTransfer,
         {{1, "200"}},
         "Supervised transfer is currently only supported with Dialogic Boards"},
        {DialNumber, {{1, "  "}}, "You need to enter a number to dial"},
        {DialNumber, {{1, "200"}}, "", FaxOnly},
        {Delay, {}, "You can not do a Delay with a fax modem" + kNewModem, FaxOnly},
        {LeaveMessage, {}, "You can not do a leave message action with a fax modem" + kNewModem, FaxOnly},
        {LeaveMessage, {{4, ""}}, "You haven't selected a mailbox to leave a message into."},
        {LeaveMessage, {{4, "555"}}, "Mailbox : 555 Does not exist"},
        {LeaveMessage, {{4, "556"}}, ""},
        {LeaveMessage, {{3, "variable"}, {4, ""}}, "You haven't selected a variable."},
        {LeaveMessage, {{6, "-1"}}, "The value of the silence detection cannot be smaller than 0"},
        {ProcessMailbox, {{2, ""}}, "You haven't selected a mailbox to process."},
        {ProcessMailbox, {{2, "555"}}, "Mailbox : 555 Does not exist"},
        {ProcessMailbox, {{1, "variable"}, {2, ""}}, "You haven't selected a variable."},
        {ProcessMailbox, {{2, "556"}}, ""},
        {ProcessMailbox,
         {{2, "556"}},
         "You can not do a process mailbox action with a fax modem" + kNewModem,
         FaxOnly},
        {GetDigits,
         {{1, "4"}, {2, "Pin"}, {6, "good.wav"}},
         "You can not do a Get Digits with a fax modem" + kNewModem,
         FaxOnly},
        {GetDigits,
         {{1, "abc"}, {2, "Pin"}, {6, "good.wav"}},
         "You need to enter the number of digits you want to capture from the user"},
        {GetDigits, {{1, "-2"}, {2, "Pin"}, {6, "good.wav"}}, ""},
        {GetDigits, {{1, "4"}, {2, ""}, {6, "good.wav"}}, "Select a variable"},
        {GetDigits,
         {{1, "4"}, {2, "Pin"}, {3, "no"}, {4, "no"}, {6, "good.wav"}},
         "Select at least Speech Recognition OR digit detection"},
        {GetDigits, {{1, "4"}, {2, "Pin"}, {3, ""}, {4, ""}, {6, "good.wav"}}, ""},
        {GetDigits, {{1, "4"}, {2, "Pin"}, {6, "gone.avi"}}, "Select a wave file to play to the caller"},
        {GetDigits,
         {{1, "4"}, {2, "Pin"}, {6, "stereo.wav"}},
         "The file : stereo.wav is not a valid wave file"},
        {GetDigits,
         {{1, "4"}, {2, "Pin"}, {6, "sub\\stereo.wav"}},
         "The file : sub/stereo.wav is not a valid wave file"},
        {GetDigits,
         {{1, "4"}, {2, "Pin"}, {3, "yes"}, {6, "good.wav"}},
         "No Supported Speech recognition engine has been detected"},
        {AskCheckMailbox, {{1, "stereo.wav"}}, "The file : stereo.wav" + full},
        {AskCheckMailbox, {{1, ""}}, ""},
        {AskCheckMailbox,
         {{1, ""}},
         "You can not do a ask & check mailbox number action with a fax modem" + kNewModem,
         FaxOnly},
        {AskCheckPassword,
         {{2, "variable"}, {3, "555"}},
         "You can not do a check password action with a fax modem" + kNewModem,
         FaxOnly},
        {AskCheckPassword, {{1, "gone.wav"}}, "The file : gone.wav" + full},
        {AskCheckPassword, {{2, "fixed"}, {3, "555"}}, "Mailbox : 555 Does not exist"},
        {AskCheckPassword, {{2, "fixed"}, {3, "556"}}, ""},
        {AskCheckPassword, {{2, "variable"}, {3, "555"}}, ""},
        {DateTimeSelect,
         {},
         "You can not do a Date Time Select action with a fax modem" + kNewModem,
         FaxOnly},
        {TimeStamp, {}, "You can not do a TimeStamp action with a fax modem" + kNewModem, FaxOnly},
        {RecordGreeting, {}, "You can not do a record greeting action with a fax modem" + kNewModem, FaxOnly},
        {SetVariableValue,
         {},
         "You can not do a set variable value action with a fax modem" + kNewModem,
         FaxOnly},
        {ChangeVariableValue,
         {},
         "You can not do a change variable value action with a fax modem" + kNewModem,
         FaxOnly},
        {VariableSelect, {{1, "abc"}, {2, "abc"}}, ""},
        {VariableSelect, {{1, "1"}, {2, "word"}}, "If both values are not equal they must be numerical"},
        {VariableSelect, {{1, "1"}, {2, " 20 "}}, ""},
        {VariableSelect, {{1, "abc"}, {2, "ABC"}}, "If both values are not equal they must be numerical"},
        {VariableSelect, {}, "You can not do a variable select action with a fax modem" + kNewModem, FaxOnly},
        {Label, {{1, "here"}}, "You can not do a label action with a fax modem" + kNewModem, FaxOnly},
        {GoToLabel, {{1, "there"}}, "Could not find label : there"},
        {GoToLabel,
         {{1, "there"}},
         "You can not do a jump to label action with a fax modem" + kNewModem,
         FaxOnly},
        {PlayDigits, {{2, "Pin"}}, ""},
        {PlayDigits, {{2, " "}}, "You need to select a variable"},
        {PlayDigits, {{1, "stereo.wav"}, {2, "Pin"}}, "The file : stereo.wav" + full},
        {PlayDigits, {{2, "Pin"}, {3, "2"}, {4, "0"}}, "Seconds of pause must be greater than 0"},
        {PlayDigits, {{2, "Pin"}, {3, "2"}, {4, "1"}}, ""},
        {PlayDigits,
         {{2, "Pin"}},
         "You can not do a play digits action with a fax modem" + kNewModem,
         FaxOnly},
        {ReceiveFax,
         {},
         "You can not do a receive a fax action with a voice only modem" + kNewModem,
         VoiceOnly},
        {ReceiveFax, {}, "", FaxOnly},
        {SqlQuery, {}, "You can not do a SQL action with a fax modem" + kNewModem, FaxOnly},
        {ModemTransfer,
         {{1, "200"}},
         "You cannot do a Transfer action with a Dialogic board, please use the Supervised transfer option",
         Dialogic},
        {ModemTransfer, {{1, "200"}}, "You cannot do a Transfer action with a ISDN adapter", Isdn},
        {ModemTransfer,
         {{1, "200"}},
         "You can not do a Transfer action with a fax modem" + kNewModem,
         FaxOnly},
        {ModemTransfer, {{1, " "}}, "You need to enter a number to dial"},
        {ModemTransfer, {{1, "200"}, {3, "stereo.wav"}}, "The file : stereo.wav" + full},
        {ModemTransfer, {{1, "200"}, {3, "sub\\stereo.wav"}}, "The file : sub/stereo.wav" + full},
        {ModemTransfer, {{1, "200"}, {3, "gone.wav"}}, ""},
        {ModemTransfer,
         {{1, "200"}, {4, "0"}},
         "Number of times that the message is played must be between 1 and 20"},
        {ModemTransfer,
         {{1, "200"}, {4, "21"}},
         "Number of times that the message is played must be between 1 and 20"},
        {ModemTransfer, {{1, "200"}, {4, "20"}}, ""},
        {RecognizeSpeech,
         {{1, "yes no"}},
         "No Supported Speech recognition engine has been detected",
         VoiceOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("type %1, device %2, expecting \"%3\"")
                         .arg(c.type)
                         .arg(c.device)
                         .arg(c.message)
                         .toStdString());
        ScriptDocument doc{LineContext(G())};
        newScript(doc, c.device);
        // The action goes into a fresh script, so no earlier case's actions are walked.
        const int index = addAction(doc, c.type);
        for (auto it = c.settings.cbegin(); it != c.settings.cend(); ++it)
            test::SettingAt(doc.action(index), it.key()) = it.value();
        // Only the messages of this validation are compared.
        prompter().shown.clear();
        ScriptValidator validator(doc, ports);
        EXPECT_EQ(validate(doc, &validator), c.message.isEmpty());
        EXPECT_EQ(prompter().messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // failedKey names the refused action and refusal holds the text the user saw; lastError
        // stays empty, a rule's refusal being no error.
        EXPECT_EQ(validator.failedKey(), c.message.isEmpty() ? QString() : doc.action(index).Key);
        EXPECT_EQ(validator.refusal(), c.message);
        EXPECT_TRUE(validator.lastError().isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(doc.tree().selectedKey(), doc.action(index).Key) << "the failing action stays shown";
        }
    }
    // Every mailbox lookup went in as a bound value: the table still holds its rows.
    EXPECT_TRUE(MailboxTable(*G().databases.voice, G().folders).exists("556"));
}

TEST_F(ValidationTest, WalkShowsEveryActionAndStopsAtTheFirstFailure) {
    ScriptDocument doc{LineContext(G())};
    newScript(doc);
    const int digits = addAction(doc, GetDigits);
    {
        // Get Digits with positions 3 to 5 left empty, so the walk must fill them as the panel
        // shows them.
        ScriptAction& get = doc.action(digits);
        test::SettingAt(get, 1) = "4";
        test::SettingAt(get, 2) = "Pin";
        test::SettingAt(get, 3) = test::SettingAt(get, 4) = test::SettingAt(get, 5) = "";
        test::SettingAt(get, 6) = "good.wav";
    }
    // Each later action is inserted from the index of the one before, so the walk meets them in
    // insertion order.
    const int leave = addAction(doc, LeaveMessage, digits);
    test::SettingAt(doc.action(leave), 5) = "";
    const int transfer = addAction(doc, SupervisedTransfer, leave);
    // 2 is below the least value, so the walk stores 5.
    test::SettingAt(doc.action(transfer), 4) = "2";
    const int dial = addAction(doc, DialNumber, transfer);
    // This action comes after the failing one, so it shows what the walk leaves untouched.
    const int after = addAction(doc, GetDigits, dial);
    test::SettingAt(doc.action(after), 1) = "4";
    test::SettingAt(doc.action(after), 2) = "Pin";
    test::SettingAt(doc.action(after), 3) = "";
    test::SettingAt(doc.action(after), 6) = "good.wav";

    ScriptValidator validator(doc, ports);
    QStringList shown, status;
    QList<QPair<int, int>> progress;
    QObject::connect(&validator, &ScriptValidator::showAction, [&](const QString& key) { shown << key; });
    QObject::connect(&validator, &ScriptValidator::statusText, [&](const QString& t) { status << t; });
    QObject::connect(&validator, &ScriptValidator::progressChanged,
                     [&](int value, int maximum) { progress << qMakePair(value, maximum); });
    // The plain modem cannot do a supervised transfer, so the walk stops at that action.
    EXPECT_FALSE(validate(doc, &validator));

    // Tree order of the node collection: root, then the actions as inserted, then the outcomes.
    const QStringList nodes = doc.tree().nodeKeys();
    // stop is the 0-based place of the transfer among the nodes, so the walk showed stop + 1 keys.
    const int stop = int(nodes.indexOf(doc.action(transfer).Key));
    ASSERT_GT(stop, 0);
    EXPECT_EQ(shown, nodes.mid(0, stop + 1)) << "nodes after the failing one are not checked";
    EXPECT_EQ(status.first(), "Status: Checking <Answer Phone>");
    EXPECT_TRUE(status.contains("Status: Checking <Get Digits>"));
    // The failing node's status text is the last before the status returns to Not Active.
    EXPECT_EQ(status.at(status.size() - 2), "Status: Checking <Supervised Transfer>");
    EXPECT_EQ(status.last(), "Status: Not Active");
    // Progress reports value and maximum, the maximum being the node count; the pair before the
    // last is at the failing node, and the final one sets the value back to 0.
    EXPECT_EQ(progress.first(), qMakePair(1, int(nodes.size())));
    EXPECT_EQ(progress.at(progress.size() - 2), qMakePair(stop + 1, int(nodes.size())));
    EXPECT_EQ(progress.last().first, 0);
    // Only the first failure is told; the Dial Number without a number after it is not.
    EXPECT_EQ(prompter().messages(),
              QStringList{"Supervised transfer is currently only supported with Dialogic Boards"});
    EXPECT_EQ(doc.tree().selectedKey(), doc.action(transfer).Key);
    // The values the property panel displays were stored, for the checks and for the file.
    EXPECT_EQ(test::SettingAt(doc.action(digits), 3), "no");
    EXPECT_EQ(test::SettingAt(doc.action(digits), 4), "yes");
    EXPECT_EQ(test::SettingAt(doc.action(digits), 5), "1");
    EXPECT_EQ(test::SettingAt(doc.action(leave), 5), "no");
    EXPECT_EQ(test::SettingAt(doc.action(transfer), 4), "5");
    EXPECT_EQ(test::SettingAt(doc.action(after), 3), "") << "an action not reached is left alone";

    // With the transfer gone the walk goes through and leaves the last node selected.
    doc.DeleteNode(doc.action(transfer).Key);
    // With a number the Dial Number passes as well.
    test::SettingAt(doc.action(dial), 1) = "200";
    prompter().shown.clear();
    EXPECT_TRUE(validate(doc));
    EXPECT_TRUE(prompter().messages().isEmpty());
    EXPECT_EQ(doc.tree().selectedKey(), doc.tree().nodeKeys().last());
}

TEST_F(ValidationTest, NoDeviceChosenOffersTheDeviceDialog) {
    // Passing actions, no device: one question; Yes and a device chosen accepts.
    ScriptDocument doc{LineContext(G())};
    newScript(doc, NoDevice);
    const QString question = "You don't have a Tapi device selected to be used with this script\r\n"
                             "Do you want to do this now?";
    // Yes to the question, then the dialog stub picks the voice-only device.
    prompter().answers = {Answer::Yes};
    chooseInDialog = VoiceOnly;
    EXPECT_TRUE(validate(doc));
    EXPECT_EQ(prompter().messages(), QStringList{question});
    EXPECT_EQ(prompter().shown.last().buttons, Buttons::YesNo);
    EXPECT_EQ(prompter().shown.last().icon, Icon::Question);
    EXPECT_EQ(doc.LineDevice.AddressName, "Voice Only");

    // No refuses without the dialog; Yes and Cancel in the dialog refuses too. Either way the
    // refusal says what is missing, not the question.
    for (Answer answer : {Answer::No, Answer::Yes}) {
        ScriptDocument again{LineContext(G())};
        newScript(again, NoDevice);
        prompter().shown.clear();
        prompter().answers = {answer};
        chooseInDialog = 0;
        dialogs = 0;
        ScriptValidator validator(again, ports);
        EXPECT_FALSE(validate(again, &validator));
        EXPECT_EQ(dialogs, answer == Answer::Yes ? 1 : 0);
        // AddressIndex 0 is the pseudo device's, left in place.
        EXPECT_EQ(again.LineDevice.AddressIndex, 0);
        EXPECT_EQ(validator.refusal(), "You don't have a Tapi device selected to be used with this script");
    }

    // A failing action with no device: its message, then the question; refused even with a device.
    ScriptDocument failing{LineContext(G())};
    newScript(failing, NoDevice);
    addAction(failing, DialNumber);
    prompter().shown.clear();
    // The first answer closes the action's message, the second agrees to pick a device, and the
    // stub picks the modem.
    prompter().answers = {Answer::Ok, Answer::Yes};
    chooseInDialog = Modem;
    ScriptValidator validator(failing, ports);
    EXPECT_FALSE(validate(failing, &validator));
    EXPECT_EQ(prompter().messages(), (QStringList{"You need to enter a number to dial", question}));
    EXPECT_EQ(failing.LineDevice.AddressName, "Simulated Modem 1");
    EXPECT_EQ(validator.refusal(), "You need to enter a number to dial") << "the device was chosen";
}

TEST_F(ValidationTest, EditionsWithoutTheDeviceQuestion) {
    const QList<QPair<QString, QString>> editions = {
        {"5", "You have not selected a device to send and receive a fax with.\r\nPlease go to setup/fax."},
        {"9", "You have not selected a device to send and receive a fax with.\r\nPlease go to setup/fax."},
        {"6", "The H323 driver has not been installed, for more information please go to the Help for the "
              "Ostrany"},
        {"7", "The H323 driver has not been installed, for more information please go to the Help for the "
              "Ostrany"},
    };
    for (const auto& [code, message] : editions) {
        // Codes 5 and 9 ask for a fax device, 6 and 7 for a driver; none offers the device
        // question or dialog, and each shows only an Ok box.
        G().edition = Edition::forCode(code);
        ScriptDocument doc{LineContext(G())};
        newScript(doc, NoDevice);
        prompter().shown.clear();
        ScriptValidator validator(doc, ports);
        EXPECT_FALSE(validate(doc, &validator)) << code.toStdString();
        EXPECT_EQ(prompter().messages(), QStringList{message});
        EXPECT_EQ(validator.refusal(), message);
        EXPECT_EQ(prompter().shown.last().buttons, Buttons::Ok);
    }
    // Across all four editions the device dialog never ran.
    EXPECT_EQ(dialogs, 0);
}

TEST_F(ValidationTest, CatalogueWithoutVoiceOrFaxDevices) {
    ports = Catalogue(2);
    // Every entry, the pseudo device too, reports neither voice nor fax.
    for (PortRecord& p : ports)
        p.HasVoice = p.HasFax = false;
    ScriptDocument doc{LineContext(G())};
    newScript(doc, Modem);
    // The actions are checked as if the device could do anything.
    addAction(doc, ReceiveFax);
    // Text to speech on a device without voice would be refused, were the device checked.
    test::SettingAt(doc.action(addAction(doc, PlayGreeting)), 1) = "text to speech";
    EXPECT_FALSE(validate(doc));
    // Only the catalogue message is shown: neither the fax action nor the greeting raises a device
    // refusal.
    EXPECT_EQ(prompter().messages(),
              QStringList{"There are no TAPI Devices set up for use with Calvora Advanced Telephony\r\n"
                          "If you want to run a script on this computer you need close this program down,\r\n"
                          "install a TAPI voice and/or fax device and restart the computer after the "
                          "installation"});
    EXPECT_EQ(dialogs, 0);
}

TEST_F(ValidationTest, DeviceNoLongerInTheCatalogue) {
    const QString question = "The TAPI device currently selected in this script is no longer valid\r\n"
                             "Do you want to select another TAPI device now?";
    struct Case {
        QString name, provider;
        int16_t index;
        Answer answer;
        int choose;
        bool accepted;
    };
    // A renamed device answered No is kept and passes; a changed provider answered Yes, with the
    // modem chosen, passes; index 40, beyond the six entries, answered Yes with the dialog
    // cancelled fails.
    const QList<Case> cases = {
        {"Renamed Modem", "unimdm.tsp", 1, Answer::No, 0, true},        // kept as it was
        {"Simulated Modem 1", "h323.tsp", 1, Answer::Yes, Modem, true}, // another provider
        {"Simulated Modem 1", "unimdm.tsp", 40, Answer::Yes, 0, false}, // index gone; cancelled
    };
    for (const Case& c : cases) {
        ScriptDocument doc{LineContext(G())};
        newScript(doc);
        doc.LineDevice.AddressName = c.name;
        doc.LineDevice.ServiceProvider = c.provider;
        doc.LineDevice.AddressIndex = c.index;
        // PauseTime 7 shows whether the device record was cleared.
        doc.LineDevice.PauseTime = 7;
        prompter().shown.clear();
        prompter().answers = {c.answer};
        chooseInDialog = c.choose;
        EXPECT_EQ(validate(doc), c.accepted) << c.name.toStdString();
        EXPECT_EQ(prompter().messages(), QStringList{question});
        // This question uses the information icon, unlike the question about a missing device.
        EXPECT_EQ(prompter().shown.last().icon, Icon::Information);
        if (c.answer == Answer::No) {
            EXPECT_EQ(doc.LineDevice.AddressName, c.name);
            EXPECT_EQ(doc.LineDevice.PauseTime, 7);
        } else if (c.choose == 0) {
            // Cleared before the dialog, which the user cancelled.
            EXPECT_TRUE(doc.LineDevice.AddressName.isEmpty());
            EXPECT_TRUE(doc.LineDevice.ServiceProvider.isEmpty());
            EXPECT_EQ(doc.LineDevice.PauseTime, 0);
        } else {
            // The chosen modem's provider replaced the changed one.
            EXPECT_EQ(doc.LineDevice.ServiceProvider, "unimdm.tsp");
        }
    }
}

TEST_F(ValidationTest, SpeechRulesWithAnEngine) {
    G().calls.speechRecAvailable = true;
    struct Case {
        int16_t type;
        QMap<int, QString> settings;
        QString message;
    };
    // For Get Digits, position 7 is the wait after the greeting, 4 to 60 seconds, and position 5
    // the responses to ignore, at least 0; for Recognize Speech the wait is position 3.
    const QMap<int, QString> digits = {{1, "4"}, {2, "Pin"}, {3, "yes"}, {5, "0"}, {6, "good.wav"}, {7, "4"}};
    const QMap<int, QString> speech = {{1, "yes no"}, {2, "good.wav"}, {3, "30"}, {4, "Answer"}, {5, "0"}};
    // Takes the base map by value, so each case changes its own copy.
    auto with = [](QMap<int, QString> base, int n, const QString& value) {
        base[n] = value;
        return base;
    };
    const QString atLeast4 = "You must wait at least 4 seconds after the greeting has finished playing";
    const QString atMost60 =
        "You cannot wait for more than 60 seconds after the greeting has finished playing";
    const QList<Case> cases = {
        {GetDigits, digits, ""},
        {GetDigits, with(digits, 7, "3"), atLeast4},
        {GetDigits, with(digits, 7, "60"), ""},
        {GetDigits, with(digits, 7, "61"), atMost60},
        {GetDigits, with(digits, 5, "-1"), "Nr. or responses to ignore must be 0 or greater"},
        {GetDigits, with(with(digits, 3, "no"), 7, "0"), ""}, // waiting only counts for speech
        {RecognizeSpeech, speech, ""},
        {RecognizeSpeech, with(speech, 1, ""), "You must select words that you want to detect"},
        {RecognizeSpeech, with(speech, 2, "gone.wav"), "Select a wave file to play to the caller"},
        {RecognizeSpeech, with(speech, 2, "stereo.wav"), "The file : stereo.wav is not a valid wave file"},
        {RecognizeSpeech, with(speech, 3, "3"), atLeast4},
        {RecognizeSpeech, with(speech, 3, "61"), atMost60},
        {RecognizeSpeech, with(speech, 4, ""), "Select a variable"},
        {RecognizeSpeech, with(speech, 5, "-1"), "Nr. or responses to ignore must be 0 or greater"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        ScriptDocument doc{LineContext(G())};
        newScript(doc, FaxOnly); // Recognize Speech asks nothing of the device
        // Get Digits does need voice, so it runs on the modem.
        if (c.type == GetDigits)
            doc.LineDevice = ports.at(Modem - 1);
        const int index = addAction(doc, c.type);
        for (auto it = c.settings.cbegin(); it != c.settings.cend(); ++it)
            test::SettingAt(doc.action(index), it.key()) = it.value();
        prompter().shown.clear();
        EXPECT_EQ(validate(doc), c.message.isEmpty());
        EXPECT_EQ(prompter().messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(ValidationTest, SupervisedTransferInTheDialogicEdition) {
    // Under edition code 2 a Supervised Transfer on the fifth catalogue entry passes once it has a
    // number.
    G().edition = Edition::forCode("2");
    ScriptDocument doc{LineContext(G())};
    newScript(doc, Dialogic);
    const int transfer = addAction(doc, SupervisedTransfer);
    // A blank number is refused with the same message as Dial Number.
    test::SettingAt(doc.action(transfer), 1) = " ";
    EXPECT_FALSE(validate(doc));
    EXPECT_EQ(prompter().messages(), QStringList{"You need to enter a number to dial"});
    test::SettingAt(doc.action(transfer), 1) = "201";
    prompter().shown.clear();
    EXPECT_TRUE(validate(doc));
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(ValidationTest, GoToLabelNeedsALiveLabel) {
    ScriptDocument doc{LineContext(G())};
    newScript(doc);
    const int select = addAction(doc, VariableSelect);
    // The label goes under the first outcome of the Variable Select, so it falls with that branch.
    const QString outcome = doc.tree().childKeys(doc.action(select).Key).first();
    const int label = addAction(doc, Label, doc.indexOfKey(outcome));
    test::SettingAt(doc.action(label), 1) = "Again";
    // The jump sits at the root, outside the branch that holds the label.
    const int jump = addAction(doc, GoToLabel);
    test::SettingAt(doc.action(jump), 1) = "Again";
    EXPECT_TRUE(validate(doc));

    // The label's branch is deleted: its record stays, but it no longer counts.
    doc.DeleteNode(doc.action(select).Key);
    // The jump is now refused, its label having gone with the branch.
    EXPECT_FALSE(validate(doc));
    EXPECT_EQ(prompter().messages(), QStringList{"Could not find label : Again"});
}

TEST_F(ValidationTest, UnreadableMailboxTableRefusesWithoutAQuestion) {
    ScriptDocument doc{LineContext(G())};
    // With no device the device question would come after the actions; the database failure has to
    // stop the walk before it.
    newScript(doc, NoDevice);
    test::SettingAt(doc.action(addAction(doc, ProcessMailbox)), 2) = "100";
    // Without the mailbox table the Process Mailbox lookup fails as an error, not as a refusal.
    ASSERT_TRUE(G().databases.voice->exec("DROP TABLE Userinfo"));
    ScriptValidator validator(doc, ports);
    EXPECT_FALSE(validate(doc, &validator));
    EXPECT_FALSE(validator.lastError().isEmpty());
    // The refusal carries the error text, and the failing action is still named.
    EXPECT_EQ(validator.refusal(), validator.lastError());
    EXPECT_FALSE(validator.failedKey().isEmpty());
    EXPECT_TRUE(prompter().messages().isEmpty()) << "neither a mailbox message nor the device question";
}

TEST_F(ValidationTest, ShippedScriptsPassOnAFreshProgramFolder) {
    // Loads a sample from the program folder's scripts/samples and puts it on the modem, so no
    // device question is asked.
    auto load = [this](ScriptDocument& doc, const QString& name) {
        ASSERT_TRUE(doc.LoadScript(G().folders.root() + "scripts/samples/" + name, "", false, ports))
            << doc.lastError().toStdString();
        doc.LineDevice = ports.at(Modem - 1);
    };
    const LineContext context(G());
    ScriptDocument machine(context), fax(context), menu(context), builtIn(context);
    load(machine, "answermachine.cfe");
    load(fax, "faxreceiver.cfe");
    load(menu, "digitmenu.cfe");
    // The answer-phone script built in code is checked the same way.
    ASSERT_TRUE(builtIn.InitAnswerPhoneScript(ports));
    builtIn.LineDevice = ports.at(Modem - 1);
    for (ScriptDocument* doc : {&machine, &fax, &menu, &builtIn})
        EXPECT_TRUE(validate(*doc)) << doc->Caption.toStdString();
    // On failure the messages are printed one per line.
    EXPECT_TRUE(prompter().messages().isEmpty()) << prompter().messages().join("\n").toStdString();
}
