/*
 * Drives a window's line through whole calls on the simulated TAPI device under the virtual clock.
 * A far-end call rings, is answered, plays and records audio, sends and hears keys, and hangs up.
 * Each test then reads what reached the far end, the events given to the interpreter runtime, the
 * coordination rows and the files left in the program folder. The LineTest fixture supplies
 * line(), simulated(), runtime(), view(), window, answeredCall, writeWave, Sweep and run, where
 * run(n) lets n milliseconds of clock pass. runtime().take() hands over the events gathered so
 * far, so each check sees only what came after the previous one.
 */
#include "LineFixture.h"
#include "support/FullDisk.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "support/SyncCounter.h"

#include "platform/media/Resampler.h"
#include "platform/media/WaveFile.h"
#include "platform/settings/Settings.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/tapi/LineMediaEngine.h"
#include "telephony/AnswerSchedule.h"
#include "telephony/LineSlots.h"
#include "telephony/SpokenText.h"

#include <QtEndian>

using namespace calvora;
using namespace calvora::test;

namespace {

// Where `part` starts inside `whole`, or -1.
qsizetype Find(const QVector<int16_t>& whole, const std::vector<int16_t>& part) {
    // std::search looks for an exact run of the part's samples, so any change to a sample between
    // file and far end makes it fail.
    auto it = std::search(whole.begin(), whole.end(), part.begin(), part.end());
    return it == whole.end() ? -1 : it - whole.begin();
}

int NonSilentSamples(const QVector<int16_t>& audio) {
    // Samples louder than 500 in magnitude count as sound. At 8 kHz, 8000 of them make about a
    // second of audible signal.
    return int(std::count_if(audio.begin(), audio.end(), [](int16_t s) { return std::abs(s) > 500; }));
}

} // namespace

class LineCallTest : public LineTest {};

TEST_F(LineCallTest, AnIncomingCallRingsIsAnsweredAndHangsUp) {
    startLine();
    tapi::FarEndCall* caller = simulated().ring("5551234", "Ann Lee");
    // Ten milliseconds is enough for the offer and the hub event, after which one ring is
    // reported.
    run(10);
    EXPECT_FALSE(line().gJustMonitor()) << "the hub event shows the line owns the call";
    EXPECT_EQ(runtime().take(), QStringList({"ring"}));
    EXPECT_TRUE(line().hasCall());
    EXPECT_EQ(line().TapicallerID(), "5551234");
    // After six more seconds unanswered, exactly one further ring has been reported.
    run(6000);
    EXPECT_EQ(runtime().take(), QStringList({"ring"}));

    line().TapiAnswer();
    run(10);
    EXPECT_EQ(runtime().take(), QStringList({"connect"}));
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Connected);
    // Answering writes this window's off_hook row, which stops other windows starting TAPI.
    EXPECT_EQ(rows("off_hook"), 1);
    EXPECT_EQ(window->run.WaveOutDeviceId, 1);

    caller->hangUp();
    run(10);
    EXPECT_EQ(runtime().take(), QStringList({"hangup"}));
    EXPECT_FALSE(line().hasCall());
    EXPECT_EQ(rows("off_hook"), 1) << "the interpreter's hang-up handling removes the row";
}

TEST_F(LineCallTest, APromptPlayedByTheLineArrivesAtTheFarEnd) {
    tapi::FarEndCall* caller = answeredCall();
    // One second of sweep at the line's 8 kHz rate.
    const std::vector<int16_t> prompt = Sweep(8000);
    ASSERT_TRUE(line().Tapiplaywavestart(writeWave("prompt.wav", prompt), 0, 0));
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("played"); }, 5000));
    EXPECT_GE(Find(caller->heardAudio(), prompt), 0) << "the samples arrive unchanged";
    // The copy is named after the form index and a counter: "templayIndex 1" plus 0 for this
    // prompt, then 1 for the next.
    EXPECT_TRUE(QFile::exists(home() + "temp/templayIndex 10.wav")) << "the line plays a copy with a lead-in";
    EXPECT_EQ(runtime().take(), QStringList({"played"}));

    ASSERT_TRUE(line().Tapiplaywavestart(home() + "prompt.wav", 0, 0));
    EXPECT_TRUE(QFile::exists(home() + "temp/templayIndex 11.wav")) << "the next copy takes the next number";
}

