// One call from ring to hang-up through everything a running line uses: the script check, the
// line control over the simulated exchange with real audio (prompts, DTMF), and the interpreter.
#include "ExchangeLineFixture.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "runtime/LineAssembly.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "support/SettingPositions.h"
#include "support/TestEnvironment.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "telephony/TapiAddresses.h"

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

using CallEndToEndTest = test::ExchangeLineTest;

// A call that rings before the line serves, or while it starts, is answered at its next ring once
// the line waits for calls, with its caller's number, as a modem line hears each ring.
TEST_F(CallEndToEndTest, ACallRingingBeforeTheLineServesIsAnsweredAtItsNextRing) {
    test::SettingAt(action(1), 1) = "1";
    test::SettingAt(action(add(1, PlayGreeting)), 2) = "default\\get1digit.wav";
    // Both orders run against the same script. Each round ends with the line switched off again,
    // so the next round starts from a stopped line.
    for (const bool ringsWhileStarting : {false, true}) {
        SCOPED_TRACE(ringsWhileStarting ? "while starting" : "before the start");
        // While starting: the line is switched on first and the call rings before the line waits
        // for calls, so the answer has to come at a later ring.
        if (ringsWhileStarting)
            m_line->line()->Connect_Disconnect();
        tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
        bool answered = false;
        // The flag is connected right after ring(), so an answer at any later ring is seen.
        QObject::connect(caller, &tapi::FarEndCall::answered, [&] { answered = true; });
        // Before the start: the call is already ringing when the line is switched on.
        if (!ringsWhileStarting)
            m_line->line()->Connect_Disconnect();
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
        // advanceUntil moves the simulated clock until the predicate holds or 15 seconds have
        // passed.
        EXPECT_TRUE(Clock::advanceUntil([&] { return answered; }, 15'000));
        EXPECT_EQ(m_line->events().GetVariableValue("CallerID"), "5551234");
        // The hang-up returns the line to waiting. The second Connect_Disconnect then switches it
        // off, which lineRuns turning false confirms.
        caller->hangUp();
        ASSERT_TRUE(waitFor(Status_WaitingForCall));
        m_line->line()->Connect_Disconnect();
        ASSERT_TRUE(Clock::advanceUntil([&] { return !m_line->view().lineRuns(); }, 10'000));
    }
}

TEST_F(CallEndToEndTest, MenuDigitsVariablesAndCallLogOverTheSimulatedExchange) {
    const int greeting = add(1, PlayGreeting);
    test::SettingAt(action(greeting), 2) = "default\\get1digit.wav";
    QList<bool> keys;
    // There is one flag per key in the order "1234567890*#N", so only positions 0, 1 and 12 of the
    // 13 are true.
    for (QChar c : QStringLiteral("1234567890*#N"))
        keys << QStringLiteral("12N").contains(c);
    const int menu = MakeGet1Digit(doc(), greeting, keys);
    test::SettingAt(action(menu), 3) = "2";
    doc().Variables.append(ScriptVariable{"Account", QString(), 1});
    // The Get Digits goes under outcome 301, which the key "1" pressed below reaches.
    const int digits = add(outcome(menu, 301), GetDigits);
    test::SettingAt(action(digits), 1) = "4";
    test::SettingAt(action(digits), 2) = "Account";
    test::SettingAt(action(digits), 6) = "default\\askcheckmailbox.wav";
    test::SettingAt(action(digits), 7) = "5";
    // The four typed keys 1234 must become 1235 at the check further down, so this change applies
    // its setting "1" to Account.
    const int change = add(digits, ChangeVariableValue);
    test::SettingAt(action(change), 1) = "1";
    test::SettingAt(action(change), 2) = "Account";
    // 1235 lies between 1000 and 9999, and the Time Stamp under outcome 1800 is what writes the
    // call log line read at the end.
    const int select = add(change, VariableSelect);
    test::SettingAt(action(select), 1) = "1000";
    test::SettingAt(action(select), 2) = "9999";
    test::SettingAt(action(select), 3) = "Account";
    const int stamp = add(outcome(select, 1800), TimeStamp);
    action(stamp).Description = "Account entered";
    test::SettingAt(action(stamp), 1) = "Account";

    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
    // Once the line waits for calls, its device has exactly one row in this table.
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM tapidevicestack").toInt(), 1);

    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    ASSERT_TRUE(waitFor(Status_Get1Digit));
    EXPECT_EQ(m_line->events().GetVariableValue("CallerID"), "5551234");
    ASSERT_TRUE(caller->sendDigits("1"));
    ASSERT_TRUE(waitFor(Status_GetDigits));
    ASSERT_TRUE(caller->sendDigits("1234"));
    // After the four digits the script runs to its end and hangs up, which brings the line back to
    // waiting.
    ASSERT_TRUE(waitFor(Status_WaitingForCall));

    EXPECT_EQ(m_line->events().GetVariableValue("Account"), "1235");
    EXPECT_EQ(m_line->view().statusText, "Status: Waiting for Incoming Call");
    EXPECT_EQ(G().databases.voice->scalar("SELECT COUNT(*) FROM off_hook").toInt(), 0);
    // m_panel gains a text only when it differs from the last one, so these checks see each status
    // the call passed through.
    EXPECT_TRUE(m_panel.contains("Status: Off Hook"));
    EXPECT_TRUE(m_panel.contains("Status: Playing Greeting"));
    EXPECT_TRUE(m_panel.contains("Status: Getting 1 Digit"));
    EXPECT_TRUE(m_panel.contains("Status: Waiting for Digits"));
    // The log name is "Line  1 " with two spaces, the clock's day as yyyy_MM_dd and ".kxl". Its
    // last record ends with the description, the variable name and the value, followed by CRLF.
    const QString log = QString::fromLatin1(
        readFile(G().folders.root() + "logs/Line  1 " + Clock::now().date().toString("yyyy_MM_dd") + ".kxl"));
    EXPECT_TRUE(log.endsWith(",Account entered,Account,1235\r\n")) << log.toStdString();
}

} // namespace
