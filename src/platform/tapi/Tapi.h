#pragma once
// The telephony object model the line layer uses: a session (`Tapi`) with its event filter and
// addresses, calls with their state, privilege, information and control, call hubs, terminals for
// file playback, file recording and media streaming, digit and tone detection. Events reach the
// session's `Event` signal through the event loop, never from inside the call that caused them.
#include "platform/tapi/MediaPorts.h"
#include "platform/tapi/Tapi2.h"
#include "platform/tapi/TapiConstants.h"
#include "platform/tapi/VideoWindow.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace calvora::tapi {

class Address;
class Call;
class CallHub;
class Terminal;
class Provider;
class ProviderLine;
class SimulatedExchange;
class SimulatedLine;
class FarEndCall;
using AddressPtr = std::shared_ptr<Address>;
using CallPtr = std::shared_ptr<Call>;
using CallHubPtr = std::shared_ptr<CallHub>;
using TerminalPtr = std::shared_ptr<Terminal>;

// What an event carries; the fields that apply depend on the event kind:
// TE_CALLNOTIFICATION: call, event (CNE_*). TE_CALLSTATE: call, state (CS_*), cause (CEC_*).
// TE_ADDRESS: address, event (AE_*). TE_CALLHUB: event (CHE_*), hub, call (may be null).
// TE_CALLINFOCHANGE: call, cause (CIC_*). TE_DIGITEVENT: call, digit (character code), digitMode.
// TE_GENERATEEVENT: call, cause (GT_*). TE_FILETERMINAL: call, terminal, state (TMS_*), cause
// (FTEC_*). TE_TONEEVENT: call, appSpecific. TE_GATHERDIGITS: call, digits.
struct TapiEventInfo {
    CallPtr call;
    AddressPtr address;
    CallHubPtr hub;
    TerminalPtr terminal;
    int32_t event = 0;
    int32_t state = 0;
    int32_t cause = 0;
    int32_t digit = 0;
    int32_t digitMode = 0;
    int32_t appSpecific = 0;
    QString digits;
};

// One tone (or, without frequency, a silence) to detect.
struct DetectTone {
    int32_t AppSpecific = 0;
    int32_t Duration = 0; // milliseconds
    int32_t Frequency = 0;
};

class Tapi : public QObject {
    Q_OBJECT
public:
    explicit Tapi(QObject* parent = nullptr);
    ~Tapi() override;

    TapiResult Initialize();
    void Shutdown();
    bool isInitialized() const { return m_initialized; }

    int32_t EventFilter() const { return m_eventFilter; }
    void setEventFilter(int32_t filter) { m_eventFilter = filter; }

    // The addresses in their fixed order; Addresses()[k - 1] is address k. Empty before Initialize.
    QList<AddressPtr> Addresses() const { return m_addresses; }

    // Registers for the calls of `address`; `cookie` receives the registration number.
    TapiResult RegisterCallNotifications(const AddressPtr& address, bool monitor, bool owner,
                                         int32_t mediaTypes, int32_t callbackInstance, int32_t* cookie);
    TapiResult UnregisterNotifications(int32_t cookie);

signals:
    void Event(int32_t tapiEvent, const calvora::tapi::TapiEventInfo& info);

private:
    friend class SimulatedExchange;
    friend class Call;
    friend class Terminal;
    // Queues an event for this session when its filter lets it through.
    void post(int32_t tapiEvent, TapiEventInfo info);
    AddressPtr addressOfLine(int lineIndex) const;

    bool m_initialized = false;
    int32_t m_eventFilter = 0;
    QList<AddressPtr> m_addresses;
};

