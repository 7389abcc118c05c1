/*
 * Implements the telephony object model on top of the installed provider and media engine. A
 * session builds one address per provider line, registers for call notifications and delivers
 * events to itself through the event loop; addresses answer from their line's configuration. Calls
 * hand placing, answering and ending to the provider and pass 20 ms frames through their modem,
 * terminals, digit generator and detectors. Terminals open play lists or recordings from the media
 * engine when started and report their state through the call they are selected on. A call's
 * events go to its creating session and, for an incoming call, to each registered session whose
 * media types overlap the call's.
 */
#include "platform/tapi/Tapi.h"

#include "base/Text.h"
#include "platform/tapi/LineMediaEngine.h"
#include "platform/tapi/Provider.h"

#include <QMetaObject>
#include <utility>

namespace calvora::tapi {

namespace {
MediaEngine* g_engine = nullptr;
} // namespace

// The line engine is built on first use. A non-null installed engine takes precedence, and
// installing null goes back to the line engine.
MediaEngine* InstalledMediaEngine() {
    static LineMediaEngine lineEngine;
    return g_engine ? g_engine : &lineEngine;
}

void InstallMediaEngine(MediaEngine* engine) {
    g_engine = engine;
}

// Any code not listed, including other failures, gets the generic text.
QString TapiResultText(TapiResult result) {
    switch (result) {
    case S_OK:
        return QStringLiteral("The operation completed successfully.");
    case TAPI_E_NOT_INITIALIZED:
        return QStringLiteral("The telephony object is not initialised.");
    case TAPI_E_INVALCALLSTATE:
        return QStringLiteral("The call is not in a state that allows this operation.");
    case TAPI_E_NOTSUPPORTED:
        return QStringLiteral("The device does not support this operation.");
    case TAPI_E_INVALIDARG:
        return QStringLiteral("An argument is not valid.");
    case TAPI_E_NOCALL:
        return QStringLiteral("The call no longer exists.");
    case TAPI_E_TERMINAL_NOT_SELECTED:
        return QStringLiteral("The terminal is not selected on a call.");
    case TAPI_E_NOMEDIA:
        return QStringLiteral("No media engine is available for the line.");
    case TAPI_E_FILE:
        return QStringLiteral("The media file cannot be read or written.");
    case TAPI_E_NOTREGISTERED:
        return QStringLiteral("No such registration.");
    default:
        return QStringLiteral("The telephony operation failed.");
    }
}

// ---- Tapi ----

Tapi::Tapi(QObject* parent) : QObject(parent) {
    // Registering the type lets TapiEventInfo travel through queued connections to the Event
    // signal.
    qRegisterMetaType<TapiEventInfo>();
}

Tapi::~Tapi() {
    Shutdown();
}

// Address i stands for provider line i. Calling this again replaces the addresses but leaves the
// session's registrations in place.
TapiResult Tapi::Initialize() {
    const Provider& provider = InstalledProvider();
    m_addresses.clear();
    for (int i = 1; i <= provider.lineCount(); ++i)
        m_addresses.append(std::make_shared<Address>(this, i));
    m_initialized = true;
    return S_OK;
}

void Tapi::Shutdown() {
    if (!m_initialized)
        return;
    // Once its registrations are gone, the session no longer hears offered calls through them.
    InstalledProvider().registrations().removeSession(this);
    m_addresses.clear();
    m_initialized = false;
}

TapiResult Tapi::RegisterCallNotifications(const AddressPtr& address, bool monitor, bool owner,
                                           int32_t mediaTypes, int32_t, int32_t* cookie) {
    if (!m_initialized)
        return TAPI_E_NOT_INITIALIZED;
    // At least one of monitor and owner must be set. For example, monitor false with owner false
    // is refused as an invalid argument.
    if (!address || !cookie || (!monitor && !owner))
        return TAPI_E_INVALIDARG;
    Provider& provider = InstalledProvider();
    const ProviderLine* line = provider.line(address->lineIndex());
    if (!line)
        return TAPI_E_INVALIDARG;
    // A line with neither voice nor fax takes no registrations. The unnamed parameter is ignored.
    if (!line->config().voice && !line->config().fax)
        return TAPI_E_NOTSUPPORTED;
    CallRegistrations::Registration r;
    r.session = this;
    r.line = address->lineIndex();
    r.owner = owner;
    r.monitor = monitor;
    r.mediaTypes = mediaTypes;
    *cookie = provider.registrations().add(r);
    return S_OK;
}

TapiResult Tapi::UnregisterNotifications(int32_t cookie) {
    return InstalledProvider().registrations().remove(this, cookie) ? S_OK : TAPI_E_NOTREGISTERED;
}

// Events outside the session's filter bitmask are dropped. Emission is deferred to the event loop,
// so handlers run after the caller returns. The QPointer drops the event when the session is
// destroyed first, and the second check drops it when the session was shut down before delivery.
void Tapi::post(int32_t tapiEvent, TapiEventInfo info) {
    if (!m_initialized || !(m_eventFilter & tapiEvent))
        return;
    if (info.call && !info.address)
        info.address = addressOfLine(info.call->lineIndex());
    QPointer<Tapi> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, tapiEvent, info] {
            if (self && self->m_initialized)
                emit self->Event(tapiEvent, info);
        },
        Qt::QueuedConnection);
}

