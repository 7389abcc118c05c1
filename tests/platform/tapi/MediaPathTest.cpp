#include "TapiFixture.h"

#include "platform/media/WaveFile.h"

#include <QDir>
#include <cmath>

using namespace calvora;
using namespace calvora::tapi;

namespace calvora::test {

namespace {

// Touch tones as plain sine pairs, made here rather than by the line's own generator.
std::vector<int16_t> SinePairDigits(const QString& keys) {
    // A key's index picks row i / 4 and column i % 4; for example '5' is index 5, giving 770 Hz
    // and 1336 Hz, and '#' is index 14, giving 941 Hz and 1477 Hz.
    const QString pad = "123A456B789C*0#D";
    const int rows[] = {697, 770, 852, 941};
    const int cols[] = {1209, 1336, 1477, 1633};
    // 1600 samples is 200 ms of leading silence at 8000 Hz; each key then adds 120 ms of tone and
    // 120 ms of silence.
    std::vector<int16_t> s(1600, 0);
    for (QChar k : keys) {
        const int i = int(pad.indexOf(k));
        for (int n = 0; n < 960; ++n) { // 120 ms of tone
            const double t = n / 8000.0;
            s.push_back(int16_t(
                6000 * (std::sin(2 * M_PI * rows[i / 4] * t) + std::sin(2 * M_PI * cols[i % 4] * t))));
        }
        s.insert(s.end(), 960, 0);
    }
    return s;
}

// A rising chirp at amplitude 8000 rather than a steady tone, so matching the whole run in
// captured audio shows the samples arrived unchanged.
std::vector<int16_t> Sweep(int samples) {
    std::vector<int16_t> s;
    for (int n = 0; n < samples; ++n)
        s.push_back(int16_t(8000 * std::sin(2 * M_PI * (300 + n / 20.0) * n / 8000.0)));
    return s;
}

// Where `part` starts inside `whole`, or -1.
qsizetype Find(const std::vector<int16_t>& whole, const std::vector<int16_t>& part) {
    // std::search needs every sample to be equal, so any change of gain or timing makes the result
    // -1; an empty part is found at 0.
    auto it = std::search(whole.begin(), whole.end(), part.begin(), part.end());
    return it == whole.end() ? -1 : it - whole.begin();
}

} // namespace

class MediaPathTest : public TapiTest {
protected:
    void SetUp() override {
        TapiTest::SetUp();
        session = std::make_unique<LineSession>(1);
        caller = exchange().line(1)->ring("5551234");
        run(0);
        ASSERT_EQ(session->call->Answer(), S_OK);
        run(0);
        session->take();
    }
    QString writeWave(const QString& name, const std::vector<int16_t>& samples) {
        const QString path = home() + name;
        EXPECT_TRUE(media::WriteLineWave(path, samples));
        return path;
    }
    QStringList digitEvents() {
        QStringList d;
        for (const QString& e : session->take())
            if (e.startsWith("digit"))
                d << e;
        return d;
    }

