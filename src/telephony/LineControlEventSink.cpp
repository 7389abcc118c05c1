// The event sink of a line's session: every telephony event of the line arrives here and becomes
// the line's own bookkeeping and the interpreter's voice events.
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/CallData.h"
#include "line/DialerLink.h"
#include "line/LineEvents.h"
#include "line/LineStatus.h"
#include "line/LineView.h"
#include "telephony/LineControl.h"
#include "telephony/LineSlots.h"
#include "voicemail/AviWave.h"
#include "voicemail/MessageStore.h"

#include <QFile>

namespace calvora {

using namespace tapi;

namespace {

QString EventName(int32_t tapiEvent) {
    switch (tapiEvent) {
    case TE_PRIVATE:
        return QStringLiteral("TE_PRIVATE");
    case TE_REQUEST:
        return QStringLiteral("TE_REQUEST");
    case TE_AGENT:
        return QStringLiteral("TE_AGENT");
    case TE_AGENTSESSION:
        return QStringLiteral("TE_AGENTSESSION");
    case TE_QOSEVENT:
        return QStringLiteral("TE_QOSEVENT");
    case TE_AGENTHANDLER:
        return QStringLiteral("TE_AGENTHANDLER");
    case TE_ACDGROUP:
        return QStringLiteral("TE_ACDGROUP");
    case TE_QUEUE:
        return QStringLiteral("TE_QUEUE");
    case TE_ASRTERMINAL:
        return QStringLiteral("TE_ASRTERMINAL");
    case TE_TTSTERMINAL:
        return QStringLiteral("TE_TTSTERMINAL");
    case TE_TONETERMINAL:
        return QStringLiteral("TE_TONETERMINAL");
    case TE_PHONEEVENT:
        return QStringLiteral("TE_PHONEEVENT");
    case TE_CALLMEDIA:
        return QStringLiteral("TE_CALLMEDIA");
    default:
        return QString();
    }
}

// Media events and address rings that a monitoring line ignores.
bool IgnoredWhileMonitoring(int32_t tapiEvent) {
    return tapiEvent != TE_CALLNOTIFICATION && tapiEvent != TE_CALLSTATE && tapiEvent != TE_CALLHUB;
}

QString TempFile(const ProgramFolders& folders, const QString& prefix, const QString& tag,
                 const QString& extension) {
    return folders.temp(prefix + Trim(tag) + extension);
}

} // namespace

void LineControl::onTapiEvent(int32_t tapiEvent, const TapiEventInfo& info) {
    if (m_justMonitor && IgnoredWhileMonitoring(tapiEvent))
        return;
    Trace(m_tag, QStringLiteral("scriptform Raw Tapi Event") + Str(qint64(tapiEvent)));
    switch (tapiEvent) {
    case TE_TAPIOBJECT:
        Trace(m_tag, QStringLiteral("Tapi object event"));
        break;
    case TE_ADDRESS:
        onAddressEvent(info);
        break;
    case TE_CALLNOTIFICATION:
        onCallNotification(info);
        break;
    case TE_CALLSTATE:
        onCallState(info);
        break;
    case TE_CALLHUB:
        onCallHub(info);
        break;
    case TE_CALLINFOCHANGE:
        if (info.cause == CIC_CALLERID)
            onFaxCaller(info);
        else
            // User-user information carries identity and chat only between IP phones.
            onUserUserInfo();
        break;
    case TE_DIGITEVENT:
        onDigit(info);
        break;
    case TE_GENERATEEVENT:
        onGenerateEnd();
        break;
    case TE_FILETERMINAL:
        onFileTerminal(info);
        break;
    case TE_TONEEVENT:
        onToneEvent();
        break;
    case TE_GATHERDIGITS:
        onGatheredDigits(info);
        break;
    default: {
        const QString name = EventName(tapiEvent);
        Trace(m_tag, name.isEmpty() ? QStringLiteral("Unkown event : ") + QString::number(tapiEvent) : name);
    }
    }
}

void LineControl::onAddressEvent(const TapiEventInfo& info) {
    if (info.event != AE_RINGING)
        return;
    Trace(m_tag, QStringLiteral("TE_ADDRESS AE_RINGING"));
    if (m_events)
        m_events->VoiceEventRing();
}

void LineControl::onCallNotification(const TapiEventInfo& info) {
    Trace(m_tag, QStringLiteral("TE_CALLNOTIFICATION: Set Call Object"));
    m_callTaken = true;
    // An IP phone whose dialer has a call of its own takes no second one.
    const bool dialerBusy = ipEdition() && m_dialer && m_dialer->NrOfCalls() >= 1;
    if (!m_receivedCall && !dialerBusy) {
        m_receivedCall = info.call;
        return;
    }
    // The line serves one call: a second one is refused, the first goes on.
    m_callTaken = false;
    if (info.call) {
        const TapiResult r = info.call->Disconnect(DC_REJECTED);
        if (r != S_OK)
            logError(QStringLiteral("ScriptForm:gobjTapiWithEvents:Event,4"), r);
    }
}

void LineControl::onCallState(const TapiEventInfo& info) {
    const CallPtr call = info.call;
    if (call && call == m_outgoingCall) {
        onOutgoingCallState(info);
        return;
    }
    if (call && call == m_faxCall) {
        onFaxCallState(info);
        return;
    }
    if (!call || call != m_receivedCall)
        return;
    switch (info.state) {
    case CS_OFFERING:
        if (!m_callTaken)
            return;
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_OFFERING"));
        // No message-waiting call-out while a call is offered; the end of the call re-arms it.
        m_dialoutTimer.setEnabled(false);
        // ISDN and IP lines do not ring: the offering is their one ring.
        if ((isProvider("avmtapi.tsp") || isProvider("h323.tsp")) && m_events)
            m_events->VoiceEventRing();
        call->SetMediaType(TAPIMEDIATYPE_AUDIO);
        break;
    case CS_CONNECTED:
        Trace(m_tag,
              QStringLiteral("available ") + QString::number(call->CallInfoLong(CIL_MEDIATYPESAVAILABLE)));
        if (GetStatus() == Status_SupervisedTransfer) {
            consultationEnded();
            return;
        }
        m_run.HangupDuringRecording = false;
        if (m_justMonitor)
            return;
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_CONNECTED"));
        if (m_run.WaveOutDeviceId == 0)
            CheckForWaveDevice();
        if (ipEdition()) {
            // An IP phone's call is the dialer's: it shows the call instead of running the script.
            if (m_dialer)
                m_dialer->lineCallConnected(m_run.cCallerID, m_run.cCallerName);
            if (m_context.edition.isVideoPhone())
                showIpVideo(call);
        } else {
            FaxmonitorFaxTone();
            if (m_events)
                m_events->VoiceEventVoiceConnect();
        }
        break;
    case CS_DISCONNECTED:
        // The dialer's own call on the same address ends through the dialer.
        if (ipEdition() && m_dialer && m_dialer->NrOfCalls() >= 1)
            return;
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_DISCONNECTED"));
        TapiStopSpeechInput();
        m_receivedCall.reset();
        call->Release();
        if (ipEdition() && m_dialer)
            m_dialer->lineCallEnded();
        // The caller hung up while on hold: the consultation call does not outlive him.
        if (GetStatus() == Status_SupervisedTransfer)
            dropConsultationCall();
        if (!m_context.edition.isIpPhone())
            Tapi2LineClose();
        reportHangup();
        break;
    case CS_HOLD:
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_HOLD"));
        if (GetStatus() == Status_SupervisedTransfer)
            dialConsultationCall();
        break;
    case CS_IDLE:
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_IDLE"));
        break;
    case CS_INPROGRESS:
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_INPROGRESS"));
        break;
    default:
        Trace(m_tag, QStringLiteral("TE_CALLSTATE CS_LASTITEM"));
    }
}

void LineControl::dialConsultationCall() {
    // The transfer set-up put the caller on hold: dial the transfer number on the consultation
    // call, with a flash and a pause before it, and give the called party time to answer.
    int interval = 15000;
    if (m_transferNoAnswerSeconds > 0 && m_transferNoAnswerSeconds < 51)
        interval += m_transferNoAnswerSeconds * 1000;
    m_transferNoAnswerTimer.setInterval(interval);
    if (const LineSlot* slot = LineSlots(m_lineSlotIndex)) {
        const int32_t r = lineDial(slot->TransferCall, QStringLiteral("!,") + m_transferNumber, 0);
        if (r < 0)
            logError(QStringLiteral("ScriptForm:gobjTapiWithEvents:Event,8"), r);
    }
    m_transferNoAnswerTimer.setEnabled(true);
}

void LineControl::consultationEnded() {
    m_transferNoAnswerTimer.setEnabled(false);
    if (const LineSlot* slot = LineSlots(m_lineSlotIndex)) {
        if (slot->TransferResult == TransferBusy)
            SetStatus(Status_TransferBusy);
        if (slot->TransferResult == TransferAnswered)
            SetStatus(Status_TransferAnswered);
        if (slot->TransferResult == TransferNotAnswered)
            SetStatus(Status_TransferNoAnswer);
    }
    if (m_events)
        m_events->VoiceEventVoiceConnect();
}

void LineControl::CheckForWaveDevice() {
    const auto deviceId = [this](const QString& deviceClass) {
        TapiResult r = S_OK;
        const QByteArray bytes = m_receivedCall->GetIDAsVariant(deviceClass, &r);
        if (r != S_OK || bytes.size() < 4)
            return std::optional<int32_t>();
        int32_t id = 0;
        for (int i = 3; i >= 0; --i)
            id = (id << 8) | uint8_t(bytes[i]);
        return std::optional<int32_t>(id >= 1 ? id : -1);
    };
    // A device class the provider does not offer leaves the check for the next call.
    const std::optional<int32_t> out = deviceId(kDeviceClassWaveOut);
    if (!out)
        return;
    m_run.WaveOutDeviceId = *out;
    const QString in = QString::number(deviceId(kDeviceClassWaveIn).value_or(-1));
    Trace(m_tag, QStringLiteral("CheckForWaveDevice, winput =") + in);
    Trace(m_tag, QStringLiteral("CheckForWaveDevice, winput =") + in);
}

void LineControl::onCallHub(const TapiEventInfo& info) {
    Trace(m_tag, QStringLiteral("TE_CALLHUB"));
    const QList<CallPtr> calls = info.hub ? info.hub->Calls() : QList<CallPtr>();
    if (!calls.isEmpty() && calls.first()->Privilege() == CP_MONITOR) {
        Trace(m_tag, QStringLiteral("TE_CALLHUB EVENT: call privilige monitor: yes"));
        const QString inUse = QStringLiteral("In Use by other Application");
        if (m_context.edition.isFaxServer()) {
            // The front panel shows it, and no fax can be received meanwhile.
            showLineInUse(inUse, false);
        } else {
            m_view.callerIdText = inUse;
            m_view.notify();
        }
        m_justMonitor = true;
    } else {
        if (!calls.isEmpty())
            Trace(m_tag, QStringLiteral("TE_CALLHUB EVENT: call privilige monitor : no "));
        m_justMonitor = false;
    }
}

// ---- Media events ----

bool LineControl::handedOver() {
    if (m_run.IncomingFax) {
        StartFaxAnswer();
        return true;
    }
    if (m_run.DialerTalk) {
        // The dialer's user has picked the call up; the script stops here.
        m_run.DialerTalk = false;
        return true;
    }
    return false;
}

void LineControl::onDigit(const TapiEventInfo& info) {
    if (handedOver())
        return;
    Trace(m_tag, QStringLiteral("TE_DIGITEVENT: Digit ") + QString::number(info.digit));
    if (m_events)
        m_events->VoiceEventDTMFDigit(info.digit);
}

void LineControl::onGatheredDigits(const TapiEventInfo& info) {
    if (handedOver())
        return;
    Trace(m_tag, QStringLiteral("TE_GATHERDIGITS: Digit ") + Trim(info.digits));
    // One key event per gathered key, in order.
    for (QChar key : Trim(info.digits))
        if (m_events)
            m_events->VoiceEventDTMFDigit(key.unicode());
}

void LineControl::onGenerateEnd() {
    if (handedOver())
        return;
    Trace(m_tag, QStringLiteral("TE_GENERATEEVENT"));
    if (!m_pendingDigits.isEmpty())
        m_digitPauze.setEnabled(true);
    else if (m_events)
        m_events->VoiceEventDTMFSent();
}

void LineControl::onFileTerminal(const TapiEventInfo& info) {
    Trace(m_tag, QStringLiteral("TE_FILETERMINAL"));
    const TerminalPtr terminal = info.terminal;
    const bool isPlay = m_playTerminal && terminal && terminal == m_playTerminal;
    const bool isRecord = !isPlay && m_recordTerminal && terminal && terminal == m_recordTerminal;
    if (info.state == TMS_ACTIVE) {
        Trace(m_tag, QStringLiteral("TE_FILETERMINAL, TMS_ACTIVE"));
        if (isPlay)
            m_tapiPlayTimer.setEnabled(true);
        else if (isRecord)
            m_tapiRecordTimer.setEnabled(true);
    } else if (info.state == TMS_IDLE) {
        Trace(m_tag, QStringLiteral("TE_FILETERMNAL, TMS_IDLE"));
        if (isPlay)
            playbackEnded();
        else if (isRecord)
            recordingEnded(info.cause != FTEC_WRITE_ERROR);
    }
}

void LineControl::playbackEnded() {
    Trace(m_tag, QStringLiteral("finished playing"));
    m_tapiPlayTimer.setEnabled(false);
    if (m_receivedCall)
        m_receivedCall->UnselectTerminalOnCall(m_playTerminal);
    m_playTerminal.reset();
    if (handedOver())
        return;
    if (!m_recordTargetFile.isEmpty()) {
        startRecordingAfterBeep();
        return;
    }
    // The wait after the prompt, if any, is the interpreter's.
    if (m_events)
        m_events->PlaybackEnded();
}

void LineControl::startRecordingAfterBeep() {
    if (m_run.SilenceSeconds > 4)
        TapiEnableSilenceDetection(m_run.SilenceSeconds);
    const CallPtr call = m_receivedCall;
    // The caller hung up during the beep: nothing to record.
    if (!call)
        return;
    TapiResult r = S_OK;
    m_recordTerminal =
        call->RequestTerminal(kFileRecordingTerminalClass, TAPIMEDIATYPE_MULTITRACK, TD_RENDER, &r);
    if (!m_recordTerminal) {
        logError(QStringLiteral("ScriptForm:gobjTapiWithEvents:Event,524288"), r);
        return;
    }
    TapiEnableDetectDigits();
    const QString avi = TempFile(m_context.folders, QStringLiteral("rec"), m_tag, QStringLiteral(".avi"));
    QFile::remove(avi);
    if (QFile::exists(avi))
        Trace(m_tag, QStringLiteral("GobjTapiWithEvents, Cannot delete recordingfile:") + avi);
    m_recordTerminal->setFileName(avi);
    call->SelectTerminalOnCall(m_recordTerminal);
    r = m_recordTerminal->Start();
    if (r != S_OK) {
        logError(QStringLiteral("ScriptForm:gobjTapiWithEvents:Event,524288"), r);
        // No file to record into (a full disk): the recording ends before it began.
        if (r == TAPI_E_FILE)
            recordingEnded(false);
    }
}

void LineControl::recordingEnded(bool written) {
    Trace(m_tag, QStringLiteral("finished recording"));
    m_tapiRecordTimer.setEnabled(false);
    if (m_receivedCall)
        m_receivedCall->UnselectTerminalOnCall(m_recordTerminal);
    m_recordTerminal.reset();
    TapiDisableDetectDigits();
    if (handedOver())
        return;
    const QString avi = TempFile(m_context.folders, QStringLiteral("rec"), m_tag, QStringLiteral(".avi"));
    QString error = written ? QString() : QStringLiteral("cannot write ") + avi;
    // What follows a recording (its caller information, its marker) is written only when its wave
    // stands under its final name: a recording that left none is reported as not written.
    bool inPlace = false;
    if (error.isEmpty()) {
        const int16_t cut =
            m_run.HangupDuringRecording ? int16_t(m_context.calls.disconnectRemoveSeconds) : 0;
        // The extraction says the wave is this recording's; the store says it stands.
        inPlace = ExtractWaveFromAvi(avi, m_recordTargetFile, cut, m_recordReplaces, &error) &&
                  MessageStore::ContentInPlace(m_recordTargetFile);
    }
    if (inPlace && m_run.HangupDuringRecording && !m_run.PreviousMessageFile.isEmpty()) {
        // The caller hung up in the middle of a message he was adding to: the new part is
        // appended to the message recorded before it.
        const QString work1 =
            TempFile(m_context.folders, QStringLiteral("tr1"), m_tag, QStringLiteral(".wav"));
        const QString work2 =
            TempFile(m_context.folders, QStringLiteral("tr2"), m_tag, QStringLiteral(".wav"));
        const QString previous = MessageStore::ContentFile(m_run.PreviousMessageFile);
        const QString current = MessageStore::ContentFile(m_run.CurrentMessageFile);
        QFile::remove(work1);
        QFile::remove(work2);
        // Copied from the regular files alone: a FIFO put at a message's name would hold the line.
        for (const auto& [from, to] : {std::pair(previous, work1), std::pair(current, work2)})
            if (const std::optional<QByteArray> content = ReadRegularFile(from))
                WriteScratchFile(to, *content);
        if (JoinWaves(work1 + u',' + current + u',', previous, FileUse::Kept)) {
            MessageStore::MarkJoinedPart(current);
            m_run.CurrentMessageFile = m_run.PreviousMessageFile;
        }
    }
    recordingStored(error);
    // A recording too short to hold audio is no failure of the disk; it leaves no wave all the same.
    if (error.isEmpty() && !inPlace)
        LogError(m_tag, 0,
                 QStringLiteral("The recording for %1 held no sound: nothing of it is kept")
                     .arg(m_recordTargetFile),
                 QStringLiteral("ScriptForm:Recording"));
    if (m_events)
        m_events->VoiceEventVoiceRecordFinished(inPlace);
}

void LineControl::recordingStored(const QString& error) {
    // Said once when recordings start failing and once when they work again, not for every call.
    if (error.isEmpty()) {
        if (!m_recordingFailing)
            return;
        m_recordingFailing = false;
        LogError(m_tag, 0, QStringLiteral("Recordings are stored again"),
                 QStringLiteral("ScriptForm:Recording"));
        m_view.noteText.clear();
        m_view.notify();
        return;
    }
    if (m_recordingFailing)
        return;
    m_recordingFailing = true;
    notice(QStringLiteral("A recording could not be stored (%1): no message is kept while this lasts. Is the "
                          "disk full?")
               .arg(error));
}

void LineControl::onToneEvent() {
    Trace(m_tag, QStringLiteral("TE_TONEEVENT"));
    TapiDisableSilenceDetection();
    TapiRecordWaveStop();
}

} // namespace calvora
