/*
 * Runs scripts through the interpreter against a scripted far end, m_far, which stands in for a
 * real line. Each test builds actions with add() and SettingAt, then calls listen() and
 * answerCall(). It then drives prompt ends and key presses and lets time pass with settle().
 * Results are read back from script variables, the far end's request and status lists, the status
 * panel, the voice database and the call log. The class adds helpers for a greeting followed by a
 * Get 1 Digit menu, a mark() that records in "Outcome" which branch ran, and filtered views of
 * what the far end saw.
 */
#include "RuntimeFixture.h"
#include "support/SettingPositions.h"

#include "base/Text.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "script/ActionCodes.h"

using namespace calvora;
using namespace calvora::test;
using namespace calvora::ActionCode;

namespace {

class CallFlowTest : public RuntimeTest {
public:
    // Play Greeting, then Get 1 Digit accepting `keys` with 2 retries; returns the Get 1 Digit.
    int greetingAndMenu(const QString& keys, const QString& secondsToWait = QStringLiteral("0")) {
        const int greeting = add(1, PlayGreeting);
        test::SettingAt(action(greeting), 2) = QStringLiteral("default\\ring.wav");
        const int menu = addGet1Digit(greeting, keys);
        test::SettingAt(action(menu), 3) = QStringLiteral("2");
        test::SettingAt(action(menu), 5) = secondsToWait;
        return menu;
    }
    // A Set Variable Value "Outcome" := `mark` as the first action under an outcome or after an action.
    void mark(int anchorIndex, const QString& markText) {
        // The variable is added only once per document, so every mark in one script writes the
        // same "Outcome".
        if (!doc().Variables.contains(ScriptVariable{QStringLiteral("Outcome"), QString(), 1}))
            addVariable(QStringLiteral("Outcome"));
        const int set = add(anchorIndex, ActionCode::SetVariableValue);
        // Setting 1 holds the value and setting 2 holds the name of the variable to set.
        test::SettingAt(action(set), 1) = markText;
        test::SettingAt(action(set), 2) = QStringLiteral("Outcome");
    }
    QString var(const QString& name) { return m_line->events().GetVariableValue(name); }
    int32_t status() { return m_far->GetStatus(); }
    // QStringList::count counts exact matches only, so a request carrying extra text is not
    // counted.
    int count(const QString& request) { return int(m_far->requests.count(request)); }
    // Idle entries are dropped, so the list holds only the statuses the line reported in turn.
    QList<int32_t> shownCodes() {
        QList<int32_t> codes;
        for (int32_t s : m_far->statuses)
            if (s != Status_Idle)
                codes << s;
        return codes;
    }
};

TEST_F(CallFlowTest, MenuDigitsVariablesAndCallLogOfOneCall) {
    const int menu = greetingAndMenu(QStringLiteral("12N"));
    addVariable(QStringLiteral("Account"));
    const int digits = add(outcome(menu, 301), GetDigits);
    test::SettingAt(action(digits), 1) = QStringLiteral("4");
    test::SettingAt(action(digits), 2) = QStringLiteral("Account");
    test::SettingAt(action(digits), 6) = QStringLiteral("default\\askcheckmailbox.wav");
    test::SettingAt(action(digits), 7) = QStringLiteral("5");
    const int change = add(digits, ChangeVariableValue);
    test::SettingAt(action(change), 1) = QStringLiteral("1");
    test::SettingAt(action(change), 2) = QStringLiteral("Account");
    const int select = add(change, VariableSelect);
    test::SettingAt(action(select), 1) = QStringLiteral("1000");
    test::SettingAt(action(select), 2) = QStringLiteral("9999");
    test::SettingAt(action(select), 3) = QStringLiteral("Account");
    const int stamp = add(outcome(select, 1800), TimeStamp);
    action(stamp).Description = QStringLiteral("Account entered");
    test::SettingAt(action(stamp), 1) = QStringLiteral("Account");

    listen();
    // The caller fields are set before the answer so that they arrive with the connect.
    m_far->callerId = QStringLiteral("5551234");
    m_far->callerName = QStringLiteral("Ann Lee");
    m_far->callerCompany = QStringLiteral("Acme");
    answerCall();
    // The shown caller ID joins the number, the name and the company with ", ".
    EXPECT_EQ(m_line->view().callerIdText, "CID: 5551234, Ann Lee, Acme");
    EXPECT_EQ(var("CallerName"), "Ann Lee");
    EXPECT_EQ(var("CallerCompany"), "Acme");
    EXPECT_EQ(status(), Status_PlayGreeting) << "the first action runs at the connect itself";

    // endPrompt reports the greeting as finished, and settle lets the interpreter reach the next
    // action.
    m_far->endPrompt();
    settle();
    ASSERT_EQ(status(), Status_Get1Digit);
    m_far->press(QStringLiteral("1"));
    settle();
    ASSERT_EQ(status(), Status_GetDigits);
    m_far->press(QStringLiteral("1234"));
    // A second lets the change, the select, the time stamp and the closing hang-up all run after
    // the last key.
    settle(1000);

    EXPECT_EQ(var("Account"), "1235");
    EXPECT_EQ(status(), Status_WaitingForCall);
    EXPECT_EQ(m_line->view().statusText, "Status: Waiting for Incoming Call");
    // Each ring is shown with its count before the line goes off hook.
    EXPECT_EQ(m_panel,
              QStringList({"Status: Waiting for Incoming Call", "Status: Ringing (1)", "Status: Ringing (2)",
                           "Status: Off Hook", "Status: Playing Greeting", "Status: Getting 1 Digit",
                           "Status: Waiting for Digits", "Status: Waiting for Incoming Call"}));
    // The raw codes hold nine entries against the panel's eight texts, because the panel skips
    // repeats and the code list keeps every non-idle status.
    EXPECT_EQ(shownCodes(), QList<int32_t>({3, 4, 4, 5, 6, 8, 17, 7, 3}));
    // filter() keeps requests that contain "play ". The folder prefix "default\" does not appear
    // in the requests, and the menu plays its own get1digit.wav.
    EXPECT_EQ(m_far->requests.filter(QStringLiteral("play ")),
              QStringList({"play ring.wav", "play get1digit.wav", "play askcheckmailbox.wav"}));
    EXPECT_EQ(count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(G().databases.voice->scalar(QStringLiteral("SELECT COUNT(*) FROM off_hook")).toInt(), 0);
    // The colour of every node is checked, not just the last one that ran.
    for (quint32 colour : m_line->view().nodeBackground)
        EXPECT_NE(colour, LineView::kRunning) << "no node stays marked as running";

    // The file name holds a fixed day, so this relies on the test clock's starting day.
    const QByteArray log = readFile(G().folders.root() + QStringLiteral("logs/Line  1 2026_03_02.kxl"));
    ASSERT_TRUE(log.endsWith("\r\n")) << log.constData();
    // chopped(2) drops the CRLF and the comma split gives four fields: time, description, variable
    // and value.
    const QList<QByteArray> fields = log.chopped(2).split(',');
    ASSERT_EQ(fields.size(), 4) << log.constData();
    // Only checks that the first field holds the year in four or two digits.
    EXPECT_TRUE(fields[0].contains("2026") || fields[0].contains("26")) << fields[0].constData();
    EXPECT_EQ(fields[1], "Account entered");
    EXPECT_EQ(fields[2], "Account");
    EXPECT_EQ(fields[3], "1235");
}

TEST_F(CallFlowTest, Get1DigitOutcomes) {
    struct Case {
        const char* name;
        const char* accepted;
        const char* wait;
        std::function<void(CallFlowTest&)> caller;
        const char* outcome;
        // The number of "play get1digitinvalid.wav" requests each case expects.
        int invalidPrompts;
    };
    const Case cases[] = {
        {"a wrong key three times", "12N", "0",
         [](CallFlowTest& t) {
             // After each wrong key that leaves the menu in retry, the invalid prompt is ended so
             // the menu listens again. With 2 retries the third wrong key gives outcome 313 after
             // two invalid prompts.
             for (int round = 0; round < 3; ++round) {
                 t.m_far->press(QStringLiteral("5"));
                 t.settle();
                 if (t.status() == Status_Get1DigitRetry) {
                     t.m_far->endPrompt();
                     t.settle();
                 }
             }
         },
         "313", 2},
        {"silence with no key accepted", "12N", "3",
         [](CallFlowTest& t) {
             t.m_far->endPrompt();
             t.settle(3100);
         },
         "300", 0},
        {"silence without it", "12", "0",
         [](CallFlowTest& t) {
             t.m_far->endPrompt();
             t.settle();
         },
         "", 1},
        {"a key in the wait after the prompt", "12N", "3",
         [](CallFlowTest& t) {
             t.m_far->endPrompt();
             t.settle(1000);
             t.m_far->press(QStringLiteral("2"));
             t.settle();
         },
         "302", 0},
        {"star and hash", "*#", "0",
         [](CallFlowTest& t) {
             t.m_far->press(QStringLiteral("#"));
             t.settle();
         },
         "312", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh line and script, so marks and far-end requests do not carry over.
        newLine();
        doc().InitScript({});
        const int menu = greetingAndMenu(QString::fromLatin1(c.accepted), QString::fromLatin1(c.wait));
        // A code gets a mark only when the menu has a child of that type, so cases whose keys lack
        // an outcome skip it.
        for (int16_t code : {300, 301, 302, 311, 312, 313}) {
            const QList<int> children = [&] {
                QList<int> types;
                for (const QString& key : doc().tree().childKeys(action(menu).Key))
                    types << action(doc().tree().tag(key)).ActionType;
                return types;
            }();
            if (children.contains(code))
                mark(outcome(menu, code), QString::number(code));
        }
        listen();
        answerCall();
        m_far->endPrompt();
        settle();
        ASSERT_EQ(status(), Status_Get1Digit);
        c.caller(*this);
        settle(1000);
        EXPECT_EQ(var("Outcome"), c.outcome);
        EXPECT_EQ(count(QStringLiteral("play get1digitinvalid.wav")), c.invalidPrompts);
        // The return to waiting is asserted only when an outcome was expected.
        if (*c.outcome) {
            EXPECT_EQ(status(), Status_WaitingForCall);
        }
    }
}

TEST_F(CallFlowTest, GetDigitsEndsOnTheWaitAfterItsPromptOrAPauseInTyping) {
    addVariable(QStringLiteral("Account"));
    const int digits = add(1, GetDigits);
    test::SettingAt(action(digits), 1) = QStringLiteral("4");
    test::SettingAt(action(digits), 2) = QStringLiteral("Account");
    test::SettingAt(action(digits), 6) = QStringLiteral("default\\askcheckmailbox.wav");
    // Setting 7 is the wait after the prompt, in seconds, as the checks below show.
    test::SettingAt(action(digits), 7) = QStringLiteral("2");
    mark(digits, QStringLiteral("next"));
    listen();

    // No key: the prompt's wait of 2 seconds is checked once a second, then the answer is empty.
    answerCall();
    m_far->endPrompt();
    // At 2.5 s the wait has not yet been seen as over, because it is checked once a second. The
    // next second ends it with an empty answer.
    settle(2500);
    EXPECT_EQ(var("Outcome"), "");
    settle(1000);
    EXPECT_EQ(var("Outcome"), "next");
    EXPECT_EQ(var("Account"), "");

    // Two keys, then nothing: 4 seconds after the last key the two keys are the answer.
    answerCall();
    m_far->press(QStringLiteral("12"));
    m_far->endPrompt();
    // 3.5 s is short of the 4 seconds after the last key. One more second passes it and stores
    // "12".
    settle(3500);
    EXPECT_EQ(var("Outcome"), "");
    settle(1000);
    EXPECT_EQ(var("Account"), "12");
    EXPECT_EQ(var("Outcome"), "next");

    // "#" ends the entry at once with the keys so far.
    answerCall();
    // The "#" itself is not stored, so Account holds only "7".
    m_far->press(QStringLiteral("7#"));
    settle();
    EXPECT_EQ(var("Account"), "7");
    EXPECT_EQ(count(QStringLiteral("stop play")), 1) << "the prompt still playing stops";
}

TEST_F(CallFlowTest, DelaysAndTheHangUpDuringOne) {
    // A 5-second delay with the hang-up two seconds in, so the hang-up lands inside it.
    const int delay = add(1, ActionCode::Delay);
    test::SettingAt(action(delay), 1) = QStringLiteral("5");
    mark(delay, QStringLiteral("after the delay"));
    listen();
    answerCall();
    EXPECT_EQ(status(), Status_Delay);
    settle(2000);
    m_far->hangUp();
    settle(10000);
    EXPECT_EQ(var("Outcome"), "") << "nothing runs after the caller hung up";
    EXPECT_EQ(status(), Status_WaitingForCall);
    // A hang-up during an action leaves no current action behind.
    EXPECT_TRUE(m_line->callData().CurrentActionKey.isEmpty());

    // The same delay runs out and the script goes on; a delay of 0 goes on at once.
    for (const char* seconds : {"2.5", "0", "-1"}) {
        SCOPED_TRACE(seconds);
        // The same line and script are reused, so only the requests are cleared between rounds.
        m_far->requests.clear();
        test::SettingAt(action(delay), 1) = QString::fromLatin1(seconds);
        answerCall();
        // Val parses the setting. For 2.5 s the first check at 2400 ms is before the end and the
        // next at 2700 ms is after it. For 0 and -1, even these do not go on within 50 ms but have
        // gone on by 350 ms.
        settle(Val(test::SettingAt(action(delay), 1)) > 0 ? 2400 : 50);
        EXPECT_EQ(var("Outcome"), "");
        settle(300);
        EXPECT_EQ(var("Outcome"), "after the delay");
        settle(300);
        EXPECT_EQ(status(), Status_WaitingForCall);
    }
}

TEST_F(CallFlowTest, ScriptsThatCannotGoOnEndTheCall) {
    // A Go To Label without its Label.
    const int jump = add(1, GoToLabel);
    test::SettingAt(action(jump), 1) = QStringLiteral("nowhere");
    listen();
    answerCall();
    settle(1000);
    EXPECT_EQ(count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(status(), Status_WaitingForCall);
    // The error log names the label that was looked for.
    EXPECT_TRUE(errorLog().contains("Could not find label : nowhere"));

    // An action without a next sibling (the closing hang-up deleted).
    newLine();
    doc().InitScript({});
    const int set = add(1, ActionCode::SetVariableValue);
    // Deleting action 2, the closing hang-up, leaves the Set Variable Value as the only child of
    // action 1 and as the last action.
    doc().DeleteNode(doc().action(2).Key);
    ASSERT_EQ(doc().tree().childCount(action(1).Key), 1);
    listen();
    answerCall();
    settle(1000);
    EXPECT_EQ(count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(status(), Status_WaitingForCall);
    // The error names the key of the action that has nothing after it.
    EXPECT_TRUE(errorLog().contains("No action follows " + action(set).Key));
}

TEST_F(CallFlowTest, HangUpGoesToTheScriptsOwnClosingHangUp) {
    // In the dialer script "ID 2" is a Delay; its hang-up is the third action.
    doc().InitDialerScript({});
    test::SettingAt(action(1), 1) = QStringLiteral("1");
    // The menu's prompt is a file that is not there, so the menu cannot run.
    const int menu = addGet1Digit(1, QStringLiteral("1"));
    test::SettingAt(action(menu), 1) = QStringLiteral("missing.wav");
    listen();
    answerCall();
    settle(1000);
    // The failure goes straight to the closing hang-up, so the Delay at "ID 2" never shows its
    // status.
    EXPECT_FALSE(m_far->statuses.contains(Status_Delay));
    EXPECT_EQ(count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(status(), Status_WaitingForCall);
}

} // namespace

// The line is handed what the actions hold: the spoken greeting's text and voice, the transfer's
// number and time to answer, the spoken answers to skip.
TEST_F(CallFlowTest, TheLineIsHandedWhatToSpeakDialAndSkip) {
    using G = PlayGreetingSetting;
    const int greeting = add(1, PlayGreeting);
    // Settings are set by name here rather than by position.
    action(greeting).setting(G::GreetingType) = QStringLiteral("text to speech");
    action(greeting).setting(G::TextToSpeak) = QStringLiteral("Hello ~CallerName~");
    action(greeting).setting(G::Voice) = QStringLiteral("2");
    action(greeting).setting(G::Rate) = QStringLiteral("-3");
    action(greeting).setting(G::Volume) = QStringLiteral("80");
    action(greeting).setting(G::TerminateOnDigit) = QStringLiteral("no");
    addVariable(QStringLiteral("Answer"));
    const int recognize = add(greeting, RecognizeSpeech);
    action(recognize).setting(RecognizeSpeechSetting::VariableName) = QStringLiteral("Answer");
    action(recognize).setting(RecognizeSpeechSetting::GreetingName) =
        QStringLiteral("default\\askcheckmailbox.wav");
    action(recognize).setting(RecognizeSpeechSetting::WaitAfterGreeting) = QStringLiteral("0");
    action(recognize).setting(RecognizeSpeechSetting::ResponsesToIgnore) = QStringLiteral("2");
    const int transfer = add(recognize, SupervisedTransfer);
    action(transfer).setting(SupervisedTransferSetting::NumberToDial) = QStringLiteral("5550100");
    action(transfer).setting(SupervisedTransferSetting::NoAnswerTime) = QStringLiteral("7");

    listen();
    answerCall();
    ASSERT_EQ(status(), Status_PlayGreeting);
    // The text reaches the line unexpanded: "~CallerName~" is not replaced in the request.
    EXPECT_EQ(m_far->requests.filter(QStringLiteral("speak ")),
              QStringList{"speak Hello ~CallerName~ voice 2 rate -3 volume 80"});
    // TerminateOnDigit set to "no" means the line is never asked to detect digits during the
    // greeting.
    EXPECT_EQ(count(QStringLiteral("detect digits")), 0) << "the greeting is not cut short by keys";
    m_far->endPrompt();
    settle();
    ASSERT_EQ(status(), Status_RecognizeSpeech);
    // ResponsesToIgnore "2" reaches the line as "listen after 2".
    EXPECT_EQ(count(QStringLiteral("listen after 2")), 1);
    m_far->endPrompt();
    settle(2000);
    // The transfer request carries the number to dial and the no-answer time of 7.
    EXPECT_EQ(count(QStringLiteral("setup transfer 5550100 7")), 1);
}
