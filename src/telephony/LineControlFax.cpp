// The fax hand-over of a line: the fax calling tone on a call, the call taken as a fax into a
// mailbox, and the line's own data call for sending.
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/FaxSettings.h"
#include "line/CallData.h"
#include "line/LineEvents.h"
#include "line/LineStatus.h"
#include "line/LineView.h"
#include "platform/tapi/Tapi2.h"
#include "telephony/LineControl.h"
#include "telephony/LineSlots.h"
#include "voicemail/MessageStore.h"

#include <QMetaObject>
#include <QPointer>
#include <utility>

namespace calvora {

using namespace tapi;
using namespace faxengine;

namespace {

// Statuses in which a prompt or message plays, and in which the caller is recorded.
bool IsPlaying(int32_t s) {
    // The list is built once, on first use. FAXDetectedFax uses it to decide that a playing prompt
    // must be stopped.
    static const QList<int32_t> playing = {Status_PlayGreeting,
                                           Status_Get1DigitRetry,
                                           Status_LeaveMessagePlayGreeting,
                                           Status_LeaveMessageOptions,
                                           Status_LeaveMessagePlayBack,
                                           Status_LeaveMessageSaved,
                                           Status_LeaveMessageCancelled,
                                           Status_AskMailbox,
                                           Status_AskPassword,
                                           Status_CheckPassword,
                                           Status_RecordGreetingOptions,
                                           Status_RecordGreetingPlayBack,
                                           Status_RecordGreetingSaved,
                                           Status_RecordGreetingCancelled,
                                           Status_MailboxMainMenu,
                                           Status_MailboxPlayMessage,
                                           Status_MailboxMessageMenu,
                                           Status_MailboxGreetingMenu,
                                           Status_MailboxGreetingPlay,
                                           Status_MailboxGreetingOptions,
                                           Status_MailboxGreetingPlayBack,
                                           Status_MailboxGreetingCancelled,
                                           Status_MailboxGreetingSaved,
                                           Status_MailboxGreetingRecordInfo,
                                           Status_PlayDigits,
                                           Status_PlayDigitsEmpty};
    return playing.contains(s);
}

// Covers the statuses in which the caller is recorded or speech is recognised; a detected fax
// stops the recording in these statuses.
bool IsRecording(int32_t s) {
    return s == Status_LeaveMessageRecording || s == Status_RecordGreetingRecording ||
           s == Status_MailboxGreetingRecording || s == Status_RecognizeSpeech;
}

} // namespace

// Reads the call's data-modem device ID as a little-endian value from the first four bytes. For
// example, bytes 01 02 00 00 give 513. It returns 0 for no call, a failed request or fewer than
// four bytes, and every caller treats 0 as having no handle.
uint32_t LineControl::ModemHandleOf(const CallPtr& call) {
    if (!call)
        return 0;
    TapiResult r = S_OK;
    const QByteArray bytes = call->GetIDAsVariant(kDeviceClassDataModem, &r);
    if (r != S_OK || bytes.size() < 4)
        return 0;
    uint32_t handle = 0;
    for (int i = 3; i >= 0; --i)
        handle = (handle << 8) | uint8_t(bytes[i]);
    return handle;
}

// Opens a second, monitor-only TAPI 2 application on the line's device. Its callback calls
// FAXDetectedFax when G3 fax media appears on the line's current call. The open is skipped when
// the monitor is already open, on Dialogic editions, and unless the port has both fax and voice.
void LineControl::openFaxToneLine() {
    const PortRecord& device = m_script.device;
    if (m_faxToneApp || !device.HasFax || !device.HasVoice || m_context.edition.isDialogic())
        return;
    uint32_t devices = 0;
    // The callback holds a QPointer, so a message that arrives after this LineControl is destroyed
    // is ignored.
    const QPointer<LineControl> self(this);
    const int32_t init = lineInitialize(
        &m_faxToneApp, 0,
        [self](uint32_t hCall, uint32_t message, uintptr_t, uintptr_t mediaMode, uintptr_t, uintptr_t) {
            if (self && message == LINE_MONITORMEDIA && (mediaMode & LINEMEDIAMODE_G3FAX) &&
                self->m_receivedCall && self->m_receivedCall->tapi2Handle() == hCall)
                self->FAXDetectedFax();
        },
        QStringLiteral("calvora"), &devices);
    // A failed initialisation or open is undone, so m_faxToneLine stays 0 and FaxmonitorFaxTone
    // does nothing.
    if (init != 0 || lineOpen(m_faxToneApp, uint32_t(device.AddressIndex - 1), &m_faxToneLine, 0x20000, 0, 0,
                              LINECALLPRIVILEGE_MONITOR, 0, nullptr) != 0) {
        Trace(m_tag, QStringLiteral("The fax tone monitor could not open the line"));
        closeFaxToneLine();
    }
}

// Both handles are zeroed whether or not one was open, which lets openFaxToneLine try again later.
void LineControl::closeFaxToneLine() {
    if (m_faxToneApp)
        lineShutdown(m_faxToneApp);
    m_faxToneApp = 0;
    m_faxToneLine = 0;
}

// Counts the active calls on the slot's TAPI 2 line. With no open line or a failed status query it
// returns 0, so a failure reads as an idle line.
int32_t LineControl::FaxActiveCalls() {
    const LineSlot* slot = LineSlots(m_lineSlotIndex);
    if (!slot || slot->hLine == 0)
        return 0;
    LineDevStatus status;
    status.dwTotalSize = 76;
    if (lineGetLineDevStatus(slot->hLine, &status) != 0)
        return 0;
    return int32_t(status.dwNumActiveCalls);
}

// Called when a received call connects on a non-IP line. It asks TAPI 2 to report G3 fax media on
// that call to the monitor's callback.
void LineControl::FaxmonitorFaxTone() {
    if (!m_faxToneLine || !m_receivedCall)
        return;
    const int32_t r = lineMonitorMedia(m_receivedCall->tapi2Handle(), LINEMEDIAMODE_G3FAX);
    Trace(m_tag, QStringLiteral("FaxmonitorFaxTone ") + QString::number(r));
}

// Monitoring with an empty media mode stops the reports. FAXDetectedFax calls this so that the
// tone is acted on only once.
void LineControl::FaxStopMonitorFaxTone() {
    if (!m_faxToneLine || !m_receivedCall)
        return;
    const int32_t r = lineMonitorMedia(m_receivedCall->tapi2Handle(), 0);
    Trace(m_tag, QStringLiteral("FaxStopMonitorFaxTone") + QString::number(r));
}

// The IncomingFax flag makes detection take effect once per call. playbackEnded and recordingEnded
// check this flag through handedOver, and start the fax answer instead of going on with the
// script.
void LineControl::FAXDetectedFax() {
    Trace(m_tag, QStringLiteral("A fax has been detected!!!"));
    if (m_run.IncomingFax)
        return;
    m_run.IncomingFax = true;
    FaxStopMonitorFaxTone();
    // What runs is ended; the step that follows takes the call as a fax.
    const int32_t status = GetStatus();
    if (IsPlaying(status))
        TapiPlayWavestop();
    else if (IsRecording(status))
        TapiRecordWaveStop();
    else if (status == Status_Delay && m_events)
        m_events->DelayTimer_Timer();
}

// Sets passthrough bearer mode and defers FAXStartReceiving to the event loop. It does nothing
// without a call, when this call's modem handle is already receiving, or while the receive engine
// is busy, so repeated triggers from handedOver start a single reception.
void LineControl::StartFaxAnswer() {
    m_run.IncomingFax = true;
    const CallPtr call = m_receivedCall;
    if (!call || ModemHandleOf(call) == m_faxReceptionCall || m_receiveEngine.busy())
        return;
    call->setCallInfoLong(CIL_BEARERMODE, int32_t(LINEBEARERMODE_PASSTHROUGH));
    // Events of the call still queued run before the engine takes it.
    const QPointer<LineControl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->FAXStartReceiving();
        },
        Qt::QueuedConnection);
}

