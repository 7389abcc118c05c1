/*
 * Exercises the TAPI 2 line and phone functions over the simulated exchange, next to a TAPI 3
 * LineSession on the same line. The fixture's callback records each message's device handle,
 * message and first two parameters, and saw() looks one up. The tests check that call-state
 * messages carry the TAPI 3 call's tapi2Handle, that each asynchronous request brings exactly one
 * reply, that line status counts calls, and that handles stop working after close, shutdown or the
 * end of the provider installation.
 */
#include "TapiFixture.h"

#include "platform/tapi/Tapi2.h"

using namespace calvora;
using namespace calvora::tapi;

namespace calvora::test {

namespace {
// One recorded callback message; the callback's instance and third parameter are not kept.
struct Message {
    uint32_t device, message;
    uintptr_t p1, p2;
};
} // namespace

class Tapi2Test : public TapiTest {
protected:
    // Opens the TAPI 2 line of address `line` with owner and monitor privileges.
    void openLine(int line) {
        uint32_t devices = 0;
        ASSERT_EQ(lineInitialize(
                      &app, 0,
                      [this](uint32_t d, uint32_t m, uintptr_t, uintptr_t p1, uintptr_t p2, uintptr_t) {
                          // Every message goes into messages in arrival order; tests search or
                          // count them after run().
                          messages.push_back({d, m, p1, p2});
                      },
                      "tq7311", &devices),
                  0);
        // The exchange offers four lines to the TAPI 2 application.
        EXPECT_EQ(devices, 4u);
        LineCallParams params;
        params.dwTotalSize = 2224;
        // Test line numbers start at 1 while device IDs start at 0, hence line - 1.
        ASSERT_EQ(lineOpen(app, uint32_t(line - 1), &hLine, 0x10004, 0, 0, 6, LINEMEDIAMODE_AUTOMATEDVOICE,
                           &params),
                  0);
    }
    // For LINE_CALLSTATE, p1 carries the new state, so a call can be matched to a state change.
    bool saw(uint32_t device, uint32_t message, uintptr_t p1) const {
        for (const Message& m : messages)
            if (m.device == device && m.message == message && m.p1 == p1)
                return true;
        return false;
    }
    uint32_t app = 0, hLine = 0;
    std::vector<Message> messages;
};

TEST_F(Tapi2Test, CallbacksCarryTheHandleOfTheSameCallAndTheTransferReturnsTheHeldCall) {
    LineSession s(1);
    openLine(1);
    exchange().line(1)->ring("100");
    run(0);
    // The handle that the TAPI 3 call reports must be the one carried by the TAPI 2 callbacks.
    const uint32_t hCall = s.call->tapi2Handle();
    EXPECT_TRUE(saw(hCall, LINE_CALLSTATE, LINECALLSTATE_OFFERING));
    s.call->Answer();
    run(0);
    EXPECT_TRUE(saw(hCall, LINE_CALLSTATE, LINECALLSTATE_CONNECTED));
    s.take();

    // The application needs owner privilege on the call before it can set up a transfer.
    ASSERT_EQ(lineSetCallPrivilege(hCall, LINECALLPRIVILEGE_OWNER), 0);
    uint32_t consult = 0;
    LineCallParams params;
    params.dwTotalSize = 2224;
    params.dwBearerMode = LINEBEARERMODE_VOICE;
    // Asynchronous functions return a positive request ID; their result follows later as a
    // LINE_REPLY.
    EXPECT_GT(lineSetupTransfer(hCall, &consult, &params), 0);
    run(0);
    // The TAPI 3 session sees only the original call change state when the transfer is set up.
    EXPECT_EQ(s.take(), QStringList({"state 5 cause 0"}));
    QString dialled;
    QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall,
                     [&](FarEndCall* party, const QString& n) {
                         dialled = n;
                         party->answer();
                     });
    EXPECT_GT(lineDial(consult, "!,205", 0), 0);
    run(0);
    // The "!," prefix is not passed on to the far end.
    EXPECT_EQ(dialled, "205");
    EXPECT_TRUE(saw(consult, LINE_CALLSTATE, LINECALLSTATE_CONNECTED));
    EXPECT_TRUE(s.take().isEmpty()) << "the consultation call is no call of the TAPI 3 session";
    EXPECT_GT(lineDrop(consult), 0);
    run(0);
    EXPECT_EQ(s.take(), QStringList({"state 2 cause 0"}));
    int replies = 0;
    for (const Message& m : messages)
        replies += m.message == LINE_REPLY ? 1 : 0;
    // Three requests, the transfer setup, the dial and the drop, give three replies.
    EXPECT_EQ(replies, 3);

