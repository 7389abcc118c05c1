/*
 * Runs a call script on one line: line events (ring, connect, hang-up, keys, digits sent, playback
 * ended) and its timers call in, and the status code kept on the line tells each event what it
 * means. Caller data goes into the call state and the script variables. The script is walked by
 * keys of the document's action tree: stepTo only stores the next key and arms the action timer,
 * whose tick runs DoAction once the current handler has returned. When no next action exists, the
 * last hang-up node under the first action is taken; failing that, the call is disconnected.
 */
#include "runtime/Interpreter.h"

#include "base/Text.h"
#include "core/AnswerPhoneSettings.h"
#include "core/DebugLog.h"
#include "core/FaxSettings.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "runtime/RunVariables.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"
#include "telephony/CoordinationTables.h"

#include <QDir>
#include <QFile>

namespace calvora {

namespace {

// For these providers the first ring event counts as the last one: VoiceEventRing sets the ring
// count to the configured rings at once, and a refused pickup arms the AVM timer to try again.
bool answersAtFirstRingEvent(const QString& provider) {
    return provider == QLatin1String("avmtapi.tsp") || provider == QLatin1String("h323.tsp");
}

// Statuses in which a prompt, greeting or message plays.
bool isPromptStatus(int32_t s) {
    // Matched by raw value. VoiceEventHangup stops playback only for these statuses, so a new
    // status that plays a prompt keeps playing after a hang-up unless it is listed here.
    switch (s) {
    case 6:
    case 8:
    case 9:
    case 11:
    case 13:
    case 15:
    case 16:
    case 18:
    case 20:
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
    case 28:
    case 33:
    case 34:
    case 35:
    case 36:
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 56:
    case 57:
    case 59:
    case 60:
    case 61:
    case 62:
    case 67:
        return true;
    default:
        return false;
    }
}

} // namespace

// Wires each timer to its handler without enabling any. The record-end fallback switches itself
// off and finishes the messages only if m_finishAfterRecording is still set when it fires.
Interpreter::Interpreter(ScriptDocument& doc, CallData& state, LineView& view, QObject* parent)
    : QObject(parent), m_doc(doc), m_context(doc.context()), m_state(state), m_view(view),
      m_display(view, doc.context()) {
    connect(&m_doActionTimer, &Timer::timeout, this, &Interpreter::DoActionTimer_Timer);
    connect(&m_delayTimer, &Timer::timeout, this, &Interpreter::DelayTimer_Timer);
    connect(&m_playWaitTimer, &Timer::timeout, this, &Interpreter::PlayWaitTimer_Timer);
    connect(&m_avmTimer, &Timer::timeout, this, &Interpreter::AVMTimer_Timer);
    connect(&m_externalCidTimer, &Timer::timeout, this, &Interpreter::ExternalCIDTimer_Timer);
    connect(&m_recordEndFallback, &Timer::timeout, this, [this] {
        m_recordEndFallback.setEnabled(false);
        if (m_finishAfterRecording)
            FinishCallMessages();
    });
}

void Interpreter::trace(const QString& text) const {
    Trace(m_tag, text);
}

bool Interpreter::hasCall() const {
    // False when no line is attached, so every handler that checks it returns early before a line
    // exists.
    return m_line && m_line->hasCall();
}

int32_t Interpreter::status() const {
    // 0 stands for "no line"; setStatus and DisplayStatus likewise do nothing without a line.
    return m_line ? m_line->GetStatus() : 0;
}

void Interpreter::setStatus(int32_t code) {
    if (m_line)
        m_line->SetStatus(code);
}

void Interpreter::DisplayStatus() {
    if (m_line)
        m_display.DisplayStatus(m_line->GetStatus(), m_state, m_line->LineDevice());
}

// ---- variables -------------------------------------------------------------------------------

QString Interpreter::GetVariableValue(const QString& name) const {
    return calvora::GetVariableValue(m_doc.Variables, name);
}

void Interpreter::SetVariableValue(const QString& name, const QString& value) {
    calvora::SetVariableValue(m_doc.Variables, name, value);
}

QString Interpreter::ExpandVariableTokens(const QString& text) const {
    return calvora::ExpandVariableTokens(m_doc.Variables, text);
}

// ---- ring and call start ---------------------------------------------------------------------

void Interpreter::VoiceEventRing() {
    // Each ring event raises RingCount and reads caller data from the line, except with provider
    // "d41mt.tsp". It reads the called number only with "avmtapi.tsp". It then decides whether to
    // answer.
    trace(QStringLiteral("Voice Event Ring"));
    m_state.CurrentMailbox.clear();
    if (!hasCall())
        return;
    const PortRecord& device = m_line->LineDevice();
    ++m_state.RingCount;
    setStatus(Status_Ringing);
    if (device.ServiceProvider != QLatin1String("d41mt.tsp")) {
        m_state.cCallerID = m_line->TapicallerID();
        m_state.cCallerName = m_line->TapiCallerName();
        m_state.cCallerCompany = m_line->TapiCallerCompany();
        const bool avm = device.ServiceProvider == QLatin1String("avmtapi.tsp");
        if (avm)
            m_state.cCalledID = m_line->TapiCalledID();
        trace(QStringLiteral("CallerID done in ring: ") + m_state.cCallerID);
        SetVariableValue(QStringLiteral("CallerID"), m_state.cCallerID);
        SetVariableValue(QStringLiteral("CallerName"), m_state.cCallerName);
        SetVariableValue(QStringLiteral("CallerCompany"), m_state.cCallerCompany);
        if (avm)
            SetVariableValue(QStringLiteral("CalledID"), m_state.cCalledID);
        m_display.ShowCaller(m_state, device);
    }
    DisplayStatus();

    const Edition& edition = m_context.edition;
    if (edition.isIpPhone())
        return;
    // The ring count to answer at comes from the first action's answer-phone settings; a script
    // without actions gives 0, so the first ring answers. With "3", rings 1 and 2 return below and
    // ring 3 goes on.
    const double rings =
        m_doc.actionCount() > 0
            ? Val(ActionOf<AnswerPhoneSetting>(m_doc.action(1)).setting(AnswerPhoneSetting::NumberOfRings))
            : 0;
    if (answersAtFirstRingEvent(device.ServiceProvider))
        m_state.RingCount = int32_t(RoundHalfEven(rings));
    if (rings > m_state.RingCount)
        return;
    // When no pickup is requested the call is not answered. For first-ring providers the AVM timer
    // then brings this handler back while the call still rings.
    if (!m_line->dbsRequestPickup()) {
        if (answersAtFirstRingEvent(device.ServiceProvider))
            m_avmTimer.setEnabled(true);
        return;
    }
    if (m_context.calls.externalCallerId()) {
        // While an external caller ID is awaited, the answer is queued once in the coordination
        // tables; AnswerQueued keeps later rings from queueing it again.
        if (m_state.ExternalCidWait) {
            if (m_state.AnswerQueued)
                return;
            CoordinationTables(m_tag, m_context.voiceDb()).QueueCallerIdAnswer();
            m_state.AnswerQueued = true;
            return;
        }
        m_line->TapiAnswer();
        return;
    }
    // Answer-phone and fax-server editions answer only when their own settings say so; any other
    // edition answers at once.
    if (edition.isAnswerPhone()) {
        if (AnswerPhoneSettings::read().answersCalls())
            m_line->TapiAnswer();
    } else if (edition.isFaxServer()) {
        if (FaxSettings::read().answersCalls())
            m_line->TapiAnswer();
    } else {
        m_line->TapiAnswer();
    }
}

void Interpreter::AVMTimer_Timer() {
    // One-shot. It re-enters the ring handling only if the status is still Ringing, since an
    // answered or ended call has moved on.
    m_avmTimer.setEnabled(false);
    trace(QStringLiteral("AVMTimer"));
    if (status() == Status_Ringing)
        VoiceEventRing();
}

// Only a call that was ringing starts the script here. Other statuses belong to a dial or transfer
// under way, and any unknown status lets the action timer run the current action.
void Interpreter::VoiceEventVoiceConnect() {
    m_state.RingCount = 0;
    m_state.CollectedDigits.clear();
    trace(hasCall() ? QStringLiteral("VoiceEventVoiceConnect,normal") + Str(qint64(status()))
                    : QStringLiteral("VoiceEventVoiceConnect, gobjReceivedCallInfo = nothing") +
                          Str(qint64(status())));
    if (!hasCall())
        return;
    switch (status()) {
    case Status_Ringing:
        break;
    case Status_DialNumber:
        DoNext();
        return;
    case Status_TransferAnswered:
        TransferAnswered();
        return;
    case Status_TransferNoAnswer:
        // A flash and a pause take the caller back from the exchange; the outcome follows the digits.
        m_line->TapiGenerateDigits(QStringLiteral("!,"));
        return;
    // VoiceEventDTMFSent handles the end of this pause with VoiceEventBusy, as it handles
    // no-answer with VoiceEventNoAnswer.
    case Status_TransferBusy:
        m_line->TapiGenerateDigits(QStringLiteral(","));
        return;
    default:
        m_doActionTimer.setEnabled(true);
        return;
    }

    m_view.showCallConnected();
    // The messages of the call before are complete before this call may record.
    if (m_finishAfterRecording)
        FinishCallMessages();
    setStatus(Status_OffHook);
    const QString temp = m_context.folders.temp();
    // Deletes every file in the temp folder named "templay" + trimmed tag + anything + ".wav", and
    // the copy counter restarts at 0 with them.
    for (const QString& name : QDir(temp).entryList(
             {QStringLiteral("templay") + Trim(m_tag) + QStringLiteral("*.wav")}, QDir::Files))
        QFile::remove(temp + u'/' + name);
    m_state.PlayCopyCounter = 0;
    DisplayStatus();
    m_state.CurrentMessageFile.clear();
    m_state.PreviousMessageFile.clear();
    // Cleared before the caller variables are set below, so the fresh caller values survive.
    ClearVariableValues(m_doc.Variables);
    m_state.MessageWaitingNumber.clear();
    // A number kept for a held message of an earlier call never calls out for this one.
    m_state.HeldMessageWaitingNumber.clear();
    if (m_context.calls.externalCallerId()) {
        // cCalledID here still holds the value from the ring events (set there only for
        // "avmtapi.tsp") or from an earlier call; it is read from the line again only further
        // down.
        if (!m_state.cCalledID.isEmpty())
            m_context.voiceDb().exec(QStringLiteral("Update ext_cid set callerid='' where extension=?"),
                                     {m_state.cCalledID});
        m_state.ExternalCidWait = false;
        m_state.AnswerQueued = false;
        m_state.ExternalCidDone = false;
        CoordinationTables(m_tag, m_context.voiceDb()).ClearCallerIdAnswer();
    }
    m_state.cCallerID = m_line->TapicallerID();
    m_state.cCallerName = m_line->TapiCallerName();
    m_state.cCallerCompany = m_line->TapiCallerCompany();
    m_state.cCalledID = m_line->TapiCalledID();
    trace(QStringLiteral("CallerID done: ") + m_state.cCallerID);
    SetVariableValue(QStringLiteral("CallerID"), m_state.cCallerID);
    SetVariableValue(QStringLiteral("CallerName"), m_state.cCallerName);
    SetVariableValue(QStringLiteral("CallerCompany"), m_state.cCallerCompany);
    SetVariableValue(QStringLiteral("CalledID"), m_state.cCalledID);
    m_display.ShowCaller(m_state, m_line->LineDevice());
    // The script starts at the first child of action 1; the key is empty when the script has no
    // actions.
    m_state.CurrentActionKey = m_doc.actionCount() > 0 ? firstChildKey(m_doc.action(1).Key) : QString();
    DoAction();
}

// ---- end of a call ---------------------------------------------------------------------------

void Interpreter::VoiceEventHangup() {
    // What is stopped depends on the status read before it becomes WaitingForCall: a ringing call
    // is answered, a running delay ends at once, a message being left is saved by HangupSave, and
    // a recording or prompt is stopped.
    trace(QStringLiteral("Voice Event Hangup"));
    m_view.showCallEnded();
    if (!m_line)
        return;
    const int32_t s = status();
    if (s == Status_Ringing)
        m_line->TapiAnswer();
    else if (s == Status_Delay)
        DelayTimer_Timer();
    else if (s == Status_LeaveMessageOptions || s == Status_LeaveMessageRecording)
        HangupSave(s);
    else if (s == Status_RecordGreetingRecording || s == Status_MailboxGreetingRecording) {
        // A greeting is saved only when the caller says so: this take goes once it is written.
        m_discardGreetingAfterRecording = true;
        m_line->TapiRecordWaveStop();
    } else if (isPromptStatus(s))
        m_line->TapiPlayWavestop();
    // A greeting not saved by the hang-up is thrown away, as silence at its menu would do.
    if (s == Status_RecordGreetingOptions || s == Status_RecordGreetingPlayBack ||
        s == Status_MailboxGreetingOptions || s == Status_MailboxGreetingPlayBack)
        QFile::remove(m_state.WorkFile);
    // With m_finishAfterRecording set, the messages are finished later, by the record-end fallback
    // or at the next connect.
    if (!m_finishAfterRecording)
        FinishCallMessages();
    setStatus(Status_WaitingForCall);
    // RestoreNodeColours reads CurrentActionKey, so it must run before the key is cleared.
    if (!m_state.CurrentActionKey.isEmpty()) {
        RestoreNodeColours();
        m_state.CurrentActionKey.clear();
    }
    // A wait of the ended call never runs into the next one.
    m_playWaitTimer.setEnabled(false);
    // With interval 0, a playback end that still arrives skips the wait after the prompt.
    m_playWaitTimer.setInterval(0);
    m_delayTimer.setEnabled(false);
    m_promptPlaying = false;
    if (m_state.StopAfterFaxCancel) {
        m_state.StopAfterFaxCancel = false;
        m_line->StopLine();
    }
    const PortRecord& device = m_line->LineDevice();
    // The line's TAPI 2 line closed with the call; the next call needs it again.
    m_line->Tapi2LineOpen(device.AddressIndex - 1);
    m_view.showHangupDone();
    DisplayStatus();
    m_state.RingCount = 0;
    m_line->dbsSetHookstatus(false);

    // IP-phone editions stop here, before the wave-driver check, the caller-ID wait and the
    // message-waiting dial-out.
    if (m_context.edition.isIpPhone())
        return;
    // Without a wave output device, a provider other than "h323.tsp" leaves the line unarmed for
    // caller-ID waits and message-waiting dial-out.
    if (device.ServiceProvider != QLatin1String("h323.tsp") && m_state.WaveOutDeviceId == -1) {
        // An unattended line never waits for someone to close a box: the notice goes to the error
        // log and the status bar.
        const QString notice = QStringLiteral(
            "The Wave driver for this device has not been properly installed. No voice files can be played");
        LogError(m_tag, 0, notice, QStringLiteral("Scriptform:VoiceEventHangup"));
        m_view.noteText = notice;
        m_view.notify();
        return;
    }
    if (m_context.calls.externalCallerId())
        ArmExternalCallerIdWait();
    m_line->ArmMessageWaitingDialout();
}

// ---- keys and digits -------------------------------------------------------------------------

void Interpreter::VoiceEventDTMFDigit(int digit) {
    // A key ends the wait after a prompt.
    const bool waitWasRunning = m_playWaitTimer.isActive();
    m_playWaitTimer.setEnabled(false);
    m_playWaitTimer.setInterval(0);
    trace(QStringLiteral("Voice Event DTMDDigit") + QString::number(digit));
    if (!hasCall())
        return;
    // The digit is a character code (35 gives "#"); a code outside 0..255 gives an empty key,
    // which the single-key statuses below take as "#".
    const QString key = digit >= 0 && digit <= 255 ? QString(QChar(digit)) : QString();
    switch (status()) {
    case Status_PlayGreeting:
    case Status_Get1DigitRetry:
    case Status_LeaveMessagePlayBack:
    case Status_LeaveMessageSaved:
    case Status_LeaveMessageCancelled:
    case Status_RecordGreetingPlayBack:
    case Status_RecordGreetingSaved:
    case Status_RecordGreetingCancelled:
    case Status_MailboxPlayMessage:
    case Status_MailboxGreetingPlay:
    case Status_MailboxGreetingPlayBack:
    case Status_MailboxGreetingCancelled:
    case Status_MailboxGreetingSaved:
    case Status_MailboxGreetingRecordInfo:
        StopPrompt(waitWasRunning);
        break;
    case Status_LeaveMessageOptions:
    case Status_RecordGreetingOptions:
    case Status_MailboxMainMenu:
    case Status_MailboxMessageMenu:
    case Status_MailboxGreetingMenu:
    case Status_MailboxGreetingOptions:
        // A menu keeps only the latest key.
        m_state.CollectedDigits = key;
        trace(QStringLiteral("Menu key ") + key);
        StopPrompt(waitWasRunning);
        break;
    case Status_LeaveMessageRecording:
    case Status_RecordGreetingRecording:
    case Status_MailboxGreetingRecording:
        m_line->TapiRecordWaveStop();
        break;
    case Status_AskMailbox:
    case Status_AskPassword:
        // Keys that arrive before the end of the stopped prompt is reported belong to the entry too.
        m_state.CollectedDigits += key;
        StopPrompt(waitWasRunning);
        break;
    case Status_CheckMailbox:
        NumberEntryKey(key, 25);
        break;
    case Status_CheckPassword:
        NumberEntryKey(key, 15);
        break;
    case Status_Get1Digit:
        m_state.CollectedDigits = key.isEmpty() ? QStringLiteral("#") : key;
        trace(QStringLiteral("Get 1 Digit") + m_state.CollectedDigits);
        StopPrompt(waitWasRunning);
        break;
    case Status_TransferMessage1:
    case Status_TransferMessageUser:
    case Status_TransferMessage2:
    case Status_TransferMessage3:
        m_state.CollectedDigits = key.isEmpty() ? QStringLiteral("#") : key;
        trace(QStringLiteral("transfer digit received"));
        StopPrompt(waitWasRunning);
        break;
    // "#" or "*" ends the entry at once and is not kept; any other key is added. Below the
    // expected count, the delay timer restarts and acts as the pause allowed between keys. With 4
    // digits, keys 1, 2 and 3 re-arm it and the fourth ends the entry.
    case Status_GetDigits: {
        const ScriptAction* found = currentAction();
        if (!found)
            break;
        const ActionOf<GetDigitsSetting> a(*found);
        m_delayTimer.setEnabled(false);
        if (key != QLatin1String("#") && key != QLatin1String("*")) {
            m_state.CollectedDigits += key;
            if (Val(a.setting(GetDigitsSetting::NumberOfDigits)) > m_state.CollectedDigits.size()) {
                m_delayTimer.setEnabled(true);
                break;
            }
        }
        EndDigitEntry(a);
        break;
    }
    default:
        break;
    }
}

// Stores the keyed digits (possibly none) in the action's variable, clears them for the next entry
// and steps to the action's next sibling.
void Interpreter::EndDigitEntry(ActionOf<GetDigitsSetting> a) {
    m_line->TapiStopSpeechInput();
    setStatus(Status_Idle);
    SetVariableValue(a.setting(GetDigitsSetting::VariableName), m_state.CollectedDigits);
    m_state.CollectedDigits.clear();
    // The entry is complete: a prompt still playing stops, and its end finds the line between steps.
    if (m_promptPlaying)
        m_line->TapiPlayWavestop();
    RestoreNodeColours();
    stepOrEndCall(nextSiblingKey(m_state.CurrentActionKey), QStringLiteral("Scriptform:VoiceEventDTMFDigit"));
}

void Interpreter::VoiceEventDTMFSent() {
    // Follows the end of digits the line itself sent, which a connect or transfer outcome started.
    trace(QStringLiteral("Voice Event DTMF Sent"));
    if (!hasCall())
        return;
    switch (status()) {
    case Status_DialNumber:
        DoNext();
        break;
    case Status_TransferNoAnswer:
        VoiceEventNoAnswer();
        break;
    case Status_TransferBusy:
        VoiceEventBusy();
        break;
    case Status_ModemTransferDial:
        if (const ScriptAction* a = currentAction())
            DoPlayFileOrHangup(transferCyclePrompt(*a), Status_TransferMessage1, 0);
        break;
    case Status_ModemTransferNoAnswer:
        OutcomeSelection(OutcomeCode::ModemTransferNotAnswered);
        break;
    case Status_ModemTransferRejected:
        OutcomeSelection(OutcomeCode::ModemTransferRejected);
        break;
    default:
        break;
    }
}

// ---- prompts ---------------------------------------------------------------------------------

bool Interpreter::StartPrompt(const QString& file, int16_t allowDigits, int32_t secsWait) {
    // The wait is set before playback starts. m_promptPlaying is set only when the start succeeds,
    // and a missing line counts as a failed start.
    armPlayWait(secsWait);
    return promptStarted(m_line && m_line->Tapiplaywavestart(file, allowDigits, secsWait));
}

bool Interpreter::StartSpokenPrompt(const SpokenGreeting& greeting, int16_t allowDigits) {
    armPlayWait(0);
    return promptStarted(m_line && m_line->TapiSpeakStart(greeting, allowDigits));
}

// The timer stays off here; PlaybackEnded arms it with the interval set here. Get Digits and
// Recognize Speech ignore secsWait: they tick each 1000 ms and take their retries from
// WaitAfterGreeting. Any other prompt waits secsWait seconds (4 gives 4000 ms), and 0 or less
// means no wait.
void Interpreter::armPlayWait(int32_t secsWait) {
    m_playWaitTimer.setEnabled(false);
    const ScriptAction* a = currentAction();
    // Get Digits and Recognize Speech check every second for keys or a spoken answer, for about
    // their seconds to wait.
    if (a && a->ActionType == ActionCode::GetDigits) {
        m_playWaitTimer.setInterval(1000);
        m_state.PlayWaitRetries =
            ValInt(ActionOf<GetDigitsSetting>(*a).setting(GetDigitsSetting::WaitAfterGreeting));
    } else if (a && a->ActionType == ActionCode::RecognizeSpeech) {
        m_playWaitTimer.setInterval(1000);
        m_state.PlayWaitRetries =
            ValInt(ActionOf<RecognizeSpeechSetting>(*a).setting(RecognizeSpeechSetting::WaitAfterGreeting));
    } else {
        m_playWaitTimer.setInterval(secsWait > 0 ? secsWait * 1000 : 0);
    }
}

bool Interpreter::promptStarted(bool started) {
    if (started)
        m_promptPlaying = true;
    return started;
}

void Interpreter::StopPrompt(bool waitWasRunning) {
    if (m_promptPlaying)
        m_line->TapiPlayWavestop();
    else if (waitWasRunning)
        VoiceEventVoicePlayFinished();
}

void Interpreter::PlaybackEnded() {
    // A nonzero interval first waits for keys or speech; otherwise the next step follows at once.
    m_promptPlaying = false;
    if (m_playWaitTimer.interval() > 0)
        m_playWaitTimer.setEnabled(true);
    else
        VoiceEventVoicePlayFinished();
}

void Interpreter::PlayWaitTimer_Timer() {
    m_playWaitTimer.setEnabled(false);
    // Polls for a recognition result. Retries count down, and the timer fires retries + 1 times:
    // with WaitAfterGreeting 3 it re-arms after ticks 1, 2 and 3 and gives up at tick 4. A result
    // or giving up stops speech input and moves to the next action.
    if (status() == Status_RecognizeSpeech) {
        if (m_line->RecognitionFileExists()) {
            using R = RecognizeSpeechSetting;
            if (const ScriptAction* found = currentAction()) {
                const ActionOf<R> a(*found);
                if (const std::optional<QString> word =
                        m_line->SREDecodeSpeech(a.setting(R::DetectableWords)))
                    SetVariableValue(a.setting(R::VariableName), *word);
            }
        } else if (--m_state.PlayWaitRetries >= 0) {
            m_playWaitTimer.setEnabled(true);
            return;
        }
        m_line->TapiStopSpeechInput();
        DoNext();
        return;
    }
    // A decoded recognition result wins. Without a recognition file, polling goes on while fewer
    // keys than expected arrived and retries remain. A file that decodes to nothing, or the end of
    // the retries, takes the keyed digits as the answer.
    if (status() == Status_GetDigits) {
        const ScriptAction* found = currentAction();
        if (!found)
            return;
        const ActionOf<GetDigitsSetting> a(*found);
        if (const std::optional<QString> digits =
                m_line->RecognitionFileExists()
                    ? m_line->SREDecodeDigits(ValInt(a.setting(GetDigitsSetting::NumberOfDigits)))
                    : std::nullopt) {
            // No more digits than the action keeps, as when they are keyed.
            SetVariableValue(a.setting(GetDigitsSetting::VariableName), *digits);
            DoNext();
            return;
        }
        if (!m_line->RecognitionFileExists() &&
            Val(a.setting(GetDigitsSetting::NumberOfDigits)) > m_state.CollectedDigits.size() &&
            --m_state.PlayWaitRetries >= 0) {
            m_playWaitTimer.setEnabled(true);
            return;
        }
        m_line->TapiStopSpeechInput();
        m_line->TapiDisableDetectDigits();
        SetVariableValue(a.setting(GetDigitsSetting::VariableName), m_state.CollectedDigits);
        DoNext();
        return;
    }
    // The plain wait after a prompt ran out; resetting the interval keeps a later playback end
    // from waiting again unless armPlayWait sets a new one.
    m_playWaitTimer.setInterval(0);
    VoiceEventVoicePlayFinished();
}

void Interpreter::VoiceEventVoicePlayFinished() {
    trace(QStringLiteral("Voice Event voiceplay finished"));
    trace(QStringLiteral("Status = ") + QString::number(status()));
    if (!hasCall())
        return;
    const ScriptAction* a = currentAction();
    // Each status names the step that follows its prompt. Most menu prompts are replayed with a
    // 4-second wait, after which the menu handler runs even without a key.
    switch (status()) {
    case Status_PlayGreeting:
        DoNext();
        break;
    case Status_Get1Digit:
        if (a)
            EvaluateGet1Digit(*a);
        break;
    case Status_Get1DigitRetry:
        if (a)
            DoPlayFileOrHangup(
                userVoxPath(ActionOf<Get1DigitSetting>(*a).setting(Get1DigitSetting::GreetingName)),
                Status_Get1Digit, 4);
        break;
    case Status_LeaveMessagePlayGreeting:
        if (a)
            StartMessageRecording(*a);
        break;
    case Status_LeaveMessageOptions:
    case Status_RecordGreetingOptions:
    case Status_MailboxGreetingOptions:
        OptionMenu(status(), a);
        break;
    case Status_LeaveMessagePlayBack:
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("rec_opt.wav")),
                           Status_LeaveMessageOptions, 4);
        break;
    case Status_RecordGreetingPlayBack:
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("grt_opt.wav")),
                           Status_RecordGreetingOptions, 4);
        break;
    case Status_MailboxGreetingPlayBack:
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("pm_grtsuboptions.wav")),
                           Status_MailboxGreetingOptions, 4);
        break;
    case Status_LeaveMessageSaved:
    case Status_LeaveMessageCancelled:
    case Status_RecordGreetingSaved:
    case Status_RecordGreetingCancelled:
    case Status_PlayDigits:
    case Status_PlayDigitsEmpty:
        DoNext();
        break;
    case Status_MailboxGreetingCancelled:
    case Status_MailboxGreetingSaved:
        DoAction();
        break;
    case Status_AskMailbox:
        StartNumberEntry(Status_CheckMailbox);
        break;
    case Status_AskPassword:
        StartNumberEntry(Status_CheckPassword);
        break;
    case Status_MailboxMainMenu:
        MailboxMainMenu();
        break;
    case Status_MailboxPlayMessage:
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("pm_msgsmenu.wav")),
                           Status_MailboxMessageMenu, 4);
        break;
    case Status_MailboxMessageMenu:
        MessageMenu();
        break;
    case Status_MailboxGreetingMenu:
        GreetingMenu();
        break;
    case Status_MailboxGreetingPlay:
        m_state.CollectedDigits.clear();
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("pm_grtmainoptions.wav")),
                           Status_MailboxGreetingMenu, 4);
        break;
    case Status_MailboxGreetingRecordInfo:
        StartGreetingRecording(Status_MailboxGreetingRecording);
        break;
    case Status_TransferMessage1:
    case Status_TransferMessageUser:
    case Status_TransferMessage2:
    case Status_TransferMessage3:
        if (a)
            TransferMessageStep(*a);
        break;
    default:
        break;
    }
}

