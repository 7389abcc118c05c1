// Voice mail by phone over the simulated exchange: a caller leaves messages, the owner checks in
// with mailbox number and password, hears, keeps and deletes messages and records a greeting.
// Real line audio (prompts, beep, DTMF, recordings), real SQLite, real waves in the store.
#include "MailboxCallFixture.h"
#include "base/Text.h"
#include "support/SettingPositions.h"
#include "voicemail/AviWave.h"
#include "voicemail/MailboxTable.h"
#include "voicemail/MessageStoreCheck.h"
#include "voicemail/NewMessages.h"

using namespace calvora;
using namespace calvora::ActionCode;
using calvora::test::MailboxCallTest;

namespace {

TEST_F(MailboxCallTest, LeaveMessageWithPlayOptionsStoresAWholeMessage) {
    addLeaveMessage(1, "yes", "yes", "no");
    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_LeaveMessagePlayGreeting));
    speakAndEnd(caller, Status_LeaveMessageRecording);
    // No key at the options: the message is kept.
    ASSERT_TRUE(waitFor(Status_LeaveMessageSaved));
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav"}));
    EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID: 0123\r\n");
    EXPECT_TRUE(IsVoiceWave(m_box + "v11.wav"));
    EXPECT_GE(WaveSeconds(m_box + "v11.wav"), 2);
    EXPECT_EQ(m_line->events().GetVariableValue("LastMessage"), "\\box100\\v11.wav");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting WHERE todial='555'"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 1);
    EXPECT_EQ(NewMessages::instance().NewVoiceCount, 1);
}

TEST_F(MailboxCallTest, ACallerWithALastNameOnlyIsNamedWithTheLeadingBlank) {
    ASSERT_TRUE(G().databases.voice->exec(
        "INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,'Lee',NULL,'0123','')"));
    addLeaveMessage(1, "no", "no", "no");
    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_LeaveMessageRecording));
    // A variable holds its value without outer blanks, whatever is put in it.
    EXPECT_EQ(m_line->events().GetVariableValue("CallerName"), "Lee");
    EXPECT_EQ(m_line->view().callerIdText, "CID: 0123,  Lee, ");
    speakAndHangUp(caller);

    EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID: 0123\r\nCaller Name:  Lee\r\n");
}

TEST_F(MailboxCallTest, HangUpWhileRecordingKeepsTheMessageWhole) {
    addLeaveMessage(1, "no", "yes", "no");
    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_LeaveMessageRecording));
    speakAndHangUp(caller);

    EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav"}));
    EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID: 0123\r\n");
    EXPECT_GE(WaveSeconds(m_box + "v11.wav"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 1);
    EXPECT_EQ(m_line->events().GetVariableValue("LastMessage"), "\\box100\\v11.wav");
}

// A new message takes its reserved name only while nothing stands there: a file put at that name
// during the recording is not replaced.
TEST_F(MailboxCallTest, AFilePutAtTheNameOfTheMessageBeingRecordedIsNotReplaced) {
    addLeaveMessage(1, "no", "yes", "no");
    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_LeaveMessageRecording));
    writeFile(m_box + "v11.wav", "put there meanwhile");
    speakAndHangUp(caller);

    EXPECT_EQ(readFile(m_box + "v11.wav"), "put there meanwhile");
    EXPECT_FALSE(QFile::exists(m_box + "v11.new")) << "no message is made of it";
}

