// Media on a line's call: prompts, text-to-speech, the beep and the recording after it, touch-tone
// detection and generation, silence detection, and the limits that keep a prompt or a recording
// from running on when the platform does not end it.
#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineEvents.h"
#include "line/RunState.h"
#include "platform/speech/SpeechEngine.h"
#include "script/ScriptDocument.h"
#include "telephony/LineControl.h"
#include "telephony/SpokenText.h"
#include "voicemail/AviWave.h"

namespace calvora {

using namespace tapi;

namespace {

// The name with its last three characters replaced by `extension`.
QString WithExtension(const QString& file, const QString& extension) {
    // With "menu.wav" and "avi" this gives "menu.avi".
    return file.left(file.size() - 3) + extension;
}

} // namespace

const ScriptAction* LineControl::runningAction() const {
    // Returns nullptr when no action is running; otherwise it returns whatever actionOfNode gives
    // for the key.
    return m_run.CurrentActionKey.isEmpty() ? nullptr : m_doc.actionOfNode(m_run.CurrentActionKey);
}

QString LineControl::renderTextToSpeech(const ScriptAction& action, bool* ok) {
    *ok = false;
    // Setting 5 holds the text, and settings 6 to 8 hold the voice index, rate and volume, read
    // through Val. Blank text returns with ok still false.
    if (Trim(action.setting(5)).isEmpty())
        return QString();
    speech::SpeakRequest request;
    request.text = SpokenText(action.setting(5), [this](const QString& text) {
        return m_events ? m_events->ExpandVariableTokens(text) : text;
    });
    request.voiceIndex = int(Val(action.setting(6)));
    request.rate = int(Val(action.setting(7)));
    request.volume = int(Val(action.setting(8)));
    request.markup = true;
    const QString path = m_context.folders.temp(QStringLiteral("tempTTS") + m_tag + QStringLiteral(".wav"));
    // The wave format follows the provider: d41mt.tsp gets Pcm11k8Mono, and any other gets
    // Pcm8k16Mono.
    const media::LineWaveFormat format =
        isProvider("d41mt.tsp") ? media::LineWaveFormat::Pcm11k8Mono : media::LineWaveFormat::Pcm8k16Mono;
    QString error;
    if (!speech::SpeechEngine::instance().renderToWave(request, path, format, &error))
        TraceError(m_tag, 0, error, QStringLiteral("Scriptform:Tapiplaywavestart"));
    *ok = true;
    return path;
}

QString LineControl::playbackCopy(const QString& file, const QString& extension) {
    const QString stem = m_context.folders.temp(QStringLiteral("templay") + Trim(m_tag));
    QString copy;
    // The search starts from the counter left in m_run. With tag 2 and counter 5, templay25.wav is
    // tried first.
    for (;; ++m_run.PlayCopyCounter) {
        copy = stem + QString::number(m_run.PlayCopyCounter) + u'.' + extension;
        if (!FileExistsB(copy))
            break;
    }
    if (!PrependSilence(file, copy))
        TraceError(m_tag, 0, QStringLiteral("Cannot write ") + copy,
                   QStringLiteral("Scriptform:Tapiplaywavestart"));
    return copy;
}

bool LineControl::startPlayback(const QString& files) {
    // Callers check gobjReceivedCallInfo first. The new terminal replaces whatever PlayTerminal
    // held before.
    const CallPtr call = gobjReceivedCallInfo;
    TapiResult r = S_OK;
    PlayTerminal = call->RequestTerminal(kFilePlaybackTerminalClass, TAPIMEDIATYPE_AUDIO, TD_CAPTURE, &r);
    if (!PlayTerminal) {
        logError(QStringLiteral("Scriptform:Tapiplaywavestart"), r);
        return false;
    }
    // Empty entries in the comma list are skipped.
    PlayTerminal->setPlayList(files.split(u',', Qt::SkipEmptyParts));
    call->SelectTerminalOnCall(PlayTerminal);
    return true;
}

bool LineControl::Tapiplaywavestart(const QString& file, int16_t allowDigits, int32_t secsWait) {
    if (!gobjReceivedCallInfo)
        return false;
    Trace(m_tag, QStringLiteral("Tapiplaywavestart,") + file + u',' + QString::number(secsWait));
    const bool ip = isProvider("h323.tsp");
    if (!ip && m_run.WaveOutDeviceId == -1)
        return false;
    RecordTargetFile.clear();
    const QString extension = ip ? QStringLiteral("avi") : QStringLiteral("wav");
    // A running action of type 2 whose setting 1 reads "text to speech" has its text rendered, and
    // the rendered file is played in place of file.
    const ScriptAction* action = runningAction();

    QStringList parts = ToFsPath(file).split(u',', Qt::SkipEmptyParts);
    if (action && action->ActionType == 2 && action->setting(1) == QLatin1String("text to speech")) {
        bool spoken = false;
        const QString rendered = renderTextToSpeech(*action, &spoken);
        if (!spoken)
            return false;
        parts = {rendered};
    }
    if (parts.isEmpty())
        return false;

    QStringList playList;
    int32_t seconds = 0;
    for (const QString& part : parts) {
        // Each part gets the provider's extension and, off IP, a copy with silence prepended. A
        // part that is not a voice wave ends the prompt before anything plays.
        QString toPlay = WithExtension(Trim(part), extension);
        if (!IsVoiceWave(toPlay) || !gobjReceivedCallInfo)
            return false;
        if (!ip)
            toPlay = playbackCopy(toPlay, extension);
        seconds += WaveSeconds(toPlay);
        playList << toPlay;
    }
    // The summed seconds feed the countdown in TapiPlayTimer_Timer.
    PlaySecondsLeft = seconds;
    if (!startPlayback(playList.join(u',')))
        return true;
    // Digit detection is enabled before Start, and only when allowDigits is positive.
    if (allowDigits > 0)
        TapiEnableDetectDigits();

    const TapiResult r = PlayTerminal->Start();
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:Tapiplaywavestart"), r);
    return true;
}

bool LineControl::TapiRecordWaveStart(const QString& file, int32_t maxSeconds) {
    QString beep = m_context.folders.sysvox(QStringLiteral("beep.wav"));
    if (m_run.WaveOutDeviceId == -1)
        return false;
    // The target and limit are stored before the beep is checked.
    RecordTargetFile = WithExtension(ToFsPath(file), QStringLiteral("wav"));
    RecordSecondsLeft = maxSeconds;
    if (!IsVoiceWave(beep) || !gobjReceivedCallInfo)
        return false;
    // Only with d41mt.tsp is the counter restarted at 1, the beep copied, and its length given to
    // the play timer.
    if (isProvider("d41mt.tsp")) {
        m_run.PlayCopyCounter = 1;
        beep = playbackCopy(beep, QStringLiteral("wav"));
        PlaySecondsLeft = WaveSeconds(beep);
    }
    if (!startPlayback(beep))
        return true;
    TapiDisableDetectDigits();
    const TapiResult r = PlayTerminal->Start();
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:TapiRecordWaveStart"), r);
    return true;
}

void LineControl::TapiPlayWavestop() {
    // The timer is stopped first. After that nothing happens without a running action, and without
    // a call only the terminal reference is dropped.
    m_tapiPlayTimer.setEnabled(false);
    if (m_run.CurrentActionKey.isEmpty())
        return;
    if (!gobjReceivedCallInfo) {
        PlayTerminal.reset();
        return;
    }
    if (!PlayTerminal)
        return;
    // The stop ends the prompt exactly as its natural end does (the sink sees the idle state).
    PlayTerminal->Stop();
}

void LineControl::TapiRecordWaveStop() {
    Trace(m_tag, RecordTerminal ? QStringLiteral("TapiRecordWaveStop, normal")
                                : QStringLiteral("TapiRecordWaveStop, record terminal is nothing"));
    if (!RecordTerminal)
        return;
    RecordTerminal->Stop();
    // This call does nothing, so detection stays on.
    TapiDisableDetectDigits();
}

void LineControl::countDownMedia(Timer& timer, int32_t& secondsLeft, const QString& traceLabel,
                                 void (LineControl::*stop)()) {
    timer.setEnabled(false);
    Trace(m_tag, traceLabel + QString::number(secondsLeft));
    // secondsLeft drops by one per tick, and stop runs on the tick that finds it below 1. A value
    // of 1 therefore takes two ticks.
    if (secondsLeft < 1) {
        (this->*stop)();
    } else {
        --secondsLeft;
        timer.setEnabled(true);
    }
}

void LineControl::TapiPlayTimer_Timer() {
    countDownMedia(m_tapiPlayTimer, PlaySecondsLeft, QStringLiteral("Tapiplaytime: "),
                   &LineControl::TapiPlayWavestop);
}

void LineControl::TapiRecordTimer_Timer() {
    countDownMedia(m_tapiRecordTimer, RecordSecondsLeft, QStringLiteral("TapiRecordTime: "),
                   &LineControl::TapiRecordWaveStop);
}

// ---- Digits ----

void LineControl::TapiEnableDetectDigits() {
    if (!gobjReceivedCallInfo || !m_tapi)
        return;
    Trace(m_tag, QStringLiteral("Set digit event filter"));
    // The OR keeps the events already in the filter.
    m_tapi->setEventFilter(m_tapi->EventFilter() | TE_DIGITEVENT);
    Trace(m_tag, QStringLiteral("Enable digit detection, detect digits"));
    gobjReceivedCallInfo->DetectDigits(LINEDIGITMODE_DTMF);
    Trace(m_tag, QStringLiteral("Enabled digit detection, detection enabled"));
}

void LineControl::TapiDisableDetectDigits() {
    // Detection stays on for the rest of the call: a key pressed after the end of an entry still
    // reaches the interpreter, which decides by its status whether it matters.
}

void LineControl::TapiGenerateDigits(const QString& digits) {
    if (!gobjReceivedCallInfo)
        return;
    PendingDigits.clear();
    QString now = digits;
    // For "9,,1", 9 is sent now and ",,1" waits. A leading comma sends nothing yet.
    const qsizetype comma = digits.indexOf(u',');
    if (comma == 0) {
        PendingDigits = digits;
        m_digitPauze.setEnabled(true);
        return;
    }
    if (comma > 0) {
        PendingDigits = digits.mid(comma);
        now = digits.left(comma);
    }
    const TapiResult r = gobjReceivedCallInfo->GenerateDigits(now, LINEDIGITMODE_DTMF);
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:TapiGenerateDigits,") + digits, r);
}

void LineControl::DigitPauze_Timer() {
    m_digitPauze.setEnabled(false);
    Trace(m_tag, QStringLiteral("DigitPauzeTimer,") + PendingDigits);
    // Each tick drops one comma. A rest that starts with another comma waits another tick, an
    // empty rest reports the digits sent, and any other rest is sent.
    PendingDigits.remove(0, 1);
    if (PendingDigits.isEmpty()) {
        if (m_events)
            m_events->VoiceEventDTMFSent();
    } else if (PendingDigits.startsWith(u',')) {
        m_digitPauze.setEnabled(true);
    } else {
        // Copied, since TapiGenerateDigits clears PendingDigits before it reads its argument.
        const QString rest = PendingDigits;
        TapiGenerateDigits(rest);
    }
}

// ---- Silence ----

void LineControl::TapiEnableSilenceDetection(int32_t seconds) {
    if (!gobjReceivedCallInfo)
        return;
    DetectTone silence;
    silence.AppSpecific = 1;
    // Seconds become milliseconds, so 3 gives 3000. AppSpecific 1 tags the tone.
    silence.Duration = seconds * 1000;
    const TapiResult r = gobjReceivedCallInfo->DetectTonesByCollection({silence});
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:TapiEnableSilenceDetection"), r);
}

void LineControl::TapiDisableSilenceDetection() {
    // An empty collection turns silence detection off.
    if (gobjReceivedCallInfo)
        gobjReceivedCallInfo->DetectTonesByCollection({});
}

} // namespace calvora
