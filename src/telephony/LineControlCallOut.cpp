// The line's TAPI 2 line in its slot, the supervised transfer's consultation call and the
// message-waiting call-outs: the calls the line places itself.
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineEvents.h"
#include "line/LineStatus.h"
#include "telephony/LineControl.h"
#include "telephony/LineSlots.h"
#include "voicemail/SystemSettings.h"

#include <limits>

namespace calvora {

using namespace tapi;

namespace {

// The longest a message-waiting call-out stays up, and the longest it may ring unanswered.
constexpr int kLongestCallOutMs = 60000;

} // namespace

// Decides whether Tapi2LineOpen does anything: it is true when the port record reports fax, or
// when the line runs on the d41mt.tsp provider.
bool LineControl::usesTapi2Line() const {
    // Fax calls need it; so does the supervised transfer, which only Dialogic lines offer and which
    // have no fax.
    return m_script.device.HasFax || isProvider("d41mt.tsp");
}

// Takes a line slot for this line's tag, initialises a TAPI 2 application into it and opens device
// deviceId with owner and monitor privilege. Each failure is only traced, and the method returns
// at that point.
void LineControl::Tapi2LineOpen(int deviceId) {
    if (!usesTapi2Line())
        return;
    // A voice device is opened for automated voice, and any other device as a data modem.
    const uint32_t mediaModes =
        m_script.device.HasVoice ? LINEMEDIAMODE_AUTOMATEDVOICE : LINEMEDIAMODE_DATAMODEM;
    // The index is stored before the null check. The transfer and fax code look the slot up later
    // through the same m_lineSlotIndex.
    m_lineSlotIndex = TakeLineSlot(m_tag);
    LineSlot* slot = LineSlots(m_lineSlotIndex);
    if (!slot)
        return;
    slot->hLineApp = 0;
    slot->NumDevs = 0;
    // The slot index is captured by the callback so that LineCallback can route each TAPI 2
    // message back to this line's slot. It is also passed to lineOpen as the callback instance.
    const int n = m_lineSlotIndex;
    const int32_t init = lineInitialize(
        &slot->hLineApp, 0,
        [n](uint32_t hDevice, uint32_t message, uintptr_t instance, uintptr_t p1, uintptr_t p2,
            uintptr_t p3) { calvora::LineCallback(n, hDevice, message, instance, p1, p2, p3); },
        QStringLiteral("tq7311"), &slot->NumDevs);
    // A failed initialisation ends the open here, so lineOpen is never tried.
    if (init != 0) {
        Trace(m_tag, TapiErrorName(init) + QStringLiteral(" - lineInitalize"));
        return;
    }
    Trace(m_tag, QStringLiteral("NumDevices: ") + QString::number(slot->NumDevs) +
                     QStringLiteral(" - lineInitalize"));
    LineCallParams params;
    // The total size is set before the call so the API knows how much of the structure it may
    // fill. On success the media mode it filled in is traced.
    params.dwTotalSize = 2224;
    const int32_t open = lineOpen(slot->hLineApp, uint32_t(deviceId), &slot->hLine, 0x10004, 0, uintptr_t(n),
                                  LINECALLPRIVILEGE_OWNER | LINECALLPRIVILEGE_MONITOR, mediaModes, &params);
    if (open != 0)
        Trace(m_tag, TapiErrorName(open) + QStringLiteral(" - lineOpen"));
    else
        Trace(m_tag, QString::number(params.dwMediaMode, 16) + QStringLiteral(" - lineOpen"));
}

// Undoes Tapi2LineOpen by closing the line first and then shutting down the application handle. It
// returns early when there is no slot or no open line, so a second call does nothing.
void LineControl::Tapi2LineClose() {
    LineSlot* slot = LineSlots(m_lineSlotIndex);
    if (!slot || slot->hLine == 0)
        return;
    const int32_t closed = lineClose(slot->hLine);
    // The handle is cleared even when the close fails, so the same line is never closed twice.
    slot->hLine = 0;
    Trace(m_tag, closed != 0 ? TapiErrorName(closed) + QStringLiteral(" - lineClose")
                             : QStringLiteral("Success! - LineClose"));
    const int32_t shut = lineShutdown(slot->hLineApp);
    slot->hLineApp = 0;
    Trace(m_tag, shut != 0 ? TapiErrorName(shut) + QStringLiteral(" - LineShutDown")
                           : QStringLiteral("Success! - lineShutDown"));
}

// Stores the number and the no-answer time for dialConsultationCall, which dials once the caller
// is put on hold. It then asks the provider to set up a transfer on the slot's current call, which
// fills TransferCall with the consultation call's handle.
void LineControl::TapiSetupTransfer(const QString& numberToDial, int noAnswerSeconds) {
    m_transferNumber = numberToDial;
    m_transferNoAnswerSeconds = noAnswerSeconds;
    LineSlot* slot = LineSlots(m_lineSlotIndex);
    if (!slot) {
        // Without a TAPI 2 line nothing can be transferred: the call waits in status 53 for its end.
        TraceError(m_tag, 0, QStringLiteral("The line has no TAPI 2 line for a transfer"),
                   QStringLiteral("Scriptform:DoAction"));
        return;
    }
    // The line takes owner privilege first, so that it owns the call it transfers.
    lineSetCallPrivilege(slot->hCall, LINECALLPRIVILEGE_OWNER);
    LineCallParams params;
    params.dwTotalSize = 2224;
    params.dwBearerMode = LINEBEARERMODE_VOICE;
    const int32_t r = lineSetupTransfer(slot->hCall, &slot->TransferCall, &params);
    // TAPI 2 returns positive request IDs for asynchronous requests and negative values for
    // errors, so only a negative result is logged.
    if (r < 0)
        TraceError(m_tag, r, TapiErrorName(r), QStringLiteral("Scriptform:DoAction"));
}

// The no-answer timer is stopped first so it cannot fire for a consultation that is gone. The
// consultation call is then dropped if one was set up.
void LineControl::dropConsultationCall() {
    m_transferNoAnswerTimer.setEnabled(false);
    if (const LineSlot* slot = LineSlots(m_lineSlotIndex); slot && slot->TransferCall != 0)
        lineDrop(slot->TransferCall);
}

// ---- Message-waiting call-outs ----

void LineControl::ArmMessageWaitingDialout() {
    const SystemSettings settings = SystemSettings::read();
    // Only the line whose address name matches the configured message-waiting device places
    // call-outs. An unset setting is compared as "0".
    if (settings.messageWaitingDevice.value_or(QStringLiteral("0")) != m_script.device.AddressName)
        return;
    // The predial time is given in seconds. For example, 2.5 becomes 2500 ms after half-even
    // rounding. The result is clamped to the int range, and a negative value gives 0.
    const qint64 ms = RoundHalfEven(Val(settings.messageWaitingPredialTime) * 1000);
    m_dialoutTimer.setInterval(int(qBound<qint64>(0, ms, qint64(std::numeric_limits<int>::max()))));
    m_dialoutTimer.setEnabled(true);
}

// Runs after the predial wait. It takes the first queued number, dials it, and on success deletes
// every queued row with that number. The timer is turned off first so it stays quiet while the
// call is placed. It is re-armed here only when the queue is empty, and otherwise when the
// call-out disconnects.
void LineControl::Dialouttimer_Timer() {
    m_dialoutTimer.setEnabled(false);
    Trace(m_tag, QStringLiteral("DialoutTimer"));
    const bool dialogic = isProvider("d41mt.tsp");
    // Only Dialogic and modem providers place call-outs; on any other provider the timer stays
    // off.
    if (!dialogic && !isProvider("unimdm.tsp"))
        return;
    Database& db = m_context.voiceDb();
    const Recordset queued = db.query(QStringLiteral("Select * from msgwaiting"));
    const QString number = queued.isEmpty() ? QString() : Trim(queued.text(0, QStringLiteral("todial")));
    // An empty queue re-arms the timer, so the table is polled at the predial interval.
    if (number.isEmpty()) {
        m_dialoutTimer.setEnabled(true);
        return;
    }
    double dialMs = 0;
    // Dialogic adds the time needed to dial the number. Each comma costs PauseTime, each other
    // character costs DtmfDigitLength, and each character except the last adds InterDigitDelay.
    // For example, "1,2" with a digit length of 100, a pause of 2000 and a gap of 50 gives 2350 -
    // 50 = 2300.
    if (dialogic) {
        const PortRecord& d = m_script.device;
        for (QChar c : number)
            dialMs += (c == u',' ? d.PauseTime : d.DtmfDigitLength) + d.InterDigitDelay;
        dialMs -= d.InterDigitDelay;
    }
    const double wait = Val(SystemSettings::read().messageWaitingPostDialTime) * 1000 + dialMs;
    // Kept in m_callOutMs because a modem call restarts its timer with this value once answered.
    // The value is clamped to 0..60000.
    m_callOutMs = int(qBound<qint64>(0, RoundHalfEven(wait), qint64(kLongestCallOutMs)));
    m_messageWaitingTimer.setInterval(m_callOutMs);

    m_outgoingCall.reset();
    // The result starts as not-initialised, so a line without an address is logged as a failed
    // call-out.
    TapiResult r = TAPI_E_NOT_INITIALIZED;
    if (m_address)
        m_outgoingCall = m_address->CreateCall(number, LINEADDRESSTYPE_PHONENUMBER, TAPIMEDIATYPE_AUDIO, &r);
    if (m_outgoingCall)
        r = m_outgoingCall->Connect(false);
    if (r == S_OK) {
        if (!dialogic) {
            // A modem counts the call's time from the answer; a call nobody answers must not hold
            // the line for ever.
            m_messageWaitingTimer.setInterval(kLongestCallOutMs);
            m_messageWaitingTimer.setEnabled(true);
        }
        // The delete matches on the number, so duplicate queue entries for the same number are
        // removed with it.
        if (!db.exec(QStringLiteral("Delete from msgwaiting where todial=?"), {number}))
            TraceError(m_tag, 3000, db.lastError(), QStringLiteral("ScriptForm:DialoutTimer"));
    } else {
        // The number stays queued; the end of the next call on the line tries again.
        m_outgoingCall.reset();
        logError(QStringLiteral("ScriptForm:DialoutTimer"), r);
    }
    Trace(m_tag, QStringLiteral("Dialouttimer, err connect") + QString::number(r == S_OK ? 0 : r) + u',' +
                     (r == S_OK ? QString() : TapiResultText(r)));
}

// Ends the call-out when its time is up. If CS_DISCONNECTED has already reset the call-out, it
// only stops the timer.
void LineControl::MessageWaitingTimer_Timer() {
    m_messageWaitingTimer.setEnabled(false);
    if (!m_outgoingCall)
        return;
    const TapiResult r = m_outgoingCall->Disconnect(DC_NORMAL);
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:Messagewaitingtimer"), r);
}

// Receives the call-state events of m_outgoingCall, which onCallState routes here. For Dialogic
// the timer starts when dialling begins, so ringing counts toward m_callOutMs. For a modem,
// answering replaces the 60-second no-answer limit with m_callOutMs.
void LineControl::onOutgoingCallState(const TapiEventInfo& info) {
    Trace(m_tag, QStringLiteral("message waiting call!!"));
    const CallPtr call = info.call;
    switch (info.state) {
    case CS_INPROGRESS:
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_INPROGRESS"));
        if (isProvider("d41mt.tsp"))
            m_messageWaitingTimer.setEnabled(true);
        break;
    case CS_CONNECTED:
        Trace(m_tag, QStringLiteral("connected"));
        if (isProvider("unimdm.tsp")) {
            m_messageWaitingTimer.setEnabled(false);
            m_messageWaitingTimer.setInterval(m_callOutMs);
            m_messageWaitingTimer.setEnabled(true);
        } else {
            // Any provider other than the modem hangs up as soon as the call connects.
            call->Disconnect(DC_NORMAL);
        }
        break;
    case CS_DISCONNECTED:
        Trace(m_tag, QStringLiteral("disconnected"));
        // The call-out is released and the dial-out timer re-armed, so the next queued number is
        // tried after the predial interval.
        m_outgoingCall.reset();
        call->Release();
        m_messageWaitingTimer.setEnabled(false);
        m_dialoutTimer.setEnabled(true);
        break;
    default:
        break;
    }
}

} // namespace calvora