// The status changes only after the prompt starts, so a failed start leaves the old status and
// ends the call through DoHangup. Keys may interrupt the prompt.
void Interpreter::DoPlayFileOrHangup(const QString& file, int32_t statusToSet, int32_t secsWait) {
    trace(QStringLiteral("DoPlayFileorHangup,") + file + u',' + Str(qint64(statusToSet)) + u',' +
          Str(qint64(secsWait)));
    if (StartPrompt(file, 1, secsWait)) {
        setStatus(statusToSet);
        DisplayStatus();
    } else {
        DoHangup();
    }
}

// ---- timers ----------------------------------------------------------------------------------

void Interpreter::DoActionTimer_Timer() {
    trace(QStringLiteral("DoActionTimer"));
    // One-shot: it is disabled before DoAction so that each stepTo runs one action.
    m_doActionTimer.setEnabled(false);
    DoAction();
}

void Interpreter::DelayTimer_Timer() {
    m_delayTimer.setEnabled(false);
    trace(QStringLiteral("DelayTimer,") + Str(qint64(status())) + u',' + m_state.CurrentActionKey);
    // Also called directly by VoiceEventHangup; without a current action there is nothing to end.
    if (m_state.CurrentActionKey.isEmpty())
        return;
    switch (status()) {
    case Status_Delay:
        setStatus(Status_Idle);
        RestoreNodeColours();
        stepOrEndCall(nextSiblingKey(m_state.CurrentActionKey), QStringLiteral("ScriptForm:DelayTimer"));
        return;
    case Status_GetDigits:
        // The caller stopped typing: the keys so far are the answer.
        if (const ScriptAction* a = currentAction())
            EndDigitEntry(*a);
        return;
    case Status_CheckMailbox:
        if (const ScriptAction* a = currentAction())
            CheckMailboxNumber(*a);
        break;
    case Status_CheckPassword:
        if (const ScriptAction* a = currentAction())
            CheckPassword(*a);
        break;
    // During a fax handshake the timer only refreshes the display.
    case Status_FaxReceiveHandshake:
        DisplayStatus();
        return;
    default:
        m_doActionTimer.setEnabled(true);
        return;
    }
}

