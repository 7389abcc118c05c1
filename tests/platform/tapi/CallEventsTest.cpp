/*
 * Drives the simulated exchange from the TapiTest fixture and checks what the Tapi layer reports:
 * the addresses and their capabilities, as built by default or shaped by saved settings and added
 * lines, and the event strings a LineSession collects for incoming, outgoing, refused, monitored
 * and patched calls. Each test provokes the far end or the line, then calls run so the event loop
 * can deliver, and compares what was taken since the last take. A bare take between phases
 * discards earlier events so they cannot leak into the next expectation.
 */
#include "TapiFixture.h"

#include "platform/settings/Settings.h"
#include "platform/tapi/Tapi2.h"
#include "support/StoredSettings.h"

using namespace calvora;
using namespace calvora::tapi;

namespace calvora::test {

// With no saved settings there are four lines, and address i is exchange line i + 1, numbered from
// 201, so the third address is number 203.
TEST_F(TapiTest, DefaultLinesAreFourVoiceFaxModems) {
    Tapi t;
    ASSERT_EQ(t.Initialize(), S_OK);
    const QList<AddressPtr> addresses = t.Addresses();
    ASSERT_EQ(addresses.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(addresses[i]->AddressName(), QStringLiteral("Simulated Modem %1").arg(i + 1));
        EXPECT_EQ(addresses[i]->ServiceProviderName(), "unimdm.tsp");
        EXPECT_EQ(exchange().line(i + 1)->config().number, QString::number(201 + i));
        int32_t types = 0;
        EXPECT_EQ(addresses[i]->AddressCapability(AC_ADDRESSTYPES, &types), S_OK);
        EXPECT_EQ(types, LINEADDRESSTYPE_PHONENUMBER);
        EXPECT_TRUE(addresses[i]->hasTerminalSupport());
        int32_t duplex = -1;
        EXPECT_EQ(addresses[i]->IsFullDuplex(&duplex), S_OK);
        EXPECT_EQ(duplex, FDS_SUPPORTED);
        EXPECT_TRUE(addresses[i]->QueryMediaType(TAPIMEDIATYPE_AUDIO));
        EXPECT_TRUE(addresses[i]->QueryMediaType(TAPIMEDIATYPE_G3FAX));
    }
}

// The settings are saved before reload, and the extra line is added after it; count 2 keeps two
// lines, name2 and fax2 alter only the second, and the added ISDN line becomes the third address
// at index 2.
TEST_F(TapiTest, SettingsAndTestsShapeTheLines) {
    test::SaveAppSetting("simulatedlines", "count", "2");
    test::SaveAppSetting("simulatedlines", "name2", "Front Desk Modem");
    test::SaveAppSetting("simulatedlines", "fax2", "no");
    exchange().reload();
    LineConfig isdn;
    isdn.name = "ISDN Line";
    isdn.number = "301";
    isdn.provider = "avmtapi.tsp";
    // One capability is made to fail and one to report 0; both are checked below on index 2, by
    // return code and by value.
    isdn.failingCapabilities.insert(AC_CALLCOMPLETIONCONDITIONS);
    isdn.capabilityValues.insert(AC_ADDRESSTYPES, 0);
    isdn.terminalSupport = false;
    exchange().addLine(isdn);

    Tapi t;
    t.Initialize();
    ASSERT_EQ(t.Addresses().size(), 3);
    EXPECT_EQ(t.Addresses()[1]->AddressName(), "Front Desk Modem");
    EXPECT_FALSE(t.Addresses()[1]->QueryMediaType(TAPIMEDIATYPE_G3FAX));
    const AddressPtr a = t.Addresses()[2];
    EXPECT_EQ(a->ServiceProviderName(), "avmtapi.tsp");
    int32_t value = -1;
    EXPECT_EQ(a->AddressCapability(AC_ADDRESSTYPES, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_NE(a->AddressCapability(AC_CALLCOMPLETIONCONDITIONS, &value), S_OK);
    EXPECT_FALSE(a->hasTerminalSupport());
}

// The order the line layer relies on: notification, offering, the hub that shows the line owns
// the call, then rings; connected after the answer; nothing delivered from inside a call.
TEST_F(TapiTest, IncomingCallArrivesInOrderAndIsAnswered) {
    LineSession s(1);
    FarEndCall* caller = exchange().line(1)->ring("5551234", "Ann Lee");
    // Ringing only queues work, so nothing reaches the session until run turns the loop.
    EXPECT_TRUE(s.events.isEmpty()) << "events must come through the event loop";
    run(0);
    EXPECT_EQ(s.take(), QStringList({"notification owner", "state 4 cause 0", "hub 2 calls 1 privilege 0",
                                     "address 2"}));
    ASSERT_TRUE(s.call);
    EXPECT_EQ(s.call->CallInfoString(CIS_CALLERIDNUMBER), "5551234");
    EXPECT_EQ(s.call->CallInfoString(CIS_CALLERIDNAME), "Ann Lee");
    EXPECT_EQ(s.call->CallInfoString(CIS_CALLEDIDNUMBER), "201");

    // Each further ring interval adds one address event, so two intervals bring two.
    run(exchange().ringIntervalMs() * 2);
    EXPECT_EQ(s.take(), QStringList({"address 2", "address 2"}));

    bool answered = false;
    QObject::connect(caller, &FarEndCall::answered, [&] { answered = true; });
    // Answer succeeds at once but its state event waits for the loop, and a second Answer before
    // run is already refused, so the call's state changes before the event is delivered.
    ASSERT_EQ(s.call->Answer(), S_OK);
    EXPECT_TRUE(s.events.isEmpty());
    EXPECT_EQ(s.call->Answer(), TAPI_E_INVALCALLSTATE);
    run(0);
    EXPECT_EQ(s.take(), QStringList({"state 2 cause 0"}));
    EXPECT_TRUE(answered);
    // Thirty seconds of loop time with no events shows that ringing stopped once the call was
    // answered.
    run(30000);
    EXPECT_TRUE(s.take().isEmpty()) << "a connected call rings no more";
}

TEST_F(TapiTest, FarEndHangUpDisconnectsAndReleaseEmptiesTheHub) {
    LineSession s(2);
    FarEndCall* caller = exchange().line(2)->ring("5551234");
    run(0);
    s.call->Answer();
    run(1000);
    // This discards the answer events so only those of the hang-up are compared.
    s.take();
    caller->hangUp();
    run(0);
    EXPECT_EQ(s.take(), QStringList({QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_NORMAL)}));
    EXPECT_EQ(s.call->CallState(), CS_DISCONNECTED);
    // A disconnected call stays until Release; releasing it brings a last state event and two hub
    // events that each report zero calls.
    s.call->Release();
    run(0);
    EXPECT_EQ(s.take(),
              QStringList({"state 0 cause 0", "hub 1 calls 0 privilege -1", "hub 3 calls 0 privilege -1"}));
}

TEST_F(TapiTest, LineHangUpEndsTheFarEndAndAnOfferedCallEndsWhenTheCallerGivesUp) {
    LineSession s(1);
    FarEndCall* first = exchange().line(1)->ring("100");
    run(0);
    bool byLine = false;
    // byLine is true only when the line, not the caller, ended the far-end call.
    QObject::connect(first, &FarEndCall::ended, [&](bool line) { byLine = line; });
    s.call->Answer();
    run(0);
    s.call->Disconnect(DC_NORMAL);
    run(0);
    EXPECT_TRUE(byLine);
    EXPECT_EQ(first->state(), FarEndCall::State::Ended);

    s.take();
    FarEndCall* second = exchange().line(1)->ring("200");
    // The second call rings for one interval before the caller hangs up, so the two following
    // intervals add no rings and only two address events are counted.
    run(exchange().ringIntervalMs());
    second->hangUp();
    run(exchange().ringIntervalMs() * 2);
    const QStringList e = s.take();
    EXPECT_EQ(e.last(), QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_NORMAL));
    EXPECT_EQ(e.count("address 2"), 2) << "rings stop when the caller hangs up";
}

TEST_F(TapiTest, SecondCallWhileBusyCanBeRefusedWithoutTouchingTheFirst) {
    LineSession s(1);
    exchange().line(1)->ring("100");
    run(0);
    // s.call is replaced by the next offered call, so the first call is kept here to check later
    // that refusing the second leaves it connected.
    CallPtr first = s.call;
    first->Answer();
    run(0);
    s.take();
    FarEndCall* second = exchange().line(1)->ring("200", "Bob");
    run(0);
    ASSERT_NE(s.call, first);
    // Only the first two events are compared, because later ones are not fixed by this test.
    EXPECT_EQ(s.take().mid(0, 2), QStringList({"notification owner", "state 4 cause 0"}));
    bool refused = false;
    QObject::connect(second, &FarEndCall::ended, [&](bool byLine) { refused = byLine; });
    EXPECT_EQ(s.call->Disconnect(DC_REJECTED), S_OK);
    run(0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(s.take(), QStringList({QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_REJECTED)}));
    EXPECT_EQ(first->CallState(), CS_CONNECTED);
}

TEST_F(TapiTest, CallsOfAnotherApplicationAreOnlyMonitored) {
    // Foreign ownership is set before the session opens, so the session is told it monitors the
    // call rather than owns it, and the hub reports a different privilege.
    exchange().line(3)->setForeignOwner(true);
    LineSession s(3);
    exchange().line(3)->ring("100");
    run(0);
    EXPECT_EQ(s.take().mid(0, 3),
              QStringList({"notification monitor", "state 4 cause 0", "hub 2 calls 1 privilege 1"}));
}

// Pairs a far-end policy with the complete list of state events the dialling session must receive.
struct OutgoingCase {
    OutgoingPolicy policy;
    QStringList events;
};

TEST_F(TapiTest, OutgoingCallsAreAnsweredRefusedOrLeftRinging) {
    const QList<OutgoingCase> cases = {
        {OutgoingPolicy::Answer, {"state 1 cause 0", "state 2 cause 0"}},
        {OutgoingPolicy::Busy,
         {"state 1 cause 0", QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_BUSY)}},
        {OutgoingPolicy::NoAnswer, {"state 1 cause 0"}},
    };
    for (const OutgoingCase& c : cases) {
        LineSession s(1);
        exchange().line(1)->setOutgoingPolicy(c.policy);
        QString dialled;
        // The lambda captures the loop's local dialled by reference, so the connection is dropped
        // at the end of each pass.
        auto conn = QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall,
                                     [&](FarEndCall*, const QString& number) { dialled = number; });
        TapiResult r = -1;
        CallPtr call =
            s.address->CreateCall("555-0199", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO, &r);
        ASSERT_EQ(r, S_OK);
        EXPECT_EQ(call->CallState(), CS_IDLE);
        ASSERT_EQ(call->Connect(false), S_OK);
        // Sixty seconds is long enough for any delayed event; under NoAnswer the call still shows
        // only its first state event after all that time.
        run(60000);
        // The dash in 555-0199 is dropped before the number reaches the far end.
        EXPECT_EQ(dialled, "5550199");
        EXPECT_EQ(s.take(), c.events) << int(c.policy);
        call->Disconnect(DC_NORMAL);
        run(0);
        QObject::disconnect(conn);
    }
}

