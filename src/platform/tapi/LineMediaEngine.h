#pragma once
// The media engine of the simulated lines, built on the line audio blocks: play lists of wave
// files, wave and PCM AVI recordings, DTMF detection and generation, fax tone and silence detection.
#include "platform/media/LineAudioCache.h"
#include "platform/tapi/MediaPorts.h"

namespace calvora::tapi {

class LineMediaEngine : public MediaEngine {
public:
    std::unique_ptr<FrameSource> openPlayList(const QStringList& files, QString* error) override;
    std::unique_ptr<FrameSink> openRecording(const QString& path, QString* error) override;
    std::unique_ptr<DigitDetector> createDigitDetector(QString* error) override;
    std::unique_ptr<DigitGenerator> createDigitGenerator() override;
    // 0 Hz: silence; 1100 Hz: the fax calling tone; 2100 Hz: the fax answer tone; others: null.
    std::unique_ptr<ToneDetector> createToneDetector(int frequencyHz, int durationMs) override;

private:
    // Prompts and greetings are played on call after call.
    media::LineAudioCache m_playedAudio;
};

} // namespace calvora::tapi
