#pragma once
// A script line driven through its runtime events: a line double that records what the interpreter
// asks of it and lets a test act as the far end, and builders of scripts through the action
// creators, so the same scripts can later run over the simulated exchange.
#include "support/TestEnvironment.h"

#include "line/LineServices.h"
#include "runtime/ScriptLine.h"

#include <QStringList>
#include <memory>

namespace calvora::test {

class LineDouble : public QObject, public LineServices {
public:
    explicit LineDouble(ScriptLine& line);

    // What the interpreter asked for, in order: "answer", "play <file name>", "stop play",
    // "digits <text>", "disconnect", "detect digits", ...
    QStringList requests;
    // Every status stored, in order.
    QList<int32_t> statuses;
    PortRecord device;
    bool call = false;
    bool playing = false;
    QString callerId, callerName, callerCompany, calledId;

    // The far end.
    void offer() { call = true; }
    void ring() { m_events.VoiceEventRing(); }
    void connect() { m_events.VoiceEventVoiceConnect(); }
    // The prompt being played runs to its end.
    void endPrompt();
    void press(const QString& keys);
    void hangUp();

    int32_t GetStatus() const override { return m_status; }
    void SetStatus(int32_t status) override;
    const PortRecord& LineDevice() const override { return device; }
    bool hasCall() const override { return call; }
    bool Tapiplaywavestart(const QString& file, int16_t allowDigits, int32_t secsWait) override;
    bool TapiSpeakStart(const SpokenGreeting& greeting, int16_t allowDigits) override;
    bool TapiRecordWaveStart(const QString& file, int32_t maxSeconds,
                             media::CommittedFile::Replace replace) override;
    void TapiPlayWavestop() override;
    void TapiRecordWaveStop() override { requests << QStringLiteral("stop record"); }
    void TapiGenerateDigits(const QString& digits) override;
    void TapiEnableDetectDigits() override { requests << QStringLiteral("detect digits"); }
    void TapiDisableDetectDigits() override {}
    void TapiDisconnect(int32_t reason) override;
    // Answers as the line does: the window's off_hook row goes in.
    void TapiAnswer() override;
    void StartFaxAnswer() override { requests << QStringLiteral("fax answer"); }
    void Connect_Disconnect() override { requests << QStringLiteral("connect_disconnect"); }
    void StopLine() override { requests << QStringLiteral("stop line"); }
    void DeactivateAftercall() override {}
    // The real coordination tables of the program's voice database.
    void dbsSetHookstatus(bool offHook) override;
    bool dbsRequestPickup() override;
    QString TapicallerID() override { return callerId; }
    QString TapiCallerName() override { return callerName; }
    QString TapiCallerCompany() override { return callerCompany; }
    QString TapiCalledID() override { return calledId; }
    void Tapi2LineOpen(int deviceId) override {
        requests << QStringLiteral("tapi2 open ") + QString::number(deviceId);
    }
    void TapiSetupTransfer(const QString& numberToDial, int noAnswerSeconds) override {
        requests << QStringLiteral("setup transfer %1 %2").arg(numberToDial).arg(noAnswerSeconds);
    }
    void ArmMessageWaitingDialout() override { requests << QStringLiteral("arm dial-out"); }
    bool TapiStartSpeechInput(double responsesToIgnore) override {
        requests << QStringLiteral("listen after %1").arg(responsesToIgnore);
        return call;
    }
    void TapiStopSpeechInput() override { requests << QStringLiteral("stop listening"); }
    bool RecognitionFileExists() const override { return false; }
    std::optional<QString> SREDecodeSpeech(const QString&) override { return std::nullopt; }
    std::optional<QString> SREDecodeDigits(int) override { return std::nullopt; }

private:
    ScriptLine& m_line;
    LineEvents& m_events;
    int32_t m_status = 0;
};

class RuntimeTest : public CalvoraTest {
public:
    void SetUp() override;
    void TearDown() override;

    ScriptDocument& doc() { return m_line->document(); }
    ScriptAction& action(int index) { return doc().action(index); }
    // Index of the outcome node of that code under an action.
    int outcome(int actionIndex, int16_t code);
    int add(int anchorIndex, int16_t type);
    int addGet1Digit(int anchorIndex, const QString& acceptedKeys);
    void addVariable(const QString& name);
    // The line waits for calls, as after its start.
    void listen();
    // Offers a call and rings until the line answers, then connects it.
    void answerCall();
    // A fresh line and double (SetUp makes the first).
    void newLine();
    QString errorLog() const;
    // Lets the 100 ms steps and queued events run.
    void settle(qint64 ms = 300) { Clock::advance(ms); }

    std::unique_ptr<ScriptLine> m_line;
    LineDouble* m_far = nullptr;
    // The "status" panel texts in the order shown.
    QStringList m_panel;
};

} // namespace calvora::test