// Indexes are 1-based. With three lines, index 3 gives m_addresses[2], while 0 or 4 give a null
// address.
AddressPtr Tapi::addressOfLine(int lineIndex) const {
    return lineIndex >= 1 && lineIndex <= m_addresses.size() ? m_addresses[lineIndex - 1] : AddressPtr();
}

// ---- Address ----

const ProviderLine* Address::line() const {
    // Each accessor looks the line up again on the installed provider, so a missing line gives
    // empty text or false.
    return InstalledProvider().line(m_line);
}

QString Address::AddressName() const {
    return line() ? line()->config().name : QString();
}

QString Address::ServiceProviderName() const {
    return line() ? line()->config().provider : QString();
}

TapiResult Address::AddressCapability(int32_t capability, int32_t* value) const {
    if (!line() || !value)
        return TAPI_E_INVALIDARG;
    return line()->capability(capability, value) ? S_OK : TAPI_E_NOTSUPPORTED;
}

bool Address::hasTerminalSupport() const {
    return line() && line()->config().terminalSupport;
}

bool Address::hasLegacyWaveSupport() const {
    return line() && line()->config().legacyWaveSupport;
}

bool Address::hasSpeakerphone() const {
    return line() && line()->config().speakerphone;
}

// Only lines with legacy wave support report full duplex.
TapiResult Address::IsFullDuplex(int32_t* support) const {
    if (!hasLegacyWaveSupport() || !support)
        return TAPI_E_NOTSUPPORTED;
    *support = line()->config().fullDuplex;
    return S_OK;
}

// Every requested bit must be offered. For example, on a voice-only line, asking for AUDIO|G3FAX
// gives types = AUDIO, the AND is AUDIO rather than the request, and the answer is false. Only a
// provider named h323.tsp (in any case) adds video.
bool Address::QueryMediaType(int32_t mediaType) const {
    if (!line())
        return false;
    const LineConfig& c = line()->config();
    int32_t types = 0;
    if (c.voice)
        types |= TAPIMEDIATYPE_AUDIO;
    if (c.fax)
        types |= TAPIMEDIATYPE_DATAMODEM | TAPIMEDIATYPE_G3FAX;
    if (c.provider.compare(QStringLiteral("h323.tsp"), Qt::CaseInsensitive) == 0)
        types |= TAPIMEDIATYPE_VIDEO;
    return (types & mediaType) == mediaType;
}

// Returns the first static terminal that matches both media type and direction, or null.
TerminalPtr Address::GetDefaultStaticTerminal(int32_t mediaType, int32_t direction) const {
    if (!line())
        return TerminalPtr();
    for (const TerminalPtr& t : line()->staticTerminals())
        if (t->MediaType() == mediaType && t->Direction() == direction)
            return t;
    return TerminalPtr();
}

// Only video-window render terminals on lines with static terminals can be made. The checks run in
// order, so a wrong class is reported as not supported before the media type or direction is
// looked at.
TerminalPtr Address::CreateTerminal(const QString& terminalClass, int32_t mediaType, int32_t direction,
                                    TapiResult* result) const {
    TapiResult r = S_OK;
    if (!line() || line()->staticTerminals().isEmpty())
        r = TAPI_E_NOTSUPPORTED;
    else if (terminalClass.compare(kVideoWindowTerminalClass, Qt::CaseInsensitive) != 0)
        r = TAPI_E_NOTSUPPORTED;
    else if (mediaType != TAPIMEDIATYPE_VIDEO || direction != TD_RENDER)
        r = TAPI_E_INVALIDARG;
    if (result)
        *result = r;
    return r == S_OK ? std::make_shared<Terminal>(Terminal::Kind::VideoWindow, mediaType, direction)
                     : TerminalPtr();
}

CallPtr Address::CreateCall(const QString& destAddress, int32_t, int32_t mediaTypes, TapiResult* result) {
    auto fail = [result](TapiResult r) {
        if (result)
            *result = r;
        return CallPtr();
    };
    // Fails with not-initialised also when the line has left the provider.
    if (!m_session || !m_session->isInitialized() || !line())
        return fail(TAPI_E_NOT_INITIALIZED);
    // Only a data-modem call may leave the number to its modem.
    if (destAddress.trimmed().isEmpty() && !(mediaTypes & TAPIMEDIATYPE_DATAMODEM))
        return fail(TAPI_E_INVALIDARG);
    if ((mediaTypes & TAPIMEDIATYPE_DATAMODEM) && !line()->config().fax)
        return fail(TAPI_E_NOTSUPPORTED);
    // The provider hands back an idle call; nothing is dialled until Connect.
    CallPtr call = InstalledProvider().newCall(m_line, true);
    call->m_creator = m_session;
    // A line break or other control character would end a modem command early: none is dialled.
    call->m_dialled = WithoutControlCharacters(destAddress).trimmed();
    // The called number reported for the call is the cleaned dial string.
    call->m_calledNumber = call->m_dialled;
    call->m_mediaTypesAvailable = mediaTypes;
    if (result)
        *result = S_OK;
    return call;
}

