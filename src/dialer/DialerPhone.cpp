/*
 * Runs the dialer's calls and keeps what its window shows in a DialerPanel, calling notify() after
 * changes. Button handlers place a call through a telephony address, pick up or hang up a call
 * that a script line holds, and step the handset or IP sound levels. Call-state events from the
 * Tapi object, and status lines from the attached script line's display, move the panel between
 * Dial, Hangup and Pickup. Timers carry the delayed steps: re-enabling controls after a call, the
 * busy-or-hangup window, rejecting a screened call, sending the own identity and showing the
 * camera preview. Chat travels in the call's user-user info into a ChatTranscript, and settings
 * are read on use and saved one field at a time.
 */
#include "dialer/DialerPhone.h"

#include "base/DialKeys.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/IpDialerSettings.h"
#include "core/MessageBox.h"
#include "core/ReceiveFaxCommands.h"
#include "dialer/DialerGeneralSettings.h"
#include "phonebook/ContactName.h"
#include "platform/db/Database.h"
#include "platform/tapi/IpPhoneMessages.h"
#include "runtime/LineAssembly.h"
#include "runtime/ScriptLine.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "voicemail/AviWave.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <limits>

namespace calvora {

using namespace tapi;

namespace {

// While a fax runs, the panel's buttonState also takes sendfax or receivefax, which
// DialHangupButton_Click treats as a cancel.
const QString kDial = QStringLiteral("Dial");
const QString kHangup = QStringLiteral("Hangup");
const QString kPickup = QStringLiteral("Pickup");
const QString kCrLf = QStringLiteral("\r\n");
// First argument of every Trace call in this file, naming the dialer's trace.
const QString kLog = QStringLiteral("dialer");
// Key for each dial-button index from 0 to 12: indexes 0 to 8 are 1 to 9, 9 is "*", 10 is "0", 11
// is "#" and 12 is "!".
const QString kKeys = QStringLiteral("123456789*0#!");
// Multi-track media of the file-recording terminal.
constexpr int32_t kMultiTrack = 0x10000;
// A level L becomes L x 13107 on the handset (level 5 is the top of the range).
constexpr uint32_t kPhoneLevelStep = 13107;
// Let stepLevel check one end of the range only: a step up has no floor and a step down has no
// ceiling.
constexpr int kNoLimitBelow = std::numeric_limits<int>::min();
constexpr int kNoLimitAbove = std::numeric_limits<int>::max();

// Text before the first CR, or all of it. The number box keeps the number or address on this line
// and a name on the next.
QString FirstLine(const QString& text) {
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    return cr < 0 ? text : text.left(cr);
}

// Appended straight after the trace text with no separator, as day/month/year and 24-hour time to
// the second.
QString Stamp() {
    return Clock::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

int LevelOf(const QString& label) {
    return int(Val(label));
}

// The words calls leave in the dialer's trace file are spelled as the trace files have always had
// them, misspellings included ("unkown", "badd"): whoever reads the traces searches for these.
struct CallStateTrace {
    int32_t state;
    const char* word;
};
// A state missing here traces as "unkown"; ShowCallState never looks up the disconnected state,
// which it traces by cause instead.
const CallStateTrace kCallStateWords[] = {
    {CS_CONNECTED, "Connected"}, {CS_IDLE, "idle"}, {CS_INPROGRESS, "inprogress"},
    {CS_OFFERING, "offering"},   {CS_HOLD, "hold"}, {CS_QUEUED, "queued"},
};

const char* CallStateWord(int32_t state) {
    for (const CallStateTrace& s : kCallStateWords)
        if (s.state == state)
            return s.word;
    return "unkown";
}

// What the panel's status and the trace say of a call that ended, by its cause.
struct DisconnectShown {
    int32_t cause;
    const char* status;
    const char* word;
};
// The first row with the cause wins; any cause not listed, CEC_NONE included, gets
// kOtherDisconnect.
const DisconnectShown kDisconnects[] = {
    {CEC_DISCONNECT_BUSY, "Disconnected, Line Busy", "disconnect, busy after dial"},
    {CEC_DISCONNECT_BADADDRESS, "Disconnected, Incorrect Number", "Disconnect, badd address"},
    {CEC_DISCONNECT_NOANSWER, "Disconnected, No Answer", "disconnect, call no answer"},
    {CEC_DISCONNECT_CANCELLED, "Disconnected, Call Cancelled", "disconnected, call cancelled"},
    {CEC_DISCONNECT_REJECTED, "Disconnected, Call Rejected", "disconnected, call rejected"},
    {CEC_DISCONNECT_FAILED, "Disconnected, Call Failed", "disconnected, call failed"},
};
// A busy signal that means the other party hung up.
const DisconnectShown kHungUp{CEC_DISCONNECT_BUSY, "Disconnected, Hangup",
                              "disconnected, busy, after connected"};
const DisconnectShown kOtherDisconnect{CEC_NONE, "Disconnected", "disconnected, call unknown"};

const DisconnectShown& DisconnectShownFor(int32_t cause) {
    for (const DisconnectShown& d : kDisconnects)
        if (d.cause == cause)
            return d;
    return kOtherDisconnect;
}

} // namespace

// The busy window's length is read from the settings once, here, so a later change of the busy
// seconds reaches only a new DialerPhone.
DialerPhone::DialerPhone(const Edition& edition, const ProgramFolders& folders, Database& voiceDb,
                         QObject* parent)
    : QObject(parent), m_edition(edition), m_folders(folders), m_voiceDb(voiceDb) {
    m_busyOrHangupTimer.setInterval(GeneralSettings::read().busySeconds() * 1000);
    connect(&m_busyOrHangupTimer, &Timer::timeout, this, &DialerPhone::BusyOrHangupTimer_Timer);
    connect(&m_relaxTimer, &Timer::timeout, this, &DialerPhone::RelaxTimer_Timer);
    connect(&m_rejectTimer, &Timer::timeout, this, &DialerPhone::RejectTimer_Timer);
    connect(&m_transmitIdTimer, &Timer::timeout, this, &DialerPhone::TransmitIDTimer_Timer);
    connect(&m_setCameraWindowTimer, &Timer::timeout, this, &DialerPhone::SetCameraWindowTimer_Timer);
    // The receive-a-fax button is one of the program's receive-fax commands: the line status
    // display and the device catalogue switch it with the main window's.
    m_panel.receiveFaxEnabled = ReceiveFaxCommands::instance().isEnabled();
    connect(&ReceiveFaxCommands::instance(), &ReceiveFaxCommands::enabledChanged, this, [this](bool enabled) {
        m_panel.receiveFaxEnabled = enabled;
        notify();
    });
}

// The handset handle is closed before its phone application shuts down, and a call still active is
// disconnected before its pointer is dropped.
DialerPhone::~DialerPhone() {
    closePhone();
    if (m_phoneApp)
        phoneShutdown(m_phoneApp);
    if (m_call && m_call->CallState() != CS_IDLE && m_call->CallState() != CS_DISCONNECTED)
        m_call->Disconnect(DC_NORMAL);
    m_call.reset();
}

// Routes the line's dialer status lines into ChangeStatus and its take-over signal into
// StartTalking, and registers this dialer with the line's control.
void DialerPhone::attach(ScriptLine& line) {
    connect(&line.interpreter().display(), &StatusDisplay::dialerStatus, this, &DialerPhone::ChangeStatus);
    connect(&line.interpreter(), &Interpreter::dialerTakesCall, this, &DialerPhone::StartTalking);
    LineControlOf(line).setDialer(this);
}

void DialerPhone::setNumber(const QString& text) {
    m_panel.number = text;
    notify();
}

// Changes the panel without notify(); each caller notifies once after its other changes.
void DialerPhone::setButton(const QString& state, bool enabled) {
    m_panel.buttonState = state;
    m_panel.buttonEnabled = enabled;
}

void DialerPhone::status(const QString& text) {
    // ChangeStatus ignores the second argument. Passing the dial address index as the port lets
    // the message past ChangeStatus's port filter in every edition.
    ChangeStatus(text, QStringLiteral("blub"), m_dialAddressIndex, QStringLiteral("0"), QString(), QString());
}

// ---- Call placement ----

QString DialerPhone::RemoveAlpha(const QString& text) {
    // Keeps only the characters IsDialKey accepts, in their order.
    QString result;
    for (QChar c : text)
        if (IsDialKey(c))
            result.append(c);
    return result;
}

bool DialerPhone::NumberToDial_KeyPress(QChar key) {
    // Backspace (code 8) makes the box's text the user's own, so dialTail and hangUp no longer
    // clear it as they clear a phone-book number.
    if (key == QChar(8)) {
        NumberFromPhoneBook = false;
        return true;
    }
    // A dial key is accepted and, during a call, also sent as a DTMF digit.
    if (IsDialKey(key)) {
        if (m_call)
            m_call->GenerateDigits(QString(key), LINEDIGITMODE_DTMF);
        NumberFromPhoneBook = false;
        return true;
    }
    // Any other key is refused during a call or outside the IP editions. Otherwise it is accepted
    // and the phone-book flag stays as it was.
    if (m_call || !ipEdition()) {
        NumberFromPhoneBook = false;
        return false;
    }
    return true;
}

void DialerPhone::DialButton_Click(int index) {
    // An index outside the 13 keys of kKeys is ignored.
    if (index < 0 || index >= kKeys.size())
        return;
    const QChar key = kKeys[index];
    // The key goes on the end of the trimmed number and, during a call, is also sent as a DTMF
    // digit.
    m_panel.number = Trim(m_panel.number) + key;
    if (m_call)
        m_call->GenerateDigits(QString(key), LINEDIGITMODE_DTMF);
    notify();
}

void DialerPhone::BackButton_Click() {
    // As the backspace key typed into the box.
    NumberFromPhoneBook = false;
    m_panel.number.chop(1);
    notify();
}

void DialerPhone::DialHangupButton_Click() {
    // The state is read before anything changes, because dial(), pickUp() and hangUp() move the
    // button.
    const QString state = m_panel.buttonState;
    if (state == QLatin1String("sendfax") || state == QLatin1String("receivefax")) {
        // The line's fax engine ends the fax; its completion returns the button to Dial.
        m_panel.buttonEnabled = false;
        notify();
        if (m_cancelFax)
            m_cancelFax();
        return;
    }
    // A non-fax click resets the quick-end check, a pending screening rejection, the ring and the
    // missed mark, so a call that was picked up or refused is not logged as missed at the next
    // Waiting status.
    m_ipCallPlaced = false;
    m_rejectTimer.stop();
    stopRing();
    MissedCallPending = false;
    // Only the number line is dialled: digits in a name from the phone book never join the number.
    if (!ipEdition())
        m_panel.number = RemoveAlpha(FirstLine(m_panel.number));
    // Each branch enables it again later: dial at refusal or at CS_INPROGRESS, pick-up at
    // StartTalking or the Waiting status, hang-up through the relax timer.
    m_panel.buttonEnabled = false;
    if (state == kDial)
        dial();
    else if (state == kPickup)
        pickUp();
    else
        hangUp();
    notify();
}

// Ends a dial refused before any call: enables the button again and clears a number that the phone
// book filled in.
void DialerPhone::dialTail() {
    m_panel.buttonEnabled = true;
    if (NumberFromPhoneBook)
        m_panel.number.clear();
    NumberFromPhoneBook = false;
}

void DialerPhone::dial() {
    // An own call is no taken-over line, so hangUp, applyLevel and TransmitButton_Click use
    // m_call.
    m_takenOverTag.clear();
    // After a pick from the phone book in an IP edition, the box may hold only a name while the
    // address waits in PendingDirectoryAddress, so either one is enough.
    if (m_panel.number.isEmpty() && PendingDirectoryAddress.isEmpty()) {
        MsgBox(ipEdition() ? QStringLiteral("You need to select a computer to dial")
                           : QStringLiteral("You need to enter a phone number to dial"));
        dialTail();
        return;
    }
    // Index 0 means no device chosen; AddPorts and chooseDevice set indexes that count from 1.
    if (m_dialAddressIndex == 0) {
        MsgBox(QStringLiteral("You need to select a TAPI device to dial"));
        dialTail();
        return;
    }
    // The pending address is used once and cleared, so the next dial takes the number box again.
    const QString destination =
        PendingDirectoryAddress.isEmpty() ? FirstLine(m_panel.number) : PendingDirectoryAddress;
    PendingDirectoryAddress.clear();
    // The Tapi object is made on the first dial and then kept, and its event connection is made
    // only then, so each event arrives once.
    if (!m_tapi) {
        m_tapi = std::make_unique<Tapi>();
        m_tapi->Initialize();
        connect(m_tapi.get(), &Tapi::Event, this, &DialerPhone::onTapiEvent);
    }
    m_tapi->setEventFilter(0x1FFFF);
    const QList<AddressPtr> addresses = m_tapi->Addresses();
    // Index N picks the Nth address. An index past the list gives no address, which the refusal
    // trace below reports.
    const AddressPtr address =
        m_dialAddressIndex <= addresses.size() ? addresses.at(m_dialAddressIndex - 1) : AddressPtr();
    // Stays an error when no call object is made, so the connect step below fails and the refusal
    // path runs.
    TapiResult created = TAPI_E_INVALIDARG;
    m_address = address;
    // A modem whose serial port does not open is refused here as a line's start refuses it.
    const std::optional<SerialPortFault> portFault = address ? dialDevicePortFault() : std::nullopt;
    if (address && !portFault) {
        if (ipEdition()) {
            // Edition 7 never offers video; edition 6 offers it where the address carries it.
            const bool video = m_edition.isVideoPhone() && address->QueryMediaType(TAPIMEDIATYPE_VIDEO);
            m_call = address->CreateCall(
                destination, LINEADDRESSTYPE_IPADDRESS,
                video ? TAPIMEDIATYPE_AUDIO | TAPIMEDIATYPE_VIDEO : TAPIMEDIATYPE_AUDIO, &created);
            // Terminals are chosen only when a call came back; m_streams keeps its streams for
            // SetCamera and for SetSoundCard in applyLevel.
            if (m_call)
                selectTerminalsOnStreams(m_call, ChooseTerminals(address, m_edition), m_streams);
            // Records when an IP call was placed, so RelaxTimer_Timer can warn about one that
            // ended within 5 seconds.
            m_ipCallPlaced = true;
            m_ipCallTime = Clock::now();
        } else {
            m_call =
                address->CreateCall(destination, LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO, &created);
        }
    }
    // Reset before connecting, because ShowCallState uses it to tell a busy line from the other
    // party hanging up.
    m_ownCallConnected = false;
    // Without a call object, the creation result is taken as the outcome of the connect.
    const TapiResult connected = m_call ? m_call->Connect(false) : created;
    if (connected == S_OK) {
        // One own call is running: lineCallEnded ignores line call ends until CS_DISCONNECTED sets
        // this back to 0.
        m_nrOfCalls = 1;
        m_panel.receiveFaxEnabled = false;
        m_panel.modemEnabled = false;
        status(QStringLiteral("Dialing: ") + m_panel.number);
        // Hangup stays disabled until the CS_INPROGRESS event enables it.
        setButton(kHangup, false);
        m_panel.speakerPhoneEnabled = false;
        Trace(kLog, QStringLiteral("dialing ") + destination + Stamp());
        return;
    }
    m_nrOfCalls = 0;
    m_busyOrHangupTimer.stop();
    // The user reads the dialer's own advice; what the telephony layer answered goes to the trace.
    Trace(kLog,
          QStringLiteral("dial refused: ") +
              (!address ? QStringLiteral("the device chosen for dialing is not among the telephony devices")
               : portFault ? (portFault->truth.isEmpty() ? portFault->reason : portFault->truth)
                           : TapiResultText(connected)) +
              Stamp());
    MsgBox(QStringLiteral("Could not Dial Number") + kCrLf +
           QStringLiteral("Check if the modem is not in use by another application or if it switched on"));
    // The refused call is dropped, so key presses send no digits and the next dial makes a new
    // call.
    m_call.reset();
    setButton(kDial, true);
}

// Finds the catalogue record of the dial device. A device missing from the catalogue reports no
// port fault, so dial() goes ahead with it.
std::optional<SerialPortFault> DialerPhone::dialDevicePortFault() const {
    for (const PortRecord& device : DeviceCatalogue::instance().ports())
        if (device.AddressIndex == m_dialAddressIndex)
            return SerialPortFaultOf(device);
    return std::nullopt;
}

ScriptLine* DialerPhone::scriptLineOfAddress() const {
    // The tapidevicestack row maps the dial address to a form index; no row, or no line finder,
    // gives no line.
    const Recordset rows = m_voiceDb.query(
        QStringLiteral("SELECT formindex FROM tapidevicestack WHERE addressindex=?"), {m_dialAddressIndex});
    if (rows.isEmpty() || !m_findLine)
        return nullptr;
    return m_findLine(rows.text(0, QStringLiteral("formindex")));
}

// Only a line picked up through pickUp() leaves a tag; without one, the dialer's own m_call is
// used.
ScriptLine* DialerPhone::takenOverLine() const {
    return m_takenOverTag.isEmpty() || !m_findLine ? nullptr : m_findLine(m_takenOverTag);
}

void DialerPhone::pickUp() {
    ScriptLine* line = scriptLineOfAddress();
    if (line) {
        // The tag is kept so that hang-up, sound levels and chat reach that line after its process
        // stops.
        m_takenOverTag = line->Tag();
        m_panel.speakerPhoneEnabled = false;
        // Stops the line's process; the buttons stay disabled until StartTalking or the Waiting
        // status.
        LineControlOf(*line).StopProcess();
    }
    m_panel.buttonEnabled = false;
    m_panel.modemEnabled = false;
    m_panel.receiveFaxEnabled = false;
}

void DialerPhone::hangUp() {
    // A number that came from the phone book is cleared at hang-up, as dialTail clears it after a
    // refused dial.
    if (NumberFromPhoneBook)
        m_panel.number.clear();
    NumberFromPhoneBook = false;
    m_busyOrHangupTimer.stop();
    m_busyWindowOpen = false;
    ScriptLine* line = takenOverLine();
    // For an own call, only the disconnect is asked for here; the CS_DISCONNECTED event then
    // releases the call and starts the relax timer.
    if (!line) {
        m_takenOverTag.clear();
        if (m_call)
            m_call->Disconnect(DC_NORMAL);
        return;
    }
    m_panel.number.clear();
    // A taken-over IP call is disconnected through its line's control; on a modem line the
    // interpreter hangs up.
    if (ipEdition())
        LineControlOf(*line).TapiDisconnect(DC_NORMAL);
    else
        line->interpreter().DoHangup();
    // The handset opened for the speakerphone is closed, and the relax timer re-enables the
    // controls later.
    closePhone();
    m_relaxTimer.setEnabled(true);
}

// Reached through the interpreter's dialerTakesCall signal connected in attach(), once a script
// line hands its call over.
void DialerPhone::StartTalking() {
    setButton(kHangup, true);
    // With the speakerphone ticked, the hook switch goes on first, and phoneEvent then sets gain
    // and volume in turn.
    if (m_panel.speakerPhoneTag == QLatin1String("1") && m_panel.speakerPhoneChecked) {
        m_phoneSetupStep = QStringLiteral("gain");
        SetHookSwitch(QStringLiteral("on"));
    }
    notify();
}

// ---- Call events ----

void DialerPhone::onTapiEvent(int32_t tapiEvent, const TapiEventInfo& info) {
    // Every event is traced, including those of other calls, before the filter below.
    Trace(kLog, QStringLiteral("Tapi Event: ") + QString::number(tapiEvent) + Stamp());
    // Events without a call, or of any call but the dialer's own, are ignored.
    if (!info.call || info.call != m_call)
        return;
    if (tapiEvent == TE_CALLSTATE) {
        // Status and trace come first, so the reason for a disconnect is shown before the call is
        // released below.
        ShowCallState(info.state, info.cause);
        switch (info.state) {
        case CS_INPROGRESS:
            // Hangup becomes usable once the call is under way; IP editions also start the timer
            // that sends the own identity.
            m_panel.buttonEnabled = true;
            if (ipEdition())
                m_transmitIdTimer.setEnabled(true);
            break;
        case CS_CONNECTED:
            // From now on, a busy cause can mean the other party hung up; see ShowCallState.
            m_ownCallConnected = true;
            if (!ipEdition()) {
                if (m_panel.speakerPhoneTag == QLatin1String("1") && m_panel.speakerPhoneChecked) {
                    m_phoneSetupStep = QStringLiteral("gain");
                    SetHookSwitch(QStringLiteral("on"));
                }
                m_panel.recordEnabled = true;
            } else if (m_edition.isVideoPhone()) {
                // The address on the box's first line captions the other party's video.
                m_panel.otherPartyCaption = FirstLine(m_panel.number);
                placeVideoWindows();
                if (IpDialerSettings::read().useCamera)
                    SetCamera(m_streams.video);
            }
            break;
        case CS_DISCONNECTED:
            m_nrOfCalls = 0;
            // A running recording is stopped while m_call still exists, because saving its wave
            // file needs the call.
            if (m_panel.recordState == QLatin1String("recording"))
                RecordConversationButton_Click();
            m_panel.recordEnabled = false;
            closePhone();
            m_call->Release();
            m_call.reset();
            // Dial stays disabled until the relax timer fires.
            setButton(kDial, false);
            if (NumberFromPhoneBook)
                m_panel.number.clear();
            NumberFromPhoneBook = false;
            m_relaxTimer.setEnabled(true);
            break;
        default:
            break;
        }
        notify();
    } else if (tapiEvent == TE_CALLINFOCHANGE && ipEdition()) {
        // The user-user info carries chat lines; text that ParseChat does not read as chat is only
        // traced.
        const QString text = DecodeUserUserInfo(m_call->CallInfoBuffer(CIB_USERUSERINFO));
        const std::optional<QString> chat = ParseChat(text);
        if (chat)
            UpdateChatBox(QStringLiteral("remote"), *chat);
        if (m_call)
            m_call->ReleaseUserUserInfo();
        Trace(kLog, QStringLiteral("user user info dialform:") + chat.value_or(text));
    }
}

// Shows the status and traces the word for a call state. For a disconnect, it picks the texts by
// cause and by the busy window.
void DialerPhone::ShowCallState(int32_t state, int32_t cause) {
    const auto trace = [](const char* word) { Trace(kLog, QString::fromLatin1(word) + Stamp()); };
    if (state == CS_CONNECTED) {
        status(QStringLiteral("Connected"));
        // Opens the busy window: a busy cause before BusyOrHangupTimer fires still counts as a
        // busy line.
        m_busyWindowOpen = true;
        m_busyOrHangupTimer.setEnabled(true);
    }
    if (state != CS_DISCONNECTED) {
        trace(CallStateWord(state));
        return;
    }
    m_busyOrHangupTimer.stop();
    trace("disconnect");
    // A busy signal soon after the connected state, or before any, is a busy line; later it is the
    // other party hanging up.
    const bool hungUp = cause == CEC_DISCONNECT_BUSY && m_ownCallConnected && !m_busyWindowOpen;
    // Example: busy arrives while the window set at connect is still open, so the status is
    // "Disconnected, Line Busy". Busy arriving after the window closed gives "Disconnected,
    // Hangup".
    const DisconnectShown& shown = hungUp ? kHungUp : DisconnectShownFor(cause);
    status(QString::fromLatin1(shown.status));
    trace(shown.word);
}

// Closes the busy window once the configured busy seconds have passed after the connect.
void DialerPhone::BusyOrHangupTimer_Timer() {
    m_busyOrHangupTimer.stop();
    m_busyWindowOpen = false;
}

// Fires after a call ends and enables again the controls that were disabled during the call.
void DialerPhone::RelaxTimer_Timer() {
    m_relaxTimer.stop();
    m_panel.buttonEnabled = true;
    m_panel.modemEnabled = true;
    m_panel.receiveFaxEnabled = true;
    m_panel.status = QStringLiteral("Waiting for Incoming Call");
    if (m_panel.speakerPhoneTag == QLatin1String("1")) {
        m_panel.speakerPhoneEnabled = true;
        m_panel.levelsEnabled = true;
    }
    notify();
    // An IP call placed and ended within 3 seconds, say, gives the warning; the flag is cleared
    // first, so it warns at most once per call.
    const bool quickEnd = m_ipCallPlaced && m_ipCallTime.secsTo(Clock::now()) < 5;
    m_ipCallPlaced = false;
    if (quickEnd)
        MsgBox(QStringLiteral("The other party does not have its IP telephony device turned on."));
}

// Port 0 passes ChangeStatus's filter only when the dial index is 0 or the edition follows all
// ports.
void DialerPhone::lineCallConnected(const QString& callerId, const QString& callerName) {
    m_panel.otherPartyCaption = callerId + QLatin1Char(',') + callerName;
    setButton(kHangup, true);
    ChangeStatus(QStringLiteral("Connected"), QStringLiteral("blub"), 0, QString(), QString(), QString());
    notify();
}

void DialerPhone::showSoundLevels(const ShownSoundLevels& levels) {
    m_panel.speakerOn = levels.speakerOn;
    m_panel.volume = levels.volume;
    m_panel.muted = levels.muted;
    m_panel.mic = levels.mic;
    notify();
}

// DialHangupButton_Click calls the kept callback; the button shows the fax state until
// showFaxFinished.
void DialerPhone::showFaxRunning(const QString& buttonState, std::function<void()> cancel) {
    m_cancelFax = std::move(cancel);
    m_panel.buttonState = buttonState;
    m_panel.cancelFaxEnabled = true;
    notify();
}

void DialerPhone::showFaxFinished() {
    m_cancelFax = nullptr;
    setButton(kDial, true);
    m_panel.cancelFaxEnabled = false;
    notify();
}

// Replaces the number box with the fax's remote ID.
void DialerPhone::showRemoteId(const QString& remoteId) {
    m_panel.number = QStringLiteral("Rem.ID: ") + Trim(remoteId);
    notify();
}

void DialerPhone::placeVideoWindows() {
    // A floating window of the other party is captioned with the address dialled, when the number
    // box holds more than that one line.
    OtherPartyCaption caption;
    const qsizetype lineBreak = m_panel.number.indexOf(QStringLiteral("\r\n"));
    if (lineBreak >= 0)
        caption.floating = m_panel.number.left(lineBreak);
    // The preview is not shown at once: the camera-window timer shows it later and then drops the
    // kept terminal.
    if (const TerminalPtr preview = ShowVideoWindowTerminals(m_call, videoBoxes(), caption)) {
        m_previewWindow = preview;
        m_setCameraWindowTimer.setEnabled(true);
    }
}

void DialerPhone::SetCameraWindowTimer_Timer() {
    m_setCameraWindowTimer.setEnabled(false);
    ShowPreviewWindow(m_previewWindow, videoBoxes().preview);
    m_previewWindow.reset();
}

// Own calls are reset by CS_DISCONNECTED instead, so this applies only while the dialer has no own
// call.
void DialerPhone::lineCallEnded() {
    if (m_nrOfCalls > 0)
        return;
    setButton(kDial, false);
    m_relaxTimer.setEnabled(true);
    notify();
}

// ---- Line status and screening ----

void DialerPhone::setDialStatus(const QString& text) {
    // Sets the status alone and emits changed() directly.
    m_panel.status = text;
    emit changed();
}

void DialerPhone::ChangeStatus(const QString& statusMessage, const QString&, int32_t portIndex,
                               const QString& callerId, const QString& callerName,
                               const QString& directoryId) {
    // Any new status cancels a pending screening rejection; the ringing branch below starts the
    // timer again.
    m_rejectTimer.stop();
    const int code = m_edition.code();
    // These edition codes take status lines from every port; the others only from the dial
    // device's port.
    const bool followsAll = code == 5 || code == 9 || code == 6 || code == 7 || code == 11;
    if (portIndex != m_dialAddressIndex && !followsAll)
        return;
    // Read at each status, so a change to screening applies to the next call.
    const bool screening = DialerGeneralSettings::read().screenCalls;
    const QString head = statusMessage.left(7);
    if (ipEdition()) {
        const QString lower = head.toLower();
        if (lower == QLatin1String("in use ")) {
            m_panel.status = QStringLiteral("Connecting");
            stopRing();
        } else if (lower == QLatin1String("disconn")) {
            m_panel.status = QStringLiteral("Waiting for Incoming Call");
            stopRing();
        } else if (lower == QLatin1String("ringing")) {
            if (screening) {
                m_panel.status = QStringLiteral("Screening Incoming Call");
                // The caller must be identified by an "extraca" status before the reject timer
                // fires; otherwise the call is rejected.
                m_rejectTimer.setEnabled(true);
            } else {
                m_panel.status = QStringLiteral("Incoming Call");
                playRing();
            }
        } else if (lower == QLatin1String("extraca")) {
            // The caller's identity.
            CallerNumber = callerId.trimmed();
            CallerDirectoryID = directoryId.trimmed();
            CallerSalutation.clear();
            CallerFirstName.clear();
            CallerLastName.clear();
            if (!callerName.isEmpty()) {
                // Each part is the text between <TAG> and </TAG> in any case, trimmed:
                // "<FIRSTNAME> Ann </FIRSTNAME>" gives "Ann", and a missing tag gives "".
                const auto part = [&](const char* tag) {
                    const QString t = QString::fromLatin1(tag);
                    return TextBetween(callerName, "<" + t + ">", "</" + t + ">", Qt::CaseInsensitive)
                        .value_or(QString())
                        .trimmed();
                };
                CallerSalutation = part("SALUTATION");
                CallerFirstName = part("FIRSTNAME");
                CallerLastName = part("LASTNAME");
            }
            // A phone-book row with the caller's handle overrides the names sent; a null column
            // keeps the name that was sent.
            const Recordset rows = m_voiceDb.query(
                QStringLiteral("SELECT salutation, fname, sname FROM phone_book WHERE handle=?"),
                {CallerDirectoryID});
            if (!rows.isEmpty()) {
                const auto take = [&](const char* field, QString& into) {
                    const QVariant v = rows.value(0, QString::fromLatin1(field));
                    if (!v.isNull())
                        into = v.toString().trimmed();
                };
                take("salutation", CallerSalutation);
                take("fname", CallerFirstName);
                take("sname", CallerLastName);
                // A known caller rings while screening is on; the reject timer was already stopped
                // at the top.
                if (screening) {
                    m_panel.status = QStringLiteral("Incoming Call");
                    playRing();
                }
            } else if (screening) {
                rejectScreenedCall();
            }
            const QString name =
                ContactName({CallerSalutation, CallerFirstName, CallerLastName}, QStringLiteral(" "));
            // Shows the name, or the directory ID when no name is known; the return skips the
            // Ringing and Waiting handling below.
            m_panel.number = name.isEmpty() ? CallerDirectoryID : name;
            notify();
            return;
        } else {
            m_panel.status = statusMessage;
            stopRing();
        }
    } else {
        m_panel.status = statusMessage;
    }

    // Compared in exact case; in IP editions a "ringing" line reaches this point after its branch
    // above.
    if (head == QLatin1String("Ringing")) {
        if ((code == 4 || code == 5 || code == 9 || code == 11) && !callerId.trimmed().isEmpty())
            m_panel.status += QStringLiteral(" - CID: ") + callerId;
        // Stays set until a button click or a Waiting status; on Waiting, IP editions then log the
        // call as missed.
        MissedCallPending = true;
        if (m_panel.buttonState == kDial)
            m_panel.buttonState = kPickup;
        // The caller is taken only at the first Ringing of a call; the Waiting status clears the
        // tag.
        if (m_panel.numberTag.isEmpty()) {
            m_panel.numberTag = QStringLiteral("1");
            CallerNumber = callerId;
            CallerFirstName = callerName;
            CallerDirectoryID = directoryId;
            // A call from the own last local address shows the name alone, or "unknown caller".
            if (callerId == IpDialerSettings::read().lastLocalIp) {
                m_panel.number = callerName.isEmpty() ? QStringLiteral("unknown caller") : callerName;
                CallerNumber = m_panel.number;
            } else {
                // Number first, then the name: FirstLine takes the number and OtherPartyName takes
                // the name.
                m_panel.number = callerName.isEmpty() ? callerId : callerId + kCrLf + callerName;
            }
        }
    } else if (head == QLatin1String("Waiting")) {
        // Only IP editions log a ring that no click answered or hung up.
        if (ipEdition() && MissedCallPending)
            logMissedCall();
        CallRejected = false;
        m_panel.number.clear();
        m_takenOverTag.clear();
        m_panel.buttonState = kDial;
        m_panel.numberTag.clear();
        closePhone();
        // A picked-up call that the caller ended, or a pick-up that found no call, has nothing left
        // to re-enable the buttons: the line waits, so the dialer is ready again.
        if (!m_call) {
            m_panel.buttonEnabled = true;
            m_panel.modemEnabled = true;
        }
    }
    notify();
}

void DialerPhone::rejectScreenedCall() {
    // The owning script line of the dialer's address disconnects with the rejection code.
    if (ScriptLine* line = scriptLineOfAddress()) {
        LineControlOf(*line).TapiDisconnect(DC_REJECTED);
        CallRejected = true;
    }
}

void DialerPhone::RejectTimer_Timer() {
    m_rejectTimer.stop();
    rejectScreenedCall();
    notify();
}

// Example: salutation "Mr", first name "A" and last name "B" give "... from : Mr A B ". A
// directory ID then adds ", directory id: " and the ID after that space.
void DialerPhone::logMissedCall() {
    const QString date = QLocale().toString(Clock::now().date(), QLocale::ShortFormat);
    QString line = CallRejected ? QStringLiteral("Rejected call on ") + date + QStringLiteral(" from : ")
                                : QStringLiteral("You missed a call on ") + date + QStringLiteral(" from : ");
    for (const QString& part : {CallerSalutation, CallerFirstName, CallerLastName})
        if (!part.isEmpty())
            line += part + QLatin1Char(' ');
    if (!CallerDirectoryID.isEmpty())
        line += QStringLiteral(", directory id: ") + CallerDirectoryID;
    // UpdateChatBox also opens the chat panel if it is hidden.
    UpdateChatBox(CallRejected ? QStringLiteral("dialerrejected") : QStringLiteral("dialermissed"), line);
}

void DialerPhone::playRing() {
    // Qt Multimedia opens the sound by its name: only a regular file just looked at.
    const QString ringFile = IpDialerSettings::read().ringFile;
    const QString file = m_folders.uservox(ringFile);
    if (!ringFile.isEmpty() && RegularFileOrNothingTold(file, QStringLiteral("dialer")) &&
        RegularFileAt(file))
        emit ringSound(file);
}

void DialerPhone::stopRing() {
    emit ringSound(QString());
}

// ---- Chat and identity ----

void DialerPhone::TransmitIDTimer_Timer() {
    // Runs once after CS_INPROGRESS and sends the own address, directory ID and names as an
    // identity message in the user-user info.
    m_transmitIdTimer.stop();
    if (!m_call)
        return;
    const IpDialerSettings ip = IpDialerSettings::read();
    OwnIdentity own{ip.lastLocalIp, ip.directoryId, ip.salutation, ip.firstName, ip.lastName};
    m_call->setCallInfoBuffer(CIB_USERUSERINFO, EncodeUserUserInfo(IdentityMessage(own)));
}

bool DialerPhone::TransmitButton_Click(const QString& text) {
    // A taken-over line sends through its control. An own call sends only when connected, yet the
    // line joins the transcript either way; false only when there is no call at all.
    if (ScriptLine* line = takenOverLine()) {
        LineControlOf(*line).TransmitUserData(text);
    } else {
        if (!m_call)
            return false;
        if (m_call->CallState() == CS_CONNECTED)
            m_call->setCallInfoBuffer(CIB_USERUSERINFO, EncodeUserUserInfo(ChatMessage(text)));
    }
    UpdateChatBox(QStringLiteral("local"), text);
    return true;
}

void DialerPhone::UpdateChatBox(const QString& updateType, const QString& data) {
    // Names are read at each update, and the other party's name is the last line of the number
    // box.
    const IpDialerSettings ip = IpDialerSettings::read();
    const QString own = ChatTranscript::OwnName(ip.salutation, ip.firstName, ip.lastName);
    if (!m_chat.append(updateType, data, own, ChatTranscript::OtherPartyName(m_panel.number)))
        return;
    m_panel.chatTranscript = m_chat.html();
    // Showing the panel goes through ChatButton_Click, which also saves the shown state.
    if (!m_panel.chatShown)
        ChatButton_Click();
    notify();
}

void DialerPhone::ChatButton_Click() {
    m_panel.chatShown = !m_panel.chatShown;
    SaveField<&IpDialerSettings::showChat>(m_panel.chatShown, Refused::Dropped);
    notify();
}

// ---- Conversation recording ----

void DialerPhone::RecordConversationButton_Click() {
    // Nothing is recorded while the button shows Dial, and clicks are ignored while a stop is in
    // progress.
    if (m_panel.buttonState == kDial || m_panel.recordState == QLatin1String("pending"))
        return;
    if (m_panel.recordState == QLatin1String("stopped")) {
        const QString folder = m_folders.file(QStringLiteral("recorded calls"));
        MakeFolders(folder);
        // The program's own chooser, which asks for a new wave file.
        const QString file = Prompts().saveFile({Chooser::Program, QStringLiteral("New Wave file"), folder,
                                                 QStringLiteral("Voice file(*.wav)"), QStringLiteral("wav")});
        if (file.isEmpty())
            return;
        m_recordingFile = file;
        if (!m_call)
            return;
        // The terminal records into a temporary AVI, and the wave is taken from it when recording
        // stops.
        m_recordingTerminal = m_call->RequestTerminal(kFileRecordingTerminalClass, kMultiTrack, TD_RENDER);
        if (!m_recordingTerminal)
            return;
        const QString avi = m_folders.temp(QStringLiteral("dialer.avi"));
        // An AVI left from an earlier recording is removed first, so stopping never extracts an
        // old file.
        QFile::remove(avi);
        m_recordingTerminal->setFileName(avi);
        m_call->SelectTerminalOnCall(m_recordingTerminal);
        m_recordingTerminal->Start();
        m_panel.recordState = QStringLiteral("recording");
        notify();
        return;
    }
    if (m_panel.recordState != QLatin1String("recording"))
        return;
    m_panel.recordState = QStringLiteral("pending");
    if (!m_call) {
        m_recordingTerminal.reset();
        return;
    }
    if (m_recordingTerminal) {
        m_recordingTerminal->Stop();
        const QString avi = m_folders.temp(QStringLiteral("dialer.avi"));
        if (QFile::exists(avi))
            ExtractWaveFromAvi(avi, m_recordingFile, 0, media::CommittedFile::Replace::Yes);
    }
    m_panel.recordState = QStringLiteral("stopped");
    notify();
}

// ---- Handset and sound ----

void DialerPhone::AddPorts(const PortList& ports) {
    // An empty list leaves the panel unchanged.
    if (ports.isEmpty())
        return;
    m_panel.caption = ports.first().AddressName;
    const GeneralSettings settings = GeneralSettings::read();
    // IP editions keep their device under a setting of their own; with none saved, the first port
    // is chosen.
    const QString saved =
        (ipEdition() ? settings.divazuravizDevice : settings.dialDevice).value_or(ports.first().AddressName);
    for (const PortRecord& p : ports) {
        if (p.AddressName != saved)
            continue;
        // IP devices always get the handset controls; a modem gets them only when its record has a
        // speakerphone.
        const bool handset = ipEdition() || p.Speakerphone;
        if (!ipEdition())
            m_panel.caption = p.AddressName;
        m_dialAddressIndex = p.AddressIndex;
        m_panel.speakerPhoneEnabled = handset;
        m_panel.levelsEnabled = handset;
        m_panel.speakerPhoneTag = handset ? QStringLiteral("1") : QStringLiteral("0");
        break;
    }
    m_panel.volume = settings.volume;
    m_panel.mic = settings.mike;
    if (settings.speaker)
        m_panel.speakerOn = true;
    if (settings.mute)
        m_panel.muted = true;
    // The saved tick goes through the click handler, which saves it again and notifies.
    if (m_panel.speakerPhoneEnabled)
        SpeakerPhone_Click(settings.useSpeakerphone);
    const int code = m_edition.code();
    // IP editions and codes 5, 9 and 11 caption the window with the product title instead of the
    // device name.
    if (ipEdition())
        m_panel.caption = m_edition.ProductTitle;
    else if (code == 5 || code == 9 || code == 11)
        m_panel.caption = m_edition.ProductTitle;
    notify();
}

void DialerPhone::chooseDevice(const PortList& ports, int32_t addressIndex) {
    // Set even when the index matches no port; then nothing is saved and the caption stays as it
    // was.
    m_dialAddressIndex = addressIndex;
    for (const PortRecord& p : ports) {
        if (p.AddressIndex != addressIndex)
            continue;
        // Saved as dialDevice in every edition, including the IP ones, which AddPorts reads from a
        // different setting.
        SaveField<&GeneralSettings::dialDevice>(p.AddressName, Refused::Dropped);
        m_panel.caption = p.AddressName;
        m_panel.speakerPhoneEnabled = p.Speakerphone;
        m_panel.levelsEnabled = p.Speakerphone;
        m_panel.speakerPhoneTag = p.Speakerphone ? QStringLiteral("1") : QStringLiteral("0");
        break;
    }
    notify();
}

void DialerPhone::SpeakerPhone_Click(bool ticked) {
    m_panel.speakerPhoneChecked = ticked;
    m_panel.levelsEnabled = ticked;
    // Unticking keeps the tag at "1", so the device stays known as a speakerphone.
    if (ticked)
        m_panel.speakerPhoneTag = QStringLiteral("1");
    SaveField<&GeneralSettings::useSpeakerphone>(ticked, Refused::Dropped);
    notify();
}

void DialerPhone::applyLevel(const QString& what) {
    if (!ipEdition()) {
        // On a modem line, the level goes to the handset through SetHookSwitch.
        SetHookSwitch(what);
        return;
    }
    // An IP call's levels go to its audio terminals: the dialer's own call, or the picked-up call
    // of a script line.
    const SoundLevels levels{LevelOf(m_panel.volume), LevelOf(m_panel.mic), m_panel.speakerOn, m_panel.muted};
    ScriptLine* line = takenOverLine();
    if (!line) {
        SetSoundCard(what, m_call, m_address, m_streams.audio, levels, ZeroSpeakerLevel::Silences);
        return;
    }
    LineControl& control = LineControlOf(*line);
    control.SetSoundCard(what, levels);
}

// Steps a level, saves it and applies it. Example: a modem mic at "5" stepped up gives 6, which is
// over 5 and ignored. An IP mic at "3" becomes "4" and is applied as gain.
template <auto setting>
void DialerPhone::stepLevel(QString DialerPanel::*label, int delta, int lowest, int highest,
                            const QString& what) {
    // A level outside the button's range is left as shown (a stored level is never clipped).
    const int level = LevelOf(m_panel.*label) + delta;
    if (level < lowest || level > highest)
        return;
    m_panel.*label = QString::number(level);
    // Saved before it is applied, so the stored level follows every accepted step.
    SaveField<setting>(m_panel.*label, Refused::Dropped);
    notify();
    applyLevel(what);
}

void DialerPhone::MicupButton_Click() {
    // Mic range is 0 to 5 on a modem and 1 to 10 in IP editions.
    stepLevel<&GeneralSettings::mike>(&DialerPanel::mic, 1, kNoLimitBelow, ipEdition() ? 10 : 5,
                                      QStringLiteral("gain"));
}

void DialerPhone::MicDownButton_Click() {
    stepLevel<&GeneralSettings::mike>(&DialerPanel::mic, -1, ipEdition() ? 1 : 0, kNoLimitAbove,
                                      QStringLiteral("gain"));
}

void DialerPhone::VolumeUpButton_Click() {
    stepLevel<&GeneralSettings::volume>(&DialerPanel::volume, 1, kNoLimitBelow, ipEdition() ? 10 : 5,
                                        QStringLiteral("volume"));
}

void DialerPhone::VolumeDownButton_Click() {
    // Volume can go down to 0 in every edition, unlike the mic's IP floor of 1.
    stepLevel<&GeneralSettings::volume>(&DialerPanel::volume, -1, 0, kNoLimitAbove, QStringLiteral("volume"));
}

void DialerPhone::MuteButton_Click(bool ticked) {
    m_panel.muted = ticked;
    SaveField<&GeneralSettings::mute>(ticked, Refused::Dropped);
    notify();
    applyLevel(QStringLiteral("gain"));
}

void DialerPhone::SpeakerButton_Click(bool ticked) {
    m_panel.speakerOn = ticked;
    SaveField<&GeneralSettings::speaker>(ticked, Refused::Dropped);
    notify();
    applyLevel(QStringLiteral("volume"));
}

void DialerPhone::SetHookSwitch(const QString& what) {
    // Acts only during a call: in Hangup state, or in Pickup state once the status no longer
    // starts with Ringing.
    const bool acts =
        m_panel.buttonState == kHangup ||
        (m_panel.buttonState == kPickup && !m_panel.status.startsWith(QLatin1String("Ringing")));
    if (!acts || m_dialAddressIndex < 1)
        return;
    // The phone application and handle are opened on first use and kept until closePhone or
    // destruction; the handset number is the dial index minus one.
    if (!m_hPhone) {
        if (!m_phoneApp) {
            uint32_t devices = 0;
            // Every phone event goes to phoneEvent, which moves the speakerphone set-up on one
            // step.
            phoneInitialize(
                &m_phoneApp, 0,
                [this](uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { phoneEvent(); },
                m_edition.ProductTitle, &devices);
        }
        phoneOpen(m_phoneApp, uint32_t(m_dialAddressIndex - 1), &m_hPhone, 0x00020000, 0, 0, 2);
    }
    if (!m_hPhone)
        return;
    // Level L is sent as L x 13107, so 5 gives 65535. Mute sends gain 0, and speaker off sends
    // volume 0.
    if (what == QLatin1String("on"))
        phoneSetHookSwitch(m_hPhone, PHONEHOOKSWITCHDEV_SPEAKER, PHONEHOOKSWITCHMODE_MICSPEAKER);
    else if (what == QLatin1String("gain"))
        phoneSetGain(m_hPhone, PHONEHOOKSWITCHDEV_SPEAKER,
                     m_panel.muted ? 0 : LevelOf(m_panel.mic) * kPhoneLevelStep);
    else if (what == QLatin1String("volume"))
        phoneSetVolume(m_hPhone, PHONEHOOKSWITCHDEV_SPEAKER,
                       m_panel.speakerOn ? LevelOf(m_panel.volume) * kPhoneLevelStep : 0);
}

void DialerPhone::phoneEvent() {
    // The speakerphone set-up goes on after each answer of the device.
    if (m_phoneSetupStep == QLatin1String("gain")) {
        // Order: StartTalking or CS_CONNECTED sets "gain" and switches the hook on; each event
        // then runs gain, volume and finally enables the levels.
        m_phoneSetupStep = QStringLiteral("volume");
        SetHookSwitch(QStringLiteral("gain"));
    } else if (m_phoneSetupStep == QLatin1String("volume")) {
        m_phoneSetupStep = QStringLiteral("finish");
        SetHookSwitch(QStringLiteral("volume"));
    } else if (m_phoneSetupStep == QLatin1String("finish")) {
        m_panel.levelsEnabled = true;
        notify();
    }
}

void DialerPhone::closePhone() {
    if (m_hPhone)
        phoneClose(m_hPhone);
    // Cleared even when no handle was open, so the next SetHookSwitch opens one again.
    m_hPhone = 0;
}

// ---- Phone book links ----

bool DialerPhone::Phonebookbutton_Picked(const PickedContact& contact,
                                         const std::function<QString(const QString&)>& queryDirectory) {
    const int code = m_edition.code();
    if (!ipEdition()) {
        // The number line alone is dialled; the name stays on the second line for the user.
        m_panel.number = contact.phone.trimmed() + kCrLf + contact.name.trimmed();
    } else if (!contact.directoryId.trimmed().isEmpty()) {
        m_panel.number = QStringLiteral("Connecting to phonebook");
        notify();
        // Blocks while the directory answers. A result shorter than "Unknown Calvora ID" is taken
        // as the address; a longer one is shown as a message.
        const QString result = queryDirectory ? queryDirectory(contact.directoryId.trimmed()) : QString();
        m_panel.number.clear();
        if (result.size() < QStringLiteral("Unknown Calvora ID").size()) {
            m_panel.number = contact.name.trimmed();
            PendingDirectoryAddress = result;
        } else {
            MsgBox(result);
        }
    } else {
        PendingDirectoryAddress = contact.ipAddress.trimmed();
        m_panel.number = contact.name.trimmed();
    }
    notify();
    // Codes 5, 9 and 1 only fill the box; the others dial at once, with the number marked as from
    // the phone book so it is cleared after the call.
    if (code == 5 || code == 9 || code == 1)
        return false;
    NumberFromPhoneBook = true;
    DialHangupButton_Click();
    return true;
}

// Checks the number box against the phone book and returns the fields for a new contact, or
// nothing after a message.
std::optional<DialerPhone::NewContact> DialerPhone::AddThoPhoneBookButton_Click() {
    if (Trim(m_panel.number).isEmpty()) {
        MsgBox(ipEdition() ? QStringLiteral("There is nothing to add")
                           : QStringLiteral("Please enter a phone number"));
        return std::nullopt;
    }
    // Text before the first CR, trimmed, cut to 50 characters and trimmed again.
    const QString value = Trim(Trim(FirstLine(m_panel.number)).left(50));
    Recordset rows;
    if (!ipEdition())
        rows = m_voiceDb.query(QStringLiteral("SELECT phone_id FROM phone_book WHERE phone=?"), {value});
    else if (!CallerDirectoryID.isEmpty())
        rows = m_voiceDb.query(QStringLiteral("SELECT phone_id FROM phone_book WHERE handle=?"),
                               {CallerDirectoryID});
    else
        rows = m_voiceDb.query(QStringLiteral("SELECT phone_id FROM phone_book WHERE ipaddress=?"), {value});
    // A failed query stops here, so a phone book that cannot be read is not taken as having no
    // duplicate.
    if (!m_voiceDb.lastError().isEmpty()) {
        MsgBox(QStringLiteral("The phone book cannot be read: ") + m_voiceDb.lastError());
        return std::nullopt;
    }
    if (!rows.isEmpty()) {
        MsgBox(ipEdition() ? QStringLiteral("This ip address or computername already exists in the phonebook")
                           : QStringLiteral("This phonenumber already exists in the phonebook"));
        return std::nullopt;
    }
    NewContact c;
    if (!ipEdition()) {
        c.phone = value;
    } else if (value != CallerNumber || CallerNumber.isEmpty()) {
        c.ipAddress = value;
    } else {
        // A caller with a directory ID is stored by that ID in email, not by address.
        if (CallerDirectoryID.isEmpty())
            c.ipAddress = CallerNumber;
        if (!CallerSalutation.isEmpty() || !CallerFirstName.isEmpty() || !CallerLastName.isEmpty()) {
            c.salutation = CallerSalutation;
            c.firstName = CallerFirstName;
            c.lastName = CallerLastName;
        } else if (!CallerDirectoryID.isEmpty()) {
            c.firstName = CallerDirectoryID;
        }
        if (!CallerDirectoryID.isEmpty())
            c.email = CallerDirectoryID;
    }
    return c;
}

} // namespace calvora
