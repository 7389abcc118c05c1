#pragma once
// Mailbox 100 (message-waiting number 555, its greeting in place) on simulated line 1, with a caller
// who speaks a tone into recordings and presses keys.
#include "ExchangeLineFixture.h"
#include "platform/db/Database.h"
#include "script/ActionCodes.h"
#include "support/SettingPositions.h"
#include "support/WaveFixtures.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <cmath>

namespace calvora::test {

class MailboxCallTest : public ExchangeLineTest {
protected:
    void SetUp() override {
        ExchangeLineTest::SetUp();
        ASSERT_TRUE(G().databases.voice->exec("UPDATE userinfo SET msgwaiting='555' WHERE mailboxnr='100'"));
        ASSERT_TRUE(MessageStore::EnsureGreeting(G().folders, "100"));
        m_box = G().folders.messages() + "box100/";
        m_tone = home() + "/tone.wav";
        writeFile(m_tone, tone(3));
    }
    static QByteArray tone(int seconds) {
        std::vector<int16_t> samples(size_t(8000 * seconds));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / 8000));
        return PcmWaveBytes(8000, 16, 1, Int16Bytes(samples));
    }
    int addLeaveMessage(int anchor, const QString& greeting, const QString& options,
                        const QString& concatenate) {
        const int leave = add(anchor, ActionCode::LeaveMessage);
        test::SettingAt(action(leave), 1) = greeting;
        test::SettingAt(action(leave), 5) = options;
        test::SettingAt(action(leave), 7) = concatenate;
        return leave;
    }
    // Rings the line, first starting it when it does not wait for calls yet.
    tapi::FarEndCall* startAndRing() {
        if (status() != Status_WaitingForCall)
            m_line->line()->Connect_Disconnect();
        EXPECT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
        return exchange().line(1)->ring("0123");
    }
    // Speaks into the recording that has just started (after its beep) and ends it with a key
    // `speakMs` after the start of the tone.
    void speakAndEnd(tapi::FarEndCall* caller, int recordingStatus, int speakMs = 3200) {
        ASSERT_TRUE(waitFor(recordingStatus));
        Clock::advance(1000);
        ASSERT_TRUE(caller->play(m_tone));
        Clock::advance(speakMs);
        ASSERT_TRUE(caller->sendDigits("#"));
    }
    // The caller speaks into the recording under way for two seconds and hangs up; the line is
    // waiting for the next call again.
    void speakAndHangUp(tapi::FarEndCall* caller) {
        Clock::advance(1000);
        ASSERT_TRUE(caller->play(m_tone));
        Clock::advance(2000);
        caller->hangUp();
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
        Clock::advance(1000);
    }
    // Two messages that join in one call: the caller has left the first, which is held, and the
    // recording of the second has begun.
    tapi::FarEndCall* holdAMessage() {
        const int first = addLeaveMessage(1, "no", "no", "yes");
        addLeaveMessage(first, "no", "no", "yes");
        tapi::FarEndCall* caller = startAndRing();
        speakAndEnd(caller, Status_LeaveMessageRecording);
        EXPECT_TRUE(Clock::advanceUntil([&] { return status() != Status_LeaveMessageRecording; }, 5000));
        EXPECT_TRUE(waitFor(Status_LeaveMessageRecording));
        return caller;
    }
    QStringList boxFiles() const { return QDir(m_box).entryList(QDir::Files, QDir::Name); }
    int rows(const QString& sql) { return G().databases.voice->scalar(sql).toInt(); }
    void makeMessage(const QString& base, const QString& marker) {
        writeFile(m_box + base + ".wav", tone(1));
        writeFile(m_box + base + ".txt", {});
        writeFile(m_box + base + marker, {});
    }

    QString m_box;
    QString m_tone;
};

} // namespace calvora::test