// ---- stepping --------------------------------------------------------------------------------

const ScriptAction* Interpreter::actionOfKey(const QString& key) const {
    // The tree tags each key with a 1-based action index; an unknown key or an index out of range
    // gives null.
    if (key.isEmpty() || !m_doc.tree().contains(key))
        return nullptr;
    const int index = m_doc.tree().tag(key);
    return index >= 1 && index <= m_doc.actionCount() ? &m_doc.action(index) : nullptr;
}

// Empty for an unknown key or for the last child of its parent, which stepOrEndCall treats as the
// end of the script.
QString Interpreter::nextSiblingKey(const QString& key) const {
    const ActionTree& tree = m_doc.tree();
    if (!tree.contains(key))
        return QString();
    const QStringList siblings = tree.childKeys(tree.parentKey(key));
    const qsizetype at = siblings.indexOf(key);
    return at >= 0 && at + 1 < siblings.size() ? siblings.at(at + 1) : QString();
}

QString Interpreter::firstChildKey(const QString& key) const {
    const QStringList children = m_doc.tree().childKeys(key);
    return children.isEmpty() ? QString() : children.first();
}

// Searches the children of the first action from the end, so the last hang-up node wins: with
// children A, H1, B, H2 it returns H2.
QString Interpreter::closingHangupKey() const {
    if (m_doc.actionCount() == 0)
        return QString();
    const QStringList children = m_doc.tree().childKeys(m_doc.action(1).Key);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        const ScriptAction* a = actionOfKey(*it);
        if (a && a->ActionType == ActionCode::HangupNode)
            return *it;
    }
    return QString();
}