// The copy with its lead-in is made between the answer and the greeting, and between a key and
// the prompt it calls: it costs no sync. A disk with room for only part of it plays the prompt
// whole, without its lead-in, and keeps no half copy.
TEST_F(LineCallTest, APromptsCopyCostsNoSyncAndNeverPlaysHalf) {
    tapi::FarEndCall* caller = answeredCall();
    const std::vector<int16_t> prompt = Sweep(8000);
    const QString greeting = writeWave("greeting.wav", prompt);
    // SyncCalls counts disk syncs, and making the first copy must add none.
    const long syncs = SyncCalls();
    ASSERT_TRUE(line().Tapiplaywavestart(greeting, 0, 0));
    EXPECT_EQ(SyncCalls(), syncs);
    EXPECT_TRUE(QFile::exists(home() + "temp/templayIndex 10.wav"));
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("played"); }, 5000));
    runtime().take();

    // The temp folder is put on a small file system that is filled only when fill is called, so
    // the copy made above had room.
    FullDisk partial(G().folders.temp(), 64, FullDisk::Fill::Later);
    if (!partial.error().isEmpty())
        GTEST_SKIP() << partial.error().toStdString();
    partial.fill(8192);
    // Only audio heard after this point is searched, so the first prompt's samples cannot pass the
    // check.
    const qsizetype heard = caller->heardAudio().size();
    ASSERT_TRUE(line().Tapiplaywavestart(greeting, 0, 0));
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("played"); }, 5000));
    EXPECT_GE(Find(caller->heardAudio().mid(heard), prompt), 0) << "the whole prompt is heard";
    // No file numbered 11 remains, so the partly written copy was removed.
    EXPECT_FALSE(QFile::exists(home() + "temp/templayIndex 11.wav"));
}

TEST_F(LineCallTest, PromptChecksRefuseWithoutTouchingTheCall) {
    // Refused with no call at all.
    EXPECT_FALSE(line().Tapiplaywavestart(writeWave("p.wav", Sweep(800)), 0, 0)) << "no call";
    // With a call, the refusals are: an empty path, a missing file, a wave-out device of -1, and a
    // recording under the same device. A second of running then shows that none of them queued an
    // event.
    answeredCall();
    EXPECT_FALSE(line().Tapiplaywavestart("", 0, 0));
    EXPECT_FALSE(line().Tapiplaywavestart(home() + "missing.wav", 0, 0));
    window->run.WaveOutDeviceId = -1;
    EXPECT_FALSE(line().Tapiplaywavestart(home() + "p.wav", 0, 0));
    EXPECT_FALSE(line().TapiRecordWaveStart(home() + "m.wav", 10, media::CommittedFile::Replace::No));
    run(1000);
    EXPECT_TRUE(runtime().events.isEmpty());
}

// A prompt or a beep that does not start (here the caller hung up, which the line has not heard yet)
// is refused: nothing may wait for the end of a playback that never began.
TEST_F(LineCallTest, APlaybackThatDoesNotStartIsRefused) {
    const QString prompt = writeWave("p.wav", Sweep(800));
    tapi::FarEndCall* caller = answeredCall();
    // The far end hangs up but no clock runs, so the line still holds the call when the prompt is
    // asked for.
    caller->hangUp();
    EXPECT_FALSE(line().Tapiplaywavestart(prompt, 0, 0));
    run(1000);
    // Only the hang-up reaches the interpreter, with no played event for the refused prompt.
    EXPECT_EQ(runtime().take(), QStringList({"hangup"}));

    // A second call shows the same refusal for a recording, which starts with the beep.
    caller = simulated().ring("5551234", "Ann Lee");
    run(10);
    line().TapiAnswer();
    run(10);
    EXPECT_EQ(runtime().take(), QStringList({"ring", "connect"}));
    caller->hangUp();
    EXPECT_FALSE(line().TapiRecordWaveStart(home() + "m.wav", 10, media::CommittedFile::Replace::No))
        << "the beep";
    run(1000);
    EXPECT_EQ(runtime().take(), QStringList({"hangup"}));
}

