// Media on a line's call: prompts, text-to-speech, the beep and the recording after it, touch-tone
// detection and generation, silence detection, and the limits that keep a prompt or a recording
// from running on when the platform does not end it.
#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/CallData.h"
#include "line/LineEvents.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechEngine.h"
#include "telephony/LineControl.h"
#include "telephony/SpokenPrompt.h"
#include "telephony/SpokenText.h"
#include "voicemail/AviWave.h"

#include <QFile>

namespace calvora {

using namespace tapi;

namespace {

// The name with its last three characters replaced by `extension`.
QString WithExtension(const QString& file, const QString& extension) {
    // With "hello.vox" and "wav" this gives "hello.wav". Exactly three characters are cut.
    return file.left(file.size() - 3) + extension;
}

} // namespace

// Variable tokens in the greeting are expanded through the events object when there is one;
// otherwise the text is spoken as written. Markup is always on.
speech::SpeakRequest LineControl::spokenRequest(const SpokenGreeting& greeting) const {
    speech::SpeakRequest request;
    request.text = SpokenText(greeting.text, [this](const QString& text) {
        return m_events ? m_events->ExpandVariableTokens(text) : text;
    });
    request.voiceIndex = greeting.voiceIndex;
    request.rate = greeting.rate;
    request.volume = greeting.volume;
    request.markup = true;
    return request;
}

// The IP rendering and the copy kept after a spoken prompt both use this path, one file per line
// tag.
QString LineControl::renderingFile() const {
    return m_context.folders.temp(QStringLiteral("tempTTS") + m_tag + QStringLiteral(".wav"));
}

QString LineControl::renderTextToSpeech(const SpokenGreeting& greeting, bool* ok) {
    *ok = false;
    // Blank text returns an empty path with ok still false, and startPrompt then gives up.
    if (Trim(greeting.text).isEmpty())
        return QString();
    const QString path = renderingFile();
    QString error;
    // The rendering is made in Pcm8k16Mono whatever the provider.
    if (!speech::SpeechEngine::instance().renderToWave(spokenRequest(greeting), path,
                                                       media::LineWaveFormat::Pcm8k16Mono, &error))
        TraceError(m_tag, 0, error, QStringLiteral("Scriptform:Tapiplaywavestart"));
    *ok = true;
    return path;
}

bool LineControl::playSpokenText(const SpokenGreeting& greeting, int16_t allowDigits) {
    speech::SpeechEngine& engine = speech::SpeechEngine::instance();
    // Nothing plays without text or a call. An unavailable engine is traced and the prompt fails.
    if (Trim(greeting.text).isEmpty() || !m_receivedCall)
        return false;
    if (!engine.available()) {
        TraceError(m_tag, 0, engine.lastError(), QStringLiteral("Scriptform:Tapiplaywavestart"));
        return false;
    }
    // The prompt plays while it is spoken: its lead-in silence covers the engine's start.
    const speech::SpeakRequest request = spokenRequest(greeting);
    // The lead-in is given in bytes at two bytes per sample, so halving it turns it into a count
    // of samples.
    const int leadIn = SilenceForByteRate(uint32_t(media::kLineSampleRate) * 2).prependBytes / 2;
    // A spoken prompt has no file length to add up, so the play timer gets an upper bound from the
    // text and the rate.
    m_playSecondsLeft = SpokenSecondsBound(request.text, request.rate);
    // The rendering is kept in the program folder, in the line's wave format, as it was heard.
    const media::LineWaveFormat format =
        isProvider("d41mt.tsp") ? media::LineWaveFormat::Pcm11k8Mono : media::LineWaveFormat::Pcm8k16Mono;
    // The lambda captures the file name and the tag by value, not this. It receives the spoken
    // samples from SpokenPromptSource and writes them in the provider's format.
    auto keep = [file = renderingFile(), format, tag = m_tag](const std::vector<float>& spoken) {
        QString error;
        if (!media::WriteWave(file, spoken, media::kLineSampleRate, format, FileUse::Scratch, &error))
            TraceError(tag, 0, error, QStringLiteral("Scriptform:Tapiplaywavestart"));
    };
    // The empty file list is ignored because a source is given. The terminal is then fed from the
    // engine's speech.
    if (!startPlayback(QString(), std::make_unique<SpokenPromptSource>(
                                      engine.speak(request), engine.nativeRate(), leadIn, std::move(keep))))
        return false;
    return startPlayTerminal(allowDigits, QStringLiteral("Scriptform:Tapiplaywavestart"));
}

bool LineControl::startPlayTerminal(int16_t allowDigits, const QString& context) {
    // Digits are enabled before Start, so a key pressed as the prompt begins is already detected.
    if (allowDigits > 0)
        TapiEnableDetectDigits();
    const TapiResult r = m_playTerminal->Start();
    if (r == S_OK)
        return true;
    logError(context, r);
    // A terminal that never started reports no end: nothing may wait for one.
    m_receivedCall->UnselectTerminalOnCall(m_playTerminal);
    // With the reference dropped, TapiPlayWavestop finds no terminal and returns without calling
    // Stop.
    m_playTerminal.reset();
    return false;
}

QString LineControl::playbackCopy(const QString& file, const QString& extension) {
    const QString stem = m_context.folders.temp(QStringLiteral("templay") + Trim(m_tag));
    QString copy;
    // The counter kept in m_run is not reset here, so each search starts where the last one left
    // off. With tag 3 and counter 2, if templay32.wav is taken the copy becomes templay33.wav.
    for (;; ++m_run.PlayCopyCounter) {
        copy = stem + QString::number(m_run.PlayCopyCounter) + u'.' + extension;
        if (!FileExistsB(copy))
            break;
    }
    if (!PrependSilence(file, copy)) {
        TraceError(m_tag, 0, QStringLiteral("Cannot write ") + copy,
                   QStringLiteral("Scriptform:Tapiplaywavestart"));
        // Without room for the copy (a full disk) the prompt plays as it is, without its lead-in,
        // rather than not at all while the caller waits in silence.
        QFile::remove(copy);
        return file;
    }
    return copy;
}

bool LineControl::startPlayback(const QString& files, std::unique_ptr<tapi::FrameSource> source) {
    // Callers check m_receivedCall before this, and the call is read once into a local.
    const CallPtr call = m_receivedCall;
    TapiResult r = S_OK;
    // A file playback terminal feeds audio into the call, which is why it is requested with
    // TD_CAPTURE.
    m_playTerminal = call->RequestTerminal(kFilePlaybackTerminalClass, TAPIMEDIATYPE_AUDIO, TD_CAPTURE, &r);
    if (!m_playTerminal) {
        logError(QStringLiteral("Scriptform:Tapiplaywavestart"), r);
        return false;
    }
    // A frame source takes the place of the play list. With no source, the comma list is split and
    // empty entries are dropped, so "a.wav,,b.wav" plays two files.
    if (source)
        m_playTerminal->setPlaySource(std::move(source));
    else
        m_playTerminal->setPlayList(files.split(u',', Qt::SkipEmptyParts));
    call->SelectTerminalOnCall(m_playTerminal);
    return true;
}

bool LineControl::Tapiplaywavestart(const QString& file, int16_t allowDigits, int32_t secsWait) {
    return startPrompt(file, nullptr, allowDigits, secsWait);
}

bool LineControl::TapiSpeakStart(const SpokenGreeting& greeting, int16_t allowDigits) {
    // A spoken prompt has no wait. secsWait is used only in the trace.
    return startPrompt(QString(), &greeting, allowDigits, 0);
}

bool LineControl::startPrompt(const QString& file, const SpokenGreeting* spoken, int16_t allowDigits,
                              int32_t secsWait) {
    if (!m_receivedCall)
        return false;
    Trace(m_tag, QStringLiteral("Tapiplaywavestart,") + file + u',' + QString::number(secsWait));
    // With provider h323.tsp, files take the avi extension and no wave-out device is needed.
    const bool ip = isProvider("h323.tsp");
    if (!ip && m_run.WaveOutDeviceId == -1)
        return false;
    // Cleared so that a record target stays set only while the beep from TapiRecordWaveStart
    // plays.
    m_recordTargetFile.clear();
    const QString extension = ip ? QStringLiteral("avi") : QStringLiteral("wav");

    QStringList parts = ToFsPath(file).split(u',', Qt::SkipEmptyParts);
    if (spoken) {
        // Off IP, the text is spoken live through playSpokenText. On IP it is rendered to a file,
        // which replaces the list.
        if (!ip)
            return playSpokenText(*spoken, allowDigits);
        bool rendered = false;
        const QString rendering = renderTextToSpeech(*spoken, &rendered);
        if (!rendered)
            return false;
        parts = {rendering};
    }
    if (parts.isEmpty())
        return false;

    QStringList playList;
    int32_t seconds = 0;
    for (const QString& part : parts) {
        // On IP, "hello.wav" becomes "hello.avi". Each part is checked in turn, and any failing
        // part ends the whole prompt before anything plays.
        QString toPlay = WithExtension(Trim(part), extension);
        if (!RegularFileOrNothingTold(ToFsPath(toPlay), m_tag))
            return false;
        // A prompt that is there but shut to the user would play as silence, untold.
        if (const QString why = WhyUnreadable(ToFsPath(toPlay)); !why.isEmpty()) {
            m_unreadablePrompts.tell(
                toPlay, m_tag, 0,
                QStringLiteral("The prompt %1 cannot be read: %2.").arg(ToFsPath(toPlay), why),
                QStringLiteral("Scriptform:Tapiplaywavestart"));
            return false;
        }
        if (!IsVoiceWave(toPlay) || !m_receivedCall)
            return false;
        // Off IP, each part is played from a copy with silence prepended, and its length is read
        // from that copy.
        if (!ip)
            toPlay = playbackCopy(toPlay, extension);
        seconds += WaveSeconds(toPlay);
        playList << toPlay;
    }
    // The summed length becomes the play timer's budget: parts of 3 and 4 seconds give 7.
    m_playSecondsLeft = seconds;
    if (!startPlayback(playList.join(u',')))
        return false;
    return startPlayTerminal(allowDigits, QStringLiteral("Scriptform:Tapiplaywavestart"));
}

bool LineControl::TapiRecordWaveStart(const QString& file, int32_t maxSeconds,
                                      media::CommittedFile::Replace replace) {
    QString beep = m_context.folders.sysvox(QStringLiteral("beep.wav"));
    // Without a wave-out device nothing is stored. Otherwise the target, replace mode and limit
    // are set before the beep is checked.
    if (m_run.WaveOutDeviceId == -1)
        return false;
    m_recordTargetFile = WithExtension(ToFsPath(file), QStringLiteral("wav"));
    m_recordReplaces = replace;
    m_recordSecondsLeft = maxSeconds;
    if (!RegularFileOrNothingTold(beep, m_tag) || !IsVoiceWave(beep) || !m_receivedCall)
        return false;
    // Only with provider d41mt.tsp is the counter restarted at 1, the beep copied with its
    // lead-in, and the beep's length given to the play timer.
    if (isProvider("d41mt.tsp")) {
        m_run.PlayCopyCounter = 1;
        beep = playbackCopy(beep, QStringLiteral("wav"));
        m_playSecondsLeft = WaveSeconds(beep);
    }
    if (!startPlayback(beep))
        return false;
    // TapiDisableDetectDigits does nothing here, and startPlayTerminal gets 0, so it enables
    // nothing. Detection that is already on stays on.
    TapiDisableDetectDigits();
    return startPlayTerminal(0, QStringLiteral("Scriptform:TapiRecordWaveStart"));
}

void LineControl::TapiPlayWavestop() {
    // The timer goes off first, so the countdown cannot call this stop again. Without a running
    // action nothing else is done; without a call, only the terminal reference is dropped.
    m_tapiPlayTimer.setEnabled(false);
    if (m_run.CurrentActionKey.isEmpty())
        return;
    if (!m_receivedCall) {
        m_playTerminal.reset();
        return;
    }
    if (!m_playTerminal)
        return;
    // The stop ends the prompt exactly as its natural end does (the sink sees the idle state).
    m_playTerminal->Stop();
}

void LineControl::TapiRecordWaveStop() {
    Trace(m_tag, m_recordTerminal ? QStringLiteral("TapiRecordWaveStop, normal")
                                  : QStringLiteral("TapiRecordWaveStop, record terminal is nothing"));
    if (!m_recordTerminal)
        return;
    // Detection stays on after this, because TapiDisableDetectDigits does nothing.
    m_recordTerminal->Stop();
    TapiDisableDetectDigits();
}

void LineControl::countDownMedia(Timer& timer, int32_t& secondsLeft, const QString& traceLabel,
                                 void (LineControl::*stop)()) {
    // The timer is re-enabled only while seconds remain. Starting from 2, it traces 2, 1 and 0,
    // and calls stop on the third tick.
    timer.setEnabled(false);
    Trace(m_tag, traceLabel + QString::number(secondsLeft));
    if (secondsLeft < 1) {
        (this->*stop)();
    } else {
        --secondsLeft;
        timer.setEnabled(true);
    }
}

void LineControl::TapiPlayTimer_Timer() {
    countDownMedia(m_tapiPlayTimer, m_playSecondsLeft, QStringLiteral("Tapiplaytime: "),
                   &LineControl::TapiPlayWavestop);
}

void LineControl::TapiRecordTimer_Timer() {
    countDownMedia(m_tapiRecordTimer, m_recordSecondsLeft, QStringLiteral("TapiRecordTime: "),
                   &LineControl::TapiRecordWaveStop);
}

// ---- Digits ----

void LineControl::TapiEnableDetectDigits() {
    if (!m_receivedCall || !m_tapi)
        return;
    Trace(m_tag, QStringLiteral("Set digit event filter"));
    // Digit events are added to the current filter by OR, so events already asked for stay.
    m_tapi->setEventFilter(m_tapi->EventFilter() | TE_DIGITEVENT);
    Trace(m_tag, QStringLiteral("Enable digit detection, detect digits"));
    if (m_receivedCall->DetectDigits(LINEDIGITMODE_DTMF) == S_OK) {
        Trace(m_tag, QStringLiteral("Enabled digit detection, detection enabled"));
    } else if (!m_keysUnheard && !m_receivedCall->DigitDetectionError().isEmpty()) {
        // Callers' keys go unheard for as long as the program runs: said once, where the user
        // looks.
        m_keysUnheard = true;
        notice(QStringLiteral("This line cannot hear the keys callers press: %1")
                   .arg(m_receivedCall->DigitDetectionError()));
    }
}

void LineControl::TapiDisableDetectDigits() {
    // Detection stays on for the rest of the call: a key pressed after the end of an entry still
    // reaches the interpreter, which decides by its status whether it matters.
}

void LineControl::TapiGenerateDigits(const QString& digits) {
    if (!m_receivedCall)
        return;
    // A comma is a pause. "12,3" sends 12 now and leaves ",3" for the pause timer, while ",5"
    // sends nothing now and waits first.
    m_pendingDigits.clear();
    QString now = digits;
    const qsizetype comma = digits.indexOf(u',');
    if (comma == 0) {
        m_pendingDigits = digits;
        m_digitPauze.setEnabled(true);
        return;
    }
    if (comma > 0) {
        m_pendingDigits = digits.mid(comma);
        now = digits.left(comma);
    }
    const TapiResult r = m_receivedCall->GenerateDigits(now, LINEDIGITMODE_DTMF);
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:TapiGenerateDigits,") + digits, r);
}

void LineControl::DigitPauze_Timer() {
    m_digitPauze.setEnabled(false);
    Trace(m_tag, QStringLiteral("DigitPauzeTimer,") + m_pendingDigits);
    // The leading comma is dropped. ",3" becomes "3" and is sent; ",,5" becomes ",5" and waits
    // again; "," becomes empty and reports the digits sent. A string with no comma never reaches
    // this timer, so no sent event follows it.
    m_pendingDigits.remove(0, 1);
    if (m_pendingDigits.isEmpty()) {
        if (m_events)
            m_events->VoiceEventDTMFSent();
    } else if (m_pendingDigits.startsWith(u',')) {
        m_digitPauze.setEnabled(true);
    } else {
        // The rest is copied because TapiGenerateDigits clears m_pendingDigits before reading its
        // argument, which would otherwise be that same string.
        const QString rest = m_pendingDigits;
        TapiGenerateDigits(rest);
    }
}

// ---- Silence ----

void LineControl::TapiEnableSilenceDetection(int32_t seconds) {
    if (!m_receivedCall)
        return;
    DetectTone silence;
    // AppSpecific 1 tags this tone. Duration is in milliseconds, so 5 seconds become 5000.
    silence.AppSpecific = 1;
    silence.Duration = seconds * 1000;
    const TapiResult r = m_receivedCall->DetectTonesByCollection({silence});
    if (r != S_OK)
        logError(QStringLiteral("Scriptform:TapiEnableSilenceDetection"), r);
}

void LineControl::TapiDisableSilenceDetection() {
    // The empty collection replaces the earlier one, which ends silence detection.
    if (m_receivedCall)
        m_receivedCall->DetectTonesByCollection({});
}

} // namespace calvora