// ---- CallHub ----

int32_t CallHub::NumCalls() const {
    return int32_t(Calls().size());
}

// Expired weak references and idle calls are both left out. NumCalls counts this same filtered
// list, so a call set idle in Release no longer counts toward its hub.
QList<CallPtr> CallHub::Calls() const {
    QList<CallPtr> calls;
    for (const auto& w : m_calls)
        if (CallPtr c = w.lock(); c && c->CallState() != CS_IDLE)
            calls.append(c);
    return calls;
}

// ---- Terminal ----

VideoWindows& VideoWindows::instance() {
    static VideoWindows windows;
    return windows;
}

// A video-window terminal owns its window and announces it through the process-wide VideoWindows
// object as soon as it exists.
Terminal::Terminal(Kind kind, int32_t mediaType, int32_t direction)
    : m_kind(kind), m_mediaType(mediaType), m_direction(direction) {
    if (kind == Kind::VideoWindow) {
        m_videoWindow = std::make_unique<VideoWindow>();
        emit VideoWindows::instance().created(m_videoWindow.get());
    }
}

// Closing here ignores whether the recording could be written.
Terminal::~Terminal() {
    if (m_sink)
        m_sink->close();
}

// Media-streaming terminals leave the switch and take the final return.
QString Terminal::TerminalClass() const {
    switch (m_kind) {
    case Kind::FilePlayback:
        return kFilePlaybackTerminalClass;
    case Kind::FileRecording:
        return kFileRecordingTerminalClass;
    case Kind::MediaStreaming:
        break;
    case Kind::Static:
        return QString();
    case Kind::VideoWindow:
        return kVideoWindowTerminalClass;
    }
    return kMediaStreamingTerminalClass;
}

// Only static audio terminals take a volume, which must lie within 0 to 65535 inclusive.
TapiResult Terminal::setVolume(int32_t volume) {
    if (m_kind != Kind::Static || m_mediaType != TAPIMEDIATYPE_AUDIO)
        return TAPI_E_NOTSUPPORTED;
    if (volume < 0 || volume > 65535)
        return TAPI_E_INVALIDARG;
    m_volume = volume;
    return S_OK;
}

// ---- Stream ----

Stream::Stream(QString name, int32_t mediaType, int32_t direction)
    : m_name(std::move(name)), m_mediaType(mediaType), m_direction(direction) {
    // Audio capture streams get echo cancellation, and video capture streams get frame interval
    // and bitrate. Each property starts at its range's default value, and a video render stream
    // gets one substream.
    if (mediaType == TAPIMEDIATYPE_AUDIO && direction == TD_CAPTURE)
        m_ranges.insert(AudioDevice_AcousticEchoCancellation, {0, 1, 1, 0, TAPIControl_Flags_Manual});
    if (mediaType == TAPIMEDIATYPE_VIDEO && direction == TD_CAPTURE) {
        m_ranges.insert(StreamQuality_MinFrameInterval, {0, 1000, 10, 100, TAPIControl_Flags_Manual});
        m_ranges.insert(StreamQuality_MaxBitrate, {0, 1000, 10, 500, TAPIControl_Flags_Manual});
    }
    for (auto it = m_ranges.cbegin(); it != m_ranges.cend(); ++it)
        m_values.insert(it.key(), it->defaultValue);
    if (mediaType == TAPIMEDIATYPE_VIDEO && direction == TD_RENDER)
        m_subStreams << std::make_shared<SubStream>();
}

// The terminal's media type and direction must match the stream, except that a video window fits
// any video stream. A terminal is added to the stream and each substream at most once, and a
// window shows its own camera or the other party by the stream's direction.
TapiResult Stream::SelectTerminal(const TerminalPtr& terminal) {
    if (!terminal)
        return TAPI_E_INVALIDARG;
    // A video window renders either direction: on the capture stream it previews the camera.
    const bool preview = terminal->videoWindow() && m_mediaType == TAPIMEDIATYPE_VIDEO;
    if (terminal->MediaType() != m_mediaType || (terminal->Direction() != m_direction && !preview))
        return TAPI_E_INVALIDARG;
    if (!m_terminals.contains(terminal))
        m_terminals.append(terminal);
    for (const SubStreamPtr& sub : m_subStreams)
        if (!sub->m_terminals.contains(terminal))
            sub->m_terminals.append(terminal);
    if (VideoWindow* window = terminal->videoWindow())
        window->setPicture(m_direction == TD_CAPTURE ? VideoWindow::Picture::OwnCamera
                                                     : VideoWindow::Picture::OtherParty);
    return S_OK;
}