    EXPECT_EQ(lineClose(hLine), 0);
    EXPECT_EQ(lineShutdown(app), 0);
    // After shutdown the line handle is no longer valid.
    EXPECT_EQ(lineClose(hLine), LINEERR_INVALLINEHANDLE);
}

TEST_F(Tapi2Test, BusyConsultationAndActiveCallCount) {
    LineSession s(2);
    openLine(2);
    // The busy policy makes the consultation call fail as busy.
    exchange().line(2)->setOutgoingPolicy(OutgoingPolicy::Busy);
    exchange().line(2)->ring("100");
    run(0);
    s.call->Answer();
    run(0);
    LineDevStatus status;
    status.dwTotalSize = 76;
    ASSERT_EQ(lineGetLineDevStatus(hLine, &status), 0);
    EXPECT_EQ(status.dwNumActiveCalls, 1u);
    uint32_t consult = 0;
    lineSetupTransfer(s.call->tapi2Handle(), &consult, nullptr);
    lineDial(consult, "!,555", 0);
    run(1000);
    EXPECT_TRUE(saw(consult, LINE_CALLSTATE, LINECALLSTATE_BUSY));
    ASSERT_EQ(lineGetLineDevStatus(hLine, &status), 0);
    // The original call stays on hold while the consultation call is busy.
    EXPECT_EQ(status.dwNumOnHoldCalls, 1u);

    exchange().line(3)->setForeignActiveCalls(2);
    uint32_t app3 = 0, line3 = 0, n = 0;
    lineInitialize(&app3, 0, nullptr, "tq7311", &n);
    lineOpen(app3, 2, &line3, 0x10004, 0, 0, 6, LINEMEDIAMODE_DATAMODEM, nullptr);
    ASSERT_EQ(lineGetLineDevStatus(line3, &status), 0);
    EXPECT_EQ(status.dwNumActiveCalls, 2u);
    // Device 9 does not exist among the four lines.
    EXPECT_EQ(lineOpen(app3, 9, &line3, 0x10004, 0, 0, 6, 0, nullptr), LINEERR_BADDEVICEID);
}

// Applications belong to the installation of their provider: what was queued for them when it
// ended reaches nobody, not even the next application that is given the same handle.
TEST_F(Tapi2Test, ApplicationsAndTheirMessagesEndWithTheProviderInstallation) {
    {
        SimulatedExchange ended;
        // The installation ends at the closing brace while the ring's messages are still queued
        // for the application.
        const ProviderInstallation installed(ended);
        openLine(1);
        ended.line(1)->ring("100");
    }
    const uint32_t endedApp = app;
    openLine(1);
    // The new application gets the same handle as the ended one, yet none of the old queued
    // messages reach it.
    EXPECT_EQ(app, endedApp);
    run(0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Tapi2Test, HandsetFunctionsReplyOncePerRequest) {
    // Three asynchronous handset requests must bring exactly three PHONE_REPLY messages.
    uint32_t phoneApp = 0, devices = 0, hPhone = 0;
    int replies = 0;
    ASSERT_EQ(phoneInitialize(
                  &phoneApp, 0,
                  [&](uint32_t, uint32_t m, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
                      replies += m == PHONE_REPLY ? 1 : 0;
                  },
                  "kelp32", &devices),
              0);
    ASSERT_EQ(phoneOpen(phoneApp, 0, &hPhone, 0x10004, 0, 0, PHONEPRIVILEGE_OWNER), 0);
    EXPECT_GT(phoneSetHookSwitch(hPhone, PHONEHOOKSWITCHDEV_SPEAKER, PHONEHOOKSWITCHMODE_MICSPEAKER), 0);
    EXPECT_GT(phoneSetGain(hPhone, PHONEHOOKSWITCHDEV_SPEAKER, 3 * 13107), 0);
    EXPECT_GT(phoneSetVolume(hPhone, PHONEHOOKSWITCHDEV_SPEAKER, 0), 0);
    run(0);
    EXPECT_EQ(replies, 3);
    // PhoneState(0) shows the hook-switch mode and gain that were set through the handle.
    EXPECT_EQ(PhoneState(0).hookSwitchMode, uint32_t(PHONEHOOKSWITCHMODE_MICSPEAKER));
    EXPECT_EQ(PhoneState(0).gain, 3u * 13107);
    EXPECT_EQ(phoneClose(hPhone), 0);
    // After close, the phone handle is rejected.
    EXPECT_EQ(phoneSetGain(hPhone, 2, 0), PHONEERR_INVALPHONEHANDLE);
    EXPECT_EQ(phoneShutdown(phoneApp), 0);
}

} // namespace calvora::test
