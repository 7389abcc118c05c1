#pragma once
// A script line on simulated line 1 of the exchange, with its real line control and interpreter:
// the test builds the script, starts the line and acts as the far end.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCreators.h"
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
        startCore();
        StartSimulatedLines(exchange());
        m_line = CreateScriptLine(1);
        doc().InitScript(DeviceCatalogue::instance().ports());
        doc().LineDevice = *DeviceCatalogue::instance().byName("Simulated Modem 1");
        QObject::connect(&m_line->view(), &LineView::changed, [this] {
            if (m_panel.isEmpty() || m_panel.last() != m_line->view().statusText)
                m_panel << m_line->view().statusText;
        });
    }
    void TearDown() override {
        m_line.reset();
        CalvoraTest::TearDown();
    }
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
    bool waitFor(int wanted, qint64 ms = 60'000) {
        return Clock::advanceUntil([&] { return status() == wanted; }, ms);
    }

    std::unique_ptr<ScriptLine> m_line;
    QStringList m_panel;
};

} // namespace calvora::test