TEST_F(LineCallTest, FarEndKeysReachTheInterpreterAndEndTheWaitAfterAPrompt) {
    tapi::FarEndCall* caller = answeredCall();
    ASSERT_TRUE(line().Tapiplaywavestart(writeWave("menu.wav", Sweep(16000)), 1, 5));
    // At 200 ms the 16000-sample prompt, two seconds long, is still playing when the keys arrive.
    run(200);
    ASSERT_TRUE(caller->sendDigits("1#"));
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("played"); }, 5000));
    EXPECT_EQ(runtime().take(), QStringList({"digit 1", "digit #", "played"}))
        << "a key cancels the wait: the prompt's end is reported at once";
    // The session's event filter keeps the digit event bit set.
    EXPECT_EQ(line().gobjTapi()->EventFilter() & tapi::TE_DIGITEVENT, tapi::TE_DIGITEVENT);

    // Detection stays on after the entry ended.
    line().TapiDisableDetectDigits();
    // Keys pressed after TapiDisableDetectDigits are still delivered to the interpreter.
    ASSERT_TRUE(caller->sendDigits("7"));
    run(1000);
    EXPECT_EQ(runtime().take(), QStringList({"digit 7"}));
}

TEST_F(LineCallTest, TheEndOfAPromptIsReportedWhenItEndsWhateverItsWait) {
    answeredCall();
    // The wait after a prompt belongs to the interpreter: the line reports the end at once.
    ASSERT_TRUE(line().Tapiplaywavestart(writeWave("short.wav", Sweep(800)), 0, 3));
    // The 800-sample prompt lasts a tenth of a second. Its played event is in the list by 1.5 s,
    // well inside the 3 given with the prompt.
    run(1500);
    EXPECT_EQ(runtime().take(), QStringList({"played"}));
}

TEST_F(LineCallTest, DigitsGeneratedByTheLineAreHeardWithTheirPauses) {
    tapi::FarEndCall* caller = answeredCall();
    // Each comma is a pause. After one second only 1 and 2 have arrived, 3 follows the two pauses
    // within the next two seconds, and sent comes only after the last digit.
    line().TapiGenerateDigits("12,,3");
    run(1000);
    EXPECT_EQ(caller->receivedDigits(), "12");
    EXPECT_TRUE(runtime().events.isEmpty());
    run(2000);
    EXPECT_EQ(caller->receivedDigits(), "123");
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("sent"); }, 2000));
    EXPECT_EQ(runtime().take(), QStringList({"sent"}));

    // A lone comma still delays sent: there is nothing at 900 ms and the event arrives by 1100 ms,
    // so one pause lasts about a second.
    line().TapiGenerateDigits(",");
    run(900);
    EXPECT_TRUE(runtime().events.isEmpty());
    run(200);
    EXPECT_EQ(runtime().take(), QStringList({"sent"}));
}

TEST_F(LineCallTest, ARecordingFollowsTheBeepAndHoldsWhatTheCallerSaid) {
    // The beep is read from sysvox under the test home.
    writeWave("sysvox/beep.wav", Sweep(1600));
    tapi::FarEndCall* caller = answeredCall();
    // The target is named with .avi, but the recording is read back below from the .wav of the
    // same name.
    const QString target = home() + "messages/box100/v1.avi";
    QDir().mkpath(home() + "messages/box100");
    ASSERT_TRUE(line().TapiRecordWaveStart(target, 10, media::CommittedFile::Replace::No));
    run(400);
    ASSERT_TRUE(caller->play(writeWave("said.wav", Sweep(16000))));
    run(3000);
    line().TapiRecordWaveStop();
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("recorded"); }, 2000));
    const QVector<int16_t> beepHeard = caller->heardAudio();
    EXPECT_GT(NonSilentSamples(beepHeard), 1000) << "the caller heard the beep";
    std::vector<int16_t> recorded;
    ASSERT_TRUE(media::ReadLineAudio(home() + "messages/box100/v1.wav", recorded));
    // The caller played 16000 samples, and the recording ran about 3.4 s after the beep, or 27200
    // samples, so its length lies between 16000 and 30000.
    EXPECT_GE(recorded.size(), 16000u);
    EXPECT_LE(recorded.size(), 30000u);
}