TapiResult Stream::GetRange(int32_t property, Range* range) const {
    if (!m_ranges.contains(property) || !range)
        return TAPI_E_NOTSUPPORTED;
    *range = m_ranges.value(property);
    return S_OK;
}

// The range is inclusive at both ends, and the third argument is ignored. For example, with min 0
// and max 1000, 1000 is stored and 1001 is refused.
TapiResult Stream::Set(int32_t property, int32_t value, int32_t) {
    if (!m_ranges.contains(property))
        return TAPI_E_NOTSUPPORTED;
    const Range r = m_ranges.value(property);
    if (value < r.min || value > r.max)
        return TAPI_E_INVALIDARG;
    m_values.insert(property, value);
    return S_OK;
}

// The list is only opened when the terminal starts from idle.
TapiResult Terminal::setPlayList(const QStringList& files) {
    if (m_kind != Kind::FilePlayback)
        return TAPI_E_NOTSUPPORTED;
    m_playList = files;
    return S_OK;
}

// A source set here wins over the play list at the next start from idle, which moves it into use,
// so it serves one run only.
TapiResult Terminal::setPlaySource(std::unique_ptr<FrameSource> source) {
    if (m_kind != Kind::FilePlayback)
        return TAPI_E_NOTSUPPORTED;
    m_playSource = std::move(source);
    return S_OK;
}

TapiResult Terminal::setFileName(const QString& path) {
    if (m_kind != Kind::FileRecording)
        return TAPI_E_NOTSUPPORTED;
    // The file name can change only while the terminal is idle, not while a recording is open.
    if (m_state != TMS_IDLE)
        return TAPI_E_INVALCALLSTATE;
    m_fileName = path;
    return S_OK;
}

// The terminal must be selected on a connected call. Starting an active terminal succeeds
// silently, and a paused one resumes with its open source or sink. Only a start from idle opens
// the play list or recording, and kinds with neither, such as media streaming, simply become
// active. Each successful start posts the active state to the call's sessions.
TapiResult Terminal::Start() {
    CallPtr call = m_call.lock();
    if (!call)
        return TAPI_E_TERMINAL_NOT_SELECTED;
    if (call->CallState() != CS_CONNECTED)
        return TAPI_E_INVALCALLSTATE;
    if (m_state == TMS_ACTIVE)
        return S_OK;
    if (m_state == TMS_IDLE) {
        MediaEngine* engine = InstalledMediaEngine();
        QString error;
        if (m_kind == Kind::FilePlayback && m_mediaType == TAPIMEDIATYPE_AUDIO && m_playSource) {
            m_source = std::move(m_playSource);
        } else if (m_kind == Kind::FilePlayback && m_mediaType == TAPIMEDIATYPE_AUDIO) {
            if (!engine)
                return TAPI_E_NOMEDIA;
            m_source = engine->openPlayList(m_playList, &error);
            if (!m_source)
                return TAPI_E_FILE;
        } else if (m_kind == Kind::FileRecording) {
            if (!engine)
                return TAPI_E_NOMEDIA;
            m_sink = engine->openRecording(m_fileName, &error);
            if (!m_sink)
                return TAPI_E_FILE;
        }
    }
    m_state = TMS_ACTIVE;
    call->postTerminalState(shared_from_this(), TMS_ACTIVE, FTEC_NORMAL);
    return S_OK;
}

// An active or paused terminal ends with the normal cause. An idle one posts nothing.
TapiResult Terminal::Stop() {
    if (m_state != TMS_IDLE)
        finish(FTEC_NORMAL);
    return S_OK;
}

TapiResult Terminal::Pause() {
    if (m_state != TMS_ACTIVE)
        return TAPI_E_INVALCALLSTATE;
    m_state = TMS_PAUSED;
    if (CallPtr call = m_call.lock())
        call->postTerminalState(shared_from_this(), TMS_PAUSED, FTEC_NORMAL);
    return S_OK;
}

// Returns true when the frame holds audio. Once the source runs dry, the terminal finishes with
// end-of-file and the caller may ask the next terminal.
bool Terminal::produce(Frame& frame) {
    if (m_state != TMS_ACTIVE || m_kind != Kind::FilePlayback || !m_source)
        return false;
    if (m_source->readFrame(frame))
        return true;
    finish(FTEC_END_OF_FILE);
    return false;
}

// Recording terminals write to their file, and media-streaming render terminals hand the frame to
// their consumer. Paused terminals drop the frame.
void Terminal::consume(const Frame& frame) {
    if (m_state != TMS_ACTIVE)
        return;
    if (m_kind == Kind::FileRecording && m_sink)
        m_sink->writeFrame(frame);
    else if (m_kind == Kind::MediaStreaming && m_direction == TD_RENDER && m_consumer)
        m_consumer(frame);
}

