// Spoken answers: the caller's audio is listened to while a Get Digits or Recognize Speech step
// waits; the first utterance after the ones the action ignores is written to the line's
// recognition file and stops the prompt, and the wait after the prompt has it decoded.
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/CallData.h"
#include "line/LineStatus.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechDecoder.h"
#include "telephony/LineControl.h"

#include <QFile>

namespace calvora {

using namespace tapi;

namespace {

// Frames of 20 ms: speech starts after 60 ms above the level, ends after 600 ms below it, and an
// answer is cut at 5 seconds; 200 ms before the start are kept.
constexpr int kSpeechLevel = 600;
constexpr int kStartFrames = 3;
constexpr int kEndFrames = 30;
constexpr int kLongestFrames = 250;
constexpr int kLeadFrames = 10;

// A frame is loud when its mean square exceeds 600 squared, 360000. A frame whose samples all have
// magnitude 700 gives 490000 and counts as loud.
bool Loud(const Frame& frame) {
    double energy = 0;
    for (media::Sample s : frame)
        energy += double(s) * s;
    return energy / double(frame.size()) > double(kSpeechLevel) * kSpeechLevel;
}

} // namespace

QString LineControl::recognitionFile() const {
    return m_context.folders.temp(QStringLiteral("sre") + Trim(m_tag) + QStringLiteral(".wav"));
}

bool LineControl::TapiStartSpeechInput(double responsesToIgnore) {
    // Any earlier listening is stopped and the old recognition file removed first, so
    // RecognitionFileExists reports only an answer from this wait.
    TapiStopSpeechInput();
    m_responsesToIgnore = responsesToIgnore;
    QFile::remove(recognitionFile());
    const CallPtr call = m_receivedCall;
    if (!call)
        return false;
    TapiResult r = S_OK;
    m_speechTerminal =
        call->RequestTerminal(kMediaStreamingTerminalClass, TAPIMEDIATYPE_AUDIO, TD_RENDER, &r);
    if (!m_speechTerminal) {
        logError(QStringLiteral("Scriptform:DoAction"), r);
        return false;
    }
    // The detector is reset before the consumer is set, because frames may arrive as soon as the
    // terminal starts.
    m_utterance.clear();
    m_loudFrames = 0;
    m_quietFrames = 0;
    m_speaking = false;
    m_speechTerminal->setAudioConsumer([this](const Frame& frame) { hearSpeech(frame); });
    r = call->SelectTerminalOnCall(m_speechTerminal);
    if (r == S_OK)
        r = m_speechTerminal->Start();
    if (r != S_OK) {
        logError(QStringLiteral("Scriptform:DoAction"), r);
        TapiStopSpeechInput();
        return false;
    }
    return true;
}

void LineControl::TapiStopSpeechInput() {
    if (!m_speechTerminal)
        return;
    // The member is emptied first, so a recognition already queued finds no terminal and returns.
    const TerminalPtr terminal = std::move(m_speechTerminal);
    terminal->setAudioConsumer({});
    terminal->Stop();
    if (m_receivedCall)
        m_receivedCall->UnselectTerminalOnCall(terminal);
}

void LineControl::hearSpeech(const Frame& frame) {
    const bool loud = Loud(frame);
    // Every frame is buffered. Before speech starts the buffer is cut to the last 13 frames, so at
    // the start it holds the 3 loud frames and up to 11 before them. A single quiet frame resets
    // the loud count.
    m_utterance.insert(m_utterance.end(), frame.begin(), frame.end());
    if (!m_speaking) {
        m_loudFrames = loud ? m_loudFrames + 1 : 0;
        m_speaking = m_loudFrames >= kStartFrames;
        const size_t keep = size_t(kLeadFrames + kStartFrames) * frame.size();
        if (!m_speaking && m_utterance.size() > keep)
            m_utterance.erase(m_utterance.begin(), m_utterance.end() - qsizetype(keep));
        m_quietFrames = 0;
        return;
    }
    m_quietFrames = loud ? 0 : m_quietFrames + 1;
    // Speech ends after 30 quiet frames in a row, or when the buffer, lead frames included,
    // reaches 250 frames.
    if (m_quietFrames < kEndFrames && m_utterance.size() < size_t(kLongestFrames) * frame.size())
        return;
    m_speaking = false;
    m_loudFrames = 0;
    std::vector<media::Sample> said;
    // The swap leaves m_utterance empty for the next answer.
    said.swap(m_utterance);
    // The recognition event runs on the event loop, not inside the media pump.
    QMetaObject::invokeMethod(
        this, [this, said] { speechRecognized(said); }, Qt::QueuedConnection);
}

void LineControl::speechRecognized(const std::vector<media::Sample>& said) {
    // A result is dropped if it was queued after listening stopped, or if it was heard outside a
    // Get Digits or Recognize Speech step.
    if (!m_speechTerminal)
        return;
    const int status = GetStatus();
    if (status != Status_GetDigits && status != Status_RecognizeSpeech)
        return;
    // With one response to ignore, the first utterance only raises IgnoredResponses to 1 and
    // listening goes on. The second utterance is written.
    if (m_run.IgnoredResponses < m_responsesToIgnore) {
        ++m_run.IgnoredResponses;
        return;
    }
    TapiStopSpeechInput();
    QString error;
    if (!media::WriteLineWave(recognitionFile(), said, media::LineWaveFormat::Pcm8k16Mono, &error))
        TraceError(m_tag, 0, error, QStringLiteral("ScriptForm:gObjRecoContext_Recognition"));
    // The prompt is stopped only after the file is written, so the file already exists when the
    // prompt ends.
    TapiPlayWavestop();
}

std::optional<QString> LineControl::SREDecodeSpeech(const QString& wordList) {
    std::vector<media::Sample> said;
    // A missing or unreadable recognition file gives nullopt. The word list " yes, ,no" yields yes
    // and no.
    if (!media::ReadLineAudio(recognitionFile(), said))
        return std::nullopt;
    QStringList words;
    for (const QString& w : wordList.split(u',', Qt::SkipEmptyParts))
        if (!Trim(w).isEmpty())
            words << Trim(w);
    speech::SpeechDecoder& decoder = speech::SpeechDecoder::instance();
    if (!decoder.available())
        TraceError(m_tag, 0, decoder.lastError(), QStringLiteral("ScriptForm:SREDecodeSpeech"));
    const QString word = decoder.recognizeWord(said, words);
    Trace(m_tag, QStringLiteral("SREDecodeSpeech: ") + word);
    return word;
}

std::optional<QString> LineControl::SREDecodeDigits(int maxDigits) {
    speech::SpeechDecoder& decoder = speech::SpeechDecoder::instance();
    std::vector<media::Sample> said;
    if (!decoder.available() || !media::ReadLineAudio(recognitionFile(), said))
        return std::nullopt;
    // A negative limit gives an empty string, and "12345" with a limit of 3 gives "123". Digits
    // collected from keys are cleared.
    const QString digits = decoder.recognizeDigits(said).left(qMax(0, maxDigits));
    Trace(m_tag, QStringLiteral("SREDecodeDigits: ") + digits);
    m_run.CollectedDigits.clear();
    return digits;
}

bool LineControl::RecognitionFileExists() const {
    return QFile::exists(recognitionFile());
}

} // namespace calvora
