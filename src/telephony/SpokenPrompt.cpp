#include "telephony/SpokenPrompt.h"

#include <algorithm>
#include <cmath>

namespace calvora {

namespace {

// The engine runs far ahead of the line; a frame waits for it only while it starts, or where the
// clock of the line runs faster than the wall clock.
constexpr int kWaitMs = 2000;

} // namespace

SpokenPromptSource::SpokenPromptSource(std::shared_ptr<speech::SpeechStream> stream, int nativeRate,
                                       int leadInSamples)
    : m_stream(std::move(stream)), m_resampler(nativeRate, media::kLineSampleRate),
      m_line(size_t(std::max(0, leadInSamples)), 0.0f) {}

SpokenPromptSource::~SpokenPromptSource() {
    m_stream->cancel();
}

bool SpokenPromptSource::readFrame(tapi::Frame& frame) {
    while (m_line.size() - m_pos < frame.size() && !m_spoken) {
        std::vector<float> made;
        m_spoken = !m_stream->take(made, kWaitMs);
        m_resampler.convert(made, m_spoken, m_line);
    }
    frame.fill(0);
    if (m_pos >= m_line.size())
        return false;
    const size_t count = std::min(frame.size(), m_line.size() - m_pos);
    for (size_t i = 0; i < count; ++i)
        frame[i] =
            media::Sample(std::clamp(std::lround(double(m_line[m_pos + i]) * 32768.0), -32768L, 32767L));
    m_pos += count;
    // What has been played goes, so a long prompt does not grow the buffer.
    if (m_pos >= 8 * frame.size()) {
        m_line.erase(m_line.begin(), m_line.begin() + std::ptrdiff_t(m_pos));
        m_pos = 0;
    }
    return true;
}

int SpokenSecondsBound(const QString& text, int rate) {
    // At least two characters make a spoken word (digits are words of their own), and markup
    // may add pauses: room for both.
    const double wordsPerSecond = speech::SpeechEngine::WordsPerMinute(rate) / 60.0;
    return 5 + int(std::ceil(double(text.size()) / 2.0 / wordsPerSecond));
}

} // namespace calvora
