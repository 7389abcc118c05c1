#pragma once
// A script window's line on the simulated exchange: the real line control with its document,
// run state and view, and an interpreter double that writes down what the line reports.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/CallData.h"
#include "line/LineEvents.h"
#include "line/LineStatus.h"
#include "line/LineView.h"
#include "platform/media/WaveFile.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "script/ActionCreators.h"
#include "script/ScriptDocument.h"
#include "support/SimulatedLines.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"

#include <QMap>
#include <cmath>
#include <memory>

namespace calvora::test {

// What the interpreter would be told, in order; the status display of the runtime's texts.
class RecordingRuntime : public LineEvents {
public:
    explicit RecordingRuntime(LineView& view) : m_view(view) {}
    LineControl* line = nullptr;
    QStringList events;
    QMap<QString, QString> variables;

    void VoiceEventRing() override { events << QStringLiteral("ring"); }
    void VoiceEventVoiceConnect() override { events << QStringLiteral("connect"); }
    void VoiceEventHangup() override { events << QStringLiteral("hangup"); }
    void VoiceEventDTMFDigit(int digit) override { events << QStringLiteral("digit ") + QChar(digit); }
    void VoiceEventDTMFSent() override { events << QStringLiteral("sent"); }
    void PlaybackEnded() override { events << QStringLiteral("played"); }
    void VoiceEventVoicePlayFinished() override { events << QStringLiteral("finished"); }
    void VoiceEventVoiceRecordFinished(bool written) override {
        events << (written ? QStringLiteral("recorded") : QStringLiteral("recording lost"));
    }
    void DelayTimer_Timer() override { events << QStringLiteral("delay"); }
    void DisplayStatus() override {
        if (const auto t = StatusTextsFor(line->GetStatus()))
            m_view.showStatus(t->panel, t->state);
    }
    QString GetVariableValue(const QString& name) const override { return variables.value(name); }
    void SetVariableValue(const QString& name, const QString& value) override { variables[name] = value; }
    QString ExpandVariableTokens(const QString& text) const override {
        QString result = text;
        for (auto it = variables.begin(); it != variables.end(); ++it)
            result.replace(u'~' + it.key() + u'~', it.value());
        return result;
    }
    // The events since the last take.
    QStringList take() {
        QStringList e = events;
        events.clear();
        return e;
    }

private:
    LineView& m_view;
};

// One script window's line: document, run state, view, line control and interpreter double.
struct ScriptLineParts {
    ScriptDocument doc{LineContext(G())};
    CallData run;
    LineView view;
    RecordingRuntime runtime{view};
    std::unique_ptr<LineControl> line;

    ScriptLineParts(const QString& tag, int addressIndex) {
        doc.InitScript(DeviceCatalogue::instance().ports());
        CreatePlainAction(doc, 1, 2); // a Play Greeting under the root: a script worth running
        doc.LineDevice = *DeviceCatalogue::instance().at(addressIndex + 1);
        line = std::make_unique<LineControl>(tag, doc.context(), LineScript::of(doc), run, view);
        line->setLineEvents(&runtime);
        runtime.line = line.get();
    }
};

class LineTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        StartSimulatedLines(exchange());
        window = std::make_unique<ScriptLineParts>(QStringLiteral("Index 1"), 1);
    }
    void TearDown() override {
        window.reset();
        CalvoraTest::TearDown();
    }

    LineControl& line() { return *window->line; }
    LineView& view() { return window->view; }
    RecordingRuntime& runtime() { return window->runtime; }
    tapi::SimulatedLine& simulated(int index = 1) { return *exchange().line(index); }

    static int rows(const QString& table) {
        return G().databases.voice->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }
    static void run(qint64 ms) { Clock::advance(ms); }

    // Starts the line and lets the registration complete.
    void startLine() {
        line().Connect_Disconnect();
        run(600);
        ASSERT_EQ(view().connectCaption(), "Active");
    }
    // A started line with a call rung from the far end, taken and answered.
    tapi::FarEndCall* answeredCall(const QString& number = QStringLiteral("5551234")) {
        startLine();
        tapi::FarEndCall* caller = simulated().ring(number, QStringLiteral("Ann Lee"));
        caller->setKeepAudio(true);
        run(10);
        line().TapiAnswer();
        run(10);
        EXPECT_EQ(runtime().take(), QStringList({"ring", "connect"}));
        return caller;
    }
    QString writeWave(const QString& name, const std::vector<int16_t>& samples) {
        const QString path = home() + name;
        EXPECT_TRUE(media::WriteLineWave(path, samples));
        return path;
    }
    static std::vector<int16_t> Sweep(int samples) {
        std::vector<int16_t> s;
        for (int n = 0; n < samples; ++n)
            s.push_back(int16_t(8000 * std::sin(2 * M_PI * (300 + n / 20.0) * n / 8000.0)));
        return s;
    }

    std::unique_ptr<ScriptLineParts> window;
};

} // namespace calvora::test
