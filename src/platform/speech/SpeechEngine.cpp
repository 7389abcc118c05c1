/*
 * Runs espeak-ng on one worker thread that the engine starts when it is constructed. Every request
 * is posted as a job to a queue, and runJobs drains that queue in order, so the library is only
 * ever called from that thread. The constructor waits until the first job, start, has initialised
 * the library, set the sample rate and listed the voices. speak posts an utter job and returns a
 * SpeechStream at once. During synthesis the library's callback writes each block into the stream
 * named by g_stream, and the caller reads the stream with take; synthesize and renderToWave read a
 * stream to its end.
 */
#include "platform/speech/SpeechEngine.h"

#include "platform/loader/OpenedOnFirstUse.h"
#include "platform/media/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <espeak-ng/speak_lib.h>
#include <future>

namespace calvora {

// The functions of espeak-ng, opened on the engine's thread when it starts.
// clang-format off
#define CALVORA_ESPEAK_FUNCTIONS(X) \
    X(espeak_Initialize) \
    X(espeak_SetSynthCallback) \
    X(espeak_ListVoices) \
    X(espeak_SetVoiceByName) \
    X(espeak_SetParameter) \
    X(espeak_Synth) \
    X(espeak_Synchronize)
// clang-format on
namespace {
CALVORA_LAZY_TABLE(EspeakApi, CALVORA_ESPEAK_FUNCTIONS)
} // namespace
CALVORA_LAZY_OPEN(EspeakApi, espeak, CALVORA_ESPEAK_FUNCTIONS, Speech, CALVORA_LIBRARY_ESPEAK_NG,
                  QStringLiteral("The speech engine espeak-ng could not be loaded: %1"))

} // namespace calvora

namespace calvora::speech {

namespace {

// The stream of the utterance the engine's thread is speaking; touched by that thread only.
SpeechStream* g_stream = nullptr;

// Blocks of 20 ms: the first samples of an utterance are handed on as soon as they are made.
constexpr int kBlockMs = 20;

// The synthesis callback, called for each block of up to 20 ms. Returning 1 asks espeak-ng to
// stop, which is how cancel() takes effect at the next block. With no stream set, the samples are
// dropped and synthesis goes on.
int collect(short* wav, int count, espeak_EVENT* /*events*/) {
    if (!g_stream)
        return 0;
    if (wav && count > 0)
        g_stream->deliver(wav, count);
    return g_stream->cancelled() ? 1 : 0;
}

// The + 1 skips the priority byte. A null or empty list gives an empty language, so such a voice
// falls among the non-English voices.
QString languageOf(const espeak_VOICE* v) {
    // A sequence of (priority byte, name, NUL), ended by a zero byte; the first is the main one.
    return v->languages && v->languages[0] ? QString::fromLatin1(v->languages + 1) : QString();
}

} // namespace

// ---- SpeechStream ----

bool SpeechStream::take(std::vector<float>& out, int waitMs) {
    std::unique_lock lock(m_mutex);
    // It waits only when nothing is buffered and the utterance is still going; the predicate
    // guards against spurious wakeups.
    if (m_samples.empty() && !m_ended)
        m_changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                           [this] { return !m_samples.empty() || m_ended; });
    // With nothing to hand over, a timeout returns true while the utterance runs, so a reader
    // keeps polling. It returns false only once the end is seen with the buffer empty; samples
    // delivered before end() are always returned first.
    if (m_samples.empty())
        return !m_ended;
    out.insert(out.end(), m_samples.begin(), m_samples.end());
    m_samples.clear();
    return true;
}

bool SpeechStream::ended() const {
    std::lock_guard lock(m_mutex);
    return m_ended;
}

QString SpeechStream::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

void SpeechStream::deliver(const short* samples, int count) {
    {
        std::lock_guard lock(m_mutex);
        // Scales 16-bit samples into [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
        for (int i = 0; i < count; ++i)
            m_samples.push_back(float(samples[i]) / 32768.0f);
    }
    m_changed.notify_all();
}

void SpeechStream::end(const QString& error) {
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_error = error;
    }
    m_changed.notify_all();
}

// ---- SpeechEngine ----

SpeechEngine& SpeechEngine::instance() {
    static SpeechEngine engine;
    return engine;
}

// m_thread is declared last in the class, so the mutex, queue and flags that runJobs uses are
// built before the thread starts.
SpeechEngine::SpeechEngine() : m_thread([this] { runJobs(); }) {
    // The voices and the rate are known before the first caller asks.
    std::promise<void> started;
    post([this, &started] {
        start();
        started.set_value();
    });
    // Blocks until start has run; until then available() would still report false.
    started.get_future().wait();
}

