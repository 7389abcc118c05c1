// Transfers over the simulated exchange: a Supervised Transfer on a Dialogic line of the Dialogic
// edition, whose consultation call the far end answers, refuses or ignores, and a Modem Transfer on
// the shipped edition's modem line, whose called party takes or refuses the call by key.
#include "ExchangeLineFixture.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "script/ActionCodes.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "telephony/LineSlots.h"

using namespace calvora;
using namespace calvora::ActionCode;

namespace {

class SupervisedTransferTest : public test::ExchangeLineTest {
protected:
    QString editionCode() const override { return QStringLiteral("2"); }
    void configureLines() override {
        test::SaveAppSetting("simulatedlines", "provider1", "d41mt.tsp");
        test::SaveAppSetting("simulatedlines", "name1", "Dialogic Line 1");
        test::SaveAppSetting("simulatedlines", "fax1", "no");
    }
    // Matches the name saved in configureLines.
    QString lineName() const override { return QStringLiteral("Dialogic Line 1"); }

    // Supervised Transfer to 5550100 with 5 more seconds to answer; each outcome marks the
    // variable "Outcome" and ends the call.
    void transferScript() {
        const int transfer = add(1, SupervisedTransfer);
        test::SettingAt(action(transfer), 1) = "5550100";
        test::SettingAt(action(transfer), 4) = "5";
        markOutcomes(transfer, {{400, "answered"}, {401, "not answered"}, {402, "busy"}});
        m_line->line()->Connect_Disconnect();
        // On failure the prompter's messages explain why the line did not start.
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
    }
    QString var(const QString& name) { return m_line->events().GetVariableValue(name); }
};

// Each case rings the same listening line again, so the connection and Outcome are set anew per
// iteration.
TEST_F(SupervisedTransferTest, EachEndOfTheConsultationCallTakesItsBranchAndTheCallerStaysConnected) {
    transferScript();
    const struct {
        tapi::OutgoingPolicy policy;
        const char* outcome;
        int32_t result;
    } cases[] = {
        {tapi::OutgoingPolicy::Answer, "answered", TransferAnswered},
        {tapi::OutgoingPolicy::Busy, "busy", TransferBusy},
        {tapi::OutgoingPolicy::NoAnswer, "not answered", TransferNotAnswered},
    };
    tapi::SimulatedLine* line = exchange().line(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // The policy decides how the simulated far end treats the consultation call: answer it,
        // report busy, or let it ring.
        line->setOutgoingPolicy(c.policy);
        // QPointer becomes null if the far-end call object is deleted, so the later
        // ASSERT_TRUE(called) shows a call was placed and still exists.
        QPointer<tapi::FarEndCall> called;
        QString dialled;
        // Records the party and number of each outgoing call the line places.
        auto watch = QObject::connect(line, &tapi::SimulatedLine::outgoingCall,
                                      [&](tapi::FarEndCall* party, const QString& number) {
                                          called = party;
                                          dialled = number;
                                      });
        m_line->events().SetVariableValue("Outcome", QString());
        tapi::FarEndCall* caller = line->ring("5551234");
        ASSERT_TRUE(waitFor(Status_SupervisedTransfer, 20000));
        // The panel's last status line shows the transfer while it is in progress.
        EXPECT_EQ(m_panel.last(), "Status: Transferring Call");
        // The caller hears the branch's end: the script hangs up after marking the outcome.
        ASSERT_TRUE(Clock::advanceUntil([&] { return !var("Outcome").isEmpty(); }, 40000));
        EXPECT_EQ(var("Outcome"), c.outcome);
        // The line slot's TransferResult holds the code of the branch that was taken.
        EXPECT_EQ(LineSlots(1)->TransferResult, c.result);
        EXPECT_EQ(dialled, "5550100");
        ASSERT_TRUE(called);
        EXPECT_EQ(called->state(), tapi::FarEndCall::State::Ended)
            << "the consultation call is never left up";
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
        EXPECT_EQ(caller->state(), tapi::FarEndCall::State::Ended);
        // The lambda captures this iteration's locals by reference, so it must be disconnected
        // before they go out of scope.
        QObject::disconnect(watch);
    }
}

TEST_F(SupervisedTransferTest, TheConsultationCallEndsWhenTheHeldCallerHangsUp) {
    transferScript();
    tapi::SimulatedLine* line = exchange().line(1);
    QPointer<tapi::FarEndCall> called;
    QObject::connect(line, &tapi::SimulatedLine::outgoingCall,
                     [&](tapi::FarEndCall* party, const QString&) { called = party; });
    tapi::FarEndCall* caller = line->ring("5551234");
    // Waits until the line has placed the consultation call, which is still ringing when the
    // caller hangs up.
    ASSERT_TRUE(Clock::advanceUntil([&] { return bool(called); }, 20000));
    EXPECT_EQ(called->state(), tapi::FarEndCall::State::Ringing);
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
    EXPECT_EQ(called->state(), tapi::FarEndCall::State::Ended);
    // Thirty further simulated seconds give any late branch time to run.
    Clock::advance(30000);
    EXPECT_TRUE(var("Outcome").isEmpty()) << "no branch runs for a caller who has gone";
    EXPECT_EQ(status(), Status_WaitingForCall);
}

} // namespace

namespace {

using ModemTransferTest = test::ExchangeLineTest;

TEST_F(ModemTransferTest, TheCalledPartyTakesOrRefusesTheCallOrNobodyAnswers) {
    const int transfer = add(1, ModemTransfer);
    // Setting 1 ends in the digits 201 that the called party is expected to receive.
    test::SettingAt(action(transfer), 1) = "!,201";
    test::SettingAt(action(transfer), 2) = "!,";
    test::SettingAt(action(transfer), 3) = "";
    test::SettingAt(action(transfer), 4) = "1";
    // Outcome types 2400, 2402 and 2403 mark answered, not answered and rejected; 2401 has no
    // branch here.
    markOutcomes(transfer, {{2400, "answered"}, {2402, "not answered"}, {2403, "rejected"}});
    m_line->line()->Connect_Disconnect();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();

    const struct {
        const char* key; // the called party's key during the second message; "" for none
        const char* outcome;
    } cases[] = {{"5", "answered"}, {"9", "rejected"}, {"", "not answered"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        m_line->events().SetVariableValue("Outcome", QString());
        tapi::FarEndCall* party = exchange().line(1)->ring("5551234");
        ASSERT_TRUE(waitFor(Status_TransferMessage1, 30000));
        // The dialled digits reach the called party; only their end is checked.
        EXPECT_TRUE(party->receivedDigits().endsWith("201")) << party->receivedDigits().toStdString();
        ASSERT_TRUE(waitFor(Status_TransferMessage2, 30000)) << "an empty message of its own is skipped";
        // With no key sent, the case expects the not-answered branch.
        if (*c.key) {
            ASSERT_TRUE(party->sendDigits(c.key));
        }
        // Up to 60 simulated seconds for the branch to write Outcome.
        ASSERT_TRUE(Clock::advanceUntil(
            [&] { return !m_line->events().GetVariableValue("Outcome").isEmpty(); }, 60000));
        EXPECT_EQ(m_line->events().GetVariableValue("Outcome"), c.outcome);
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
    }
    // m_panel keeps every status shown, so the transfer status must be among them.
    EXPECT_TRUE(m_panel.contains("Status: Transferring Call"));
}

} // namespace