TEST_F(MailboxCallTest, ARecordingThatCannotBeStoredLeavesNoMessageAndTheLineSaysSoOnce) {
    addLeaveMessage(1, "no", "yes", "no");
    // The recording's file cannot be put in place: a folder has its name.
    const QString avi = G().folders.temp("rec" + Trim(m_line->Tag()) + ".avi");
    ASSERT_TRUE(QDir().mkpath(avi));
    const QString errorLog = G().folders.debug("debugerr" + Trim(m_line->Tag()) + ".txt");
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        tapi::FarEndCall* caller = startAndRing();
        speakAndEnd(caller, Status_LeaveMessageRecording);
        ASSERT_TRUE(waitFor(Status_LeaveMessageCancelled));
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
        EXPECT_EQ(boxFiles(), QStringList()) << "no message without its sound";
        EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 0);
    }
    EXPECT_TRUE(m_line->view().noteText.startsWith("A recording could not be stored"))
        << m_line->view().noteText.toStdString();
    EXPECT_EQ(QString::fromLatin1(readFile(errorLog)).count("A recording could not be stored"), 1);

    // Room again: the next message is whole, and the note is gone.
    ASSERT_TRUE(QDir(avi).removeRecursively());
    tapi::FarEndCall* caller = startAndRing();
    speakAndEnd(caller, Status_LeaveMessageRecording);
    ASSERT_TRUE(waitFor(Status_LeaveMessageSaved));
    ASSERT_TRUE(waitFor(Status_WaitingForCall));
    EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav"}));
    EXPECT_TRUE(m_line->view().noteText.isEmpty());
    EXPECT_TRUE(readFile(errorLog).contains("Recordings are stored again"));
}

// A key pressed during the beep can reach the line only once the recording has started, before
// it holds any sound (a busy machine hands over the events of a pass together): such a recording
// leaves no wave, so it leaves no caller information and no marker either, and is told once.
TEST_F(MailboxCallTest, ARecordingEndedBeforeItHeldAnySoundLeavesNothingAndIsToldOnce) {
    addLeaveMessage(1, "no", "yes", "no");
    const QString errorLog = G().folders.debug("debugerr" + Trim(m_line->Tag()) + ".txt");
    startAndRing();
    ASSERT_TRUE(waitFor(Status_LeaveMessageRecording));
    // The recording's work file is there from its start on.
    const QDir temp(G().folders.temp());
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return !temp.entryList({".rec*.part"}, QDir::Files | QDir::Hidden).isEmpty(); }, 60'000, 1));
    m_line->events().VoiceEventDTMFDigit('#');
    // The options would save the message, had there been one.
    ASSERT_TRUE(waitFor(Status_LeaveMessageCancelled));
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    EXPECT_EQ(boxFiles(), QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 0);
    EXPECT_EQ(NewMessages::instance().NewVoiceCount, 0);
    EXPECT_EQ(QString::fromLatin1(readFile(errorLog)).count("held no sound"), 1)
        << readFile(errorLog).toStdString();
}

// A recording whose wave is gone by the time it is saved (removed by hand, say) leaves nothing:
// no caller information, no marker, no "LastMessage" and no message-waiting call, whether the
// options save it or the caller hangs up at them, and the error log says so once.
class RecordingGoneTest : public MailboxCallTest {
protected:
    void removeTheWaveAtTheOptions(bool hangUp) {
        addLeaveMessage(1, "no", "yes", "no");
        const QString errorLog = G().folders.debug("debugerr" + Trim(m_line->Tag()) + ".txt");
        tapi::FarEndCall* caller = startAndRing();
        speakAndEnd(caller, Status_LeaveMessageRecording);
        ASSERT_TRUE(waitFor(Status_LeaveMessageOptions));
        ASSERT_TRUE(QFile::remove(m_box + "v11.wav"));
        if (hangUp) {
            Clock::advance(500);
            caller->hangUp();
        } else {
            // The caller hears that it was not kept.
            ASSERT_TRUE(waitFor(Status_LeaveMessageCancelled));
        }
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
        Clock::advance(1000);

        EXPECT_EQ(boxFiles(), QStringList());
        EXPECT_EQ(m_line->events().GetVariableValue("LastMessage"), "");
        EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 0);
        EXPECT_EQ(QString::fromLatin1(readFile(errorLog)).count("No message is kept of " + m_box + "v11.wav"),
                  1)
            << readFile(errorLog).toStdString();
    }
};

TEST_F(RecordingGoneTest, TheOptionsSaveNothingOfARecordingWhoseWaveIsGone) {
    removeTheWaveAtTheOptions(false);
}

TEST_F(RecordingGoneTest, AHangUpAtTheOptionsSavesNothingOfARecordingWhoseWaveIsGone) {
    removeTheWaveAtTheOptions(true);
}

