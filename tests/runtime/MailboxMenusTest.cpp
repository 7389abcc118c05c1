// The menus after a recording by phone (keep, hear, record again, throw away), spoken digits and
// the retry limits of the mailbox menus, over the simulated exchange: the far end presses keys,
// speaks and hears what the line plays; the store, the copy queue and the waves are real.
#include "MailboxCallFixture.h"
#include "base/Paths.h"
#include "support/SettingPositions.h"
#include "voicemail/AviWave.h"

#include <algorithm>
#include <map>
#include <variant>

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

// How often `part` occurs in `whole`.
int Occurrences(const QVector<int16_t>& whole, const std::vector<int16_t>& part) {
    // Each search starts one sample past the previous match's start, so overlapping matches all
    // count. For example, whole {1,1,1} and part {1,1} give 2. The loop ends only when a search
    // reaches the end.
    int n = 0;
    for (auto it = whole.begin();; ++it) {
        it = std::search(it, whole.end(), part.begin(), part.end());
        if (it == whole.end())
            return n;
        ++n;
    }
}

// Eight samples per millisecond is the 8000 Hz rate the test waves are written at. So 300 ms of
// pause is 2400 zero samples.
std::vector<int16_t> Silence(int ms) {
    return std::vector<int16_t>(size_t(ms * 8), 0);
}

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& part) {
    to.insert(to.end(), part.begin(), part.end());
}