SpeechEngine::~SpeechEngine() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SpeechEngine::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void SpeechEngine::runJobs() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Quitting waits for the queue to drain: jobs posted before the destructor are still
            // run, and the thread returns only when none is left.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void SpeechEngine::start() {
    if (!espeak()) {
        m_error = espeakLibrary().error();
        return;
    }
    // Synchronous output makes espeak_Synth deliver its samples through the callback on this
    // thread, in 20 ms buffers. The return value is the sample rate, or an error at or below zero.
    m_sampleRate = espeak()->espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kBlockMs, nullptr, 0);
    if (m_sampleRate <= 0) {
        m_sampleRate = 0;
        m_error =
            QStringLiteral("The speech engine espeak-ng could not be started (is espeak-ng-data installed?)");
        return;
    }
    espeak()->espeak_SetSynthCallback(&collect);
    QList<TtsVoice> english;
    QList<TtsVoice> others;
    // The list is a null-terminated array of pointers. Appending to two lists keeps espeak-ng's
    // order within the English voices and within the others.
    for (const espeak_VOICE** v = espeak()->espeak_ListVoices(nullptr); v && *v; ++v) {
        TtsVoice voice{QString::fromUtf8((*v)->name), languageOf(*v), QString::fromUtf8((*v)->identifier)};
        (voice.language.startsWith(QStringLiteral("en")) ? english : others).append(voice);
    }
    m_voices = english + others;
}

int SpeechEngine::WordsPerMinute(int rate) {
    // Rate 10 gives three times espeakRATE_NORMAL, -10 a third of it, and -5 about 0.58 times it.
    // The rounded result is then held within espeak-ng's minimum and maximum rates.
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(int(std::lround(wpm)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int SpeechEngine::EngineVolume(int volume) {
    // espeak-ng's 100 is its normal loudness, which is the speech API's full volume.
    return std::clamp(volume, 0, 100);
}

std::shared_ptr<SpeechStream> SpeechEngine::speak(const SpeakRequest& request) {
    auto stream = std::make_shared<SpeechStream>();
    // An engine that failed to start still returns a stream, already ended with the reason, so
    // readers need no separate check.
    if (!available()) {
        stream->end(m_error);
        return stream;
    }
    // The request is captured by value and the stream by shared pointer, so both stay alive until
    // the job has run.
    post([this, request, stream] { utter(request, *stream); });
    return stream;
}

void SpeechEngine::utter(const SpeakRequest& request, SpeechStream& stream) {
    if (!m_voices.isEmpty()) {
        // An out-of-range index falls back to the first voice, which is an English voice whenever
        // any exist.
        const int index =
            request.voiceIndex >= 0 && request.voiceIndex < m_voices.size() ? request.voiceIndex : 0;
        espeak()->espeak_SetVoiceByName(m_voices.at(index).identifier.toUtf8().constData());
    }
    espeak()->espeak_SetParameter(espeakRATE, WordsPerMinute(request.rate), 0);
    espeak()->espeak_SetParameter(espeakVOLUME, EngineVolume(request.volume), 0);
    const QByteArray text = request.text.toUtf8();
    unsigned flags = espeakCHARS_UTF8 | (request.markup ? espeakSSML : 0);
    // Names the target stream for the callback only while this synthesis runs. It is cleared
    // afterwards, so a later callback delivers nothing.
    g_stream = &stream;
    // The length counts the NUL that follows a QByteArray's data.
    const espeak_ERROR rc = espeak()->espeak_Synth(text.constData(), size_t(text.size()) + 1, 0,
                                                   POS_CHARACTER, 0, flags, nullptr, nullptr);
    espeak()->espeak_Synchronize();
    g_stream = nullptr;
    // end is called whether the text was refused or not, so a reader waiting in take is always
    // released.
    stream.end(rc == EE_OK ? QString()
                           : QStringLiteral("The speech engine refused the text (error %1)").arg(int(rc)));
}

bool SpeechEngine::synthesize(const SpeakRequest& request, std::vector<float>& samples, QString* error) {
    samples.clear();
    const std::shared_ptr<SpeechStream> stream = speak(request);
    // Reads until take returns false, that is, until the utterance has ended and every sample is
    // taken; the 1000 ms only bounds each wait.
    while (stream->take(samples, 1000)) {
    }
    if (stream->error().isEmpty())
        return true;
    if (error)
        *error = stream->error();
    // On a refusal, no partial speech is handed back.
    samples.clear();
    return false;
}

bool SpeechEngine::renderToWave(const SpeakRequest& request, const QString& fsPath,
                                media::LineWaveFormat format, QString* error) {
    std::vector<float> samples;
    if (!synthesize(request, samples, error))
        return false;
    return media::WriteWave(fsPath, samples, m_sampleRate, format, FileUse::Scratch, error);
}

} // namespace calvora::speech
