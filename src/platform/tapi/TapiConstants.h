#pragma once
// Values of the telephony interface that the line layer passes and compares: event kinds, call
// states, privileges, media types, call information items, terminal classes and the TAPI 2 line
// and phone message and state codes. Names follow the telephony API so the line layer reads like it.
#include <QString>
#include <cstdint>

namespace calvora::tapi {

// Result of an operation: 0 is success; the rest are ours (negative, never shown as numbers alone).
using TapiResult = int32_t;
constexpr TapiResult S_OK = 0;
constexpr TapiResult TAPI_E_FAIL = int32_t(0x80040001);
constexpr TapiResult TAPI_E_NOT_INITIALIZED = int32_t(0x80040002);
constexpr TapiResult TAPI_E_INVALCALLSTATE = int32_t(0x80040003);
constexpr TapiResult TAPI_E_NOTSUPPORTED = int32_t(0x80040004);
constexpr TapiResult TAPI_E_INVALIDARG = int32_t(0x80040005);
constexpr TapiResult TAPI_E_NOCALL = int32_t(0x80040006);
constexpr TapiResult TAPI_E_TERMINAL_NOT_SELECTED = int32_t(0x80040007);
constexpr TapiResult TAPI_E_NOMEDIA = int32_t(0x80040008);
constexpr TapiResult TAPI_E_FILE = int32_t(0x80040009);
constexpr TapiResult TAPI_E_NOTREGISTERED = int32_t(0x8004000A);
// Text of a result for error reports.
QString TapiResultText(TapiResult result);

// TAPI_EVENT: event kinds, also the bits of the event filter.
enum TapiEventKind : int32_t {
    TE_TAPIOBJECT = 0x1,
    TE_ADDRESS = 0x2,
    TE_CALLNOTIFICATION = 0x4,
    TE_CALLSTATE = 0x8,
    TE_CALLMEDIA = 0x10,
    TE_CALLHUB = 0x20,
    TE_CALLINFOCHANGE = 0x40,
    TE_PRIVATE = 0x80,
    TE_REQUEST = 0x100,
    TE_AGENT = 0x200,
    TE_AGENTSESSION = 0x400,
    TE_QOSEVENT = 0x800,
    TE_AGENTHANDLER = 0x1000,
    TE_ACDGROUP = 0x2000,
    TE_QUEUE = 0x4000,
    TE_DIGITEVENT = 0x8000,
    TE_GENERATEEVENT = 0x10000,
    TE_ASRTERMINAL = 0x20000,
    TE_TTSTERMINAL = 0x40000,
    TE_FILETERMINAL = 0x80000,
    TE_TONETERMINAL = 0x100000,
    TE_PHONEEVENT = 0x200000,
    TE_TONEEVENT = 0x400000,
    TE_GATHERDIGITS = 0x800000,
    TE_ADDRESSDEVSPECIFIC = 0x1000000,
};

enum CallState : int32_t {
    CS_IDLE = 0,
    CS_INPROGRESS = 1,
    CS_CONNECTED = 2,
    CS_DISCONNECTED = 3,
    CS_OFFERING = 4,
    CS_HOLD = 5,
    CS_QUEUED = 6,
};

// CALL_STATE_EVENT_CAUSE
enum CallStateCause : int32_t {
    CEC_NONE = 0,
    CEC_DISCONNECT_NORMAL = 1,
    CEC_DISCONNECT_BUSY = 2,
    CEC_DISCONNECT_BADADDRESS = 3,
    CEC_DISCONNECT_NOANSWER = 4,
    CEC_DISCONNECT_CANCELLED = 5,
    CEC_DISCONNECT_REJECTED = 6,
    CEC_DISCONNECT_FAILED = 7,
};

enum CallPrivilege : int32_t { CP_OWNER = 0, CP_MONITOR = 1 };
enum CallNotificationKind : int32_t { CNE_OWNER = 0, CNE_MONITOR = 1 };
enum CallHubEventKind : int32_t {
    CHE_CALLJOIN = 0,
    CHE_CALLLEAVE = 1,
    CHE_CALLHUBNEW = 2,
    CHE_CALLHUBIDLE = 3
};
enum AddressEventKind : int32_t {
    AE_STATE = 0,
    AE_CAPSCHANGE = 1,
    AE_RINGING = 2,
    AE_CONFIGCHANGE = 3,
    AE_FORWARD = 4,
    AE_NEWTERMINAL = 5,
    AE_REMOVETERMINAL = 6,
};
// DISCONNECT_CODE
enum DisconnectCode : int32_t { DC_NORMAL = 0, DC_NOANSWER = 1, DC_REJECTED = 2 };
// CALLINFOCHANGE_CAUSE (only those the simulated lines raise)
enum CallInfoChangeCause : int32_t { CIC_CALLERID = 12, CIC_USERUSERINFO = 17 };

enum MediaType : int32_t {
    TAPIMEDIATYPE_AUDIO = 0x8,
    TAPIMEDIATYPE_DATAMODEM = 0x10,
    TAPIMEDIATYPE_G3FAX = 0x20,
    TAPIMEDIATYPE_VIDEO = 0x8000,
    TAPIMEDIATYPE_MULTITRACK = 0x10000,
};

enum TerminalDirection : int32_t { TD_CAPTURE = 0, TD_RENDER = 1, TD_BIDIRECTIONAL = 2 };
enum TerminalMediaState : int32_t { TMS_IDLE = 0, TMS_ACTIVE = 1, TMS_PAUSED = 2 };
// FT_STATE_EVENT_CAUSE
enum FileTerminalCause : int32_t {
    FTEC_NORMAL = 0,
    FTEC_END_OF_FILE = 1,
    FTEC_READ_ERROR = 2,
    FTEC_WRITE_ERROR = 3
};
// TAPI_GENERATE_TERMINATION (digit generation end)
enum GenerateTermination : int32_t { GT_SUCCESS = 1, GT_CANCEL = 2 };
enum FullDuplexSupport : int32_t { FDS_SUPPORTED = 0, FDS_NOTSUPPORTED = 1, FDS_UNKNOWN = 2 };

enum CallInfoString : int32_t {
    CIS_CALLERIDNAME = 0,
    CIS_CALLERIDNUMBER = 1,
    CIS_CALLEDIDNAME = 2,
    CIS_CALLEDIDNUMBER = 3,
};
enum CallInfoLong : int32_t { CIL_MEDIATYPESAVAILABLE = 0, CIL_BEARERMODE = 1 };
enum CallInfoBuffer : int32_t { CIB_USERUSERINFO = 0 };

// ADDRESS_CAPABILITY (those the line layer reads)
enum AddressCapability : int32_t {
    AC_ADDRESSTYPES = 0,
    AC_BEARERMODES = 1,
    AC_MAXACTIVECALLS = 2,
    AC_MAXONHOLDCALLS = 3,
    AC_MAXONHOLDPENDINGCALLS = 4,
    AC_MONITORDIGITSUPPORT = 7,
    AC_ANSWERMODES = 14,
    AC_CALLERIDSUPPORT = 18,
    AC_CALLEDIDSUPPORT = 19,
    AC_ADDRESSCAPFLAGS = 23,
    AC_CALLFEATURES1 = 24,
    AC_ADDRESSFEATURES = 29,
    AC_ADDRESSID = 33,
    AC_CALLCOMPLETIONCONDITIONS = 40,
    AC_CALLCOMPLETIONMODES = 41,
    AC_GATHERDIGITSMINTIMEOUT = 43,
    AC_GATHERDIGITSMAXTIMEOUT = 44,
};

enum AddressTypeFlag : int32_t {
    LINEADDRESSTYPE_PHONENUMBER = 0x1,
    LINEADDRESSTYPE_SDP = 0x2,
    LINEADDRESSTYPE_EMAILNAME = 0x4,
    LINEADDRESSTYPE_DOMAINNAME = 0x8,
    LINEADDRESSTYPE_IPADDRESS = 0x10,
};

// Controls of an IP call's streams: acoustic echo cancellation of the audio capture device, and the
// shortest frame interval and highest bit rate of the video capture stream; values set by hand.
enum StreamQualityProperty : int32_t { StreamQuality_MaxBitrate = 0, StreamQuality_MinFrameInterval = 2 };
enum AudioDeviceProperty : int32_t { AudioDevice_AcousticEchoCancellation = 2 };
constexpr int32_t TAPIControl_Flags_Manual = 2;

// Terminal classes.
inline const QString kFilePlaybackTerminalClass = QStringLiteral("{0CB9914C-79CD-47DC-ADB0-327F47CEFB20}");
inline const QString kFileRecordingTerminalClass = QStringLiteral("{521F3D06-C3D0-4511-8617-86B9A783DA77}");
inline const QString kMediaStreamingTerminalClass = QStringLiteral("{E2F7AEF7-4971-11D1-A671-006097C9A2E8}");
// A video renderer's window: the other party's picture on a render stream, the own camera's preview
// on a capture stream.
inline const QString kVideoWindowTerminalClass = QStringLiteral("{F7438990-D6EB-11D0-82A6-00AA00B5CA1B}");
// Window style of a video window docked into a box: a thin border, no title bar.
constexpr int32_t WS_BORDER = 0x800000;

// Device classes of a call's identifiers.
inline const QString kDeviceClassWaveOut = QStringLiteral("wave/out");
inline const QString kDeviceClassWaveIn = QStringLiteral("wave/in");
inline const QString kDeviceClassDataModem = QStringLiteral("comm/datamodem");

// ---- TAPI 2 ----
enum LineMessage : uint32_t { LINE_CALLSTATE = 2, LINE_MONITORMEDIA = 10, LINE_REPLY = 12 };
enum PhoneMessage : uint32_t { PHONE_REPLY = 9 };

enum LineCallStateFlag : uint32_t {
    LINECALLSTATE_IDLE = 0x1,
    LINECALLSTATE_OFFERING = 0x2,
    LINECALLSTATE_DIALTONE = 0x8,
    LINECALLSTATE_DIALING = 0x10,
    LINECALLSTATE_RINGBACK = 0x20,
    LINECALLSTATE_BUSY = 0x40,
    LINECALLSTATE_CONNECTED = 0x100,
    LINECALLSTATE_PROCEEDING = 0x200,
    LINECALLSTATE_ONHOLD = 0x400,
    LINECALLSTATE_ONHOLDPENDTRANSFER = 0x2000,
    LINECALLSTATE_DISCONNECTED = 0x4000,
};

enum LineCallPrivilegeFlag : uint32_t {
    LINECALLPRIVILEGE_NONE = 0x1,
    LINECALLPRIVILEGE_MONITOR = 0x2,
    LINECALLPRIVILEGE_OWNER = 0x4,
};

enum LineMediaModeFlag : uint32_t {
    LINEMEDIAMODE_INTERACTIVEVOICE = 0x4,
    LINEMEDIAMODE_AUTOMATEDVOICE = 0x8,
    LINEMEDIAMODE_DATAMODEM = 0x10,
    LINEMEDIAMODE_G3FAX = 0x20,
};

enum LineBearerModeFlag : uint32_t { LINEBEARERMODE_VOICE = 0x1, LINEBEARERMODE_PASSTHROUGH = 0x40 };
enum LineDigitMode : uint32_t {
    LINEDIGITMODE_PULSE = 0x1,
    LINEDIGITMODE_DTMF = 0x2,
    LINEDIGITMODE_DTMFEND = 0x4
};

// Line error results of the TAPI 2 functions (0 = success; a positive value is a request id).
constexpr int32_t LINEERR_BADDEVICEID = int32_t(0x80000002);
constexpr int32_t LINEERR_INVALAPPHANDLE = int32_t(0x80000014);
constexpr int32_t LINEERR_INVALCALLHANDLE = int32_t(0x80000018);
constexpr int32_t LINEERR_INVALCALLSTATE = int32_t(0x8000001C);
constexpr int32_t LINEERR_INVALLINEHANDLE = int32_t(0x8000002B);
constexpr int32_t LINEERR_INVALPOINTER = int32_t(0x80000035);
constexpr int32_t LINEERR_RESOURCEUNAVAIL = int32_t(0x8000004B);
constexpr int32_t LINEERR_OPERATIONFAILED = int32_t(0x80000048);

enum PhoneHookSwitchDevice : uint32_t { PHONEHOOKSWITCHDEV_HANDSET = 0x1, PHONEHOOKSWITCHDEV_SPEAKER = 0x2 };
enum PhoneHookSwitchMode : uint32_t {
    PHONEHOOKSWITCHMODE_ONHOOK = 0x1,
    PHONEHOOKSWITCHMODE_MIC = 0x2,
    PHONEHOOKSWITCHMODE_SPEAKER = 0x4,
    PHONEHOOKSWITCHMODE_MICSPEAKER = 0x8,
};
enum PhonePrivilege : uint32_t { PHONEPRIVILEGE_MONITOR = 0x1, PHONEPRIVILEGE_OWNER = 0x2 };
constexpr int32_t PHONEERR_BADDEVICEID = int32_t(0x90000002);
constexpr int32_t PHONEERR_INVALAPPHANDLE = int32_t(0x90000007);
constexpr int32_t PHONEERR_INVALPOINTER = int32_t(0x90000015);
constexpr int32_t PHONEERR_INVALPHONEHANDLE = int32_t(0x90000013);

} // namespace calvora::tapi