// A message held for the recordings that follow it in the call is made new when the call ends only
// while its wave stands: one gone meanwhile leaves no marker beside its caller information.
TEST_F(MailboxCallTest, AHeldMessageWhoseWaveIsGoneIsNotMadeNewAtTheEndOfTheCall) {
    tapi::FarEndCall* caller = holdAMessage();
    ASSERT_EQ(boxFiles(), QStringList({"v11.txt", "v11.wav"})) << "held, not new yet";
    ASSERT_TRUE(QFile::remove(m_box + "v11.wav"));
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));
    // The call's messages are done with once the recording the hang-up cut short has ended.
    ASSERT_TRUE(Clock::advanceUntil(
        [&] { return !boxFiles().contains("v11.txt") || boxFiles().contains("v11.new"); }, 60'000));

    EXPECT_EQ(boxFiles().filter("v11."), QStringList());
    EXPECT_EQ(boxFiles().filter(".new"), QStringList());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 0);
}

TEST_F(MailboxCallTest, ThreeJoinedMessagesOfOneCallBecomeOneNewMessageAtHangUp) {
    const int first = addLeaveMessage(1, "no", "no", "yes");
    const int second = addLeaveMessage(first, "no", "no", "yes");
    addLeaveMessage(second, "no", "no", "yes");
    tapi::FarEndCall* caller = startAndRing();
    for (int i = 0; i < 3; ++i) {
        speakAndEnd(caller, Status_LeaveMessageRecording);
        ASSERT_TRUE(Clock::advanceUntil([&] { return status() != Status_LeaveMessageRecording; }, 5000));
        if (i < 2) {
            EXPECT_EQ(boxFiles().filter(".new").size(), 0)
                << "a held message is not new before the call ends";
        }
    }
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav", "v12.prt", "v12.txt", "v12.wav",
                                       "v13.prt", "v13.txt", "v13.wav"}));
    EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID: 0123\r\n");
    EXPECT_EQ(readFile(m_box + "v12.txt"), "");
    EXPECT_GE(WaveSeconds(m_box + "v11.wav"),
              WaveSeconds(m_box + "v12.wav") + WaveSeconds(m_box + "v13.wav") + 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting WHERE todial='555'"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 1);

    // The next start's check leaves the parts to the message they were joined to.
    ASSERT_EQ(MessageStoreCheck(*G().databases.voice, G().folders).CheckMessageStore(),
              MessageStoreCheck::Outcome::Done);
    EXPECT_EQ(boxFiles().filter(".new"), QStringList({"v11.new"}));
}

TEST_F(MailboxCallTest, AJoinedPartCutShortByTheHangUpIsNoMessageOfItsOwn) {
    tapi::FarEndCall* caller = holdAMessage();
    Clock::advance(1000);
    ASSERT_TRUE(caller->play(m_tone));
    Clock::advance(3000);
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav", "v12.prt", "v12.wav"}));
    ASSERT_EQ(MessageStoreCheck(*G().databases.voice, G().folders).CheckMessageStore(),
              MessageStoreCheck::Outcome::Done);
    EXPECT_EQ(boxFiles().filter(".new"), QStringList({"v11.new"}));
}

TEST_F(MailboxCallTest, ARecordingLeftAtItsOptionsWhileAMessageIsHeldIsNoMessageAfterARestart) {
    const int first = addLeaveMessage(1, "no", "no", "yes");
    addLeaveMessage(first, "no", "yes", "yes");
    tapi::FarEndCall* caller = startAndRing();
    speakAndEnd(caller, Status_LeaveMessageRecording);
    ASSERT_TRUE(Clock::advanceUntil([&] { return status() != Status_LeaveMessageRecording; }, 5000));
    // The second recording is done; the caller hangs up while its options play.
    speakAndEnd(caller, Status_LeaveMessageRecording);
    ASSERT_TRUE(waitFor(Status_LeaveMessageOptions));
    Clock::advance(500);
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));
    Clock::advance(1000);

    EXPECT_EQ(boxFiles(), QStringList({"v11.new", "v11.txt", "v11.wav", "v12.hup", "v12.txt", "v12.wav"}));
    EXPECT_EQ(readFile(m_box + "v11.txt"), "Caller ID: 0123\r\n");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 1);

    // The next start lists the held message alone; a recording cut off by a crash is still listed.
    writeFile(m_box + "v13.wav", tone(1));
    writeFile(m_box + "v13.txt", {});
    ASSERT_EQ(MessageStoreCheck(*G().databases.voice, G().folders).CheckMessageStore(),
              MessageStoreCheck::Outcome::Done);
    EXPECT_EQ(boxFiles().filter(".new"), QStringList({"v11.new", "v13.new"}));
    EXPECT_TRUE(QFile::exists(m_box + "v12.wav")) << "the recording itself stays";
}

