#include "telephony/LineControl.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "core/ReceiveFaxCommands.h"
#include "line/CallData.h"
#include "line/DialerLink.h"
#include "line/LineEvents.h"
#include "line/LineStatus.h"
#include "line/LineView.h"
#include "phonebook/PhoneBookTable.h"
#include "script/ScriptDocument.h"
#include "telephony/AddressCapabilityReport.h"
#include "telephony/AnswerSchedule.h"
#include "telephony/CallerIdSetup.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineSlots.h"
#include "telephony/LineStart.h"
#include "telephony/SerialPortCheck.h"

#include <QPointer>
#include <QSignalBlocker>

namespace calvora {

using namespace tapi;

namespace {

// Every event kind from the telephony object up to address device events, except digits, which
// the digit detection adds when it starts.
constexpr int32_t kLineEventFilter = 0x1FF7FFF;

// The line's state while its script check runs: however the check leaves, an exception too, the line
// is stopped again and its button given back.
class CheckingState {
public:
    explicit CheckingState(LineView& view) : m_view(view) { m_view.setLineState(LineState::Checking); }
    ~CheckingState() {
        m_view.setLineState(LineState::Stopped);
        m_view.showCheckEnded();
        m_view.notify();
    }
    CheckingState(const CheckingState&) = delete;
    CheckingState& operator=(const CheckingState&) = delete;

private:
    LineView& m_view;
};

} // namespace

// A start under way, of the kind decided as it was made. Its end is told once (LineStart), and
// until the line serves it holds the device's row, the booting row and the line's Starting state:
// let go without serving, however it leaves (a refusal, an exception, its window closing), it puts
// each back before its end is told.
class LineControl::StartUnderWay {
public:
    StartUnderWay(LineControl& line, StartKind kind)
        : m_line(line), m_kind(kind), m_end([alive = QPointer<LineControl>(&line)](const QString& refusal) {
              // A line whose window closed while a box of its start waited has nobody left to tell.
              if (alive)
                  emit alive->startEnded(refusal.isEmpty() ? QString() : OnOneLine(alive->named(refusal)));
          }) {}
    ~StartUnderWay() { putBack(); }
    StartUnderWay(const StartUnderWay&) = delete;
    StartUnderWay& operator=(const StartUnderWay&) = delete;

    StartKind kind() const { return m_kind; }
    // How a refusal of this start shows.
    StartShows refusalShows() const { return HowStartShows(m_kind, StartSays::Refusal, m_line.hasCall()); }

