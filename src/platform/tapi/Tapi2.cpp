/*
 * Implements the TAPI 2 line and phone functions over the installed provider and one shared
 * Tapi2State that records registered applications, open line and phone handles and each phone
 * device's last settings. Initialization registers an application's callback; opening binds a new
 * handle to that application, a zero-based device id (provider line id + 1) and a callback
 * instance. Call functions find the call by its TAPI 2 handle, pick the open line that answers for
 * it, change the call through Call and Provider, and fan LINE_CALLSTATE out to every line opened
 * on that device. Asynchronous functions return a request id from reply, whose completion message
 * is queued behind the function's return.
 */
#include "platform/tapi/Tapi2.h"

#include "platform/tapi/Provider.h"
#include "platform/tapi/Tapi2State.h"

#include <QMetaObject>

namespace calvora::tapi {

// Runs the callback later from the event loop, never inside the caller. The application is looked
// up when the queued lambda runs, so an application shut down in between, or one with no callback,
// receives nothing.
void Tapi2State::deliver(bool phone, uint32_t app, uint32_t hDevice, uint32_t message, uintptr_t instance,
                         uintptr_t p1, uintptr_t p2, uintptr_t p3) {
    QMetaObject::invokeMethod(
        this,
        [=, this] {
            const auto& apps = phone ? phoneApps : lineApps;
            auto it = apps.find(app);
            if (it != apps.end() && it->callback)
                it->callback(hDevice, message, instance, p1, p2, p3);
        },
        Qt::QueuedConnection);
}

// Request ids come from one counter shared by line and phone replies. The result rides in param2
// through uint32_t, keeping a negative error code's bit pattern; the id is returned before the
// reply can arrive, so callers can record it first.
int32_t Tapi2State::reply(bool phone, uint32_t app, uint32_t hDevice, uintptr_t instance, int32_t result) {
    const int32_t request = m_nextRequest++;
    deliver(phone, app, hDevice, phone ? uint32_t(PHONE_REPLY) : uint32_t(LINE_REPLY), instance,
            uintptr_t(request), uintptr_t(uint32_t(result)), 0);
    return request;
}

// Both out pointers are required; phones report the provider's line count too, since phone device
// k - 1 and line device k - 1 share an address.
int32_t Tapi2State::initialize(bool phone, uint32_t* hApp, LineCallback callback, uint32_t* numDevs) {
    if (!hApp || !numDevs)
        return LINEERR_INVALPOINTER;
    *hApp = newHandle();
    (phone ? phoneApps : lineApps).insert(*hApp, {std::move(callback)});
    *numDevs = uint32_t(InstalledProvider().lineCount());
    return 0;
}

// Keeps the first open line on the call's device (lineIndex - 1) and replaces it only with an
// owner line while the kept one is not an owner. Example: a monitor handle then an owner handle
// gives the owner; two owners give the first in map order. With no match, null is returned and
// hLine is untouched.
const Tapi2State::OpenDevice* Tapi2State::lineOf(const CallPtr& call, uint32_t* hLine) const {
    // An owner's line first: a line opened only to monitor never takes another's replies.
    const OpenDevice* found = nullptr;
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (int(it->device) == call->lineIndex() - 1 &&
            (!found || ((it->privileges & LINECALLPRIVILEGE_OWNER) &&
                        !(found->privileges & LINECALLPRIVILEGE_OWNER)))) {
            *hLine = it.key();
            found = &it.value();
        }
    return found;
}

// Every application with the device open is told, whichever opened it; param3 reports owner or
// monitor from that handle's privileges.
void PostLineCallState(const CallPtr& call, uint32_t state) {
    Tapi2State& s = InstalledTapi2State();
    for (auto it = s.lines.begin(); it != s.lines.end(); ++it)
        if (int(it->device) == call->lineIndex() - 1)
            s.deliver(false, it->app, call->tapi2Handle(), LINE_CALLSTATE, it->instance, state, 0,
                      (it->privileges & LINECALLPRIVILEGE_OWNER) ? LINECALLPRIVILEGE_OWNER
                                                                 : LINECALLPRIVILEGE_MONITOR);
}

// Same fan-out as PostLineCallState, with the detected media mode in param1.
void PostLineMonitorMedia(const CallPtr& call, uint32_t mediaMode) {
    Tapi2State& s = InstalledTapi2State();
    for (auto it = s.lines.begin(); it != s.lines.end(); ++it)
        if (int(it->device) == call->lineIndex() - 1)
            s.deliver(false, it->app, call->tapi2Handle(), LINE_MONITORMEDIA, it->instance, mediaMode, 0, 0);
}

int32_t lineInitialize(uint32_t* hLineApp, uintptr_t, LineCallback callback, const QString&,
                       uint32_t* numDevs) {
    return InstalledTapi2State().initialize(false, hLineApp, std::move(callback), numDevs);
}

int32_t lineOpen(uint32_t hLineApp, uint32_t deviceId, uint32_t* hLine, uint32_t, uint32_t,
                 uintptr_t instance, uint32_t privileges, uint32_t, const LineCallParams*) {
    Tapi2State& s = InstalledTapi2State();
    if (!s.lineApps.contains(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    if (!hLine)
        return LINEERR_INVALPOINTER;
    // The zero-based device id maps to provider line deviceId + 1; an id with no line is refused
    // before any handle is made.
    if (!InstalledProvider().line(int(deviceId) + 1))
        return LINEERR_BADDEVICEID;
    *hLine = s.newHandle();
    s.lines.insert(*hLine, {hLineApp, deviceId, instance, privileges});
    return 0;
}

int32_t lineMonitorMedia(uint32_t hCall, uint32_t mediaModes) {
    CallPtr call = InstalledProvider().callByHandle(hCall);
    if (!call)
        return LINEERR_INVALCALLHANDLE;
    // Each call replaces the monitored modes; without the G3FAX bit monitoring stops, though an
    // existing detector object is kept.
    call->m_faxMonitor = (mediaModes & LINEMEDIAMODE_G3FAX) != 0;
    if (!call->m_faxMonitor)
        return 0;
    if (!InstalledMediaEngine())
        return LINEERR_RESOURCEUNAVAIL;
    // The calling tone of a fax machine: 1100 Hz for half a second.
    if (!call->m_faxToneDetector)
        call->m_faxToneDetector = InstalledMediaEngine()->createToneDetector(1100, 500);
    return 0;
}

int32_t lineSetupTransfer(uint32_t hCall, uint32_t* hConsultCall, const LineCallParams*) {
    Provider& provider = InstalledProvider();
    Tapi2State& s = InstalledTapi2State();
    CallPtr call = provider.callByHandle(hCall);
    if (!call)
        return LINEERR_INVALCALLHANDLE;
    if (!hConsultCall)
        return LINEERR_INVALPOINTER;
    uint32_t hLine = 0;
    // Checked before the call's state, so a call on a device nobody opened fails with an invalid
    // line handle even when connected.
    const Tapi2State::OpenDevice* line = s.lineOf(call, &hLine);
    if (!line)
        return LINEERR_INVALLINEHANDLE;
    if (call->CallState() != CS_CONNECTED)
        return LINEERR_INVALCALLSTATE;
    // The primary call goes on hold first, then a TAPI 2-only outgoing consultation call is made
    // in progress, linked back through m_heldBy and reported at dial tone; updateMedia then
    // re-plans audio for both new states.
    call->setState(CS_HOLD, CEC_NONE);
    PostLineCallState(call, LINECALLSTATE_ONHOLDPENDTRANSFER);
    CallPtr consult = provider.newCall(call->lineIndex(), true);
    consult->m_tapi2Only = true;
    consult->m_heldBy = call;
    consult->m_state = CS_INPROGRESS;
    *hConsultCall = consult->tapi2Handle();
    PostLineCallState(consult, LINECALLSTATE_DIALTONE);
    provider.updateMedia();
    return s.reply(false, line->app, hLine, line->instance);
}

int32_t lineDial(uint32_t hCall, const QString& destAddress, uint32_t) {
    Provider& provider = InstalledProvider();
    Tapi2State& s = InstalledTapi2State();
    CallPtr call = provider.callByHandle(hCall);
    if (!call)
        return LINEERR_INVALCALLHANDLE;
    uint32_t hLine = 0;
    const Tapi2State::OpenDevice* line = s.lineOf(call, &hLine);
    if (!line)
        return LINEERR_INVALLINEHANDLE;
    // Dialing is accepted only on a TAPI 2-only consultation call still in progress with no other
    // party, so once the provider reports another party a second lineDial is refused.
    if (!call->m_tapi2Only || call->CallState() != CS_INPROGRESS || provider.hasOtherParty(call))
        return LINEERR_INVALCALLSTATE;
    call->m_dialled = destAddress;
    // The reply is queued before routing, so it reaches the callback ahead of any messages the
    // routing queues.
    const int32_t request = s.reply(false, line->app, hLine, line->instance);
    provider.route(call, destAddress);
    return request;
}

int32_t lineDrop(uint32_t hCall, const QByteArray&) {
    Provider& provider = InstalledProvider();
    Tapi2State& s = InstalledTapi2State();
    CallPtr call = provider.callByHandle(hCall);
    if (!call)
        return LINEERR_INVALCALLHANDLE;
    uint32_t hLine = 0;
    const Tapi2State::OpenDevice* line = s.lineOf(call, &hLine);
    if (!line)
        return LINEERR_INVALLINEHANDLE;
    // Kept by value before the call is ended, so the reply no longer reads through the pointer
    // into the lines map.
    const uint32_t app = line->app;
    const uintptr_t instance = line->instance;
    if (call->CallState() == CS_IDLE)
        return LINEERR_INVALCALLSTATE;
    provider.endCall(call, CEC_DISCONNECT_NORMAL, true);
    // Only a TAPI 2-only call is set idle and reported IDLE here.
    if (call->m_tapi2Only) {
        call->m_state = CS_IDLE;
        PostLineCallState(call, LINECALLSTATE_IDLE);
    }
    // Dropping a consultation call whose primary is still on hold reconnects the primary; a
    // primary no longer held is left alone.
    if (CallPtr held = call->m_heldBy.lock(); held && held->CallState() == CS_HOLD) {
        held->setState(CS_CONNECTED, CEC_NONE);
        PostLineCallState(held, LINECALLSTATE_CONNECTED);
        provider.updateMedia();
    }
    return s.reply(false, app, hLine, instance);
}

int32_t lineGetLineDevStatus(uint32_t hLine, LineDevStatus* status) {
    Tapi2State& s = InstalledTapi2State();
    auto it = s.lines.find(hLine);
    if (it == s.lines.end())
        return LINEERR_INVALLINEHANDLE;
    if (!status)
        return LINEERR_INVALPOINTER;
    const ProviderLine* line = InstalledProvider().line(int(it->device) + 1);
    // Active calls start from the line's foreign active calls and add its connected or in-progress
    // calls; held ones are CS_HOLD. An unknown provider line leaves both counts zero.
    uint32_t active = line ? uint32_t(line->foreignActiveCalls()) : 0;
    uint32_t held = 0;
    if (line)
        for (const CallPtr& c : line->calls()) {
            if (c->CallState() == CS_CONNECTED || c->CallState() == CS_INPROGRESS)
                ++active;
            else if (c->CallState() == CS_HOLD)
                ++held;
        }
    uint32_t opens = 0;
    // Counts every open handle on the same device across all applications; two applications
    // opening device 0 give 2.
    for (const auto& l : s.lines)
        opens += l.device == it->device ? 1 : 0;
    status->dwNumOpens = opens;
    status->dwNumActiveCalls = active;
    status->dwNumOnHoldCalls = held;
    return 0;
}

int32_t lineSetCallPrivilege(uint32_t hCall, uint32_t privilege) {
    CallPtr call = InstalledProvider().callByHandle(hCall);
    if (!call)
        return LINEERR_INVALCALLHANDLE;
    // Any value with the owner bit becomes owner, anything else monitor; no message is posted.
    call->m_privilege = (privilege & LINECALLPRIVILEGE_OWNER) ? CP_OWNER : CP_MONITOR;
    return 0;
}

int32_t lineClose(uint32_t hLine) {
    return InstalledTapi2State().lines.remove(hLine) ? 0 : LINEERR_INVALLINEHANDLE;
}

int32_t lineShutdown(uint32_t hLineApp) {
    Tapi2State& s = InstalledTapi2State();
    if (!s.lineApps.remove(hLineApp))
        return LINEERR_INVALAPPHANDLE;
    // Closes every line the application opened; messages already queued for it are dropped because
    // deliver looks the application up again.
    s.lines.removeIf([hLineApp](const auto& it) { return it.value().app == hLineApp; });
    return 0;
}

int32_t phoneInitialize(uint32_t* hPhoneApp, uintptr_t, PhoneCallback callback, const QString&,
                        uint32_t* numDevs) {
    return InstalledTapi2State().initialize(true, hPhoneApp, std::move(callback), numDevs);
}

int32_t phoneOpen(uint32_t hPhoneApp, uint32_t deviceId, uint32_t* hPhone, uint32_t, uint32_t,
                  uintptr_t instance, uint32_t privilege) {
    Tapi2State& s = InstalledTapi2State();
    if (!s.phoneApps.contains(hPhoneApp))
        return PHONEERR_INVALAPPHANDLE;
    if (!hPhone)
        return PHONEERR_INVALPOINTER;
    if (!InstalledProvider().line(int(deviceId) + 1))
        return PHONEERR_BADDEVICEID;
    *hPhone = s.newHandle();
    s.phones.insert(*hPhone, {hPhoneApp, deviceId, instance, privilege});
    return 0;
}

namespace {
// Applies the change to the device's state, created with defaults on first use, shared by every
// handle on that device, then replies asynchronously. Example: volume set through either of two
// handles on device 0 is what PhoneState(0) returns.
int32_t SetPhone(uint32_t hPhone, const std::function<void(PhoneDeviceState&)>& change) {
    Tapi2State& s = InstalledTapi2State();
    auto it = s.phones.find(hPhone);
    if (it == s.phones.end())
        return PHONEERR_INVALPHONEHANDLE;
    change(s.phoneStates[it->device]);
    return s.reply(true, it->app, hPhone, it->instance);
}
} // namespace

// The hook switch device argument is ignored; one mode is kept per phone device.
int32_t phoneSetHookSwitch(uint32_t hPhone, uint32_t, uint32_t mode) {
    return SetPhone(hPhone, [mode](PhoneDeviceState& st) { st.hookSwitchMode = mode; });
}

int32_t phoneSetGain(uint32_t hPhone, uint32_t, uint32_t gain) {
    return SetPhone(hPhone, [gain](PhoneDeviceState& st) { st.gain = gain; });
}

int32_t phoneSetVolume(uint32_t hPhone, uint32_t, uint32_t volume) {
    return SetPhone(hPhone, [volume](PhoneDeviceState& st) { st.volume = volume; });
}

int32_t phoneClose(uint32_t hPhone) {
    return InstalledTapi2State().phones.remove(hPhone) ? 0 : PHONEERR_INVALPHONEHANDLE;
}

int32_t phoneShutdown(uint32_t hPhoneApp) {
    Tapi2State& s = InstalledTapi2State();
    if (!s.phoneApps.remove(hPhoneApp))
        return PHONEERR_INVALAPPHANDLE;
    s.phones.removeIf([hPhoneApp](const auto& it) { return it.value().app == hPhoneApp; });
    return 0;
}

// A device never set reads back as the defaults: on hook, gain 0, volume 0.
PhoneDeviceState PhoneState(uint32_t deviceId) {
    return InstalledTapi2State().phoneStates.value(deviceId);
}

} // namespace calvora::tapi
