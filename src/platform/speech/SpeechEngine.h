#pragma once
// Text-to-speech for the lines and the editor's preview: espeak-ng rendered into line-format
// waves. espeak-ng keeps process-wide state and is not thread-safe, so there is one engine, owned
// by the thread that first uses it; calls from any other thread are refused.
#include "platform/media/AudioFormat.h"

#include <QList>
#include <QString>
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

class SpeechEngine {
public:
    static SpeechEngine& instance();

    // False when espeak-ng or its data could not be loaded (lastError() says why).
    bool available() const { return m_sampleRate > 0; }
    const QString& lastError() const { return m_error; }
    // English voices first, then the others in espeak-ng's order; the list stays fixed for the
    // life of the process, so stored positions keep their meaning.
    const QList<TtsVoice>& voices() const { return m_voices; }

    // Speaks into float samples at nativeRate().
    bool synthesize(const SpeakRequest& request, std::vector<float>& samples, QString* error = nullptr);
    // Speaks into a wave of the given format (written through a temporary name).
    bool renderToWave(const SpeakRequest& request, const QString& fsPath,
                      media::LineWaveFormat format = media::LineWaveFormat::Pcm8k16Mono,
                      QString* error = nullptr);
    int nativeRate() const { return m_sampleRate; }

    static int WordsPerMinute(int rate);
    static int EngineVolume(int volume);

private:
    SpeechEngine();
    bool onOwnerThread(QString* error) const;

    int m_sampleRate = 0;
    QString m_error;
    QList<TtsVoice> m_voices;
    const void* m_owner = nullptr;
};

} // namespace calvora::speech