void LineControl::FAXStartReceiving() {
    // A fax requested through IWantAFaxNow is received on the line's own data call; any other fax
    // is received on the call that came in.
    const CallPtr call = m_run.IWantAFaxNow ? m_faxCall : m_receivedCall;
    const uint32_t handle = ModemHandleOf(call);
    // The checks from StartFaxAnswer are made again because the state may have changed while the
    // call was queued.
    if (!handle || handle == m_faxReceptionCall || m_receiveEngine.busy()) {
        Trace(m_tag, QStringLiteral("FAXStartReceiving: no call to receive on"));
        return;
    }
    // The handle is recorded before the engine starts, so a repeated StartFaxAnswer for this call
    // returns early.
    m_faxReceptionCall = handle;
    call->setCallInfoLong(CIL_BEARERMODE, int32_t(LINEBEARERMODE_PASSTHROUGH));
    // The fax server's line answers straight into the fax.
    if (call->CallState() == CS_OFFERING)
        call->Answer();
    // A current mailbox that is not a valid mailbox number falls back to "100", whose folder then
    // receives the fax.
    const QString mailbox =
        MessageStore::IsMailboxNumber(m_run.CurrentMailbox) ? m_run.CurrentMailbox : QStringLiteral("100");
    const PortRecord& device = m_script.device;
    FaxCallSetup setup;
    setup.modemHandle = handle;
    setup.modemResetString = device.FaxResetString;
    setup.modemInitString = device.FaxInitString;
    setup.faxFolder = MessageStore::MailboxFolder(m_context.folders, mailbox) + u'/';
    setup.localStationId = FaxSettings::read().localId;
    m_view.showButtonWaitsForFax();
    m_view.notify();
    m_receiveEngine.StartReceiving(setup);
}