// The samples of a 16-bit wave written by the program (header, format, data).
std::vector<int16_t> WaveSamples(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("data");
    if (data < 0)
        return {};
    std::vector<int16_t> samples(size_t(test::Le32(bytes, int(data) + 4) / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(test::Le16(bytes, int(data + 8 + 2 * qsizetype(i))));
    return samples;
}

// Adds the caller-side helpers the menu tests share. They answer a menu with one key, silence or a
// hang-up, record and walk an options menu, and end a call whether or not it has already ended.
class MailboxMenusTest : public test::MailboxCallTest {
protected:
    // Presses `key` at a menu, or stays silent through it ('-'), or hangs up ('h').
    void answerMenu(tapi::FarEndCall* caller, QChar key) {
        // '-' sends nothing, so the menu runs on as if the caller stayed silent.
        if (key == u'h') {
            caller->hangUp();
        } else if (key != u'-') {
            ASSERT_TRUE(caller->sendDigits(QString(key)));
        }
    }
    // Lists the greeting work files in the temp folder, whose names end in "temp.wav". An empty
    // list shows that no take was left behind.
    QStringList workFiles() const {
        return QDir(G().folders.root() + "temp").entryList({"*temp.wav"}, QDir::Files);
    }
    // The three statuses of one recording flow: recording, its options menu and its playback. They
    // let the same helper drive both the greeting and the message options.
    struct OptionMenu {
        int recording, options, playBack;
    };
    // The caller speaks a recording, then answers its options menu with `keys`, one a visit: "1"
    // hears the take, "2" speaks a shorter one again (`retaken`), any other key ends the menu.
    void recordAndChoose(tapi::FarEndCall* caller, const char* keys, OptionMenu menu, bool& retaken) {
        speakAndEnd(caller, menu.recording);
        for (const QChar key : QString::fromLatin1(keys)) {
            // Waiting for the options status before each key keeps a key from being sent before
            // the menu is playing. After a playback or a retake, this also waits for the menu to
            // come back.
            ASSERT_TRUE(waitFor(menu.options));
            answerMenu(caller, key);
            // Keys other than '1' and '2', including '-' and 'h', need nothing more here. The
            // calling test checks where the call went.
            if (key == u'1') {
                ASSERT_TRUE(waitFor(menu.playBack));
            } else if (key == u'2') {
                speakAndEnd(caller, menu.recording, 800);
                retaken = true;
            }
        }
    }
    // The call may already be over, through an 'h' key or because the script ended it. Only a live
    // call is hung up. Either way the line must be back to waiting before the next case starts.
    void hangUpAndWait(tapi::FarEndCall* caller) {
        if (caller->state() != tapi::FarEndCall::State::Ended)
            caller->hangUp();
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
    }
};

TEST_F(MailboxMenusTest, RecordGreetingOptionsQueueTheGreetingOnlyWhenSaved) {
    // The existing greeting is a one-second tone, and its bytes are kept. Saving a new take only
    // queues a move, so the file itself must stay as it was.
    const QString greeting = G().folders.root() + "uservox/hello.wav";
    writeFile(greeting, tone(1));
    const QByteArray oldGreeting = readFile(greeting);
    const int record = add(1, RecordGreeting);
    test::SettingAt(action(record), 1) = "file";
    test::SettingAt(action(record), 2) = "hello.wav";
    // The delay after the recording action proves that the script goes on once the options are
    // done.
    CreateDelay(doc(), record, "7");

    // Keys at the options menu, one a visit ('-' silence, 'h' the caller hangs up there): "1" hears
    // the take, "2" records a short one again, "3" saves, anything else or nothing throws the
    // greeting away, and so does a hang-up.
    struct Case {
        const char* keys;
        bool saved;
    };
    // "13" hears the take and then saves it. "23" retakes and saves the retake. "2-" retakes and
    // then stays silent, so the retake is thrown away. "2h" hangs up after a retake.
    for (const Case& c : {Case{"3", true}, Case{"-", false}, Case{"5", false}, Case{"13", true},
                          Case{"23", true}, Case{"2-", false}, Case{"h", false}, Case{"2h", false}}) {
        SCOPED_TRACE(c.keys);
        // The queue is emptied for each case, so the count below reflects this call alone.
        ASSERT_TRUE(G().databases.voice->exec("DELETE FROM FilesToCopy"));
        tapi::FarEndCall* caller = startAndRing();
        bool retaken = false;
        recordAndChoose(
            caller, c.keys,
            {Status_RecordGreetingRecording, Status_RecordGreetingOptions, Status_RecordGreetingPlayBack},
            retaken);
        // A failed ASSERT inside the helper only leaves the helper. The test must stop here
        // itself.
        if (HasFatalFailure())
            return;
        // After a hang-up at the options no closing prompt is played and the script reaches no
        // delay, so these waits apply only to calls still connected.
        if (!QString(c.keys).endsWith(u'h')) {
            ASSERT_TRUE(waitFor(c.saved ? Status_RecordGreetingSaved : Status_RecordGreetingCancelled));
            ASSERT_TRUE(waitFor(Status_Delay)) << "the script goes on after the closing prompt";
        }
        hangUpAndWait(caller);

        const Recordset queued = G().databases.voice->query("SELECT * FROM FilesToCopy");
        EXPECT_EQ(readFile(greeting), oldGreeting) << "the old greeting plays until the move is done";
        if (!c.saved) {
            EXPECT_EQ(queued.count(), 0);
            EXPECT_EQ(workFiles(), QStringList()) << "a greeting thrown away leaves no work file";
            continue;
        }
        ASSERT_EQ(queued.count(), 1);
        EXPECT_EQ(queued.text(0, "WhatAction"), "move");
        // The queue stores paths in its own form. ToStoredPath turns the target into that form for
        // the comparison, and ToFsPath turns the source back into a path the file system can open.
        EXPECT_EQ(queued.text(0, "Destination"), ToStoredPath(greeting));
        const QString work = ToFsPath(queued.text(0, "Source"));
        EXPECT_TRUE(IsVoiceWave(work));
        EXPECT_TRUE(retaken ? WaveSeconds(work) <= 2 : WaveSeconds(work) >= 3)
            << WaveSeconds(work) << " s: a second take replaces the first";
        EXPECT_EQ(workFiles(), QStringList(FileNameOfPath(work))) << "only the queued take is left";
        // Removing the queued take keeps the next case's work-file check from seeing it.
        QFile::remove(work); // what the copy-queue worker would have moved
    }
}

TEST_F(MailboxMenusTest, RecordGreetingNamesTheGreetingByFileOrVariable) {
    doc().Variables.append(ScriptVariable{"Name", QString(), 2});
    const int set = add(1, ActionCode::SetVariableValue);
    test::SettingAt(action(set), 2) = "Name";
    const int record = add(set, RecordGreeting);

    // With "file", setting 2 is the greeting name itself. With "variable", setting 2 names "Name",
    // which the set action fills from the case's value first.
    struct Case {
        const char* fileType;
        const char* name;   // the file name, or the value of the variable "Name"
        const char* target; // under uservox; "" when the call ends without recording
    };
    // "ab" by file name and an empty variable end the call without recording. "abc" is queued as
    // "abc" and "123" by variable as "123.wav".
    for (const Case& c : {Case{"file", "ab", ""}, Case{"file", "abc", "abc"},
                          Case{"variable", "123", "123.wav"}, Case{"variable", "", ""}}) {
        SCOPED_TRACE(std::string(c.fileType) + " " + c.name);
        ASSERT_TRUE(G().databases.voice->exec("DELETE FROM FilesToCopy"));
        test::SettingAt(action(record), 1) = c.fileType;
        test::SettingAt(action(record), 2) = c.fileType == QLatin1String("file") ? c.name : "Name";
        test::SettingAt(action(set), 1) = c.name;
        tapi::FarEndCall* caller = startAndRing();
        // With no target, the call is expected to end by itself within ten simulated seconds, and
        // no work file may be left.
        if (*c.target == 0) {
            ASSERT_TRUE(Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; },
                                            10'000));
            hangUpAndWait(caller);
            EXPECT_EQ(workFiles(), QStringList());
            continue;
        }
        speakAndEnd(caller, Status_RecordGreetingRecording);
        ASSERT_TRUE(waitFor(Status_RecordGreetingOptions));
        answerMenu(caller, u'3');
        ASSERT_TRUE(waitFor(Status_RecordGreetingSaved));
        hangUpAndWait(caller);
        const Recordset queued = G().databases.voice->query("SELECT * FROM FilesToCopy");
        ASSERT_EQ(queued.count(), 1);
        EXPECT_EQ(queued.text(0, "Destination"), ToStoredPath(G().folders.root() + "uservox/" + c.target));
        QFile::remove(ToFsPath(queued.text(0, "Source")));
    }
}

TEST_F(MailboxMenusTest, PlayDigitsSpeaksEachCharacterWithItsPauses) {
    // Recognisable prompts in place of the spoken ones: each character its own samples.
    const QString characters = "0123456789,.";
    std::map<QChar, std::vector<int16_t>> prompts;
    for (int i = 0; i < characters.size(); ++i) {
        // Each prompt is 400 samples, 50 ms at 8 kHz, holding 1000*(i+1)+s. For example, '0' is
        // 1000..1399 and '1' is 2000..2399. No two characters share a sample value, so an exact
        // search finds each prompt only where it was played.
        std::vector<int16_t> samples(400);
        for (size_t s = 0; s < samples.size(); ++s)
            samples[s] = int16_t(1000 * (i + 1) + int(s));
        prompts[characters[i]] = samples;
        // The files for ',' and '.' are named "comma" and "point". Every other character uses its
        // own name.
        const QString name = characters[i] == u','   ? "comma"
                             : characters[i] == u'.' ? "point"
                                                     : QString(characters[i]);
        writeFile(G().folders.root() + "sysvox/" + name + ".wav",
                  test::PcmWaveBytes(8000, 16, 1, test::Int16Bytes(samples)));
    }
    // This prompt, set as setting 1 of the digits action, is 800 samples of one constant value. It
    // is searched for apart from the character prompts.
    std::vector<int16_t> noDigits(800, -1234);
    writeFile(G().folders.root() + "uservox/nodigits.wav",
              test::PcmWaveBytes(8000, 16, 1, test::Int16Bytes(noDigits)));

    doc().Variables.append(ScriptVariable{"Number", QString(), 2});
    const int set = add(1, ActionCode::SetVariableValue);
    test::SettingAt(action(set), 2) = "Number";
    const int digits = add(set, PlayDigits);
    test::SettingAt(action(digits), 1) = "nodigits.wav";
    test::SettingAt(action(digits), 2) = "Number";
    CreateDelay(doc(), digits, "7");

    // Items heard: a character's prompt, or a pause in milliseconds.
    struct Case {
        const char* value;
        const char* group;
        const char* pause;
        std::vector<std::variant<char, int>> heard;
    };
    // Each case's expected items are joined into one unbroken run. A single match therefore checks
    // the order of the characters and the length of each pause together. For "1.5" the run is '1',
    // 16000 zeros, '.', 16000 zeros, '5', 16000 zeros.
    const Case cases[] = {
        {"1234", "2", "1", {'1', 300, '2', 1000, '3', 300, '4', 1000}},
        {"1004", "2", "1", {'1', 300, '0', 300, '0', 300, '4', 1000}},
        {"12,5", "", "0", {'1', '2', ',', '5'}},
        {"1.5", "", "2", {'1', 2000, '.', 2000, '5', 2000}},
        {"", "2", "1", {}},
        // No character has a prompt: nothing is spoken, not the number of the call before.
        {"ab", "", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        test::SettingAt(action(set), 1) = c.value;
        test::SettingAt(action(digits), 3) = c.group;
        test::SettingAt(action(digits), 4) = c.pause;
        tapi::FarEndCall* caller = startAndRing();
        // Keeping the audio makes heardAudio collect everything the line played in this call.
        caller->setKeepAudio(true);
        ASSERT_TRUE(waitFor(Status_Delay)) << "the script goes on after the digits";
        std::vector<int16_t> expected;
        for (const auto& item : c.heard) {
            if (std::holds_alternative<char>(item))
                Append(expected, prompts[QChar(std::get<char>(item))]);
            else
                Append(expected, Silence(std::get<int>(item)));
        }
        const QVector<int16_t>& heard = caller->heardAudio();
        // The constant prompt must be heard exactly once when the value is empty, and never when
        // there is a value, even one like "ab" with no spoken characters.
        EXPECT_EQ(Occurrences(heard, noDigits), *c.value == 0 ? 1 : 0);
        if (!expected.empty()) {
            EXPECT_EQ(Occurrences(heard, expected), 1);
        } else {
            for (const auto& [character, prompt] : prompts)
                EXPECT_EQ(Occurrences(heard, prompt), 0) << QString(character).toStdString();
        }
        hangUpAndWait(caller);
    }
}

TEST_F(MailboxMenusTest, MessageOptionsLeaveOneWholeMessageOrNone) {
    CreateDelay(doc(), addLeaveMessage(1, "no", "yes", "no"), "7");

    // Keys at the options menu, one a visit: '-' silence, 'h' the caller hangs up there.
    struct Case {
        const char* keys;
        bool kept;
    };
    // Only "3", pressed directly or after a retake, throws the message away. Silence, '#', a
    // playback or a hang-up after a retake all keep one message.
    for (const Case& c : {Case{"-", true}, Case{"#", true}, Case{"1-", true}, Case{"2-", true},
                          Case{"3", false}, Case{"23", false}, Case{"2h", true}}) {
        SCOPED_TRACE(c.keys);
        // Clearing the box and the waiting table for each case lets every kept message be checked
        // as v11 with exactly one waiting row.
        QDir(m_box).removeRecursively();
        ASSERT_TRUE(G().databases.voice->exec("DELETE FROM msgwaiting"));
        tapi::FarEndCall* caller = startAndRing();
        bool retaken = false;
        recordAndChoose(
            caller, c.keys,
            {Status_LeaveMessageRecording, Status_LeaveMessageOptions, Status_LeaveMessagePlayBack}, retaken);
        if (HasFatalFailure())
            return;
        // A hang-up at the options reaches no closing prompt, so only the return to waiting is
        // awaited.
        if (QString(c.keys).endsWith(u'h'))
            ASSERT_TRUE(waitFor(Status_WaitingForCall));
        else
            ASSERT_TRUE(waitFor(c.kept ? Status_LeaveMessageSaved : Status_LeaveMessageCancelled));
        hangUpAndWait(caller);
        // A simulated second passes after the line is idle, before the store and the waiting table
        // are checked.
        Clock::advance(1000);

        if (!c.kept) {
            EXPECT_EQ(boxFiles(), QStringList());
            EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 0);
            continue;
        }
        EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav"}));
        EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID: 0123\r\n");
        EXPECT_TRUE(IsVoiceWave(m_box + "v11.wav"));
        EXPECT_TRUE(retaken ? WaveSeconds(m_box + "v11.wav") <= 2 : WaveSeconds(m_box + "v11.wav") >= 3)
            << WaveSeconds(m_box + "v11.wav") << " s: a second take replaces the first";
        EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 1);
    }
}

// Two old messages and no new ones, with a mailbox action for box 100 first in the script. Each
// call starts at the main menu, and there a '1' is a wrong key.
class MailboxRetryTest : public MailboxMenusTest {
protected:
    void SetUp() override {
        MailboxMenusTest::SetUp();
        makeMessage("v11", ".old");
        makeMessage("v12", ".old");
        const int mailbox = add(1, ProcessMailbox);
        test::SettingAt(action(mailbox), 1) = "fixed";
        test::SettingAt(action(mailbox), 2) = "100";
    }
};

TEST_F(MailboxRetryTest, WrongKeysCountFromTheStartOfTheMailboxAcrossItsMenus) {
    // Each step: the menu the caller is in, and the key pressed there. With no new messages "1"
    // is a wrong key. The last key hangs up, the one before it not yet.
    struct Step {
        int menu;
        char key;
    };
    // The fourth case shows that a wrong key at the main menu still counts after moving on to the
    // message menu. The last case ends with the same three main-menu wrong keys that hang up the
    // first case, so the message-menu wrong keys before "8" do not carry over.
    const std::vector<std::vector<Step>> cases = {
        {{Status_MailboxMainMenu, '9'}, {Status_MailboxMainMenu, '9'}, {Status_MailboxMainMenu, '9'}},
        {{Status_MailboxMainMenu, '1'}, {Status_MailboxMainMenu, '1'}, {Status_MailboxMainMenu, '1'}},
        {{Status_MailboxMainMenu, '2'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '9'}},
        {{Status_MailboxMainMenu, '9'},
         {Status_MailboxMainMenu, '2'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '9'}},
        {{Status_MailboxMainMenu, '3'},
         {Status_MailboxGreetingMenu, '9'},
         {Status_MailboxGreetingMenu, '9'},
         {Status_MailboxGreetingMenu, '9'},
         {Status_MailboxGreetingMenu, '9'}},
        // "8" at the message menu restarts the mailbox, and the count with it.
        {{Status_MailboxMainMenu, '2'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '9'},
         {Status_MailboxMessageMenu, '8'},
         {Status_MailboxMainMenu, '9'},
         {Status_MailboxMainMenu, '9'},
         {Status_MailboxMainMenu, '9'}},
    };
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        tapi::FarEndCall* caller = startAndRing();
        const std::vector<Step>& steps = cases[n];
        for (size_t i = 0; i < steps.size(); ++i) {
            ASSERT_TRUE(waitFor(steps[i].menu)) << i;
            // A call that ended before its last key fails here, so an early hang-up is told apart
            // from the expected one.
            ASSERT_EQ(caller->state(), tapi::FarEndCall::State::Connected) << "hung up before key " << i;
            answerMenu(caller, QChar(steps[i].key));
            // The key is heard, the menu answers it and its prompt starts again.
            Clock::advance(1500);
        }
        // Only after the last key must the call end, within five simulated seconds.
        EXPECT_TRUE(
            Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 5000))
            << "the last wrong key hangs up";
        hangUpAndWait(caller);
    }
    // The box is compared after all cases. Every marker and wave is still there, and the two
    // messages are still old.
    EXPECT_EQ(boxFiles(), QStringList({"v11.old", "v11.txt", "v11.wav", "v12.old", "v12.txt", "v12.wav"}))
        << "wrong keys neither delete nor mark a message";
}