// A new recording takes its reserved name only while nothing stands there: a file put at that name
// during the recording stays as it was, and the recording is told lost. A recording made again
// replaces its own file.
TEST_F(LineCallTest, ANewRecordingReplacesNothingPutAtItsNameAndARecordingMadeAgainReplacesItsOwn) {
    writeWave("sysvox/beep.wav", Sweep(1600));
    const QString target = home() + "messages/box100/v1.wav";
    QDir().mkpath(home() + "messages/box100");
    const struct {
        const char* what;
        media::CommittedFile::Replace replace;
        QString event;
        bool replaced;
    } cases[] = {
        {"a new message", media::CommittedFile::Replace::No, "recording lost", false},
        {"a message recorded again", media::CommittedFile::Replace::Yes, "recorded", true},
    };
    tapi::FarEndCall* caller = answeredCall();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file at the target and an empty event list.
        QFile::remove(target);
        runtime().take();
        ASSERT_TRUE(line().TapiRecordWaveStart(target, 10, c.replace));
        run(400);
        ASSERT_TRUE(caller->play(writeWave("said.wav", Sweep(16000))));
        run(1000);
        // Written one second into the recording, at the very name the recording will commit to.
        writeFile(target, "put there meanwhile");
        run(2000);
        line().TapiRecordWaveStop();
        EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains(c.event); }, 2000))
            << runtime().events.join(", ").toStdString();
        // The written text is still there exactly when the case expects no replacement.
        EXPECT_EQ(readFile(target) == "put there meanwhile", !c.replaced);
    }
}

TEST_F(LineCallTest, ARingBeforeTheHubEventIsNotReported) {
    startLine();
    tapi::Tapi* session = line().gobjTapi();
    // Clearing TE_CALLHUB from the session's filter removes the event the line needs to claim the
    // call.
    session->setEventFilter(session->EventFilter() & ~tapi::TE_CALLHUB);
    simulated().ring("5551234");
    // Thirteen seconds of ringing leave the line only monitoring, with nothing reported.
    run(13000);
    EXPECT_TRUE(line().gJustMonitor());
    EXPECT_TRUE(runtime().events.isEmpty()) << "without the hub event the line cannot know it owns the call";
}

TEST_F(LineCallTest, ACallAnotherApplicationOwnsIsOnlyMonitored) {
    // The simulated device marks calls as owned by another application before the line starts.
    simulated().setForeignOwner(true);
    startLine();
    simulated().ring("5551234");
    run(7000);
    EXPECT_EQ(view().callerIdText, "In Use by other Application");
    EXPECT_TRUE(runtime().events.isEmpty());
}

TEST_F(LineCallTest, AScheduleForAnotherWeekdayKeepsTheCallRinging) {
    // The virtual clock starts on a Monday; the window is for Tuesday.
    window->doc.AnswerSchedule = {{3, "00:00", "23:59"}};
    startLine();
    tapi::FarEndCall* caller = simulated().ring("5551234");
    run(10);
    line().TapiAnswer();
    run(6000);
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Ringing);
    EXPECT_EQ(line().currentCall()->CallState(), tapi::CS_OFFERING);
    EXPECT_EQ(rows("off_hook"), 1) << "the line is marked off hook before the schedule test";
    // The refused answer leaves the call offered, so two rings arrive in six seconds.
    EXPECT_EQ(runtime().take(), QStringList({"ring", "ring"}));

    // A Monday window from 08:00 to 09:00 answers, so the virtual clock starts inside it.
    window->doc.AnswerSchedule = {{2, "08:00", "09:00"}};
    line().TapiAnswer();
    run(10);
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Connected);
}

