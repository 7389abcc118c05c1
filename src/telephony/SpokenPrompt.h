#pragma once
// A text-to-speech prompt played while it is spoken: the lead-in silence every prompt starts with,
// then the engine's samples, converted to line audio a frame's worth at a time as the line plays
// them (the engine runs far ahead, and converting all it has made at once would hold up the line).
// The whole of what was spoken, as line audio without the lead-in, is handed on once it has all
// been converted (or, for a prompt stopped early, as far as the engine had got).
#include "platform/media/Resampler.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/tapi/MediaPorts.h"

#include <functional>
#include <memory>
#include <vector>

namespace calvora {

class SpokenPromptSource : public tapi::FrameSource {
public:
    using Spoken = std::function<void(const std::vector<float>& lineAudio)>;
    SpokenPromptSource(std::shared_ptr<speech::SpeechStream> stream, int nativeRate, int leadInSamples,
                       Spoken spoken = {});
    // A prompt stopped early stops the engine too.
    ~SpokenPromptSource() override;
    bool readFrame(tapi::Frame& frame) override;

private:
    // Converts up to `count` of the engine's samples not yet converted; the last of the utterance
    // also empties the converter and hands the whole on.
    void convert(size_t count);

    std::shared_ptr<speech::SpeechStream> m_stream;
    media::StreamResampler m_resampler;
    size_t m_block;              // the engine's samples of one frame
    std::vector<float> m_native; // the engine's samples not yet converted, from m_nativePos
    size_t m_nativePos = 0;
    bool m_engineDone = false; // every sample the engine made is in m_native
    std::vector<float> m_line; // line-rate samples not yet played, from m_pos
    size_t m_pos = 0;
    bool m_spoken = false;
    Spoken m_whenSpoken;
    std::vector<float> m_rendered; // all line-rate samples of the speech so far
};

// Seconds a spoken text can take at its rate at the most: the bound of the prompt's playback.
int SpokenSecondsBound(const QString& text, int rate);

} // namespace calvora