class Address : public std::enable_shared_from_this<Address> {
public:
    Address(Tapi* session, int lineIndex) : m_session(session), m_line(lineIndex) {}
    QString AddressName() const;
    QString ServiceProviderName() const;
    // ITAddressCapabilities: false when the provider refuses the capability.
    TapiResult AddressCapability(int32_t capability, int32_t* value) const;
    // Whether the address exposes terminal support and legacy wave support at all.
    bool hasTerminalSupport() const;
    bool hasLegacyWaveSupport() const;
    bool hasSpeakerphone() const;
    TapiResult IsFullDuplex(int32_t* support) const;
    // ITMediaSupport
    bool QueryMediaType(int32_t mediaType) const;
    // ITTerminalSupport: the address's speaker, microphone or camera; null where it has none.
    TerminalPtr GetDefaultStaticTerminal(int32_t mediaType, int32_t direction) const;
    // ITTerminalSupport: a new dynamic terminal of the address; the video window is the one class
    // offered, on addresses with terminal support.
    TerminalPtr CreateTerminal(const QString& terminalClass, int32_t mediaType, int32_t direction,
                               TapiResult* result = nullptr) const;
    // A new outgoing call (state CS_IDLE until Connect); its events go to this session.
    CallPtr CreateCall(const QString& destAddress, int32_t addressType, int32_t mediaTypes,
                       TapiResult* result = nullptr);
    int lineIndex() const { return m_line; }

private:
    const ProviderLine* line() const;
    QPointer<Tapi> m_session;
    int m_line;
};

class CallHub {
public:
    int32_t NumCalls() const;
    QList<CallPtr> Calls() const;

private:
    friend class SimulatedExchange;
    friend class Call;
    QList<std::weak_ptr<Call>> m_calls;
};

class Terminal : public std::enable_shared_from_this<Terminal> {
public:
    // Static: a device of the address (speaker, microphone, camera) that an IP call's stream uses.
    // VideoWindow: a video renderer's window (IVideoWindow), made by the address.
    enum class Kind { FilePlayback, FileRecording, MediaStreaming, Static, VideoWindow };
    Terminal(Kind kind, int32_t mediaType, int32_t direction);
    ~Terminal();

    QString TerminalClass() const;
    int32_t MediaType() const { return m_mediaType; }
    int32_t Direction() const { return m_direction; }
    int32_t State() const { return m_state; }
    Kind kind() const { return m_kind; }

    // ITMediaPlayback
    TapiResult setPlayList(const QStringList& files);
    QStringList PlayList() const { return m_playList; }
    // Audio the application makes as it plays (speech), played in place of the play list.
    TapiResult setPlaySource(std::unique_ptr<FrameSource> source);
    // ITMediaRecord
    TapiResult setFileName(const QString& path);
    QString FileName() const { return m_fileName; }
    // ITMediaControl: a terminal runs only while selected on a connected call.
    TapiResult Start();
    TapiResult Stop();
    TapiResult Pause();
    // ITBasicAudioTerminal of a static audio terminal: 0 to 65535.
    int32_t Volume() const { return m_volume; }
    TapiResult setVolume(int32_t volume);
    // Media streaming terminals in the render direction hand the call's audio to this consumer.
    void setAudioConsumer(std::function<void(const Frame&)> consumer) { m_consumer = std::move(consumer); }
    // IVideoWindow of a video window terminal; null for every other terminal.
    VideoWindow* videoWindow() const { return m_videoWindow.get(); }

private:
    friend class Call;
    // Called by the call's media pump.
    bool produce(Frame& frame);
    void consume(const Frame& frame);
    void finish(int32_t cause);

    Kind m_kind;
    int32_t m_mediaType;
    int32_t m_direction;
    int32_t m_state = TMS_IDLE;
    QStringList m_playList;
    QString m_fileName;
    std::weak_ptr<Call> m_call;
    std::unique_ptr<FrameSource> m_source;
    std::unique_ptr<FrameSource> m_playSource;
    std::unique_ptr<FrameSink> m_sink;
    std::function<void(const Frame&)> m_consumer;
    int32_t m_volume = 32768;
    std::unique_ptr<VideoWindow> m_videoWindow;
};

class SubStream;
using SubStreamPtr = std::shared_ptr<SubStream>;