// The node's background follows its foreground: selection text gets the selection background,
// anything else white.
void Interpreter::RestoreNodeColours() {
    const QString& key = m_state.CurrentActionKey;
    if (key.isEmpty())
        return;
    m_view.nodeBackground[key] = m_view.nodeForeground.value(key, 0) == LineView::kSelectionText
                                     ? LineView::kSelectionBack
                                     : LineView::kWhite;
    m_view.notify();
}

// Does not run the action itself: the action timer's tick does, after the current event handler
// has returned.
void Interpreter::stepTo(const QString& key) {
    m_state.CurrentActionKey = key;
    m_doActionTimer.setEnabled(true);
}

// A missing next action is logged and leads to the closing hang-up. The hang-up is skipped when it
// is the action just left, which would otherwise run again; then the line disconnects at once.
void Interpreter::stepOrEndCall(const QString& key, const QString& context) {
    if (!key.isEmpty()) {
        stepTo(key);
        return;
    }
    const QString from = m_state.CurrentActionKey;
    LogError(m_tag, 0, QStringLiteral("No action follows ") + from + QStringLiteral("; the call ends"),
             context);
    const QString hangup = closingHangupKey();
    if (!hangup.isEmpty() && hangup != from) {
        stepTo(hangup);
        return;
    }
    // Not even the closing hang-up can be reached: drop the call here.
    setStatus(Status_HangingUp);
    m_line->TapiDisconnect(0);
}