// A failed close turns a normal stop into a write error, while an end-of-file cause is kept as it
// is.
void Terminal::finish(int32_t cause) {
    m_state = TMS_IDLE;
    m_source.reset();
    if (m_sink && !m_sink->close() && cause == FTEC_NORMAL)
        cause = FTEC_WRITE_ERROR;
    m_sink.reset();
    // The idle state reaches the sessions of the call the terminal ran on, selected or not.
    if (CallPtr call = m_call.lock())
        call->postTerminalState(shared_from_this(), TMS_IDLE, cause);
}

// ---- Call ----

Call::Call(Provider* provider, int lineIndex, bool outgoing)
    : m_provider(provider), m_line(lineIndex), m_outgoing(outgoing) {}

Call::~Call() = default;

QString Call::CallInfoString(int32_t which) const {
    switch (which) {
    case CIS_CALLERIDNAME:
        return m_callerName;
    case CIS_CALLERIDNUMBER:
        return m_callerNumber;
    case CIS_CALLEDIDNUMBER:
        return m_calledNumber;
    default:
        return QString();
    }
}

int32_t Call::CallInfoLong(int32_t which) const {
    switch (which) {
    case CIL_MEDIATYPESAVAILABLE:
        return m_mediaTypesAvailable;
    case CIL_BEARERMODE:
        return m_bearerMode;
    default:
        return 0;
    }
}

// Of the long values, only the bearer mode can be set.
TapiResult Call::setCallInfoLong(int32_t which, int32_t value) {
    if (which != CIL_BEARERMODE)
        return TAPI_E_NOTSUPPORTED;
    m_bearerMode = value;
    return S_OK;
}

QByteArray Call::CallInfoBuffer(int32_t which) const {
    return which == CIB_USERUSERINFO ? m_userUserInfo : QByteArray();
}

// The data goes through the provider; the buffer read back by CallInfoBuffer holds only what the
// other side sent. Sending is allowed on a connected call, or while the call is in progress or
// offered if the provider carries user information before the answer.
TapiResult Call::setCallInfoBuffer(int32_t which, const QByteArray& data) {
    if (which != CIB_USERUSERINFO)
        return TAPI_E_NOTSUPPORTED;
    const bool setUp = (m_state == CS_INPROGRESS || m_state == CS_OFFERING) &&
                       m_provider->carriesUserInfoBeforeAnswer(shared_from_this());
    if (m_state != CS_CONNECTED && !setUp)
        return TAPI_E_INVALCALLSTATE;
    m_provider->sendUserUserInfo(shared_from_this(), data);
    return S_OK;
}

// Clears only the received buffer.
TapiResult Call::ReleaseUserUserInfo() {
    m_userUserInfo.clear();
    return S_OK;
}

// Only an offered call can be answered. The connected state arrives from the provider, not from
// here.
TapiResult Call::Answer() {
    if (m_state != CS_OFFERING)
        return TAPI_E_INVALCALLSTATE;
    m_provider->connectCall(shared_from_this());
    return S_OK;
}

// Only an idle outgoing call connects. The in-progress state is posted before the provider acts,
// so sessions see it before any state the provider reports.
TapiResult Call::Connect(bool) {
    if (m_state != CS_IDLE || !m_outgoing)
        return TAPI_E_INVALCALLSTATE;
    setState(CS_INPROGRESS, CEC_NONE);
    // A data call without a number gives its modem the line; the modem dials (ModemDial).
    if (m_dialled.isEmpty())
        m_provider->connectCall(shared_from_this());
    else
        m_provider->route(shared_from_this(), m_dialled);
    return S_OK;
}

// The code is mapped to a cause. For example, DC_REJECTED gives CEC_DISCONNECT_REJECTED,
// DC_NOANSWER gives CEC_DISCONNECT_NOANSWER, and any other code ends the call normally.
TapiResult Call::Disconnect(int32_t code) {
    if (m_state == CS_DISCONNECTED || m_state == CS_IDLE)
        return TAPI_E_INVALCALLSTATE;
    const int32_t cause = code == DC_REJECTED   ? CEC_DISCONNECT_REJECTED
                          : code == DC_NOANSWER ? CEC_DISCONNECT_NOANSWER
                                                : CEC_DISCONNECT_NORMAL;
    m_provider->endCall(shared_from_this(), cause, true);
    return S_OK;
}

// Only a disconnected call is released. Media stops before the idle state is posted. Because the
// call is idle before the hub is counted, the hub-idle event follows the leave only when no other
// non-idle call remains. The provider lets go of the call last.
void Call::Release() {
    if (m_state != CS_DISCONNECTED)
        return;
    stopTerminals();
    setState(CS_IDLE, CEC_NONE);
    if (m_hub) {
        TapiEventInfo info;
        info.hub = m_hub;
        info.call = shared_from_this();
        info.event = CHE_CALLLEAVE;
        postToSessions(TE_CALLHUB, info);
        if (m_hub->NumCalls() == 0) {
            info.event = CHE_CALLHUBIDLE;
            info.call.reset();
            postToSessions(TE_CALLHUB, info);
        }
    }
    PostLineCallState(shared_from_this(), LINECALLSTATE_IDLE);
    m_provider->releaseCall(shared_from_this());
}

