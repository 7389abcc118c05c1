/*
 * Simulates the exchange behind the simulated lines. It builds the lines from settings, offers
 * incoming calls to the registered sessions, routes the program's outgoing calls to another line
 * or to a far-end party, and moves audio frames between connected parties. m_calls maps handles to
 * weak references to calls, while m_live holds the calls the exchange still serves. A call reaches
 * CS_CONNECTED through connectCall() or farEndAnswered(), and endCall() ends it together with its
 * patched peer. updateMedia() keeps the pump timer running only while a live call is connected.
 */
#include "platform/tapi/sim/SimulatedExchange.h"

#include "base/Timer.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedLinesSettings.h"

#include <QMetaObject>
#include <algorithm>
#include <iterator>

namespace calvora::tapi {

namespace {

using Registration = CallRegistrations::Registration;

// Providers are matched by name without regard to case. Any provider that is neither ISDN nor IP
// counts as analogue, which is the kind that rings in offer().
bool IsIsdn(const QString& provider) {
    return provider.compare(QStringLiteral("avmtapi.tsp"), Qt::CaseInsensitive) == 0 ||
           provider.compare(QStringLiteral("sctsp32.tsp"), Qt::CaseInsensitive) == 0;
}

bool IsIp(const QString& provider) {
    return provider.compare(QStringLiteral("h323.tsp"), Qt::CaseInsensitive) == 0;
}

// The part of a dial string that selects the called party: digits, "*" and "#".
QString DialledDigits(const QString& dialString) {
    // Example: "(201) 5" gives "2015"; letters, spaces, commas and dashes are dropped.
    QString digits;
    for (QChar c : dialString)
        if (c.isDigit() || c == QLatin1Char('*') || c == QLatin1Char('#'))
            digits.append(c);
    return digits;
}

} // namespace

// ---- SimulatedLine ----

SimulatedLine::SimulatedLine(SimulatedExchange* exchange, int index, LineConfig config)
    : QObject(exchange), m_exchange(exchange), m_index(index), m_config(std::move(config)) {}

// Configured overrides come first. A capability listed as failing returns false even if it also
// has a value, and a configured value wins over the defaults below. Capabilities not handled
// return false and leave *value untouched.
bool SimulatedLine::capability(int32_t capability, int32_t* value) const {
    if (m_config.failingCapabilities.contains(capability))
        return false;
    if (m_config.capabilityValues.contains(capability)) {
        *value = m_config.capabilityValues.value(capability);
        return true;
    }
    const bool isdn = IsIsdn(m_config.provider);
    const bool ip = IsIp(m_config.provider);
    switch (capability) {
    case AC_ADDRESSTYPES:
        *value = ip ? LINEADDRESSTYPE_IPADDRESS : LINEADDRESSTYPE_PHONENUMBER;
        return true;
    // A fax line adds the passthrough bearer mode to voice.
    case AC_BEARERMODES:
        *value = int32_t(LINEBEARERMODE_VOICE) | (m_config.fax ? int32_t(LINEBEARERMODE_PASSTHROUGH) : 0);
        return true;
    case AC_MAXACTIVECALLS:
    case AC_MAXONHOLDCALLS:
    case AC_MAXONHOLDPENDINGCALLS:
        *value = 1;
        return true;
    case AC_MONITORDIGITSUPPORT:
        *value = LINEDIGITMODE_DTMF;
        return true;
    case AC_ANSWERMODES:
        *value = 0x1; // no special answer mode
        return true;
    case AC_CALLERIDSUPPORT:
        *value = 0x4 | 0x8 | 0x20 | 0x40; // name, address, unknown, unavailable
        return true;
    case AC_CALLEDIDSUPPORT:
        *value = isdn ? (0x8 | 0x20) : 0x40;
        return true;
    case AC_CALLFEATURES1:
        // accept, answer, dial, drop, generate digits, monitor digits, monitor media, monitor
        // tones, set up transfer; IP lines also carry user-user information.
        *value = int32_t(0x1 | 0x4 | 0x40 | 0x80 | 0x200 | 0x1000 | 0x2000 | 0x4000 | 0x2000000 |
                         (ip ? 0x10000000 : 0));
        return true;
    case AC_ADDRESSID:
        *value = m_index - 1;
        return true;
    case AC_ADDRESSCAPFLAGS:
    case AC_ADDRESSFEATURES:
    case AC_CALLCOMPLETIONCONDITIONS:
    case AC_CALLCOMPLETIONMODES:
    case AC_GATHERDIGITSMINTIMEOUT:
    case AC_GATHERDIGITSMAXTIMEOUT:
        *value = 0;
        return true;
    default:
        return false;
    }
}

// The party is created before the call so that the call can point to it. When a modem on this line
// is waiting off-hook, the caller goes straight to it and no new call is offered; the party's
// m_call is then the modem's call.
FarEndCall* SimulatedLine::ring(const QString& callerNumber, const QString& callerName) {
    auto* party = new FarEndCall(m_exchange, m_index, true, this);
    party->m_callerNumber = callerNumber;
    addFarEnd(party);
    if (const CallPtr modem = faxModemWaiting()) {
        m_exchange->putThrough(modem, party, callerName);
        return party;
    }
    CallPtr call = m_exchange->offer(m_index, callerNumber, callerName, m_config.number, party, CallPtr());
    party->m_call = call;
    return party;
}

// A waiting modem is the program's own call on this line: connected, in modem mode, with nothing
// dialled, and with no far end or peer.
CallPtr SimulatedLine::faxModemWaiting() const {
    for (const CallPtr& c : m_exchange->m_live)
        if (c->lineIndex() == m_index && c->m_outgoing && c->CallState() == CS_CONNECTED && c->m_modem &&
            c->m_dialled.isEmpty() && !m_exchange->hasOtherParty(c))
            return c;
    return nullptr;
}

QList<TerminalPtr> SimulatedLine::staticTerminals() const {
    if (!IsIp(m_config.provider))
        return {};
    // The computer's sound card and camera, the same for every call of the line.
    if (m_staticTerminals.isEmpty())
        m_staticTerminals = {
            std::make_shared<Terminal>(Terminal::Kind::Static, TAPIMEDIATYPE_AUDIO, TD_RENDER),
            std::make_shared<Terminal>(Terminal::Kind::Static, TAPIMEDIATYPE_AUDIO, TD_CAPTURE),
            std::make_shared<Terminal>(Terminal::Kind::Static, TAPIMEDIATYPE_VIDEO, TD_CAPTURE)};
    return m_staticTerminals;
}

// Walks from the newest entry to the oldest, so the kKeptEndedFarEnds most recent ended parties
// are kept. Parties still ringing or connected are always kept, and entries whose party was
// already deleted are removed.
void SimulatedLine::addFarEnd(FarEndCall* party) {
    // The parties of ended calls stay a little while for whoever still reads what they heard;
    // older ones go, so the line does not keep one for every call it ever took.
    int ended = 0;
    for (qsizetype i = m_farEnds.size() - 1; i >= 0; --i) {
        FarEndCall* far = m_farEnds[i];
        if (far && far->state() != FarEndCall::State::Ended)
            continue;
        if (far && ++ended <= kKeptEndedFarEnds)
            continue;
        m_farEnds.removeAt(i);
        if (far)
            far->deleteLater();
    }
    m_farEnds.append(party);
}

// Entries whose party was deleted read as null and are skipped, so this returns the newest party
// still alive.
FarEndCall* SimulatedLine::lastFarEnd() const {
    for (int i = m_farEnds.size() - 1; i >= 0; --i)
        if (m_farEnds[i])
            return m_farEnds[i];
    return nullptr;
}

// Collects the parties of calls the program placed that are still ringing and not yet claimed.
QList<FarEndCall*> SimulatedLine::unclaimedRinging() const {
    QList<FarEndCall*> parties;
    for (FarEndCall* far : m_farEnds)
        if (far && !far->incoming() && !far->claimed() && far->state() == FarEndCall::State::Ringing)
            parties.append(far);
    return parties;
}

// Only live calls are counted, so a call that has ended and been taken out of m_live is not
// listed.
QList<CallPtr> SimulatedLine::calls() const {
    QList<CallPtr> result;
    for (const CallPtr& c : m_exchange->m_live)
        if (c->lineIndex() == m_index)
            result.append(c);
    return result;
}

// ---- SimulatedExchange ----

SimulatedExchange::SimulatedExchange(QObject* parent) : QObject(parent) {
    m_pumpTimer = new calvora::Timer(this, kFrameMs * kFramesPerTick);
    connect(m_pumpTimer, &calvora::Timer::timeout, this, &SimulatedExchange::onPump);
    reload();
}

// Forgets every call, ring timer and patch before deleting the lines. updateMedia() then stops the
// pump, since no live call is left. Lines are rebuilt in settings order and numbered from 1.
void SimulatedExchange::reload() {
    m_live.clear();
    m_calls.clear();
    qDeleteAll(m_ringTimers);
    m_ringTimers.clear();
    m_patches.clear();
    qDeleteAll(m_lines);
    m_lines.clear();
    updateMedia();
    for (const SimulatedLineSettings& line : SimulatedLinesSettings::read().lines) {
        LineConfig c;
        c.name = line.name;
        c.number = line.number;
        c.provider = line.provider;
        c.voice = line.voice;
        c.fax = line.fax;
        c.speakerphone = line.speakerphone;
        addLine(c);
    }
}

QString SimulatedExchange::ConfiguredLineName(int index) {
    return SimulatedLineSettings::read(index).name;
}

// Works on a copy of each line's party list, so the loop does not depend on that list staying the
// same while parties hang up.
void SimulatedExchange::HangUpAll() {
    for (SimulatedLine* line : m_lines) {
        const QList<QPointer<FarEndCall>> parties = line->m_farEnds;
        for (const QPointer<FarEndCall>& party : parties)
            if (party && party->state() != FarEndCall::State::Ended)
                party->hangUp();
    }
}

// Indexes are 1-based: 0, negative numbers and indexes past the last line give nullptr.
SimulatedLine* SimulatedExchange::line(int index) const {
    return index >= 1 && index <= m_lines.size() ? m_lines[index - 1] : nullptr;
}

// An empty number never matches, not even a line configured without a number.
SimulatedLine* SimulatedExchange::lineByNumber(const QString& number) const {
    for (SimulatedLine* l : m_lines)
        if (!number.isEmpty() && l->config().number == number)
            return l;
    return nullptr;
}

SimulatedLine* SimulatedExchange::findLine(const QString& text) const {
    const QString t = text.trimmed();
    bool isIndex = false;
    const int index = t.toInt(&isIndex);
    if (SimulatedLine* l = lineByNumber(t))
        return l;
    if (isIndex && line(index))
        return line(index);
    for (SimulatedLine* l : m_lines)
        if (l->config().name.compare(t, Qt::CaseInsensitive) == 0)
            return l;
    return nullptr;
}

SimulatedLine* SimulatedExchange::addLine(const LineConfig& config) {
    auto* l = new SimulatedLine(this, int(m_lines.size()) + 1, config);
    m_lines.append(l);
    return l;
}

// Patches are symmetric: patch(1, 2) after patch(2, 1) adds nothing.
void SimulatedExchange::patch(int lineA, int lineB) {
    if (!patched(lineA, lineB))
        m_patches.append({lineA, lineB});
}

bool SimulatedExchange::patched(int lineA, int lineB) const {
    return m_patches.contains({lineA, lineB}) || m_patches.contains({lineB, lineA});
}

// Gives nullptr for an unknown handle and for a call that nobody holds any more.
CallPtr SimulatedExchange::callByHandle(uint32_t handle) const {
    return m_calls.value(handle).lock();
}

CallPtr SimulatedExchange::newCall(int line, bool outgoing) {
    // A call nobody holds any more leaves no entry behind: a line that takes a thousand calls a
    // day does not keep a thousand handles.
    for (auto it = m_calls.begin(); it != m_calls.end();)
        it = it.value().expired() ? m_calls.erase(it) : std::next(it);
    // Each new call takes the next handle from m_nextHandle and is listed both by handle and as
    // live.
    CallPtr call(new Call(this, line, outgoing));
    call->m_handle = m_nextHandle++;
    m_calls.insert(call->m_handle, call);
    m_live.append(call);
    return call;
}

// Builds an incoming call on lineIndex. Its media types follow the line's voice and fax settings.
// The call gets its own hub, is announced to the registered sessions and is posted as offering in
// TAPI 2 form.
CallPtr SimulatedExchange::offer(int lineIndex, const QString& callerNumber, const QString& callerName,
                                 const QString& calledNumber, FarEndCall* farEnd, const CallPtr& peer) {
    SimulatedLine* l = line(lineIndex);
    CallPtr call = newCall(lineIndex, false);
    call->m_callerNumber = callerNumber;
    call->m_callerName = callerName;
    call->m_calledNumber = calledNumber;
    call->m_farEnd = farEnd;
    call->m_peer = peer;
    call->m_mediaTypesAvailable = (l->config().voice ? TAPIMEDIATYPE_AUDIO : 0) |
                                  (l->config().fax ? TAPIMEDIATYPE_DATAMODEM | TAPIMEDIATYPE_G3FAX : 0);
    // An IP line's caller offers the picture too: a far end always, a line where its call does.
    if (!l->staticTerminals().isEmpty() && (!peer || (peer->m_mediaTypesAvailable & TAPIMEDIATYPE_VIDEO)))
        call->m_mediaTypesAvailable |= TAPIMEDIATYPE_VIDEO;
    call->m_hub = std::make_shared<CallHub>();
    call->m_hub->m_calls.append(call);
    call->m_state = CS_OFFERING;
    notifyOffering(call);
    PostLineCallState(call, LINECALLSTATE_OFFERING);

    // Analogue lines ring; ISDN and IP lines only offer.
    if (!IsIsdn(l->config().provider) && !IsIp(l->config().provider)) {
        postAddressEvent(lineIndex, AE_RINGING);
        // The ring timer repeats every m_ringIntervalMs while the call is offering. It finds the
        // call through its handle and does not hold the call itself, so it does not keep a dropped
        // call alive.
        auto* timer = new calvora::Timer(this, m_ringIntervalMs);
        const uint32_t handle = call->m_handle;
        connect(timer, &calvora::Timer::timeout, this, [this, handle, lineIndex] {
            CallPtr c = callByHandle(handle);
            if (c && c->CallState() == CS_OFFERING) {
                // A line opened while the call rang learns of it at the next ring, as a modem
                // reports each ring to whoever has the line open.
                notifyOffering(c);
                postAddressEvent(lineIndex, AE_RINGING);
            } else {
                stopRinging(c);
            }
        });
        m_ringTimers.insert(handle, timer);
        timer->setEnabled(true);
    }
    return call;
}

// Picks only the registrations of sessions not yet told whose media types overlap the call's. The
// privilege is set at the first offer and raised later only when an owner registration appears; a
// line with a foreign owner keeps it at monitor. Example: a first offer to a monitor-only session
// sets CP_MONITOR, and an owner registered before the next ring turns it into CP_OWNER.
void SimulatedExchange::notifyOffering(const CallPtr& call) {
    const int lineIndex = call->lineIndex();
    QList<Registration> regs;
    for (const Registration& r : m_registrations.of(lineIndex))
        if (r.session && !call->m_offeredTo.contains(r.session) &&
            (r.mediaTypes & call->m_mediaTypesAvailable))
            regs.append(r);
    // The call has an owner once an owner's session is told of it.
    const bool owned = std::any_of(regs.begin(), regs.end(), [](const Registration& r) { return r.owner; });
    if (call->m_offeredTo.isEmpty() || owned)
        call->m_privilege = owned && !line(lineIndex)->foreignOwner() ? CP_OWNER : CP_MONITOR;

    // Per session not told yet: the notification, the offering state, then the hub that shows the
    // privilege.
    for (const Registration& r : regs) {
        // A session with several registrations appears more than once in regs; the first one adds
        // it to m_offeredTo, so the rest are skipped.
        if (call->m_offeredTo.contains(r.session))
            continue;
        call->m_offeredTo.append(r.session);
        TapiEventInfo n;
        n.call = call;
        n.event = r.owner && call->m_privilege == CP_OWNER ? CNE_OWNER : CNE_MONITOR;
        r.session->post(TE_CALLNOTIFICATION, n);
        TapiEventInfo s;
        s.call = call;
        s.state = CS_OFFERING;
        r.session->post(TE_CALLSTATE, s);
        TapiEventInfo h;
        h.call = call;
        h.hub = call->m_hub;
        h.event = CHE_CALLHUBNEW;
        r.session->post(TE_CALLHUB, h);
    }
}

void SimulatedExchange::stopRinging(const CallPtr& call) {
    if (!call)
        return;
    // The timer is taken out of the map before deleteLater, so a second stopRinging for the same
    // call finds nothing.
    if (calvora::Timer* t = m_ringTimers.take(call->m_handle)) {
        t->stop();
        t->deleteLater();
    }
}

void SimulatedExchange::postAddressEvent(int lineIndex, int32_t event) {
    QList<Tapi*> sessions;
    // A session with several registrations on the line gets the event only once.
    for (const Registration& r : m_registrations.of(lineIndex)) {
        if (sessions.contains(r.session.data()))
            continue;
        sessions.append(r.session.data());
        TapiEventInfo info;
        info.address = r.session->addressOfLine(lineIndex);
        info.event = event;
        r.session->post(TE_ADDRESS, info);
    }
}

void SimulatedExchange::route(const CallPtr& call, const QString& number) {
    SimulatedLine* from = line(call->lineIndex());
    // IP lines are reached by their address as dialled; telephone lines by the digits.
    const bool ipCall = IsIp(from->config().provider);
    const QString digits = ipCall ? number.trimmed() : DialledDigits(number);
    // Example: an analogue line dialling "9-201" looks for a line numbered "9201".
    SimulatedLine* target = lineByNumber(digits);
    // A TAPI 2 call gets the dialing and proceeding states at once, before the target is known.
    if (call->m_tapi2Only) {
        PostLineCallState(call, LINECALLSTATE_DIALING);
        PostLineCallState(call, LINECALLSTATE_PROCEEDING);
    }
    // IP lines reach each other over the network without a patch.
    const bool reachable =
        target && target != from &&
        (patched(from->index(), target->index()) || (ipCall && IsIp(target->config().provider)));
    // The target line gets an incoming call with this line's number and name as the caller. Each
    // call keeps the other as its peer, which endCall() and pumpFrame() rely on.
    if (reachable) {
        CallPtr other =
            offer(target->index(), from->config().number, from->config().name, digits, nullptr, call);
        call->m_peer = other;
        if (call->m_tapi2Only)
            PostLineCallState(call, LINECALLSTATE_RINGBACK);
        return;
    }
    // Any other number goes to a far-end party that rings on this line, including a number that no
    // line has.
    auto* party = new FarEndCall(this, from->index(), false, from);
    party->m_dialled = digits;
    party->m_callerNumber = from->config().number;
    party->m_call = call;
    call->m_farEnd = party;
    from->addFarEnd(party);
    if (call->m_tapi2Only)
        PostLineCallState(call, LINECALLSTATE_RINGBACK);
    QPointer<FarEndCall> p(party);
    QPointer<SimulatedLine> l(from);
    // Queued, so the caller of route() finishes before anything happens. Listeners of outgoingCall
    // may claim or handle the party. A party still ringing and unclaimed afterwards gets the
    // line's policy: busy refuses at once, answer answers after one ring interval, and any other
    // policy lets it go on ringing. The QPointers drop the step if the party or the line is gone.
    QMetaObject::invokeMethod(
        this,
        [this, p, l, digits] {
            if (!p || !l || p->state() != FarEndCall::State::Ringing)
                return;
            emit l->outgoingCall(p, digits);
            if (!p || p->state() != FarEndCall::State::Ringing || p->claimed())
                return;
            if (l->outgoingPolicy() == OutgoingPolicy::Busy)
                p->refuseBusy();
            else if (l->outgoingPolicy() == OutgoingPolicy::Answer)
                calvora::Timer::singleShot(m_ringIntervalMs, p, [p] {
                    if (p->state() == FarEndCall::State::Ringing)
                        p->answer();
                });
        },
        Qt::QueuedConnection);
}

void SimulatedExchange::connectCall(const CallPtr& call) {
    // Stopping the ring timer first means no ring follows the answer. A patched peer that is not
    // yet connected is connected too, so both sides reach CS_CONNECTED together, and updateMedia()
    // starts the pump.
    stopRinging(call);
    call->setState(CS_CONNECTED, CEC_NONE);
    PostLineCallState(call, LINECALLSTATE_CONNECTED);
    if (call->m_farEnd)
        call->m_farEnd->lineAnswered();
    if (CallPtr peer = call->m_peer.lock(); peer && peer->CallState() != CS_CONNECTED) {
        peer->setState(CS_CONNECTED, CEC_NONE);
        PostLineCallState(peer, LINECALLSTATE_CONNECTED);
    }
    updateMedia();
}

void SimulatedExchange::putThrough(const CallPtr& call, FarEndCall* party, const QString& callerName) {
    party->m_call = call;
    call->m_farEnd = party;
    // The modem's call now carries this caller, as a ringing call would have.
    call->receiveCallerId(party->m_callerNumber, callerName);
    // The modem is off-hook already: the caller is connected once whoever rang has set up the
    // party (its fax, its steps), as after an answer.
    QPointer<FarEndCall> p(party);
    // The QPointer drops this step if the party is gone or no longer ringing by the time the
    // queued call runs.
    QMetaObject::invokeMethod(
        this,
        [this, p] {
            if (!p || p->state() != FarEndCall::State::Ringing)
                return;
            p->lineAnswered();
            updateMedia();
        },
        Qt::QueuedConnection);
}

void SimulatedExchange::farEndAnswered(const CallPtr& call) {
    if (!call)
        return;
    // A modem that dialled on its connected call: the audio starts.
    if (call->CallState() == CS_CONNECTED) {
        updateMedia();
        return;
    }
    // A call that is neither connected nor in progress goes on to the connected state only when it
    // is TAPI 2 only.
    if (call->CallState() != CS_INPROGRESS && !call->m_tapi2Only)
        return;
    call->setState(CS_CONNECTED, CEC_NONE);
    PostLineCallState(call, LINECALLSTATE_CONNECTED);
    updateMedia();
}

// Calls already disconnected or idle are ignored, which also ends the recursion: the peer's
// endCall() finds this call disconnected when it looks at its own peer. Example: a refused call
// whose peer is on an analogue line ends that peer with CEC_DISCONNECT_BUSY, which posts
// LINECALLSTATE_BUSY because the peer placed the call.
void SimulatedExchange::endCall(const CallPtr& call, int32_t cause, bool byLine) {
    if (!call || call->CallState() == CS_DISCONNECTED || call->CallState() == CS_IDLE)
        return;
    stopRinging(call);
    call->setState(CS_DISCONNECTED, cause);
    call->stopTerminals();
    PostLineCallState(call, call->m_outgoing && cause == CEC_DISCONNECT_BUSY
                                ? uint32_t(LINECALLSTATE_BUSY)
                                : uint32_t(LINECALLSTATE_DISCONNECTED));
    // A TAPI 2 call keeps its handle until the application drops it.
    if (!call->m_tapi2Only)
        m_live.removeAll(call);
    if (call->m_farEnd)
        call->m_farEnd->lineEnded(byLine);
    if (CallPtr peer = call->m_peer.lock()) {
        // A patched call refused (or not yet answered) leaves its caller with a busy line; an IP
        // network reports the rejection itself.
        const bool refused = cause == CEC_DISCONNECT_REJECTED;
        const int32_t refusedCause =
            IsIp(line(peer->lineIndex())->config().provider) ? CEC_DISCONNECT_REJECTED : CEC_DISCONNECT_BUSY;
        endCall(peer, refused ? refusedCause : int32_t(CEC_DISCONNECT_NORMAL), false);
    }
    updateMedia();
}

// Takes a call out of m_live. For a TAPI 2 call, which endCall() keeps, this is the step that
// removes it.
void SimulatedExchange::releaseCall(const CallPtr& call) {
    m_live.removeAll(call);
}

bool SimulatedExchange::carriesUserInfoBeforeAnswer(const CallPtr& call) const {
    const SimulatedLine* l = line(call->lineIndex());
    return l && IsIp(l->config().provider);
}

// True while the call has a far end, or a peer call that is still held somewhere.
bool SimulatedExchange::hasOtherParty(const CallPtr& call) const {
    return call->m_farEnd || !call->m_peer.expired();
}

// A peer gets the data directly. A far end gets it through a queued signal, which is dropped if
// the party is gone by then.
void SimulatedExchange::sendUserUserInfo(const CallPtr& call, const QByteArray& data) {
    if (CallPtr peer = call->m_peer.lock()) {
        peer->receiveUserUserInfo(data);
    } else if (call->m_farEnd) {
        QPointer<FarEndCall> far = call->m_farEnd;
        QMetaObject::invokeMethod(
            far, [far, data] { emit far->userUserInfo(data); }, Qt::QueuedConnection);
    }
}

// Each call that connects or ends comes through here, so the pump starts with the first connected
// call and stops after the last.
void SimulatedExchange::updateMedia() {
    bool media = false;
    for (const CallPtr& c : m_live)
        media = media || c->CallState() == CS_CONNECTED;
    m_pumpTimer->setEnabled(media);
}

void SimulatedExchange::onPump() {
    // The timer fires every kFrameMs * kFramesPerTick ms, so each tick pumps that many frames to
    // keep pace.
    for (int i = 0; i < kFramesPerTick; ++i)
        pumpFrame();
    updateMedia();
}

void SimulatedExchange::pumpFrame() {
    // The list is shared with the loop, not copied: a call that ends during a frame detaches it.
    const QList<CallPtr> live = m_live;
    for (const CallPtr& call : live) {
        if (call->CallState() != CS_CONNECTED)
            continue;
        Frame lineSide, otherSide;
        const CallPtr peer = call->m_peer.lock();
        const bool peerTalks = peer && peer->CallState() == CS_CONNECTED;
        // Both sides produce before either consumes, so each side hears the other's frame from
        // this same round.
        if (FarEndCall* far = call->m_farEnd; far && far->state() == FarEndCall::State::Connected) {
            call->produceFrame(lineSide);
            far->produceFrame(otherSide);
            call->consumeFrame(otherSide);
            far->consumeFrame(lineSide);
        } else if (peerTalks && call->m_outgoing) {
            // A patched pair is served once a frame, from the side that placed the call.
            call->produceFrame(lineSide);
            peer->produceFrame(otherSide);
            call->consumeFrame(otherSide);
            peer->consumeFrame(lineSide);
        } else if (call->m_modem && !peerTalks) {
            // A modem that dialled hears silence while the other side rings: its timers run on.
            call->produceFrame(lineSide);
            otherSide.fill(0);
            call->consumeFrame(otherSide);
        }
    }
}

} // namespace calvora::tapi
