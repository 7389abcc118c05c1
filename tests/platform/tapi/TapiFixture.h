/*
 * Test support for the telephony layer. LineSession starts a Tapi instance, picks one address and
 * registers for call notifications on it. It then turns every Event signal into one short text
 * line in `events`, so a test can compare what arrived by calling take(). TapiTest adds run(),
 * which only moves the shared Clock forward, so tests drive time themselves.
 */
#pragma once
// A telephony session registered on one simulated line, with every event it receives written down.
#include "base/Timer.h"
#include "platform/tapi/Tapi.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "support/Environment.h"

#include <QStringList>
#include <memory>

namespace calvora::test {

struct LineSession {
    // The lambda connected in the constructor captures `this`, so the session must outlive any
    // event this Tapi emits.
    std::unique_ptr<tapi::Tapi> tapi;
    tapi::AddressPtr address;
    QStringList events;
    tapi::CallPtr call; // the last call seen in a notification or created

    // Opens a session on address `line` with the event filter of a started line.
    explicit LineSession(int line, bool owner = true) : tapi(std::make_unique<tapi::Tapi>()) {
        EXPECT_EQ(tapi->Initialize(), tapi::S_OK);
        // The digit-event bit is ORed into the base mask so that DTMF digits reach record() as
        // "digit" lines.
        tapi->setEventFilter(0x1FF7FFF | tapi::TE_DIGITEVENT);
        address = tapi->Addresses().value(line - 1);
        // Receives the registration handle, which is not kept.
        int32_t cookie = 0;
        EXPECT_EQ(
            tapi->RegisterCallNotifications(address, true, owner, tapi::TAPIMEDIATYPE_AUDIO, 1, &cookie),
            tapi::S_OK);
        // This is connected only after registration, so events emitted while the session is set up
        // are not recorded.
        QObject::connect(tapi.get(), &tapi::Tapi::Event,
                         [this](int32_t kind, const tapi::TapiEventInfo& e) { record(kind, e); });
    }

    // Each kind becomes one line holding the fields that kind carries. Kinds not listed are kept
    // as "event <kind>" instead of being dropped.
    void record(int32_t kind, const tapi::TapiEventInfo& e) {
        switch (kind) {
        case tapi::TE_CALLNOTIFICATION:
            // Only notifications update `call`.
            call = e.call;
            events << QStringLiteral("notification %1").arg(e.event == tapi::CNE_OWNER ? "owner" : "monitor");
            break;
        case tapi::TE_CALLSTATE:
            events << QStringLiteral("state %1 cause %2").arg(e.state).arg(e.cause);
            break;
        case tapi::TE_CALLHUB:
            // A null hub prints -1 for both numbers. The privilege is read from the first call
            // only when the hub has calls, giving for example "hub 3 calls 0 privilege -1".
            events << QStringLiteral("hub %1 calls %2 privilege %3")
                          .arg(e.event)
                          .arg(e.hub ? e.hub->NumCalls() : -1)
                          .arg(e.hub && e.hub->NumCalls() > 0 ? e.hub->Calls().first()->Privilege() : -1);
            break;
        case tapi::TE_ADDRESS:
            events << QStringLiteral("address %1").arg(e.event);
            break;
        case tapi::TE_DIGITEVENT:
            // The digit is a character code. QChar prints "digit 5" rather than its number.
            events << QStringLiteral("digit %1").arg(QChar(e.digit));
            break;
        case tapi::TE_GENERATEEVENT:
            events << QStringLiteral("generated %1").arg(e.cause);
            break;
        case tapi::TE_FILETERMINAL:
            events << QStringLiteral("terminal %1 state %2 cause %3")
                          .arg(e.terminal ? e.terminal->TerminalClass() : QString())
                          .arg(e.state)
                          .arg(e.cause);
            break;
        case tapi::TE_TONEEVENT:
            events << QStringLiteral("tone %1").arg(e.appSpecific);
            break;
        default:
            events << QStringLiteral("event %1").arg(kind);
        }
    }

    // The events received since the last take.
    QStringList take() {
        // The list is copied and then cleared, so the next take returns only newer events.
        QStringList e = events;
        events.clear();
        return e;
    }
};

class TapiTest : public EnvironmentTest {
protected:
    static void run(qint64 ms) { Clock::advance(ms); }
};

} // namespace calvora::test
