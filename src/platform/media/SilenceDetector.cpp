/*
 * Counts consecutive quiet samples. process compares each block's mean square with a threshold
 * converted from dBFS and fires once when the count reaches the silence length, and stays fired
 * until reset(). LevelDbfs reports the same measure in decibels.
 */
#include "platform/media/SilenceDetector.h"

#include <cmath>
#include <limits>

namespace calvora::media {

namespace {
constexpr double kFullScale = 32768.0;

double meanSquare(const Sample* samples, int count) {
    if (count <= 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return sum / count;
}
} // namespace

// At -45 dBFS the threshold is 32768² × 10^-4.5, about 33954, which is an RMS near 184; 2000 ms of
// silence needs 16000 samples at 8 kHz.
SilenceDetector::SilenceDetector(int silenceMs, double thresholdDbfs)
    : m_needSamples(qint64(silenceMs) * kLineSampleRate / 1000),
      m_thresholdMeanSquare(kFullScale * kFullScale * std::pow(10.0, thresholdDbfs / 10.0)) {}

bool SilenceDetector::process(const Sample* samples, int count) {
    if (meanSquare(samples, count) >= m_thresholdMeanSquare) {
        m_silentSamples = 0;
        return false;
    }
    m_silentSamples += count;
    if (m_triggered || m_silentSamples < m_needSamples)
        return false;
    m_triggered = true;
    return true;
}

qint64 SilenceDetector::silentMs() const {
    return m_silentSamples * 1000 / kLineSampleRate;
}

void SilenceDetector::reset() {
    m_silentSamples = 0;
    m_triggered = false;
}

double SilenceDetector::LevelDbfs(const Sample* samples, int count) {
    const double ms = meanSquare(samples, count);
    if (ms <= 0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(ms / (kFullScale * kFullScale));
}

} // namespace calvora::media
