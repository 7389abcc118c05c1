#pragma once
// A script line on simulated line 1 of the exchange, with its real line control and interpreter:
// the test builds the script, starts the line and acts as the far end.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "support/SettingPositions.h"
#include "support/SimulatedLines.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"

namespace calvora::test {

class ExchangeLineTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore(editionCode());
        configureLines();
        StartSimulatedLines(exchange());
        m_line = CreateScriptLine(1);
        doc().InitScript(DeviceCatalogue::instance().ports());
        doc().LineDevice = *DeviceCatalogue::instance().byName(lineName());
        QObject::connect(&m_line->view(), &LineView::changed, [this] {
            if (m_panel.isEmpty() || m_panel.last() != m_line->view().statusText)
                m_panel << m_line->view().statusText;
        });
    }
    void TearDown() override {
        m_line.reset();
        CalvoraTest::TearDown();
    }
    // The edition the program runs as, the lines' settings and the device the script uses.
    virtual QString editionCode() const { return QStringLiteral("4"); }
    virtual void configureLines() {}
    virtual QString lineName() const { return QStringLiteral("Simulated Modem 1"); }

    ScriptDocument& doc() { return m_line->document(); }
    ScriptAction& action(int index) { return doc().action(index); }
    int status() { return m_line->line()->GetStatus(); }
    int outcome(int actionIndex, int16_t code) {
        for (const QString& key : doc().tree().childKeys(action(actionIndex).Key))
            if (action(doc().tree().tag(key)).ActionType == code)
                return doc().tree().tag(key);
        ADD_FAILURE() << "no outcome " << code;
        return 0;
    }
    int add(int anchorIndex, int16_t type) {
        const int index = CreatePlainAction(doc(), anchorIndex, type);
        return index ? index : CreateBranchingAction(doc(), anchorIndex, type);
    }
    // The first action under each outcome sets the variable "Outcome" to the outcome's mark.
    void markOutcomes(int actionIndex, std::initializer_list<std::pair<int16_t, const char*>> marks) {
        doc().Variables.append(ScriptVariable{QStringLiteral("Outcome"), QString(), int32_t(marks.size())});
        for (const auto& [code, mark] : marks) {
            const int set = add(outcome(actionIndex, code), ActionCode::SetVariableValue);
            test::SettingAt(action(set), 1) = QString::fromLatin1(mark);
            test::SettingAt(action(set), 2) = QStringLiteral("Outcome");
        }
    }
    bool waitFor(int wanted, qint64 ms = 60'000) {
        return Clock::advanceUntil([&] { return status() == wanted; }, ms);
    }

    std::unique_ptr<ScriptLine> m_line;
    QStringList m_panel;
};

} // namespace calvora::test