TEST(AnswerScheduleTest, WindowsIncludeBothEndsToTheMinute) {
    const QDate monday(2026, 3, 2);
    const QList<AnswerScheduleEntry> office = {{2, "09:00", "17:00"}};
    // An empty schedule answers. 17:00 covers the whole minute up to 17:00:59, but 17:01 does not
    // answer. A range from 22:00 to 06:00 does not answer at 23:00. One matching entry among
    // several is enough, and an entry whose start does not parse answers at 20:00.
    const struct {
        QList<AnswerScheduleEntry> schedule;
        QTime at;
        bool answers;
    } cases[] = {
        {{}, QTime(3, 0), true},
        {office, QTime(17, 0, 59), true},
        {office, QTime(17, 1), false},
        {office, QTime(8, 59, 59), false},
        {office, QTime(9, 0), true},
        {{{2, "22:00", "06:00"}}, QTime(23, 0), false},
        {{{3, "09:00", "17:00"}, {2, "12:00", "13:00"}}, QTime(12, 30), true},
        {{{2, "soon", "17:00"}}, QTime(20, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScheduleAllowsAnswer(c.schedule, QDateTime(monday, c.at)), c.answers)
            << c.at.toString().toStdString();
}

TEST_F(LineCallTest, ASecondOfferedCallIsRejected) {
    startLine();
    tapi::FarEndCall* first = simulated().ring("5551234");
    run(10);
    // The second call is ended at once while the first is still offered.
    tapi::FarEndCall* second = simulated().ring("5559999");
    run(10);
    EXPECT_EQ(second->state(), tapi::FarEndCall::State::Ended);
    // The current call is still the first one, 5551234.
    EXPECT_EQ(line().currentCall()->CallInfoString(tapi::CIS_CALLERIDNUMBER), "5551234");
    line().TapiAnswer();
    run(10);
    EXPECT_EQ(first->state(), tapi::FarEndCall::State::Connected);
    const QStringList events = runtime().take();
    EXPECT_EQ(events.last(), "connect");
    EXPECT_FALSE(events.contains("hangup")) << "the refused call's end is not the line's call";
}

TEST_F(LineCallTest, AStopDuringALiveCallDisconnectsIt) {
    tapi::FarEndCall* caller = answeredCall();
    bool byLine = false;
    // ended's argument tells whether the line, rather than the far end, ended the call.
    QObject::connect(caller, &tapi::FarEndCall::ended, [&](bool b) { byLine = b; });
    line().Connect_Disconnect();
    run(10);
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Ended);
    EXPECT_TRUE(byLine);
    // The off_hook row goes too, unlike a far-end hang-up, after which the row stays for the
    // interpreter to remove.
    EXPECT_EQ(rows("off_hook"), 0);
    EXPECT_EQ(view().statusText, "Status: Not Active");
    // No call is left on the simulated device.
    EXPECT_TRUE(simulated().calls().isEmpty()) << "the device is free for the next start";
}

TEST_F(LineCallTest, TheDisconnectOfTheLineEndsTheCall) {
    tapi::FarEndCall* caller = answeredCall();
    // The line's own disconnect reaches the interpreter as a hangup, just like a far-end hang-up.
    line().TapiDisconnect(0);
    run(10);
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Ended);
    EXPECT_EQ(runtime().take(), QStringList({"hangup"}));
}

TEST_F(LineCallTest, TheCallerIsNamedFromThePhoneBook) {
    // The rows cover a full name with a padded company, a row matched only by its fax number with
    // no first name, and a row with no name at all.
    G().databases.voice->exec(
        "INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES('Ann','Lee',' Acme ','5551234','')");
    G().databases.voice->exec(
        "INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,'Roe','','','5557777')");
    G().databases.voice->exec(
        "INSERT INTO phone_book(fname,sname,cname,phone,fax) VALUES(NULL,NULL,'','5558888','')");
    const struct {
        const char *number, *providerName, *name, *company;
    } cases[] = {
        {"5551234", "Someone", "Ann Lee", "Acme"},
        {"5557777", "Someone", " Roe", ""},
        {"5558888", "Someone", "Someone", ""},
        {"5550000", "Jo\nSmith", "Jo@Smith", ""},
        {"O'Brien", "Pat", "Pat", ""},
    };
    startLine();
    for (const auto& c : cases) {
        tapi::FarEndCall* caller = simulated().ring(c.number, c.providerName);
        run(10);
        // The window's cCallerID is filled in from the line before the name and company are read.
        window->run.cCallerID = line().TapicallerID();
        EXPECT_EQ(window->run.cCallerID, c.number);
        EXPECT_EQ(line().TapiCallerName(), c.name) << c.number;
        EXPECT_EQ(line().TapiCallerCompany(), c.company) << c.number;
        EXPECT_EQ(line().TapiCalledID(), "") << "a modem line has no called number";
        caller->hangUp();
        run(10);
    }
    // With externalCidSource 0 and 204 stored as externalcid1, the line reports no caller number
    // and 204 as the called number.
    G().calls.externalCidSource = 0;
    test::SaveAppSetting("settings", "externalcid1", "204");
    EXPECT_EQ(line().TapicallerID(), "");
    EXPECT_EQ(line().TapiCalledID(), "204");
}