// One part of a stream (ITSubStream), such as one participant of a video render stream, with the
// terminals that render it and, where it has a sub-stream control, its own sub-streams.
class SubStream {
public:
    QList<TerminalPtr> Terminals() const { return m_terminals; }
    bool hasSubStreamControl() const { return !m_subStreams.isEmpty(); }
    QList<SubStreamPtr> SubStreams() const { return m_subStreams; }

private:
    friend class Stream;
    QList<TerminalPtr> m_terminals;
    QList<SubStreamPtr> m_subStreams;
};

// One media stream of an IP call: its type and direction, the terminals selected on it, and the
// controls of its device (echo cancellation of the audio capture stream, frame interval and bit
// rate of the video capture stream), each with a range.
class Stream {
public:
    struct Range {
        int32_t min = 0, max = 0, delta = 0, defaultValue = 0, flags = 0;
    };
    Stream(QString name, int32_t mediaType, int32_t direction);
    QString Name() const { return m_name; }
    int32_t MediaType() const { return m_mediaType; }
    int32_t Direction() const { return m_direction; }
    QList<TerminalPtr> Terminals() const { return m_terminals; }
    TapiResult SelectTerminal(const TerminalPtr& terminal);
    // ITAudioDeviceControl and ITStreamQualityControl; TAPI_E_NOTSUPPORTED where the stream has none.
    TapiResult GetRange(int32_t property, Range* range) const;
    TapiResult Set(int32_t property, int32_t value, int32_t flags);
    int32_t Get(int32_t property) const { return m_values.value(property); }
    // ITSubStreamControl: the video render stream has one sub-stream, the other party, which
    // renders through the terminals selected on the stream.
    bool hasSubStreamControl() const { return !m_subStreams.isEmpty(); }
    QList<SubStreamPtr> SubStreams() const { return m_subStreams; }

private:
    QString m_name;
    int32_t m_mediaType;
    int32_t m_direction;
    QList<TerminalPtr> m_terminals;
    QList<SubStreamPtr> m_subStreams;
    QMap<int32_t, Range> m_ranges;
    QMap<int32_t, int32_t> m_values;
};
using StreamPtr = std::shared_ptr<Stream>;

class Call : public std::enable_shared_from_this<Call> {
public:
    ~Call();
    // ITCallInfo
    int32_t CallState() const { return m_state; }
    int32_t Privilege() const { return m_privilege; }
    QString CallInfoString(int32_t which) const;
    int32_t CallInfoLong(int32_t which) const;
    TapiResult setCallInfoLong(int32_t which, int32_t value);
    QByteArray CallInfoBuffer(int32_t which) const;
    // Sends user-user information to the other party (connected calls only).
    TapiResult setCallInfoBuffer(int32_t which, const QByteArray& data);
    TapiResult ReleaseUserUserInfo();
    CallHubPtr CallHub() const { return m_hub; }
    // ITCallInfo: the address of the call, as the session that placed or was told of it has it.
    AddressPtr Address() const;
    int lineIndex() const { return m_line; }

    // ITBasicCallControl
    TapiResult Answer();
    TapiResult Connect(bool synchronous);
    TapiResult Disconnect(int32_t code);
    // Lets go of a disconnected call: it goes idle and leaves its hub.
    void Release();

    // ITBasicCallControl2
    TerminalPtr RequestTerminal(const QString& terminalClass, int32_t mediaType, int32_t direction,
                                TapiResult* result = nullptr);
    TapiResult SelectTerminalOnCall(const TerminalPtr& terminal);
    TapiResult UnselectTerminalOnCall(const TerminalPtr& terminal);

    // ITStreamControl: the media streams of an IP call; other lines' calls have no stream control.
    bool hasStreamControl() const;
    QList<StreamPtr> Streams();