    // The device was found free: no other start passes the device check from now on.
    void holdDevice() {
        const PortRecord& device = m_line.m_script.device;
        m_device = std::make_unique<HeldDevice>(m_line.m_tables, device.AddressName, device.ServiceProvider,
                                                device.AddressIndex);
    }
    // The line starts: no other line answers a call until the start ends.
    void boot() {
        m_booting.emplace(m_line.m_tables);
        m_starting = true;
        m_line.m_view.setLineState(LineState::Starting);
    }
    // The line serves, and keeps the device until it stops.
    void serves() {
        m_line.m_device = std::move(m_device);
        m_booting.reset();
        m_starting = false;
        m_end.serves();
    }
    // `why` says what stopped the start.
    void refused(const QString& why) {
        putBack();
        m_end.refused(why);
    }
    // Puts back what the start holds; its end is still to be told.
    void putBack();

private:
    LineControl& m_line;
    const StartKind m_kind;
    LineStart m_end;
    std::unique_ptr<HeldDevice> m_device;
    std::optional<BootingRow> m_booting;
    bool m_starting = false;
};

void LineControl::StartUnderWay::putBack() {
    const bool starting = std::exchange(m_starting, false);
    if (starting) {
        // A line that came up before its start finished stops as any running line does.
        if (m_line.m_view.lineRuns())
            m_line.StopLine();
        else
            m_line.releaseLineObjects();
    }
    m_device.reset();
    m_booting.reset();
    if (starting)
        m_line.m_view.setLineState(LineState::Stopped);
}

LineScript LineScript::of(ScriptDocument& document) {
    // A script holds at least its root and the root's hang-up.
    return {document.LineDevice, document.AnswerSchedule, document.Caption, document.ScriptPath,
            [&document] { return document.tree().nodeCount() < 3; }};
}

LineControl::LineControl(QString tag, const LineContext& context, LineScript script, CallData& run,
                         LineView& view, QObject* parent)
    : QObject(parent), m_tag(std::move(tag)), m_context(context), m_script(std::move(script)), m_run(run),
      m_view(view), m_tables(m_tag, m_context.voiceDb()) {
    connect(&m_boot2Timer, &Timer::timeout, this, &LineControl::Boot2Timer_Timer);
    connect(&m_startTapiTimer, &Timer::timeout, this, &LineControl::StartTapiTimer_Timer);
    connect(&m_stopTimer, &Timer::timeout, this, &LineControl::StopTimer_Timer);
    connect(&m_tapiPlayTimer, &Timer::timeout, this, &LineControl::TapiPlayTimer_Timer);
    connect(&m_tapiRecordTimer, &Timer::timeout, this, &LineControl::TapiRecordTimer_Timer);
    connect(&m_digitPauze, &Timer::timeout, this, &LineControl::DigitPauze_Timer);
    connect(&m_transferNoAnswerTimer, &Timer::timeout, this, &LineControl::TransferNoAnswerTimer_Timer);
    connect(&m_updateIpDialerTimer, &Timer::timeout, this, &LineControl::UpdateIPDialerTimer_Timer);
    connect(&m_setCameraWindowTimer, &Timer::timeout, this, &LineControl::SetCameraWindowTimer_Timer);
    connect(&m_dialoutTimer, &Timer::timeout, this, &LineControl::Dialouttimer_Timer);
    connect(&m_externalProgTimer, &Timer::timeout, this, &LineControl::ExternalProgTimer_Timer);
    connect(&m_messageWaitingTimer, &Timer::timeout, this, &LineControl::MessageWaitingTimer_Timer);
}

LineControl::~LineControl() {
    {
        // A window that goes while its line starts must not keep every other line from answering,
        // nor leave its device taken: the start puts back what it holds. The window that shows the
        // line may be going too, so the view tells nobody.
        const QSignalBlocker quiet(&m_view);
        if (const std::unique_ptr<StartUnderWay> start = std::move(m_registration))
            start->refused(QStringLiteral("its window closed before the line served"));
    }
    closeFaxToneLine();
    if (m_view.lineRuns())
        m_tables.dbsSetHookstatus(false);
}

int32_t LineControl::GetStatus() const {
    return m_script.device.LineStatus;
}

void LineControl::SetStatus(int32_t status) {
    m_script.device.LineStatus = status;
}

const PortRecord& LineControl::LineDevice() const {
    return m_script.device;
}

bool LineControl::isProvider(const char* provider) const {
    return m_script.device.ServiceProvider == QLatin1String(provider);
}

void LineControl::logError(const QString& context, TapiResult result) {
    TraceError(m_tag, result, TapiResultText(result), context);
}

void LineControl::notice(const QString& text) {
    // The notice goes where the user finds it later. The trace and the status bar give each notice
    // one line; an error log entry ends at its separator line and keeps the notice's lines.
    const QString oneLine = OnOneLine(text);
    DebugLog(m_tag, oneLine);
    LogErrorOrStderr(m_tag, 0, text, QStringLiteral("ScriptForm:Notice"));
    m_view.noteText = oneLine;
    m_view.notify();
}

void LineControl::dbsSetHookstatus(bool offHook) {
    m_tables.dbsSetHookstatus(offHook);
}

bool LineControl::dbsRequestPickup() {
    return m_tables.dbsRequestPickup();
}

// ---- Start and stop ----

void LineControl::Connect_Disconnect() {
    if (m_view.lineRuns())
        StopLine();
    else
        Start(StartKind::Pressed);
}

void LineControl::Start(StartKind kind) {
    const LineState state = m_view.lineState();
    if (state != LineState::Stopped && state != LineState::Waiting)
        return;
    startLine(kind);
}

void LineControl::PressLineButton() {
    switch (m_view.buttonAction()) {
    case LineButton::NotActive:
        Start(StartKind::Pressed);
        break;
    case LineButton::Waiting:
        CancelStart();
        break;
    case LineButton::Active:
        DeactivateAftercall();
        break;
    case LineButton::CancelFax:
        CancelFax(AfterFaxCancel::KeepRunning);
        break;
    }
}

void LineControl::CancelStart() {
    switch (m_view.lineState()) {
    case LineState::Waiting:
        // That start has ended saying it waits: only its retry is given up.
        m_startTapiTimer.setEnabled(false);
        m_view.showStartStopped();
        m_view.noteText.clear();
        m_view.setLineState(LineState::Stopped);
        break;
    case LineState::Checking:
        // The check is further down the stack, letting events run: it stops at its next step, and
        // the start ends once it has returned.
        m_checkGivenUp = true;
        break;
    case LineState::Starting:
        m_boot2Timer.setEnabled(false);
        // A start on its own steps, not yet waiting for its registration, ends with them.
        if (const std::unique_ptr<StartUnderWay> start = std::move(m_registration))
            start->refused(QStringLiteral("its start was given up"));
        break;
    case LineState::Stopped:
    case LineState::Running:
        break;
    }
}

void LineControl::StopForExit() {
    if (m_view.lineRuns())
        StopLine();
    else
        CancelStart();
}

namespace {

// "Line 2, digitmenu.cfe"; the script alone where it has no device.
QString LineAndScript(int addressIndex, const QString& script) {
    return (addressIndex > 0 ? QStringLiteral("Line %1, ").arg(addressIndex) : QString()) + script;
}

} // namespace

QString NamedWithItsLine(int addressIndex, const QString& script, const QString& text) {
    return LineAndScript(addressIndex, script) + QStringLiteral(": ") + text;
}

QString OnOneLine(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

QString LineControl::named(const QString& text) const {
    return NamedWithItsLine(m_script.device.AddressIndex, ScriptName(m_script.path, m_script.caption), text);
}

void LineControl::refuseStart(StartUnderWay& start, const QString& words, const QString& told,
                              const QString& why, RefusalShown shown) {
    // A box waits for the user: the line is stopped and its device free meanwhile, so that another
    // window may start on it.
    start.putBack();
    notice(told);
    if (shown == RefusalShown::NotYet && start.refusalShows() == StartShows::Box) {
        const QPointer<LineControl> alive(this);
        MsgBox(words);
        // Its window may have closed meanwhile, the line with it: the start holds nothing more.
        if (!alive)
            return;
    } else if (shown == RefusalShown::NotYet) {
        Notify(told);
    }
    start.refused(why);
}

void LineControl::refuseTakenDevice(StartUnderWay& start) {
    // Told elsewhere than in a box, the script is named as its window's title names it, with the
    // device once; the refusal keeps its two lines wherever a line break can be shown.
    const PortRecord& device = m_script.device;
    const QString refusal = QStringLiteral("The Selected TAPI device for this script is already in another "
                                           "script\r\nPlease select another device");
    const QString told = LineAndScript(device.AddressIndex, ScriptName(m_script.path, m_script.caption) +
                                                                QStringLiteral(" on ") + device.AddressName) +
                         QStringLiteral(": ") + refusal;
    refuseStart(start, refusal, told, QStringLiteral("its device is already in another script"));
}

void LineControl::startLine(StartKind kind) {
    emit startBegun();
    // Ended by whichever way the first steps leave, unless the registration takes it on.
    auto start = std::make_unique<StartUnderWay>(*this, kind);
    if (!takeFirstSteps(*start))
        return;
    m_registration = std::move(start);
    m_boot2Timer.setEnabled(true);
}

bool LineControl::takeFirstSteps(StartUnderWay& start) {
    // S1: no start while another line has a call off hook; retry every second.
    if (!m_tables.dbsRequestStartTapi()) {
        m_view.showStartWaiting();
        m_view.noteText = QStringLiteral("Waiting for all lines to be idle");
        m_view.setLineState(LineState::Waiting);
        m_view.notify();
        m_waited = start.kind();
        m_startTapiTimer.setEnabled(true);
        // Bounded by the calls under way, not by this start: what waits on it hears why now.
        start.refused(m_view.noteText);
        return false;
    }
    m_view.noteText.clear();
    m_view.showStartStopped();
    m_view.setLineState(LineState::Stopped);
    m_view.notify();
    if (m_script.isEmpty()) {
        refuseStart(start, QStringLiteral("You cannot run an empty script"));
        return false;
    }
    if (!checkScript(start))
        return false;
    const PortRecord& device = m_script.device;
    const std::optional<bool> free = m_tables.TapiCheckStack(device.AddressName);
    if (!free.value_or(false)) {
        refuseTakenDevice(start);
        return false;
    }
    // Taken from here on: a second start on the device, in the half second before this one has
    // registered or by another way in, finds it taken.
    start.holdDevice();
    if (NamesSerialPort(device)) {
        // The trace says what the open answered, nothing where the port opened.
        const std::optional<SerialPortFault> fault = SerialPortFaultOf(device);
        Trace(m_tag, QStringLiteral("opening port result:") + (fault ? fault->reason : QString()));
        if (fault) {
            refuseStart(start, SerialPortRefusal(*fault));
            return false;
        }
    }
    start.boot();

    Trace(m_tag, QStringLiteral("Set New Tapi"));
    if (m_tapi)
        m_tapi->Shutdown();
    m_tapi = std::make_unique<Tapi>();
    Trace(m_tag, QStringLiteral("Start Initializing Tapi"));
    const TapiResult init = m_tapi->Initialize();
    Trace(m_tag, QStringLiteral("Finished Initializing Tapi: resultcode ") + QString::number(init));
    m_tapi->setEventFilter(kLineEventFilter);
    Trace(m_tag, QStringLiteral("Set eventtapi"));
    connect(m_tapi.get(), &Tapi::Event, this, &LineControl::onTapiEvent);
    m_address = m_tapi->Addresses().value(device.AddressIndex - 1);
    if (ipEdition())
        ShowSoundLevels();
    m_justMonitor = !m_context.edition.isDialogic();
    return true;
}

void LineControl::Boot2Timer_Timer() {
    m_boot2Timer.setEnabled(false);
    // Ended by whichever way the registration leaves.
    const std::unique_ptr<StartUnderWay> start = std::move(m_registration);
    if (!start)
        return;
    const Edition& edition = m_context.edition;
    int32_t mediaTypes = TAPIMEDIATYPE_AUDIO;
    if (edition.isVideoPhone() || isProvider("h323.tsp"))
        mediaTypes = TAPIMEDIATYPE_AUDIO | TAPIMEDIATYPE_VIDEO;
    else if (edition.isNetworkFaxServer())
        mediaTypes = TAPIMEDIATYPE_DATAMODEM;

    TapiResult registered = TAPI_E_NOT_INITIALIZED;
    if (m_tapi && m_address)
        registered =
            m_tapi->RegisterCallNotifications(m_address, true, true, mediaTypes, 1, &m_notificationCookie);
    Trace(m_tag, QStringLiteral("Registering Address: ") + QString::number(m_notificationCookie));
    if (registered != S_OK) {
        logError(QStringLiteral("ScriptForm:Boot2Timer,-2"), registered);
        refuseStart(*start, QStringLiteral("Cannot open the TAPI Device. Please try another Device and/or "
                                           "check your Device settings"));
        return;
    }
    m_run.WaveOutDeviceId = 0;
    if (TracingOn()) {
        const AddressPtr address = m_address;
        ShowAddressCapabilities(m_tag, [address](int capability) -> std::optional<qint32> {
            int32_t value = 0;
            if (address->AddressCapability(capability, &value) != S_OK)
                return std::nullopt;
            return value;
        });
    }
    SetStatus(Status_WaitingForCall);
    const PortRecord& device = m_script.device;
    openFaxToneLine();
    m_view.setLineState(LineState::Running);
    showRunning(true);
    emit scriptStarted(m_script.caption, device.AddressIndex);
    if (m_events)
        m_events->DisplayStatus();
    Tapi2LineOpen(device.AddressIndex - 1);
    if (device.HasFax && FaxActiveCalls() >= 1) {
        showLineInUse(QStringLiteral("In Use by other Application"), false);
        m_externalProgTimer.setEnabled(true);
    }
    ArmMessageWaitingDialout();
    start->serves();
}

bool LineControl::checkScript(StartUnderWay& start) {
    if (!m_validate)
        return true;
    m_checkGivenUp = false;
    const std::optional<QString> refused = [this, &start] {
        const CheckingState checking(m_view);
        return m_validate(start.kind());
    }();
    if (std::exchange(m_checkGivenUp, false) || PromptsCancelled()) {
        start.refused(QStringLiteral("its start was given up"));
        return false;
    }
    if (!refused)
        return true;
    const QString why = refused->isEmpty() ? QStringLiteral("its script check refused it") : *refused;
    // What the check has shown in its boxes is not shown again; what it did not show goes with the
    // refusal. Either way the refusal is noted as every refusal of a start is.
    refuseStart(start, why, named(why), why,
                HowStartShows(start.kind(), StartSays::Finding) == StartShows::Box ? RefusalShown::ByTheCheck
                                                                                   : RefusalShown::NotYet);
    return false;
}

void LineControl::showLineInUse(const QString& text, bool receiveFaxEnabled) {
    m_view.callerIdText = text;
    m_view.notify();
    const Edition& edition = m_context.edition;
    if (!m_dialer || !(edition.isFaxServer() || edition.isIpPhone()))
        return;
    m_dialer->setDialStatus(text);
    if (edition.isFaxServer())
        ReceiveFaxCommands::instance().setEnabled(receiveFaxEnabled);
}

void LineControl::ExternalProgTimer_Timer() {
    m_externalProgTimer.setEnabled(false);
    if (GetStatus() != Status_WaitingForCall)
        return;
    if (FaxActiveCalls() >= 1) {
        m_externalProgTimer.setEnabled(true);
        return;
    }
    showLineInUse(QStringLiteral("Waiting for Incoming Call"), true);
}

void LineControl::showRunning(bool running) {
    m_view.showRunning(running);
    if (!running)
        m_view.statusPicture.clear();
    m_view.notify();
}

void LineControl::releaseLineObjects() {
    TapiStopSpeechInput();
    if (m_tapi) {
        disconnect(m_tapi.get(), &Tapi::Event, this, &LineControl::onTapiEvent);
        m_tapi->UnregisterNotifications(m_notificationCookie);
    }
    m_receivedCall.reset();
    closeFaxToneLine();
    m_address.reset();
    m_playTerminal.reset();
    m_recordTerminal.reset();
}

void LineControl::StopLine() {
    if (!m_view.lineRuns())
        return;
    m_view.showCallEnded();
    m_view.callerIdText.clear();
    if (!m_run.CurrentActionKey.isEmpty())
        m_view.nodeBackground.remove(m_run.CurrentActionKey);
    // A call that is up is ended, not abandoned: the caller hears the line hang up and the
    // device is free for the next start.
    if (m_receivedCall) {
        const TapiResult r = m_receivedCall->Disconnect(DC_NORMAL);
        if (r != S_OK)
            logError(QStringLiteral("ScriptForm:Connect_Disconnect"), r);
        m_receivedCall->Release();
    }
    dropFaxCall();
    m_tapiPlayTimer.setEnabled(false);
    m_tapiRecordTimer.setEnabled(false);
    m_digitPauze.setEnabled(false);
    m_transferNoAnswerTimer.setEnabled(false);
    m_stopTimer.setEnabled(false);
    m_startTapiTimer.setEnabled(false);
    // A stopped line places no call-outs; a call-out under way is let go with the line.
    m_dialoutTimer.setEnabled(false);
    m_messageWaitingTimer.setEnabled(false);
    m_externalProgTimer.setEnabled(false);
    if (m_outgoingCall) {
        m_outgoingCall->Disconnect(DC_NORMAL);
        m_outgoingCall->Release();
        m_outgoingCall.reset();
    }
    Tapi2LineClose();
    releaseLineObjects();
    m_run.CurrentActionKey.clear();
    m_tables.dbsSetHookstatus(false);
    m_device.reset();
    m_script.device.LineStatus = Status_Idle;
    m_view.setLineState(LineState::Stopped);
    showRunning(false);
    if (m_events)
        m_events->DisplayStatus();
}

void LineControl::DeactivateAftercall() {
    Trace(m_tag, QStringLiteral("DeactivateAftercall,status1"));
    const int32_t status = GetStatus();
    if (status == Status_Ringing || status == Status_WaitingForCall) {
        Trace(m_tag, QStringLiteral("DeactivateAftercall,status1"));
        StopLine();
        return;
    }
    Trace(m_tag, QStringLiteral("DeactivateAftercall,status2"));
    m_view.noteText = QStringLiteral("Waiting for call to complete");
    m_view.notify();
    m_stopTimer.setEnabled(true);
}

void LineControl::StopTimer_Timer() {
    m_stopTimer.setEnabled(false);
    const int32_t status = GetStatus();
    if (status == Status_Ringing || status == Status_WaitingForCall) {
        m_view.noteText.clear();
        StopLine();
    } else {
        m_stopTimer.setEnabled(true);
    }
}

void LineControl::StartTapiTimer_Timer() {
    m_startTapiTimer.setEnabled(false);
    // Only a start that still waits is retried; the user may have cancelled it, or started the
    // line meanwhile by another command.
    if (m_view.lineState() == LineState::Waiting)
        startLine(RetryOf(m_waited));
}

bool LineControl::QueryUnload() {
    if (m_view.lineRuns() || m_view.lineState() == LineState::Checking)
        return false;
    if (LineSlot* slot = LineSlots(m_lineSlotIndex))
        slot->OwnerTag.clear();
    m_tables.ClearCallerIdAnswer();
    return true;
}

void LineControl::SelectTapiPort() {
    if (m_chooseDevice)
        m_chooseDevice();
}

void LineControl::SetLineDevice(const PortRecord& device) {
    // Field by field: the window's own line status is not the catalogue's.
    PortRecord& d = m_script.device;
    const int32_t status = d.LineStatus;
    d = device;
    d.LineStatus = status;
}

// ---- Call control ----

void LineControl::TapiAnswer() {
    Trace(m_tag, QStringLiteral("Entering TapiAnswer"));
    const CallPtr call = m_receivedCall;
    if (!call)
        return;
    if (call->CallState() != CS_OFFERING) {
        Trace(m_tag, QStringLiteral("Callstate is not offering"));
        return;
    }
    m_run.IncomingFax = false;
    Trace(m_tag, QStringLiteral("Answer call"));
    m_tables.dbsSetHookstatus(true);
    if (m_context.edition.isNetworkFaxServer()) {
        StartFaxAnswer();
        return;
    }
    if (!ScheduleAllowsAnswer(m_script.answerSchedule, Clock::now()))
        return;
    if (ipEdition())
        selectIpTerminals(call);
    const TapiResult r = call->Answer();
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:TapiAnswer"), r);
    Trace(m_tag, QStringLiteral("Set to nothing"));
}

void LineControl::TapiDisconnect(int32_t reason) {
    // While the line sends (or receives on request) its own fax call is the one to end.
    const CallPtr call = m_run.SendFaxNow ? m_faxCall : m_receivedCall;
    if (!call)
        return;
    const TapiResult r = call->Disconnect(reason);
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:Tapidisconnect"), r);
}

void LineControl::TransferNoAnswerTimer_Timer() {
    m_transferNoAnswerTimer.setEnabled(false);
    LineSlot* slot = LineSlots(m_lineSlotIndex);
    if (GetStatus() != Status_SupervisedTransfer || !slot)
        return;
    slot->TransferResult = TransferNotAnswered;
    const int32_t r = lineDrop(slot->TransferCall);
    if (r < 0)
        logError(QStringLiteral("Scriptform:TransferNoAnswerTimer"), r);
}

// ---- Caller identification ----

QString LineControl::TapicallerID() {
    Trace(m_tag, QStringLiteral("entering callerid"));
    if (m_context.calls.externalCallerId())
        return QString();
    Trace(m_tag, QStringLiteral("Set calleridinfo"));
    const CallPtr call = callerCall();
    if (!call) {
        logError(QStringLiteral("Scriptform:TapicallerID"), TAPI_E_NOCALL);
        return QString();
    }
    Trace(m_tag, QStringLiteral("Retreiving callerid"));
    // Caller data comes from outside: no control character reaches a file, a log or a query.
    return Trim(WithoutControlCharacters(call->CallInfoString(CIS_CALLERIDNUMBER)));
}

QString LineControl::TapiCallerName() {
    Trace(m_tag, QStringLiteral("entering callername"));
    Trace(m_tag, QStringLiteral("Set callernameinfo"));
    if (m_context.calls.externalCallerId() || m_run.cCallerID.isEmpty())
        return QString();
    const QString name = PhoneBookTable(m_context.voiceDb())
                             .CallerName(m_run.cCallerID, m_context.edition.isIpPhone())
                             .value_or(QString());
    if (!name.isEmpty())
        return name;
    const CallPtr call = callerCall();
    if (!call) {
        logError(QStringLiteral("Scriptform:TapiCallerName"), TAPI_E_NOCALL);
        return QString();
    }
    Trace(m_tag, QStringLiteral("Retreiving callername"));
    return Trim(
        WithoutControlCharacters(call->CallInfoString(CIS_CALLERIDNAME).replace(QChar(10), QChar('@'))));
}

QString LineControl::TapiCallerCompany() {
    Trace(m_tag, QStringLiteral("entering callercompany"));
    Trace(m_tag, QStringLiteral("Set callercompanyinfo"));
    const QString number = m_run.cCallerID;
    if (number.isEmpty())
        return QString();
    return PhoneBookTable(m_context.voiceDb()).CallerCompany(number).value_or(QString());
}

QString LineControl::TapiCalledID() {
    Trace(m_tag, QStringLiteral("entering calledid"));
    if (m_context.calls.externalCallerId())
        // As the start-up stored it in ext_cid.
        return Trim(LineExtension(m_script.device.AddressIndex));
    if (!isProvider("avmtapi.tsp"))
        return QString();
    Trace(m_tag, QStringLiteral("Set calledidinfo"));
    if (!m_receivedCall) {
        logError(QStringLiteral("Scriptform:TapiCalledID"), TAPI_E_NOCALL);
        return QString();
    }
    Trace(m_tag, QStringLiteral("Retreiving calledid"));
    return Trim(WithoutControlCharacters(m_receivedCall->CallInfoString(CIS_CALLEDIDNUMBER)));
}

} // namespace calvora
