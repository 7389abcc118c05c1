#include "platform/speech/SpeechEngine.h"

#include "platform/media/WaveFile.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <espeak-ng/speak_lib.h>

namespace calvora::speech {

namespace {

// Where the synthesis callback puts the samples of the running espeak_Synth call.
std::vector<float>* g_sink = nullptr;

int collect(short* wav, int count, espeak_EVENT* /*events*/) {
    if (wav && g_sink) {
        for (int i = 0; i < count; ++i)
            g_sink->push_back(float(wav[i]) / 32768.0f);
    }
    return 0;
}

QString languageOf(const espeak_VOICE* v) {
    // A sequence of (priority byte, name, NUL), ended by a zero byte; the first is the main one.
    return v->languages && v->languages[0] ? QString::fromLatin1(v->languages + 1) : QString();
}

} // namespace

SpeechEngine& SpeechEngine::instance() {
    static SpeechEngine engine;
    return engine;
}

SpeechEngine::SpeechEngine() : m_owner(QThread::currentThread()) {
    m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (m_sampleRate <= 0) {
        m_sampleRate = 0;
        m_error =
            QStringLiteral("The speech engine espeak-ng could not be started (is espeak-ng-data installed?)");
        return;
    }
    espeak_SetSynthCallback(&collect);
    QList<TtsVoice> english;
    QList<TtsVoice> others;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
        TtsVoice voice{QString::fromUtf8((*v)->name), languageOf(*v), QString::fromUtf8((*v)->identifier)};
        (voice.language.startsWith(QStringLiteral("en")) ? english : others).append(voice);
    }
    m_voices = english + others;
}

bool SpeechEngine::onOwnerThread(QString* error) const {
    if (QThread::currentThread() == m_owner)
        return true;
    if (error)
        *error = QStringLiteral("The speech engine is used from another thread");
    return false;
}

int SpeechEngine::WordsPerMinute(int rate) {
    const double wpm = espeakRATE_NORMAL * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(int(std::lround(wpm)), espeakRATE_MINIMUM, espeakRATE_MAXIMUM);
}

int SpeechEngine::EngineVolume(int volume) {
    // espeak-ng's 100 is its normal loudness, which is the speech API's full volume.
    return std::clamp(volume, 0, 100);
}

bool SpeechEngine::synthesize(const SpeakRequest& request, std::vector<float>& samples, QString* error) {
    samples.clear();
    if (!onOwnerThread(error))
        return false;
    if (!available()) {
        if (error)
            *error = m_error;
        return false;
    }
    if (!m_voices.isEmpty()) {
        const int index =
            request.voiceIndex >= 0 && request.voiceIndex < m_voices.size() ? request.voiceIndex : 0;
        espeak_SetVoiceByName(m_voices.at(index).identifier.toUtf8().constData());
    }
    espeak_SetParameter(espeakRATE, WordsPerMinute(request.rate), 0);
    espeak_SetParameter(espeakVOLUME, EngineVolume(request.volume), 0);
    const QByteArray text = request.text.toUtf8();
    unsigned flags = espeakCHARS_UTF8 | (request.markup ? espeakSSML : 0);
    g_sink = &samples;
    const espeak_ERROR rc =
        espeak_Synth(text.constData(), size_t(text.size()) + 1, 0, POS_CHARACTER, 0, flags, nullptr, nullptr);
    espeak_Synchronize();
    g_sink = nullptr;
    if (rc != EE_OK) {
        if (error)
            *error = QStringLiteral("The speech engine refused the text (error %1)").arg(int(rc));
        return false;
    }
    return true;
}

bool SpeechEngine::renderToWave(const SpeakRequest& request, const QString& fsPath,
                                media::LineWaveFormat format, QString* error) {
    std::vector<float> samples;
    if (!synthesize(request, samples, error))
        return false;
    return media::WriteWave(fsPath, samples, m_sampleRate, format, error);
}

} // namespace calvora::speech
