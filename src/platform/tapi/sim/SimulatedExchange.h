#pragma once
// The simulated exchange: the default provider behind the telephony object model. It offers the
// lines configured in the settings (section "simulatedlines"; four voice/fax modems by default),
// routes calls between a line and its far end or between two patched lines, rings offered calls,
// and pumps call audio in 20 ms frames on the timer service.
#include "platform/tapi/Tapi.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>
#include <memory>

namespace calvora {
class Timer;
}

namespace calvora::tapi {

class FarEndCall;

struct LineConfig {
    QString name;
    QString number;
    QString provider = QStringLiteral("unimdm.tsp");
    bool voice = true;
    bool fax = true;
    bool terminalSupport = true;
    bool legacyWaveSupport = true;
    int32_t fullDuplex = FDS_SUPPORTED;
    // The call's wave devices; a line without them reports identifier 0.
    bool waveDevices = true;
    bool speakerphone = false;
    // Capabilities that answer a different value, and capabilities that are refused.
    QMap<int32_t, int32_t> capabilityValues;
    QSet<int32_t> failingCapabilities;
};

// What the far end does with a call the line places.
enum class OutgoingPolicy { NoAnswer, Answer, Busy };

class SimulatedLine : public QObject {
    Q_OBJECT
public:
    int index() const { return m_index; }
    const LineConfig& config() const { return m_config; }
    LineConfig& config() { return m_config; }
    // Default capability value of this line's kind, or the configured one.
    bool capability(int32_t capability, int32_t* value) const;

    // A far-end party calls the line.
    FarEndCall* ring(const QString& callerNumber, const QString& callerName = QString());
    void setOutgoingPolicy(OutgoingPolicy policy) { m_policy = policy; }
    OutgoingPolicy outgoingPolicy() const { return m_policy; }
    // Calls that another application holds on the device (counted as active calls).
    void setForeignActiveCalls(int count) { m_foreignActiveCalls = count; }
    int foreignActiveCalls() const { return m_foreignActiveCalls; }
    // Another application owns the calls of this line: our sessions only monitor them.
    void setForeignOwner(bool foreign) { m_foreignOwner = foreign; }
    bool foreignOwner() const { return m_foreignOwner; }
    // The newest far-end party of this line (incoming or reached by an outgoing call).
    FarEndCall* lastFarEnd() const;
    // Calls of this line that have not gone idle.
    QList<CallPtr> calls() const;

signals:
    // The line placed a call that reached its far end (not a patched line); `party` answers,
    // refuses or ignores it by the line's policy unless told otherwise.
    void outgoingCall(calvora::tapi::FarEndCall* party, const QString& number);

private:
    friend class SimulatedExchange;
    SimulatedLine(SimulatedExchange* exchange, int index, LineConfig config);
    SimulatedExchange* m_exchange;
    int m_index;
    LineConfig m_config;
    OutgoingPolicy m_policy = OutgoingPolicy::NoAnswer;
    int m_foreignActiveCalls = 0;
    bool m_foreignOwner = false;
    QList<QPointer<FarEndCall>> m_farEnds;
};

class SimulatedExchange : public QObject {
    Q_OBJECT
public:
    static SimulatedExchange& instance();

    // Builds the lines from the settings again (drops every call).
    void reload();
    int lineCount() const { return int(m_lines.size()); }
    // 1-based; null when there is no such line.
    SimulatedLine* line(int index) const;
    SimulatedLine* lineByNumber(const QString& number) const;
    // A line given by its index, number or name; null when none matches.
    SimulatedLine* findLine(const QString& text) const;
    SimulatedLine* addLine(const LineConfig& config);

    // Patched lines call each other by number.
    void patch(int lineA, int lineB);
    bool patched(int lineA, int lineB) const;

    // Milliseconds between two rings of an offered call, and before the far end answers a call
    // placed with the answer policy.
    int ringIntervalMs() const { return m_ringIntervalMs; }
    void setRingIntervalMs(int ms) { m_ringIntervalMs = ms; }

    // The call of a TAPI 2 handle (also the data-modem handle of a call); null when unknown.
    CallPtr callByHandle(uint32_t handle) const;

private:
    friend class Tapi;
    friend class Address;
    friend class Call;
    friend class Terminal;
    friend class SimulatedLine;
    friend class FarEndCall;
    friend struct Tapi2State;
    friend int32_t lineMonitorMedia(uint32_t, uint32_t);
    friend int32_t lineSetupTransfer(uint32_t, uint32_t*, const LineCallParams*);
    friend int32_t lineDial(uint32_t, const QString&, uint32_t);
    friend int32_t lineDrop(uint32_t, const QByteArray&);
    friend int32_t lineGetLineDevStatus(uint32_t, LineDevStatus*);
    friend int32_t lineSetCallPrivilege(uint32_t, uint32_t);
    SimulatedExchange();

    struct Registration {
        QPointer<Tapi> session;
        int line = 0;
        bool owner = false;
        bool monitor = false;
        int32_t mediaTypes = 0;
        int32_t cookie = 0;
    };

    CallPtr newCall(int line, bool outgoing);
    // An incoming call on `line`: notification, offering, hub, rings.
    CallPtr offer(int line, const QString& callerNumber, const QString& callerName,
                  const QString& calledNumber, FarEndCall* farEnd, const CallPtr& peer);
    // Routes an outgoing call (TAPI 3 Connect or TAPI 2 dial).
    void route(const CallPtr& call, const QString& number);
    void connectCall(const CallPtr& call);
    void endCall(const CallPtr& call, int32_t cause, bool byLine);
    void onRingTick();
    void onPump();
    void updatePump();
    void postAddressEvent(int line, int32_t event);
    // TAPI 2 line messages about a call, to every TAPI 2 line open on its device.
    void tapi2CallState(const CallPtr& call, uint32_t state);
    void tapi2MonitorMedia(const CallPtr& call, uint32_t mediaMode);
    // The far end answered a call the line placed.
    void farEndAnswered(const CallPtr& call);
    void stopRinging(const CallPtr& call);
    QList<Registration> registrationsOf(int line) const;

    QVector<SimulatedLine*> m_lines;
    QList<QPair<int, int>> m_patches;
    QList<Registration> m_registrations;
    int32_t m_nextCookie = 1;
    uint32_t m_nextHandle = 0x10001;
    QHash<uint32_t, std::weak_ptr<Call>> m_calls;
    QList<CallPtr> m_live; // calls not yet idle, kept alive by the exchange
    int m_ringIntervalMs = 6000;
    QHash<uint32_t, calvora::Timer*> m_ringTimers;
    calvora::Timer* m_pumpTimer = nullptr;
};

} // namespace calvora::tapi