void Interpreter::DoNext() {
    // Ends the current action and steps to its next sibling.
    trace(QStringLiteral("DoNext"));
    setStatus(Status_Idle);
    RestoreNodeColours();
    stepOrEndCall(nextSiblingKey(m_state.CurrentActionKey), QStringLiteral("Scriptform:DoNext"));
}

void Interpreter::DoHangup() {
    // Goes to the closing hang-up node rather than disconnecting, so the script's own hang-up
    // steps run; only a script without one disconnects here.
    trace(QStringLiteral("DoHangup"));
    setStatus(Status_Idle);
    RestoreNodeColours();
    const QString hangup = closingHangupKey();
    if (!hangup.isEmpty()) {
        stepTo(hangup);
        return;
    }
    LogError(m_tag, 0, QStringLiteral("The script has no closing hang-up; the call ends"),
             QStringLiteral("Scriptform:doHangup"));
    setStatus(Status_HangingUp);
    m_line->TapiDisconnect(0);
}

void Interpreter::OutcomeSelection(int16_t outcome) {
    // Takes the first child of the current action whose type matches the outcome, makes it current
    // and runs its first child. With no match nothing happens and the status stays as it is.
    for (const QString& child : m_doc.tree().childKeys(m_state.CurrentActionKey)) {
        const ScriptAction* a = actionOfKey(child);
        if (!a || a->ActionType != outcome)
            continue;
        setStatus(Status_Idle);
        RestoreNodeColours();
        m_state.CurrentActionKey = child;
        stepOrEndCall(firstChildKey(child), QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
        return;
    }
}

void Interpreter::takeBranch(const ScriptAction& action, bool taken) {
    // Not taken: the action's next sibling follows. Taken: the action's first child is the outcome
    // node, and its first child runs. An action without children keeps its key.
    RestoreNodeColours();
    if (!taken) {
        stepOrEndCall(nextSiblingKey(action.Key), QStringLiteral("Scriptform:DoAction"));
        return;
    }
    const QString outcome = firstChildKey(action.Key);
    if (!outcome.isEmpty())
        m_state.CurrentActionKey = outcome;
    stepOrEndCall(firstChildKey(outcome), QStringLiteral("Scriptform:DoAction"));
}

} // namespace calvora
