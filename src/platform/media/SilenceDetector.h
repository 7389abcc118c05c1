#pragma once
// Tells when line audio has stayed below a level for a given time: the silence that ends a
// recorded message. Each block's mean power is compared with the threshold; one louder block
// starts the count again.
#include "platform/media/AudioFormat.h"

namespace calvora::media {

class SilenceDetector {
public:
    // Quieter than speech and than the loud hiss of a poor line, louder than an idle line.
    static constexpr double kDefaultThresholdDbfs = -45.0;

    explicit SilenceDetector(int silenceMs, double thresholdDbfs = kDefaultThresholdDbfs);

    // True once: for the block with which the silence reaches its length.
    bool process(const Sample* samples, int count);
    bool process(const AudioFrame& frame) { return process(frame.data(), int(frame.size())); }
    bool triggered() const { return m_triggered; }
    // Milliseconds of silence heard up to now.
    qint64 silentMs() const;
    void reset();

    // Mean power of the samples relative to a full-scale square wave, in dB (-inf for zeros).
    static double LevelDbfs(const Sample* samples, int count);

private:
    qint64 m_needSamples;
    double m_thresholdMeanSquare;
    qint64 m_silentSamples = 0;
    bool m_triggered = false;
};

} // namespace calvora::media