TEST_F(MailboxRetryTest, ASilentCallerHearsEachMenuUntilTheLimitHangsUp) {
    // The menu, the keys that lead there, and how often its prompt is heard whole before the hang-up.
    struct Case {
        int menu;
        const char* keys;
        QString prompt;
        int heard;
    };
    // The counts are of whole prompts heard before the hang-up. The main-menu prompt is the
    // combined file in the temp folder, and the other two menus use fixed system prompts.
    const Case cases[] = {
        {Status_MailboxMainMenu, "", G().folders.root() + "temp/combinIndex 1.wav", 5},
        {Status_MailboxMessageMenu, "2", G().folders.root() + "sysvox/pm_msgsmenu.wav", 4},
        {Status_MailboxGreetingMenu, "3", G().folders.root() + "sysvox/pm_grtmainoptions.wav", 4},
    };
    // The samples of the first message. At the message menu it must be heard exactly once, played
    // on entry. At the other menus it is never heard.
    const std::vector<int16_t> message = WaveSamples(m_box + "v11.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        tapi::FarEndCall* caller = startAndRing();
        caller->setKeepAudio(true);
        // Each leading key is pressed at the main menu, which is where every call starts.
        for (const char* key = c.keys; *key; ++key) {
            ASSERT_TRUE(waitFor(Status_MailboxMainMenu));
            answerMenu(caller, QChar(*key));
        }
        ASSERT_TRUE(waitFor(c.menu));
        // Up to 180 simulated seconds leave room for every repeat of the prompt before the line
        // hangs up.
        ASSERT_TRUE(
            Clock::advanceUntil([&] { return caller->state() == tapi::FarEndCall::State::Ended; }, 180'000));
        EXPECT_EQ(Occurrences(caller->heardAudio(), WaveSamples(c.prompt)), c.heard);
        EXPECT_EQ(Occurrences(caller->heardAudio(), message), c.menu == Status_MailboxMessageMenu ? 1 : 0)
            << "silence never replays or skips a message";
        hangUpAndWait(caller);
    }
    EXPECT_EQ(boxFiles(), QStringList({"v11.old", "v11.txt", "v11.wav", "v12.old", "v12.txt", "v12.wav"}));
}

} // namespace

TEST_F(MailboxMenusTest, AGreetingTheCallerHangsUpOnWhileRecordingLeavesNothing) {
    const int record = add(1, RecordGreeting);
    test::SettingAt(action(record), 1) = "file";
    test::SettingAt(action(record), 2) = "hello.wav";
    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_RecordGreetingRecording));
    Clock::advance(1500);
    hangUpAndWait(caller);
    // Six simulated seconds after the line is idle let the cut-short recording finish before the
    // test checks that no work file and no queue row remain.
    Clock::advance(6000);
    EXPECT_EQ(workFiles(), QStringList());
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM FilesToCopy").toInt(), 0);
}
