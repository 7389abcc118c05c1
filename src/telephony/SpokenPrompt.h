#pragma once
// A text-to-speech prompt played while it is spoken: the lead-in silence every prompt starts with,
// then the engine's samples, converted to line audio, as they are made.
#include "platform/media/Resampler.h"
#include "platform/speech/SpeechEngine.h"
#include "platform/tapi/MediaPorts.h"

#include <memory>
#include <vector>

namespace calvora {

class SpokenPromptSource : public tapi::FrameSource {
public:
    SpokenPromptSource(std::shared_ptr<speech::SpeechStream> stream, int nativeRate, int leadInSamples);
    // A prompt stopped early stops the engine too.
    ~SpokenPromptSource() override;
    bool readFrame(tapi::Frame& frame) override;

private:
    std::shared_ptr<speech::SpeechStream> m_stream;
    media::StreamResampler m_resampler;
    std::vector<float> m_line; // line-rate samples not yet played, from m_pos
    size_t m_pos = 0;
    bool m_spoken = false;
};

// Seconds a spoken text can take at its rate at the most: the bound of the prompt's playback.
int SpokenSecondsBound(const QString& text, int rate);

} // namespace calvora
