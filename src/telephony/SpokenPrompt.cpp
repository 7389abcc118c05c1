#include "telephony/SpokenPrompt.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace calvora {

namespace {

// The engine runs far ahead of the line; a frame waits for it only while it starts, or where the
// clock of the line runs faster than the wall clock.
constexpr int kWaitMs = 2000;

} // namespace

SpokenPromptSource::SpokenPromptSource(std::shared_ptr<speech::SpeechStream> stream, int nativeRate,
                                       int leadInSamples, Spoken spoken)
    : m_stream(std::move(stream)), m_resampler(nativeRate, media::kLineSampleRate),
      m_block(size_t(std::max(1, nativeRate / media::kFramesPerSecond))),
      m_line(size_t(std::max(0, leadInSamples)), 0.0f), m_whenSpoken(std::move(spoken)) {}

SpokenPromptSource::~SpokenPromptSource() {
    // Stopped early: what the engine has made so far is converted and kept, without waiting for
    // more.
    if (!m_spoken) {
        const bool ended = m_stream->ended();
        m_stream->take(m_native, 0);
        m_engineDone = ended;
        convert(m_native.size() - m_nativePos);
    }
    m_stream->cancel();
    if (m_whenSpoken)
        m_whenSpoken(m_rendered);
}

void SpokenPromptSource::convert(size_t count) {
    const std::span<const float> block(m_native.data() + m_nativePos,
                                       std::min(count, m_native.size() - m_nativePos));
    m_nativePos += block.size();
    const bool last = m_engineDone && m_nativePos == m_native.size();
    const size_t before = m_line.size();
    m_resampler.convert(block, last, m_line);
    if (m_whenSpoken)
        m_rendered.insert(m_rendered.end(), m_line.begin() + std::ptrdiff_t(before), m_line.end());
    m_spoken = last;
    if (last && m_whenSpoken)
        std::exchange(m_whenSpoken, {})(m_rendered);
}

bool SpokenPromptSource::readFrame(tapi::Frame& frame) {
    while (m_line.size() - m_pos < frame.size() && !m_spoken) {
        if (m_nativePos == m_native.size()) {
            m_native.clear();
            m_nativePos = 0;
            m_engineDone = !m_stream->take(m_native, kWaitMs);
        }
        convert(m_block);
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