TEST_F(LineCallTest, TextToSpeechIsHeardAtTheFarEnd) {
    tapi::FarEndCall* caller = answeredCall();
    runtime().variables["CallerName"] = "Ann Lee";
    const qsizetype before = caller->heardAudio().size();
    // ~CallerName~ is filled from the runtime variables, so the engine speaks "Hello Ann Lee".
    ASSERT_TRUE(line().TapiSpeakStart({"Hello ~CallerName~", 0, 0, 100}, 0));
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("played"); }, 10000));
    const QVector<int16_t> prompt = caller->heardAudio().mid(before);
    const int heard = NonSilentSamples(prompt);
    EXPECT_GT(heard, 2000) << "about a second of speech";
    // The prompt plays as it is spoken, whole, after the quarter second of silence every prompt
    // starts with.
    std::vector<float> spoken;
    speech::SpeechEngine& engine = speech::SpeechEngine::instance();
    ASSERT_TRUE(engine.synthesize({"Hello Ann Lee", 0, 0, 100}, spoken));
    // The engine's own rendering, resampled to 8 kHz and turned into 16-bit samples, is what the
    // caller should hear.
    const std::vector<int16_t> expected = media::ToInt16(media::Resample(spoken, engine.nativeRate(), 8000));
    // The heard sound must match that rendering within a twentieth, or 5 percent, of its
    // non-silent count.
    EXPECT_NEAR(heard, NonSilentSamples(QVector<int16_t>(expected.begin(), expected.end())), heard / 20);
    // The first 2000 samples, a quarter second at 8 kHz, are silent.
    EXPECT_EQ(NonSilentSamples(prompt.first(2000)), 0);

    // The rendering stays in the program folder as the caller heard it, without the lead-in, as an
    // 8 kHz 16-bit mono wave.
    const QString rendering = home() + "temp/tempTTSIndex 1.wav";
    const QByteArray header = readFile(rendering).left(44);
    ASSERT_EQ(header.size(), 44);
    // In a standard 44-byte WAVE header, offsets 22, 24 and 34 hold the channel count, the sample
    // rate and the bits per sample.
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 22), 1);
    EXPECT_EQ(qFromLittleEndian<quint32>(header.constData() + 24), 8000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(header.constData() + 34), 16);
    std::vector<int16_t> kept;
    ASSERT_TRUE(media::ReadLineAudio(rendering, kept));
    // The kept file matches what was heard within 2 percent.
    EXPECT_NEAR(NonSilentSamples(QVector<int16_t>(kept.begin(), kept.end())), heard, heard / 50);
}

