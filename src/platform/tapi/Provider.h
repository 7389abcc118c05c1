#pragma once
// The line provider behind the telephony object model and the TAPI 2 functions: the lines it
// offers, the sessions registered for their calls, and the calls it places, connects and ends.
// The simulated exchange (sim/) is one; a voice modem or SIP would be another. Line k is address k
// and TAPI 2 device k - 1.
#include "platform/tapi/CallRegistrations.h"
#include "platform/tapi/Tapi.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <memory>

namespace calvora::tapi {

// How a line's device presents itself.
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

// One line of a provider.
class ProviderLine {
public:
    virtual const LineConfig& config() const = 0;
    // The value of an address capability; false when the line refuses it.
    virtual bool capability(int32_t capability, int32_t* value) const = 0;
    // Calls that another application holds on the device.
    virtual int foreignActiveCalls() const = 0;
    // Calls of this line that have not gone idle.
    virtual QList<CallPtr> calls() const = 0;
    // The devices an IP line's calls use: speaker, microphone and, with video, the camera.
    virtual QList<TerminalPtr> staticTerminals() const { return {}; }

protected:
    ~ProviderLine() = default;
};

class Provider {
public:
    virtual ~Provider() = default;

    virtual int lineCount() const = 0;
    // 1-based; null when there is no such line.
    virtual ProviderLine* line(int index) const = 0;
    virtual CallRegistrations& registrations() = 0;

    // A call on a line, with a TAPI 2 handle of its own; idle until placed or offered.
    virtual CallPtr newCall(int line, bool outgoing) = 0;
    // The call of a TAPI 2 handle (also the data-modem handle of a call); null when unknown.
    virtual CallPtr callByHandle(uint32_t handle) const = 0;
    // Places an outgoing call to a dial string.
    virtual void route(const CallPtr& call, const QString& number) = 0;
    // The line answered an offered call.
    virtual void connectCall(const CallPtr& call) = 0;
    virtual void endCall(const CallPtr& call, int32_t cause, bool byLine) = 0;
    // The line let go of a disconnected call: the provider no longer carries it.
    virtual void releaseCall(const CallPtr& call) = 0;
    // Whether a placed call has reached another party yet.
    virtual bool hasOtherParty(const CallPtr& call) const = 0;
    virtual void sendUserUserInfo(const CallPtr& call, const QByteArray& data) = 0;
    // Whether user-user information travels while the call is still being set up (IP lines carry
    // the caller's identity before the answer).
    virtual bool carriesUserInfoBeforeAnswer(const CallPtr&) const { return false; }
    // Calls changed state outside the provider (a transfer put one on hold or took it back):
    // their audio starts or stops accordingly.
    virtual void updateMedia() = 0;
};

class Tapi2State;

// Makes a provider the one the telephony functions work on, for as long as this object lives.
// Whoever starts the program (the program, a test, a benchmark) owns the provider and its
// installation, and ends them after the last session, call and TAPI 2 application. The TAPI 2
// applications and devices opened meanwhile belong to the installation and end with it. An
// installation made while another is in place stands in for it until it ends.
class ProviderInstallation {
public:
    explicit ProviderInstallation(Provider& provider);
    ~ProviderInstallation();
    ProviderInstallation(const ProviderInstallation&) = delete;
    ProviderInstallation& operator=(const ProviderInstallation&) = delete;

private:
    friend Provider& InstalledProvider();
    friend Tapi2State& InstalledTapi2State();
    std::unique_ptr<Tapi2State> m_tapi2;
    ProviderInstallation* m_previous;
    Provider& m_provider;
};

// The installed provider; using the telephony functions with none installed is a fault.
Provider& InstalledProvider();

// What a provider and its calls report to the TAPI 2 lines open on a call's device.
void PostLineCallState(const CallPtr& call, uint32_t state);
void PostLineMonitorMedia(const CallPtr& call, uint32_t mediaMode);

} // namespace calvora::tapi
