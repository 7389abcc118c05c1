#pragma once
// The simulated exchange: the default provider behind the telephony object model. It offers the
// lines configured in the settings (section "simulatedlines"; four voice/fax modems by default),
// routes calls between a line and its far end or between two patched lines, rings offered calls,
// and pumps call audio in 20 ms frames on the timer service.
#include "platform/tapi/Provider.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>
#include <memory>

namespace calvora {
class Timer;
}

namespace calvora::tapi {

class FarEndCall;

// What the far end does with a call the line places.
enum class OutgoingPolicy { NoAnswer, Answer, Busy };

class SimulatedLine : public QObject, public ProviderLine {
    Q_OBJECT
public:
    int index() const { return m_index; }
    const LineConfig& config() const override { return m_config; }
    LineConfig& config() { return m_config; }
    // Default capability value of this line's kind, or the configured one.
    bool capability(int32_t capability, int32_t* value) const override;

    // A far-end party calls the line. While the line's fax modem is off-hook waiting for a fax (a
    // fax received on request), the caller reaches that modem at once instead of ringing.
    FarEndCall* ring(const QString& callerNumber, const QString& callerName = QString());
    void setOutgoingPolicy(OutgoingPolicy policy) { m_policy = policy; }
    OutgoingPolicy outgoingPolicy() const { return m_policy; }
    // Calls that another application holds on the device (counted as active calls).
    void setForeignActiveCalls(int count) { m_foreignActiveCalls = count; }
    int foreignActiveCalls() const override { return m_foreignActiveCalls; }
    // Another application owns the calls of this line: our sessions only monitor them.
    void setForeignOwner(bool foreign) { m_foreignOwner = foreign; }
    bool foreignOwner() const { return m_foreignOwner; }
    // The newest far-end party of this line (incoming or reached by an outgoing call).
    FarEndCall* lastFarEnd() const;
    // The parties of calls this line placed that still ring with nobody deciding about them.
    QList<FarEndCall*> unclaimedRinging() const;
    QList<CallPtr> calls() const override;
    QList<TerminalPtr> staticTerminals() const override;

signals:
    // The line placed a call that reached its far end (not a patched line); `party` answers,
    // refuses or ignores it by the line's policy unless told otherwise.
    void outgoingCall(calvora::tapi::FarEndCall* party, const QString& number);

private:
    friend class SimulatedExchange;
    SimulatedLine(SimulatedExchange* exchange, int index, LineConfig config);
    // Ended parties of the line kept for readers after their call.
    static constexpr int kKeptEndedFarEnds = 8;
    void addFarEnd(FarEndCall* party);
    // The line's own data call whose modem listens with nobody on the other side; null if none.
    CallPtr faxModemWaiting() const;
    SimulatedExchange* m_exchange;
    int m_index;
    LineConfig m_config;
    OutgoingPolicy m_policy = OutgoingPolicy::NoAnswer;
    int m_foreignActiveCalls = 0;
    bool m_foreignOwner = false;
    QList<QPointer<FarEndCall>> m_farEnds;
    mutable QList<TerminalPtr> m_staticTerminals;
};

class SimulatedExchange : public QObject, public Provider {
    Q_OBJECT
public:
    // The lines come from the settings.
    explicit SimulatedExchange(QObject* parent = nullptr);

    // Builds the lines from the settings again (drops every call).
    void reload();
    // The device name the settings give the line with this index (from 1).
    static QString ConfiguredLineName(int index);
    int lineCount() const override { return int(m_lines.size()); }
    SimulatedLine* line(int index) const override;
    SimulatedLine* lineByNumber(const QString& number) const;
    // A line given by its index, number or name; null when none matches.
    SimulatedLine* findLine(const QString& text) const;
    SimulatedLine* addLine(const LineConfig& config);

    // Every far end hangs up its call, as callers ending their calls would.
    void HangUpAll();

    // Patched lines call each other by number.
    void patch(int lineA, int lineB);
    bool patched(int lineA, int lineB) const;

    // Milliseconds between two rings of an offered call, and before the far end answers a call
    // placed with the answer policy.
    int ringIntervalMs() const { return m_ringIntervalMs; }
    void setRingIntervalMs(int ms) { m_ringIntervalMs = ms; }

    // Provider
    CallRegistrations& registrations() override { return m_registrations; }
    CallPtr newCall(int line, bool outgoing) override;
    CallPtr callByHandle(uint32_t handle) const override;
    void route(const CallPtr& call, const QString& number) override;
    void connectCall(const CallPtr& call) override;
    void endCall(const CallPtr& call, int32_t cause, bool byLine) override;
    void releaseCall(const CallPtr& call) override;
    bool hasOtherParty(const CallPtr& call) const override;
    void sendUserUserInfo(const CallPtr& call, const QByteArray& data) override;
    bool carriesUserInfoBeforeAnswer(const CallPtr& call) const override;
    void updateMedia() override;

private:
    friend class SimulatedLine;
    friend class FarEndCall;

    // An incoming call on `line`: notification, offering, hub, rings.
    CallPtr offer(int line, const QString& callerNumber, const QString& callerName,
                  const QString& calledNumber, FarEndCall* farEnd, const CallPtr& peer);
    void onPump();
    void pumpFrame();
    // Audio moves in 20 ms frames, two at a tick: waking the program costs more than moving the
    // frames of four calls.
    static constexpr int kFramesPerTick = 2;
    void postAddressEvent(int line, int32_t event);
    // Connects a caller of the line to the line's waiting fax modem call.
    void putThrough(const CallPtr& call, FarEndCall* party, const QString& callerName);
    // The far end answered a call the line placed.
    void farEndAnswered(const CallPtr& call);
    void stopRinging(const CallPtr& call);
    // Tells each session registered for the call's line, and not told yet, that the call is offered.
    void notifyOffering(const CallPtr& call);

    QVector<SimulatedLine*> m_lines;
    QList<QPair<int, int>> m_patches;
    CallRegistrations m_registrations;
    uint32_t m_nextHandle = 0x10001;
    QHash<uint32_t, std::weak_ptr<Call>> m_calls;
    QList<CallPtr> m_live; // calls not yet idle, kept alive by the exchange
    int m_ringIntervalMs = 6000;
    QHash<uint32_t, calvora::Timer*> m_ringTimers;
    calvora::Timer* m_pumpTimer = nullptr;
};

} // namespace calvora::tapi
