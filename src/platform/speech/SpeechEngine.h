#pragma once
// Text-to-speech for the lines and the editor's preview: espeak-ng rendered into line-format
// waves, or streamed as it is made. espeak-ng keeps process-wide state and is not thread-safe, so
// one thread of the engine's own calls it; every request, from any thread, runs there in turn.
#include "platform/media/AudioFormat.h"

#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace calvora::speech {

struct TtsVoice {
    QString name;       // shown in voice lists
    QString language;   // e.g. "en-us"
    QString identifier; // espeak-ng's file name of the voice
};

struct SpeakRequest {
    QString text;
    // Position in voices(); a position beyond the list speaks with the first voice.
    int voiceIndex = 0;
    // The speech API's ranges: rate -10 (a third of normal speed) to 10 (three times), volume 0
    // to 100 (full); values outside are clamped.
    int rate = 0;
    int volume = 100;
    // The text carries markup (elements in angle brackets that the engine knows take effect,
    // others are ignored); plain text otherwise.
    bool markup = true;
};

// The samples of one utterance as the engine makes them, handed from the engine's thread to the
// reader. Safe to use from both.
class SpeechStream {
public:
    // Appends the samples made since the last take to `out`; when none is there yet and the
    // utterance goes on, waits up to `waitMs` for some. False once every sample has been taken
    // and the utterance has ended.
    bool take(std::vector<float>& out, int waitMs);
    // The utterance has ended (spoken to its end, refused or cancelled).
    bool ended() const;
    // Why the engine refused the text; empty when it did not.
    QString error() const;
    // Stops the engine at its next block of samples.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // The engine's side.
    void deliver(const short* samples, int count);
    void end(const QString& error);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<float> m_samples;
    bool m_ended = false;
    QString m_error;
    std::atomic<bool> m_cancelled{false};
};

class SpeechEngine {
public:
    static SpeechEngine& instance();
    ~SpeechEngine();
    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;

    // False when espeak-ng or its data could not be loaded (lastError() says why).
    bool available() const { return m_sampleRate > 0; }
    const QString& lastError() const { return m_error; }
    // English voices first, then the others in espeak-ng's order; the list stays fixed for the
    // life of the process, so stored positions keep their meaning.
    const QList<TtsVoice>& voices() const { return m_voices; }

    // Starts speaking and returns at once: the samples, at nativeRate(), arrive in the stream as
    // the engine makes them.
    std::shared_ptr<SpeechStream> speak(const SpeakRequest& request);
    // Speaks into float samples at nativeRate().
    bool synthesize(const SpeakRequest& request, std::vector<float>& samples, QString* error = nullptr);
    // Speaks into a throw-away wave of the given format (a prompt to be played, a preview).
    bool renderToWave(const SpeakRequest& request, const QString& fsPath,
                      media::LineWaveFormat format = media::LineWaveFormat::Pcm8k16Mono,
                      QString* error = nullptr);
    int nativeRate() const { return m_sampleRate; }

    static int WordsPerMinute(int rate);
    static int EngineVolume(int volume);

private:
    SpeechEngine();
    // Runs `job` on the engine's thread after the jobs before it.
    void post(std::function<void()> job);
    void runJobs();
    void start();
    void utter(const SpeakRequest& request, SpeechStream& stream);

    int m_sampleRate = 0;
    QString m_error;
    QList<TtsVoice> m_voices;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace calvora::speech