// Playback must be a capture terminal, since it speaks into the call, and recording must be a
// render terminal. Media streaming takes either direction, and each kind needs a line with
// terminal support.
TerminalPtr Call::RequestTerminal(const QString& terminalClass, int32_t mediaType, int32_t direction,
                                  TapiResult* result) {
    Terminal::Kind kind;
    if (terminalClass.compare(kFilePlaybackTerminalClass, Qt::CaseInsensitive) == 0 &&
        direction == TD_CAPTURE)
        kind = Terminal::Kind::FilePlayback;
    else if (terminalClass.compare(kFileRecordingTerminalClass, Qt::CaseInsensitive) == 0 &&
             direction == TD_RENDER)
        kind = Terminal::Kind::FileRecording;
    else if (terminalClass.compare(kMediaStreamingTerminalClass, Qt::CaseInsensitive) == 0)
        kind = Terminal::Kind::MediaStreaming;
    else {
        if (result)
            *result = TAPI_E_NOTSUPPORTED;
        return TerminalPtr();
    }
    const ProviderLine* line = m_provider->line(m_line);
    if (!line || !line->config().terminalSupport) {
        if (result)
            *result = TAPI_E_NOTSUPPORTED;
        return TerminalPtr();
    }
    if (result)
        *result = S_OK;
    return std::make_shared<Terminal>(kind, mediaType, direction);
}

// A terminal appears in the call's list once and keeps a weak link back to the call, which Start
// and the state events use.
TapiResult Call::SelectTerminalOnCall(const TerminalPtr& terminal) {
    if (!terminal)
        return TAPI_E_INVALIDARG;
    if (m_state == CS_DISCONNECTED || m_state == CS_IDLE)
        return TAPI_E_INVALCALLSTATE;
    if (!m_terminals.contains(terminal))
        m_terminals.append(terminal);
    terminal->m_call = weak_from_this();
    return S_OK;
}

// A running terminal is finished while its link still exists, so the idle event reaches the call's
// sessions before the link is cut.
TapiResult Call::UnselectTerminalOnCall(const TerminalPtr& terminal) {
    if (!terminal || !m_terminals.contains(terminal))
        return TAPI_E_INVALIDARG;
    m_terminals.removeAll(terminal);
    if (terminal->m_state != TMS_IDLE)
        terminal->finish(FTEC_NORMAL);
    terminal->m_call.reset();
    return S_OK;
}

// Returns the address of the first session in sessions() that has one for the call's line, or null
// when no session does.
AddressPtr Call::Address() const {
    for (Tapi* session : sessions())
        if (AddressPtr address = session->addressOfLine(m_line))
            return address;
    return AddressPtr();
}

bool Call::carriesVideo() const {
    if (!(m_mediaTypesAvailable & TAPIMEDIATYPE_VIDEO))
        return false;
    // An offered call has a picture only where the answering side asked for video calls.
    if (m_outgoing)
        return true;
    for (const auto& r : m_provider->registrations().of(m_line))
        if (r.session && (r.mediaTypes & TAPIMEDIATYPE_VIDEO))
            return true;
    return false;
}

// Stream control exists only on lines that have static terminals.
bool Call::hasStreamControl() const {
    const ProviderLine* line = m_provider->line(m_line);
    return line && !line->staticTerminals().isEmpty();
}

// The streams are built once, on first request. They stay empty on lines without static terminals,
// and the video pair is added only when the call carries video at that moment.
QList<StreamPtr> Call::Streams() {
    const ProviderLine* line = m_provider->line(m_line);
    if (m_streams.isEmpty() && line && !line->staticTerminals().isEmpty()) {
        m_streams = {
            std::make_shared<Stream>(QStringLiteral("Audio Capture Stream"), TAPIMEDIATYPE_AUDIO, TD_CAPTURE),
            std::make_shared<Stream>(QStringLiteral("Audio Render Stream"), TAPIMEDIATYPE_AUDIO, TD_RENDER)};
        // The other party's picture comes before the own camera's, so that its window is the first
        // video window of the call.
        if (carriesVideo())
            m_streams << std::make_shared<Stream>(QStringLiteral("Video Render Stream"), TAPIMEDIATYPE_VIDEO,
                                                  TD_RENDER)
                      << std::make_shared<Stream>(QStringLiteral("Video Capture Stream"), TAPIMEDIATYPE_VIDEO,
                                                  TD_CAPTURE);
    }
    return m_streams;
}

TapiResult Call::SetMediaType(int32_t mediaType) {
    m_mediaType = mediaType;
    return S_OK;
}