    // ITLegacyCallMediaControl2
    TapiResult SetMediaType(int32_t mediaType);
    TapiResult DetectDigits(int32_t digitMode);
    // Why DetectDigits could not listen for keys.
    QString DigitDetectionError() const { return m_digitDetectionError; }
    TapiResult GenerateDigits(const QString& digits, int32_t digitMode);
    // Replaces the tones detected on the call; an empty list stops tone detection.
    TapiResult DetectTonesByCollection(const QList<DetectTone>& tones);
    // Device identifier of the call's device class, four bytes little-endian first.
    QByteArray GetIDAsVariant(const QString& deviceClass, TapiResult* result = nullptr) const;

    // The TAPI 2 handle of the same call.
    uint32_t tapi2Handle() const { return m_handle; }

    // The data-modem device of a pass-through call: the modem takes the call's audio until it is
    // detached or the call ends. Refused when the call is over, not in pass-through bearer mode,
    // or another modem holds it.
    TapiResult AttachModem(ModemPort* modem);
    void DetachModem(ModemPort* modem);
    // The modem of a pass-through call placed with no destination dials the number itself; the
    // call stays connected to the modem while the other side rings.
    TapiResult ModemDial(const QString& number);

private:
    friend class SimulatedExchange;
    friend class SimulatedLine;
    friend class Terminal;
    friend class FarEndCall;
    friend class Address;
    friend int32_t lineMonitorMedia(uint32_t, uint32_t);
    friend int32_t lineSetupTransfer(uint32_t, uint32_t*, const LineCallParams*);
    friend int32_t lineDial(uint32_t, const QString&, uint32_t);
    friend int32_t lineDrop(uint32_t, const QByteArray&);
    friend int32_t lineGetLineDevStatus(uint32_t, LineDevStatus*);
    friend int32_t lineSetCallPrivilege(uint32_t, uint32_t);
    Call(Provider* provider, int lineIndex, bool outgoing);

    void setState(int32_t state, int32_t cause);
    bool carriesVideo() const;
    // User-user information from the other party.
    void receiveUserUserInfo(const QByteArray& data);
    // The caller of a call that rang nobody: a modem waiting off-hook took it.
    void receiveCallerId(const QString& number, const QString& name);
    void postToSessions(int32_t tapiEvent, TapiEventInfo info);
    QList<Tapi*> sessions() const;
    // One 20 ms frame each way.
    void produceFrame(Frame& frame);
    void consumeFrame(const Frame& frame);
    void stopTerminals();
    void postTerminalState(const TerminalPtr& terminal, int32_t state, int32_t cause);

    Provider* m_provider;
    int m_line;
    bool m_outgoing;
    bool m_tapi2Only = false;
    uint32_t m_handle = 0;
    int32_t m_state = CS_IDLE;
    int32_t m_privilege = CP_OWNER;
    int32_t m_mediaType = TAPIMEDIATYPE_AUDIO;
    int32_t m_bearerMode = LINEBEARERMODE_VOICE;
    int32_t m_mediaTypesAvailable = TAPIMEDIATYPE_AUDIO;
    QString m_callerNumber, m_callerName, m_calledNumber, m_dialled;
    QByteArray m_userUserInfo;
    CallHubPtr m_hub;
    QPointer<Tapi> m_creator;
    QList<QPointer<Tapi>> m_offeredTo; // sessions told of the incoming call
    // The other party: a far end or the call on the patched line.
    QPointer<FarEndCall> m_farEnd;
    std::weak_ptr<Call> m_peer;
    std::weak_ptr<Call> m_heldBy; // a consultation call's primary call
    bool m_faxMonitor = false;
    QList<TerminalPtr> m_terminals;
    QList<StreamPtr> m_streams;
    std::unique_ptr<DigitDetector> m_digitDetector;
    QString m_digitDetectionError;
    std::unique_ptr<DigitGenerator> m_digitGenerator;
    bool m_generating = false;
    std::vector<std::pair<DetectTone, std::unique_ptr<ToneDetector>>> m_tones;
    std::unique_ptr<ToneDetector> m_faxToneDetector;
    ModemPort* m_modem = nullptr;
};

} // namespace calvora::tapi
Q_DECLARE_METATYPE(calvora::tapi::TapiEventInfo)
