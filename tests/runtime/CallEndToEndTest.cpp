// One call from ring to hang-up through everything a running line uses: the script check, the
// line control over the simulated exchange with real audio (prompts, DTMF), and the interpreter.
#include "core/Globals.h"
#include "core/Timer.h"
#include "platform/tapi/FarEndCall.h"
#include "platform/tapi/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "runtime/LineStatus.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

class CallEndToEndTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        startCore();
        startSimulatedLines();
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

TEST_F(CallEndToEndTest, MenuDigitsVariablesAndCallLogOverTheSimulatedExchange) {
    const int greeting = add(1, PlayGreeting);
    action(greeting).setting(2) = "default\\get1digit.wav";
    QList<bool> keys;
    for (QChar c : QStringLiteral("1234567890*#N"))
        keys << QStringLiteral("12N").contains(c);
    const int menu = MakeGet1Digit(doc(), greeting, keys);
    action(menu).setting(3) = "2";
    doc().Variables.append(ScriptVariable{"Account", QString(), 1});
    const int digits = add(outcome(menu, 301), GetDigits);
    action(digits).setting(1) = "4";
    action(digits).setting(2) = "Account";
    action(digits).setting(6) = "default\\askcheckmailbox.wav";
    action(digits).setting(7) = "5";
    const int change = add(digits, ChangeVariableValue);
    action(change).setting(1) = "1";
    action(change).setting(2) = "Account";
    const int select = add(change, VariableSelect);
    action(select).setting(1) = "1000";
    action(select).setting(2) = "9999";
    action(select).setting(3) = "Account";
    const int stamp = add(outcome(select, 1800), TimeStamp);
    action(stamp).Description = "Account entered";
    action(stamp).setting(1) = "Account";

    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
    EXPECT_EQ(G().VoiceDb->scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 1);

    tapi::FarEndCall* caller = tapi::SimulatedExchange::instance().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(waitFor(Status_Get1Digit));
    EXPECT_EQ(m_line->events().GetVariableValue("CallerID"), "5551234");
    ASSERT_TRUE(caller->sendDigits("1"));
    ASSERT_TRUE(waitFor(Status_GetDigits));
    ASSERT_TRUE(caller->sendDigits("1234"));
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    EXPECT_EQ(m_line->events().GetVariableValue("Account"), "1235");
    EXPECT_EQ(m_line->view().statusText, "Status: Waiting for Incoming Call");
    EXPECT_EQ(G().VoiceDb->scalar("SELECT COUNT(*) FROM off_hook").toInt(), 0);
    EXPECT_TRUE(m_panel.contains("Status: Off Hook"));
    EXPECT_TRUE(m_panel.contains("Status: Playing Greeting"));
    EXPECT_TRUE(m_panel.contains("Status: Getting 1 Digit"));
    EXPECT_TRUE(m_panel.contains("Status: Waiting for Digits"));
    const QString log = QString::fromLatin1(
        readFile(G().AppFolder + "logs/Line  1 " + Clock::now().date().toString("yyyy_MM_dd") + ".kxl"));
    EXPECT_TRUE(log.endsWith(",Account entered,Account,1235\r\n")) << log.toStdString();
}

} // namespace