TEST(SpokenTextTest, TokensSpellingAndEmptyText) {
    // Tokens are replaced case-sensitively here, which is why the lower-case token passes through
    // unchanged.
    const auto expand = [](const QString& t) { return QString(t).replace("~CallerName~", ""); };
    // Expanded text is trimmed, so "Hello " becomes "Hello", and text that ends up empty becomes a
    // fixed sentence. Each character of the first SPELL section is followed by a comma and a
    // space; later sections and an unclosed tag stay as written.
    const struct {
        const char *text, *spoken;
    } cases[] = {
        {"Hello ~CallerName~", "Hello"},
        {"~CallerName~", "I have got nothing to say."},
        {"Code <SPELL>AB12</SPELL> now", "Code A, B, 1, 2,  now"},
        {"<SPELL>x</SPELL> and <SPELL>y</SPELL>", "x,  and <SPELL>y</SPELL>"},
        {"ends <SPELL>AB</SPELL>", "ends A, B,"},
        {"open <SPELL>AB", "open <SPELL>AB"},
        {"~callername~", "~callername~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpokenText(c.text, expand), c.spoken) << c.text;
}

TEST_F(LineCallTest, ATransferNobodyAnswersReturnsTheCallerAsNotAnswered) {
    tapi::FarEndCall* caller = answeredCall();
    // The window's TAPI 2 line, as its line slot holds it during a call.
    uint32_t app = 0, devices = 0, hLine = 0;
    // Both calls must return 0. The callback ignores every message.
    ASSERT_EQ(tapi::lineInitialize(
                  &app, 0, [](uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {}, "line test",
                  &devices),
              0);
    ASSERT_EQ(tapi::lineOpen(app, 0, &hLine, 0x20000, 0, 1, tapi::LINECALLPRIVILEGE_OWNER,
                             tapi::LINEMEDIAMODE_INTERACTIVEVOICE, nullptr),
              0);
    // Slot 1 is bound to the line, and its TransferResult is cleared so the outcome is read fresh.
    line().setLineSlotIndex(1);
    LineSlot& slot = *LineSlots(1);
    slot.TransferResult = 0;
    QString dialled;
    QObject::connect(&simulated(), &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall*, const QString& number) { dialled = number; });

    // The transfer asks for number 299 with 5 seconds more to answer.
    line().SetStatus(Status_SupervisedTransfer);
    line().TapiSetupTransfer("299", 5);
    // TransferCall is set only while the caller is held.
    ASSERT_NE(slot.TransferCall, 0u) << "the caller is on hold";
    // At 19 s nobody has answered 299, the status is still supervised transfer and no event has
    // come. By 21 s the transfer has given up, so the wait ends between those bounds.
    run(19000);
    EXPECT_EQ(dialled, "299");
    EXPECT_EQ(line().GetStatus(), Status_SupervisedTransfer);
    EXPECT_TRUE(runtime().events.isEmpty());
    run(2000);
    EXPECT_EQ(slot.TransferResult, TransferNotAnswered);
    EXPECT_EQ(line().GetStatus(), Status_TransferNoAnswer);
    // The caller is reconnected, which the interpreter sees as connect, and the far end stays
    // connected.
    EXPECT_EQ(runtime().take(), QStringList({"connect"}));
    EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Connected);
    // Closed here because this test opened them.
    tapi::lineClose(hLine);
    tapi::lineShutdown(app);
}

TEST_F(LineCallTest, AMessageCutShortByTheCallerIsTrimmedAndAppendedToTheOneBefore) {
    writeWave("sysvox/beep.wav", Sweep(800));
    // The bounded value the main window's load reads from "system"/"disconnectremove".
    G().calls.disconnectRemoveSeconds = 1;
    QDir().mkpath(home() + "messages/box100");
    writeWave("messages/box100/v0.wav", Sweep(16000));
    tapi::FarEndCall* caller = answeredCall();
    // Both names are given with .avi, and the joined audio is read from v0.wav.
    window->run.PreviousMessageFile = home() + "messages/box100/v0.avi";
    window->run.CurrentMessageFile = home() + "messages/box100/v1.avi";
    ASSERT_TRUE(
        line().TapiRecordWaveStart(window->run.CurrentMessageFile, 60, media::CommittedFile::Replace::No));
    run(300);
    ASSERT_TRUE(caller->play(writeWave("said.wav", Sweep(40000))));
    run(3000);
    window->run.HangupDuringRecording = true; // the interpreter's hang-up handling in a recording
    caller->hangUp();
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("recorded"); }, 2000));
    EXPECT_EQ(runtime().take(), QStringList({"hangup", "recorded"}));
    // The current name now points at the previous message, because the new audio went into it.
    EXPECT_EQ(window->run.CurrentMessageFile, window->run.PreviousMessageFile);
    std::vector<int16_t> joined;
    ASSERT_TRUE(media::ReadLineAudio(home() + "messages/box100/v0.wav", joined));
    // Two seconds before, about three recorded, one of them cut.
    EXPECT_GT(joined.size(), 16000u + 12000u);
    // At 8 kHz there are 16000 samples before and about 16000 kept after the cut, so the total
    // lies between 28000 and 36000.
    EXPECT_LT(joined.size(), 16000u + 20000u);
}