TEST_F(MailboxCallTest, OwnerChecksInHearsDeletesAndRecordsAGreeting) {
    ASSERT_TRUE(MailboxTable(*G().databases.voice, G().folders).setPassword("100", "4321"));
    makeMessage("v11", ".new");
    makeMessage("v12", ".new");
    // A marker without content, or with a folder or a link at its content's name, is neither
    // counted nor played.
    for (const char* base : {"v13", "v14", "v15"}) {
        makeMessage(base, ".new");
        QFile::remove(m_box + base + ".wav");
    }
    ASSERT_TRUE(QDir().mkdir(m_box + "v14.wav"));
    ASSERT_TRUE(QFile::link(m_tone, m_box + "v15.wav"));
    doc().Variables.append(ScriptVariable{"Box", QString(), 2});
    const int ask = add(1, AskCheckMailbox);
    test::SettingAt(action(ask), 2) = "Box";
    const int password = add(outcome(ask, 1100), AskCheckPassword);
    test::SettingAt(action(password), 2) = "variable";
    test::SettingAt(action(password), 3) = "Box";
    const int mailbox = add(outcome(password, 1200), ProcessMailbox);
    test::SettingAt(action(mailbox), 1) = "variable";
    test::SettingAt(action(mailbox), 2) = "Box";

    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_AskMailbox));
    ASSERT_TRUE(caller->sendDigits("100#"));
    ASSERT_TRUE(waitFor(Status_AskPassword));
    EXPECT_EQ(m_line->events().GetVariableValue("Box"), "100");
    ASSERT_TRUE(caller->sendDigits("4321#"));
    ASSERT_TRUE(waitFor(Status_MailboxMainMenu));
    EXPECT_TRUE(QFile::exists(G().folders.root() + "temp/combinIndex 1.wav"));

    // 1: the first new message plays and is new no more; 3 at its menu deletes it and plays the next.
    ASSERT_TRUE(caller->sendDigits("1"));
    ASSERT_TRUE(waitFor(Status_MailboxPlayMessage));
    EXPECT_TRUE(QFile::exists(m_box + "v11.old"));
    ASSERT_TRUE(waitFor(Status_MailboxMessageMenu));
    ASSERT_TRUE(caller->sendDigits("3"));
    ASSERT_TRUE(waitFor(Status_MailboxPlayMessage));
    EXPECT_TRUE(QFile::exists(m_box + "v11.del"));
    EXPECT_FALSE(QFile::exists(m_box + "v11.old"));
    EXPECT_TRUE(QFile::exists(m_box + "v12.old"));
    // 2 after the last message: back to the counts and the main menu.
    ASSERT_TRUE(waitFor(Status_MailboxMessageMenu));
    ASSERT_TRUE(caller->sendDigits("2"));
    ASSERT_TRUE(waitFor(Status_MailboxMainMenu));
    for (const char* marker : {"v13.new", "v14.new", "v15.new"})
        EXPECT_TRUE(QFile::exists(m_box + marker)) << marker;

    // 3: the greeting menu; 2 records a new greeting; 3 at its options keeps it.
    ASSERT_TRUE(caller->sendDigits("3"));
    ASSERT_TRUE(waitFor(Status_MailboxGreetingMenu));
    ASSERT_TRUE(caller->sendDigits("2"));
    speakAndEnd(caller, Status_MailboxGreetingRecording);
    ASSERT_TRUE(waitFor(Status_MailboxGreetingOptions));
    ASSERT_TRUE(caller->sendDigits("3"));
    ASSERT_TRUE(waitFor(Status_MailboxGreetingSaved));
    ASSERT_TRUE(waitFor(Status_MailboxMainMenu));
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    const Recordset queued = G().databases.voice->query("SELECT * FROM FilesToCopy");
    ASSERT_EQ(queued.count(), 1);
    EXPECT_EQ(queued.text(0, "WhatAction"), "move");
    EXPECT_TRUE(queued.text(0, "Destination").endsWith("\\uservox\\grt100.wav"));
    const QString work = queued.text(0, "Source");
    EXPECT_TRUE(work.endsWith("\\temp\\11temp.wav")) << work.toStdString();
    EXPECT_GE(WaveSeconds(QString(work).replace('\\', '/')), 2);
}