// The detector is created once and kept. When creation fails, the reason stays in
// m_digitDetectionError and the next call tries again.
TapiResult Call::DetectDigits(int32_t digitMode) {
    if (!(digitMode & LINEDIGITMODE_DTMF))
        return TAPI_E_NOTSUPPORTED;
    if (m_state == CS_DISCONNECTED || m_state == CS_IDLE)
        return TAPI_E_INVALCALLSTATE;
    if (!InstalledMediaEngine())
        return TAPI_E_NOMEDIA;
    if (!m_digitDetector)
        m_digitDetector = InstalledMediaEngine()->createDigitDetector(&m_digitDetectionError);
    return m_digitDetector ? S_OK : TAPI_E_NOMEDIA;
}

// A new request while keys are still playing cancels the rest and posts GT_CANCEL to the sessions
// before the new keys are queued. For example, "!12" queues "12".
TapiResult Call::GenerateDigits(const QString& digits, int32_t digitMode) {
    if (!(digitMode & LINEDIGITMODE_DTMF))
        return TAPI_E_NOTSUPPORTED;
    if (m_state != CS_CONNECTED)
        return TAPI_E_INVALCALLSTATE;
    if (!InstalledMediaEngine())
        return TAPI_E_NOMEDIA;
    if (!m_digitGenerator)
        m_digitGenerator = InstalledMediaEngine()->createDigitGenerator();
    if (m_generating) {
        m_digitGenerator->cancel();
        TapiEventInfo info;
        info.call = shared_from_this();
        info.cause = GT_CANCEL;
        postToSessions(TE_GENERATEEVENT, info);
    }
    // A flash is a short break of the line's audio; the keys follow it.
    QString keys = digits;
    keys.remove(QLatin1Char('!'));
    m_digitGenerator->queue(keys);
    m_generating = true;
    return S_OK;
}

// Each call replaces the whole collection, and an empty list turns tone detection off. If any
// detector cannot be made, none is kept.
TapiResult Call::DetectTonesByCollection(const QList<DetectTone>& tones) {
    m_tones.clear();
    if (tones.isEmpty())
        return S_OK;
    if (!InstalledMediaEngine())
        return TAPI_E_NOMEDIA;
    for (const DetectTone& t : tones) {
        std::unique_ptr<ToneDetector> detector =
            InstalledMediaEngine()->createToneDetector(t.Frequency, t.Duration);
        if (!detector) {
            m_tones.clear();
            return TAPI_E_NOTSUPPORTED;
        }
        m_tones.emplace_back(t, std::move(detector));
    }
    return S_OK;
}

// The wave classes give the line index, or 0 without wave devices. The data-modem class gives the
// call's handle, on fax lines only. The id goes out as four little-endian bytes, so 258 becomes 02
// 01 00 00.
QByteArray Call::GetIDAsVariant(const QString& deviceClass, TapiResult* result) const {
    const ProviderLine* line = m_provider->line(m_line);
    uint32_t id = 0;
    TapiResult r = S_OK;
    if (deviceClass == kDeviceClassWaveOut || deviceClass == kDeviceClassWaveIn)
        id = line && line->config().waveDevices ? uint32_t(m_line) : 0;
    else if (deviceClass == kDeviceClassDataModem && line && line->config().fax)
        id = m_handle;
    else
        r = TAPI_E_NOTSUPPORTED;
    if (result)
        *result = r;
    if (r != S_OK)
        return QByteArray();
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((id >> (8 * i)) & 0xFF);
    return bytes;
}

// A modem needs pass-through bearer mode and a live call, and only one modem at a time is allowed.
// Attaching the same modem again succeeds.
TapiResult Call::AttachModem(ModemPort* modem) {
    if (!modem)
        return TAPI_E_INVALIDARG;
    if (m_state == CS_DISCONNECTED || m_state == CS_IDLE)
        return TAPI_E_INVALCALLSTATE;
    if (m_bearerMode != LINEBEARERMODE_PASSTHROUGH || (m_modem && m_modem != modem))
        return TAPI_E_NOTSUPPORTED;
    m_modem = modem;
    return S_OK;
}

void Call::DetachModem(ModemPort* modem) {
    if (m_modem == modem)
        m_modem = nullptr;
}

// Only for an outgoing call that was connected without a number and has no other party yet, as
// Connect does for a data call.
TapiResult Call::ModemDial(const QString& number) {
    if (!m_outgoing || m_state != CS_CONNECTED || m_provider->hasOtherParty(shared_from_this()))
        return TAPI_E_INVALCALLSTATE;
    m_dialled = WithoutControlCharacters(number);
    m_provider->route(shared_from_this(), m_dialled);
    return S_OK;
}

void Call::receiveUserUserInfo(const QByteArray& data) {
    m_userUserInfo = data;
    TapiEventInfo info;
    info.call = shared_from_this();
    info.cause = CIC_USERUSERINFO;
    postToSessions(TE_CALLINFOCHANGE, info);
}