// With Deactivate, the run's StopAfterFaxCancel flag is set before the cancel is passed on to
// m_cancelFax.
void LineControl::CancelFax(AfterFaxCancel after) {
    if (after == AfterFaxCancel::Deactivate)
        m_run.StopAfterFaxCancel = true;
    // From the button or its menu alike: the button is off until the fax engine answers.
    m_view.showButtonWaitsForFax();
    m_view.notify();
    // A fax received on request runs on the line's own data call, yet it is the receiver that stops.
    if (m_cancelFax)
        m_cancelFax(m_run.SendFaxNow && !m_run.IWantAFaxNow);
}

// Places the line's own data-modem call with an empty number. It refuses when there is no address
// or when a fax call already exists. On success SendFaxNow is set and IncomingFax cleared; on
// failure m_faxCall stays empty and the method returns false.
bool LineControl::OpenFaxCall() {
    if (!m_address || m_faxCall)
        return false;
    TapiResult r = S_OK;
    const CallPtr call =
        m_address->CreateCall(QString(), LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_DATAMODEM, &r);
    if (!call) {
        logError(QStringLiteral("ScriptForm:FaxSendTimer"), r);
        return false;
    }
    call->setCallInfoLong(CIL_BEARERMODE, int32_t(LINEBEARERMODE_PASSTHROUGH));
    m_faxCall = call;
    // The line's own call has no caller until one reaches its modem: nothing of an earlier call
    // is filed with this one.
    m_run.cCallerID.clear();
    m_run.cCallerName.clear();
    m_run.cCallerCompany.clear();
    r = call->Connect(false);
    if (r != S_OK) {
        logError(QStringLiteral("ScriptForm:FaxSendTimer"), r);
        m_faxCall.reset();
        return false;
    }
    m_run.SendFaxNow = true;
    m_run.IncomingFax = false;
    return true;
}

// Hangs up whichever call carries the given modem handle, checking the fax call before the
// received call. It returns false when the handle is 0 or neither call matches it.
bool LineControl::EndFaxCall(uint32_t modemHandle) {
    for (const CallPtr& call : {m_faxCall, m_receivedCall}) {
        if (!call || modemHandle == 0 || ModemHandleOf(call) != modemHandle)
            continue;
        const TapiResult r = call->Disconnect(DC_NORMAL);
        if (r != S_OK)
            logError(QStringLiteral("Scriptform:Tapidisconnect"), r);
        return true;
    }
    return false;
}

// On connection it emits faxCallConnected. On disconnection, exchange empties m_faxCall before
// Release, so no handler sees a released fax call.
void LineControl::onFaxCallState(const TapiEventInfo& info) {
    if (info.state == CS_CONNECTED) {
        Trace(m_tag, QStringLiteral("Fax call connected"));
        emit faxCallConnected();
    } else if (info.state == CS_DISCONNECTED) {
        Trace(m_tag, QStringLiteral("Fax call disconnected"));
        const CallPtr call = std::exchange(m_faxCall, CallPtr());
        call->Release();
        m_run.SendFaxNow = false;
        // A caller who rang while the fax call ended is the line's call now: this end is not his.
        if (m_events && !m_receivedCall)
            reportHangup();
    }
}

void LineControl::onFaxCaller(const TapiEventInfo& info) {
    if (info.call && info.call == m_faxCall)
        TakeFaxCaller(ModemHandleOf(m_faxCall));
}

// The handle must match the fax call's own handle, so a handle left from an earlier call copies
// nothing.
void LineControl::TakeFaxCaller(uint32_t modemHandle) {
    // The caller's name and number are read from the line's current call while there is one.
    if (!m_faxCall || m_receivedCall || modemHandle == 0 || ModemHandleOf(m_faxCall) != modemHandle)
        return;
    m_run.cCallerID = TapicallerID();
    m_run.cCallerName = TapiCallerName();
    m_run.cCallerCompany = TapiCallerCompany();
    Trace(m_tag, QStringLiteral("CallerID of the fax call: ") + m_run.cCallerID);
}

// Clears both fax flags before the interpreter learns of the hang-up, so the next call starts with
// no fax pending.
void LineControl::reportHangup() {
    m_run.SendFaxNow = false;
    m_run.IncomingFax = false;
    if (m_events)
        m_events->VoiceEventHangup();
}

// Aborts both fax engines before the call is dropped, then disconnects and releases the fax call
// if there is one. Because exchange empties m_faxCall, a second call leaves no call to drop.
void LineControl::dropFaxCall() {
    m_sendEngine.Abort();
    m_receiveEngine.Abort();
    if (const CallPtr call = std::exchange(m_faxCall, CallPtr())) {
        call->Disconnect(DC_NORMAL);
        call->Release();
    }
    m_run.SendFaxNow = false;
}

} // namespace calvora
