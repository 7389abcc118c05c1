// Message-waiting call-outs over the simulated exchange: the message-waiting line dials the queued
// numbers one after another between calls, keeps each call-out up for the set time and removes
// the number once the call is placed.
#include "ExchangeLineFixture.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "script/ActionCodes.h"
#include "support/StoredSettings.h"

using namespace calvora;

namespace {

class CallOutTest : public test::ExchangeLineTest {
protected:
    // The script is a single 60-second delay, so any incoming call stays up for a minute. The
    // message-waiting device is set to this line, with pre-dial and post-dial times of 3 and 2
    // seconds.
    void SetUp() override {
        ExchangeLineTest::SetUp();
        // A call that lasts: a delay of a minute.
        CreateDelay(doc(), 1, "60");
        test::SaveAppSetting("system", "messagewaitingdevice", "Simulated Modem 1");
        test::SaveAppSetting("system", "messagewaitingpredialtime", "3");
        test::SaveAppSetting("system", "messagewaitingpostdialtime", "2");
    }
    Database& voice() { return *G().databases.voice; }
    int queued() { return voice().scalar("SELECT COUNT(*) FROM msgwaiting").toInt(); }
    void queue(const QString& number) {
        // Duplicate numbers are allowed: each call adds its own row.
        ASSERT_TRUE(voice().exec("insert into msgwaiting(todial)values(?)", {number}));
    }
    void start() {
        m_line->line()->Connect_Disconnect();
        ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000)) << prompter().messages().join('|').toStdString();
    }
    // Each call-out the line places: the number, when it was answered and when it ended.
    struct CallOut {
        QString number;
        // -1 means the step has not happened yet.
        qint64 placedMs = -1, answeredMs = -1, endedMs = -1;
    };
    QList<CallOut> m_callOuts;
    void watchCallOuts() {
        tapi::SimulatedLine* line = exchange().line(1);
        QObject::connect(line, &tapi::SimulatedLine::outgoingCall,
                         [this](tapi::FarEndCall* party, const QString& n) {
                             // The lambdas keep the index, not a reference, because later appends
                             // may move the list's items. They write into the entry by index when
                             // the call is answered or ends.
                             const qsizetype at = m_callOuts.size();
                             m_callOuts.append({n, Clock::nowMs()});
                             QObject::connect(party, &tapi::FarEndCall::answered,
                                              [this, at] { m_callOuts[at].answeredMs = Clock::nowMs(); });
                             QObject::connect(party, &tapi::FarEndCall::ended,
                                              [this, at](bool) { m_callOuts[at].endedMs = Clock::nowMs(); });
                         });
    }
};

TEST_F(CallOutTest, QueuedNumbersAreDialledInTurnAndRemovedOnceCalled) {
    queue("5550100");
    queue("5550100");
    queue("5550177");
    watchCallOuts();
    // Every call-out is answered, so each stays up for its post-dial time.
    exchange().line(1)->setOutgoingPolicy(tapi::OutgoingPolicy::Answer);
    const qint64 started = Clock::nowMs();
    start();
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return m_callOuts.size() == 2 && m_callOuts[1].endedMs >= 0; }, 120000));
    EXPECT_EQ(m_callOuts[0].number, "5550100");
    EXPECT_EQ(m_callOuts[1].number, "5550177");
    // The pre-dial time after the start, and two seconds up once answered.
    EXPECT_NEAR(m_callOuts[0].placedMs - started, 3500, 600);
    EXPECT_NEAR(m_callOuts[0].endedMs - m_callOuts[0].answeredMs, 2000, 150);
    // The next number is dialled one pre-dial time after the previous call-out ended.
    EXPECT_NEAR(m_callOuts[1].placedMs - m_callOuts[0].endedMs, 3000, 300);
    // Two rows of 5550100 gave a single call-out, and both rows are gone.
    EXPECT_EQ(queued(), 0) << "both rows of the same number went with its call-out";
    Clock::advance(20000);
    // With the queue empty, no further call-out is placed over twenty seconds.
    EXPECT_EQ(m_callOuts.size(), 2) << "an empty queue is only polled";
    EXPECT_EQ(status(), Status_WaitingForCall);
}

TEST_F(CallOutTest, BusyAndUnansweredCallOutsEndAndTheQueueGoesOn) {
    queue("5550100");
    queue("5550177");
    watchCallOuts();
    exchange().line(1)->setOutgoingPolicy(tapi::OutgoingPolicy::NoAnswer);
    start();
    ASSERT_TRUE(Clock::advanceUntil([&] { return m_callOuts.size() == 1; }, 10000));
    // The first call-out goes unanswered. Only calls placed after this point meet a busy line.
    exchange().line(1)->setOutgoingPolicy(tapi::OutgoingPolicy::Busy);
    // A call-out nobody answers is given up after a minute, so the line is free again.
    ASSERT_TRUE(
        Clock::advanceUntil([&] { return m_callOuts.size() == 2 && m_callOuts[1].endedMs >= 0; }, 120000));
    // The unanswered call-out ends about 60 seconds after it was placed.
    EXPECT_NEAR(m_callOuts[0].endedMs - m_callOuts[0].placedMs, 60000, 500);
    EXPECT_EQ(queued(), 0);
}

TEST_F(CallOutTest, AnIncomingCallHoldsTheCallOutsBackUntilItEnds) {
    watchCallOuts();
    start();
    tapi::FarEndCall* caller = exchange().line(1)->ring("5551234");
    // The incoming call now sits in the script's 60-second delay.
    ASSERT_TRUE(waitFor(Status_Delay, 30000));
    queue("5550100");
    // Eight seconds is well past the 3-second pre-dial time, so a call-out would already have
    // started if one were allowed.
    Clock::advance(8000);
    EXPECT_TRUE(m_callOuts.isEmpty()) << "no call-out while a call is up";
    caller->hangUp();
    ASSERT_TRUE(waitFor(Status_WaitingForCall, 5000));
    ASSERT_TRUE(Clock::advanceUntil([&] { return m_callOuts.size() == 1; }, 10000));
    EXPECT_EQ(queued(), 0);
}

TEST_F(CallOutTest, OnlyTheMessageWaitingLineDials) {
    // The stored device differs from "Simulated Modem 1" only in case, and no call-out is placed,
    // so the queued row stays.
    test::SaveAppSetting("system", "messagewaitingdevice", "simulated modem 1");
    queue("5550100");
    watchCallOuts();
    start();
    Clock::advance(20000);
    EXPECT_TRUE(m_callOuts.isEmpty()) << "the device name is compared exactly";
    EXPECT_EQ(queued(), 1);
}

} // namespace