    std::unique_ptr<LineSession> session;
    FarEndCall* caller = nullptr;
};

TEST_F(MediaPathTest, DigitsOfAnIndependentGeneratorAreDetectedOnTheLine) {
    // Detection is switched on before the audio plays; the six keys take 200 ms plus 6 × 240 ms,
    // which is 1640 ms and fits within 3000.
    ASSERT_EQ(session->call->DetectDigits(LINEDIGITMODE_DTMF), S_OK);
    ASSERT_TRUE(caller->play(writeWave("keys.wav", SinePairDigits("159#*0"))));
    run(3000);
    EXPECT_EQ(digitEvents(), QStringList({"digit 1", "digit 5", "digit 9", "digit #", "digit *", "digit 0"}));
}

TEST_F(MediaPathTest, DigitsTravelAsAudioBothWays) {
    session->call->DetectDigits(LINEDIGITMODE_DTMF);
    ASSERT_TRUE(caller->sendDigits("0*7"));
    QString sent;
    // The signal is connected after sendDigits but before run, and it still fires because the
    // digits go out while the loop runs.
    QObject::connect(caller, &FarEndCall::digitsSent, [&](const QString& d) { sent = d; });
    run(2000);
    EXPECT_EQ(sent, "0*7");
    EXPECT_EQ(digitEvents(), QStringList({"digit 0", "digit *", "digit 7"}));

    ASSERT_EQ(session->call->GenerateDigits("42#", LINEDIGITMODE_DTMF), S_OK);
    run(2000);
    // receivedDigits accumulates over the whole call, so later generated digits are appended to
    // 42#.
    EXPECT_EQ(caller->receivedDigits(), "42#");
    EXPECT_TRUE(session->take().contains(QStringLiteral("generated %1").arg(GT_SUCCESS)));

    // After long silences: one key twice in a row, and once more.
    ASSERT_EQ(session->call->GenerateDigits("44", LINEDIGITMODE_DTMF), S_OK);
    run(2000);
    ASSERT_EQ(session->call->GenerateDigits("4", LINEDIGITMODE_DTMF), S_OK);
    run(2000);
    EXPECT_EQ(caller->receivedDigits(), "42#444");
}

TEST_F(MediaPathTest, PromptPlayedByTheLineArrivesIntact) {
    const std::vector<int16_t> prompt = Sweep(8000);
    // heardAudio is only checked when keeping audio is on; the 8000-sample prompt lasts 1 s,
    // inside the 1500 ms run.
    caller->setKeepAudio(true);
    TerminalPtr play =
        session->call->RequestTerminal(kFilePlaybackTerminalClass, TAPIMEDIATYPE_AUDIO, TD_CAPTURE);
    ASSERT_TRUE(play);
    play->setPlayList({writeWave("prompt.wav", prompt)});
    ASSERT_EQ(session->call->SelectTerminalOnCall(play), S_OK);
    ASSERT_EQ(play->Start(), S_OK);
    run(1500);
    EXPECT_EQ(
        session->take(),
        QStringList(
            {QString("terminal %1 state 1 cause 0").arg(kFilePlaybackTerminalClass),
             QString("terminal %1 state 0 cause %2").arg(kFilePlaybackTerminalClass).arg(FTEC_END_OF_FILE)}));
    const QVector<int16_t>& heard = caller->heardAudio();
    EXPECT_GE(Find(std::vector<int16_t>(heard.begin(), heard.end()), prompt), 0);

    // A missing file is refused at the start.
    play->setPlayList({home() + "missing.wav"});
    // Start checks the file, so a missing one fails here rather than with a later event.
    EXPECT_EQ(play->Start(), TAPI_E_FILE);
}

TEST_F(MediaPathTest, RecordingTerminalWritesWhatTheFarEndPlaysAndStopsAtHangUp) {
    const std::vector<int16_t> message = Sweep(4000);
    TerminalPtr rec =
        session->call->RequestTerminal(kFileRecordingTerminalClass, TAPIMEDIATYPE_MULTITRACK, TD_RENDER);
    ASSERT_TRUE(rec);
    const QString target = home() + "rec.wav";
    rec->setFileName(target);
    session->call->SelectTerminalOnCall(rec);
    ASSERT_EQ(rec->Start(), S_OK);
    // Recording starts 200 ms before the far end plays its 0.5 s message, so the whole message
    // lies inside the file.
    run(200);
    caller->play(writeWave("message.wav", message));
    run(1000);
    caller->hangUp();
    run(0);
    const QStringList e = session->take();
    // The hang-up yields three events, and the recording terminal stops with cause 0 after the
    // call's disconnected state.
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[1], QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_NORMAL));
    EXPECT_EQ(e[2], QString("terminal %1 state 0 cause 0").arg(kFileRecordingTerminalClass));
    std::vector<int16_t> recorded;
    ASSERT_TRUE(media::ReadLineAudio(target, recorded));
    EXPECT_GE(Find(recorded, message), 0);
}

TEST_F(MediaPathTest, SilenceOfTheGivenLengthIsReportedAsAToneEvent) {
    ASSERT_EQ(session->call->DetectTonesByCollection({DetectTone{1, 5000, 0}}), S_OK);
    caller->play(writeWave("talk.wav", Sweep(16000)));
    run(6500);
    // Two seconds of talk plus 5000 ms of silence ends at 7 s, which lies between this check at
    // 6.5 s and the next at 7.1 s.
    EXPECT_TRUE(session->take().isEmpty()) << "two seconds of talk and 4.5 of silence";
    run(600);
    EXPECT_EQ(session->take(), QStringList({"tone 1"}));
    // An empty collection switches detection off, so ten more seconds of silence bring no further
    // tone event.
    ASSERT_EQ(session->call->DetectTonesByCollection({}), S_OK);
    run(10000);
    EXPECT_TRUE(session->take().isEmpty());
}

} // namespace calvora::test