namespace {
// The line's media as a broken installation has it: every key detector it asks for is refused.
class DeafMediaEngine : public tapi::LineMediaEngine {
public:
    // Sets the error text when it is asked for and returns no detector.
    std::unique_ptr<tapi::DigitDetector> createDigitDetector(QString* error) override {
        if (error)
            *error =
                QStringLiteral("The fax and tone library cannot be used (libspandsp.so.2 has no function "
                               "dtmf_rx_init)");
        return nullptr;
    }
};
} // namespace

TEST_F(LineCallTest, ALineThatCannotHearKeysSaysSoOnceInItsStatusAndErrorLog) {
    DeafMediaEngine deaf;
    // The engine is installed globally. The Uninstall guard installs nullptr again even when an
    // ASSERT ends the test early.
    tapi::InstallMediaEngine(&deaf);
    struct Uninstall {
        ~Uninstall() { tapi::InstallMediaEngine(nullptr); }
    } uninstall;
    tapi::FarEndCall* caller = answeredCall();
    const QString menu = writeWave("menu.wav", Sweep(1600));
    // Two prompts, each with a key, show that the second failure adds nothing to the note or the
    // log.
    for (int prompt = 0; prompt < 2; ++prompt) {
        ASSERT_TRUE(line().Tapiplaywavestart(menu, 1, 1));
        ASSERT_TRUE(caller->sendDigits("1"));
        run(1000);
    }
    // No key reaches the interpreter.
    EXPECT_FALSE(runtime().take().contains("digit 1"));
    const QString said =
        "This line cannot hear the keys callers press: The fax and tone library cannot be used "
        "(libspandsp.so.2 has no function dtmf_rx_init)";
    // The note joins the line's own sentence with the detector's error.
    EXPECT_EQ(view().noteText, said);
    const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt"));
    EXPECT_EQ(log.count(said), 1) << log.toStdString();
}

// The line's work folder on a file system of its own that is full before the call begins: the
// caller still hears the prompt, a recording ends at once instead of running on into nothing, and
// the line says so once, in its status and its error log.
TEST_F(LineCallTest, OnADiskAlreadyFullThePromptPlaysAndTheLostRecordingIsToldOnce) {
    const test::FullDisk full(G().folders.temp());
    // Skipped where a full file system cannot be set up.
    if (!full.error().isEmpty())
        GTEST_SKIP() << full.error().toStdString();

    writeWave("sysvox/beep.wav", Sweep(1600));
    const QString greeting = writeWave("greeting.wav", Sweep(8000));
    tapi::FarEndCall* caller = answeredCall();
    ASSERT_TRUE(line().Tapiplaywavestart(greeting, 0, 5));
    EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("played"); }, 5000));
    // More than 4000 loud samples of the 8000-sample greeting reached the caller.
    EXPECT_GT(NonSilentSamples(caller->heardAudio()), 4000) << "the caller heard the greeting";
    runtime().take();

    QDir().mkpath(home() + "messages/box100");
    // Each recording reports recording lost soon after the beep and sets the note, but the log
    // below shows a single entry.
    for (int call = 0; call < 2; ++call) {
        ASSERT_TRUE(line().TapiRecordWaveStart(home() + "messages/box100/v1.wav", 30,
                                               media::CommittedFile::Replace::No));
        EXPECT_TRUE(Clock::advanceUntil([&] { return runtime().events.contains("recording lost"); }, 3000))
            << "the recording ends with the beep, not after 30 seconds";
        runtime().take();
        EXPECT_TRUE(view().noteText.startsWith("A recording could not be stored (cannot write ") &&
                    view().noteText.endsWith("Is the disk full?"))
            << view().noteText.toStdString();
    }
    const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrIndex 1.txt"));
    EXPECT_EQ(log.count("A recording could not be stored"), 1) << log.toStdString();
    // No file is left at the message name.
    EXPECT_FALSE(QFile::exists(home() + "messages/box100/v1.wav"));
}