TEST_F(MailboxCallTest, WrongPasswordAndUnknownMailboxTakeTheirOutcomes) {
    ASSERT_TRUE(MailboxTable(*G().databases.voice, G().folders).setPassword("100", "4321"));
    doc().Variables.append(ScriptVariable{"Box", QString(), 2});
    const int ask = add(1, AskCheckMailbox);
    test::SettingAt(action(ask), 2) = "Box";
    const int password = add(outcome(ask, 1100), AskCheckPassword);
    test::SettingAt(action(password), 2) = "fixed";
    test::SettingAt(action(password), 3) = "100";
    CreateDelay(doc(), outcome(ask, 1101), "7");
    CreateDelay(doc(), outcome(password, 1201), "9");

    tapi::FarEndCall* caller = startAndRing();
    ASSERT_TRUE(waitFor(Status_AskMailbox));
    ASSERT_TRUE(caller->sendDigits("100#"));
    ASSERT_TRUE(waitFor(Status_AskPassword));
    // A password typed into the SQL would match every row: it is compared with the hash only.
    ASSERT_TRUE(caller->sendDigits("4320"));
    ASSERT_TRUE(waitFor(Status_Delay));
    EXPECT_EQ(m_line->events().GetVariableValue("Box"), "100");
    EXPECT_EQ(test::SettingAt(action(doc().tree().tag(m_line->callData().CurrentActionKey)), 1), "9");
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    caller = exchange().line(1)->ring("0123");
    ASSERT_TRUE(waitFor(Status_AskMailbox));
    ASSERT_TRUE(caller->sendDigits("999"));
    ASSERT_TRUE(waitFor(Status_Delay));
    EXPECT_EQ(test::SettingAt(action(doc().tree().tag(m_line->callData().CurrentActionKey)), 1), "7");
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall));
}

} // namespace

namespace {

TEST_F(MailboxCallTest, AMailboxNumberThatIsNotDigitsOnlyIsRefusedBeforeAnyPathOrQuery) {
    doc().Variables.append(ScriptVariable{"Box", QString(), 1});
    const int set = add(1, ActionCode::SetVariableValue);
    test::SettingAt(action(set), 2) = "Box";
    const int leave = addLeaveMessage(set, "no", "no", "no");
    test::SettingAt(action(leave), 3) = "variable";
    test::SettingAt(action(leave), 4) = "Box";
    CreateDelay(doc(), outcome(leave, 800), "7");
    for (const char* number : {"..\\..\\uservox", "100' OR '1'='1", "10a"}) {
        test::SettingAt(action(set), 1) = number;
        tapi::FarEndCall* caller = startAndRing();
        ASSERT_TRUE(waitFor(Status_Delay)) << number;
        caller->hangUp();
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
        m_line->line()->Connect_Disconnect();
        ASSERT_TRUE(Clock::advanceUntil([&] { return status() <= 0; }, 5000));
    }
    EXPECT_EQ(QDir(G().folders.messages()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(QDir(G().folders.root() + "messages/box..").exists());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM msgwaiting"), 0);
}

} // namespace