TEST_F(TapiTest, PatchedLinesCallEachOther) {
    LineSession one(1), two(2);
    exchange().patch(1, 2);
    CallPtr out = one.address->CreateCall("202", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO);
    out->Connect(false);
    run(0);
    ASSERT_TRUE(two.call);
    EXPECT_EQ(two.call->CallInfoString(CIS_CALLERIDNUMBER), "201");
    EXPECT_EQ(two.call->CallInfoString(CIS_CALLERIDNAME), "Simulated Modem 1");
    EXPECT_EQ(two.take().mid(0, 4), QStringList({"notification owner", "state 4 cause 0",
                                                 "hub 2 calls 1 privilege 0", "address 2"}));
    two.call->Answer();
    run(0);
    EXPECT_EQ(one.take(), QStringList({"state 1 cause 0", "state 2 cause 0"}));
    two.call->Disconnect(DC_NORMAL);
    run(0);
    EXPECT_EQ(one.take(), QStringList({QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_NORMAL)}));

    // A refused call leaves the caller with a busy line; an unpatched number goes to the far end.
    CallPtr again = one.address->CreateCall("202", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO);
    again->Connect(false);
    run(0);
    two.call->Disconnect(DC_REJECTED);
    run(0);
    EXPECT_EQ(one.take().last(), QStringLiteral("state 3 cause %1").arg(CEC_DISCONNECT_BUSY));
    bool farEnd = false;
    QObject::connect(exchange().line(1), &SimulatedLine::outgoingCall, [&] { farEnd = true; });
    one.address->CreateCall("203", LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO)->Connect(false);
    run(0);
    EXPECT_TRUE(farEnd);
}

} // namespace calvora::test