void Call::receiveCallerId(const QString& number, const QString& name) {
    m_callerNumber = number;
    m_callerName = name;
    TapiEventInfo info;
    info.call = shared_from_this();
    info.cause = CIC_CALLERID;
    postToSessions(TE_CALLINFOCHANGE, info);
}

// A call known only to TAPI 2 changes state without any event to sessions.
void Call::setState(int32_t state, int32_t cause) {
    m_state = state;
    if (m_tapi2Only)
        return;
    TapiEventInfo info;
    info.call = shared_from_this();
    info.state = state;
    info.cause = cause;
    postToSessions(TE_CALLSTATE, info);
}

// The creator comes first. An incoming call adds each registered session on its line whose media
// types overlap the call's, without duplicates.
QList<Tapi*> Call::sessions() const {
    QList<Tapi*> result;
    if (m_tapi2Only)
        return result;
    if (m_creator)
        result.append(m_creator.data());
    if (!m_outgoing)
        for (const auto& r : m_provider->registrations().of(m_line))
            if (r.session && !result.contains(r.session.data()) && (r.mediaTypes & m_mediaTypesAvailable))
                result.append(r.session.data());
    return result;
}

void Call::postToSessions(int32_t tapiEvent, TapiEventInfo info) {
    for (Tapi* s : sessions())
        s->post(tapiEvent, info);
}

void Call::postTerminalState(const TerminalPtr& terminal, int32_t state, int32_t cause) {
    TapiEventInfo info;
    info.call = shared_from_this();
    info.terminal = terminal;
    info.state = state;
    info.cause = cause;
    postToSessions(TE_FILETERMINAL, info);
}

// The modem pointer is cleared before it is told, so it gets no further frames. The loop runs over
// a copy of the terminal list.
void Call::stopTerminals() {
    if (ModemPort* modem = std::exchange(m_modem, nullptr))
        modem->callEnded();
    const QList<TerminalPtr> terminals = m_terminals;
    for (const TerminalPtr& t : terminals)
        if (t->m_state != TMS_IDLE)
            t->finish(FTEC_NORMAL);
    // The renderers stop with the call: its video windows go out of sight.
    for (const StreamPtr& stream : m_streams)
        for (const TerminalPtr& t : stream->Terminals())
            if (VideoWindow* window = t->videoWindow())
                window->setVisible(false);
    // Dropping the tone detectors and cancelling queued keys leaves nothing to report on the ended
    // call.
    m_tones.clear();
    if (m_digitGenerator && m_generating)
        m_digitGenerator->cancel();
    m_generating = false;
}

// The frame starts as silence. An attached modem alone fills it. Otherwise, the first playback
// terminal that yields audio supplies it, and later playback terminals don't advance that frame.
// Queued keys are mixed on top, and GT_SUCCESS is posted once, on the frame where the generator
// runs empty.
void Call::produceFrame(Frame& frame) {
    frame.fill(0);
    if (m_modem) {
        m_modem->transmitFrame(frame);
        return;
    }
    const QList<TerminalPtr> terminals = m_terminals;
    for (const TerminalPtr& t : terminals)
        if (t->m_kind == Terminal::Kind::FilePlayback && t->m_mediaType == TAPIMEDIATYPE_AUDIO &&
            t->produce(frame))
            break;
    if (m_generating && m_digitGenerator) {
        m_digitGenerator->mix(frame);
        if (!m_digitGenerator->busy()) {
            m_generating = false;
            TapiEventInfo info;
            info.call = shared_from_this();
            info.cause = GT_SUCCESS;
            postToSessions(TE_GENERATEEVENT, info);
        }
    }
}

// An attached modem alone hears the frame. Otherwise, each selected terminal gets it, each key the
// detector returns posts one digit event, and each tone detector that completes posts its tone's
// application value. A fax tone reaches the TAPI 2 lines only while fax monitoring is on.
void Call::consumeFrame(const Frame& frame) {
    if (m_modem) {
        m_modem->receiveFrame(frame);
        return;
    }
    const QList<TerminalPtr> terminals = m_terminals;
    for (const TerminalPtr& t : terminals)
        t->consume(frame);
    if (m_digitDetector) {
        const QString keys = m_digitDetector->process(frame);
        for (QChar key : keys) {
            TapiEventInfo info;
            info.call = shared_from_this();
            info.digit = key.unicode();
            info.digitMode = LINEDIGITMODE_DTMF;
            postToSessions(TE_DIGITEVENT, info);
        }
    }
    for (auto& [tone, detector] : m_tones) {
        if (detector && detector->process(frame)) {
            TapiEventInfo info;
            info.call = shared_from_this();
            info.appSpecific = tone.AppSpecific;
            postToSessions(TE_TONEEVENT, info);
        }
    }
    if (m_faxToneDetector && m_faxMonitor && m_faxToneDetector->process(frame))
        PostLineMonitorMedia(shared_from_this(), LINEMEDIAMODE_G3FAX);
}

} // namespace calvora::tapi
