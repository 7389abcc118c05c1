#pragma once
// The local sound card: an output that plays line audio (8 kHz, 16-bit, mono) and an input that
// records it from the microphone. The default devices go through Qt Multimedia, loaded on first
// use; without an audio device or without Qt Multimedia they fail to start and say why, and
// nothing else is affected.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace calvora {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing the samples; false with error() when there is no device.
    virtual bool start(std::vector<int16_t> samples) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // Samples played since start().
    virtual qint64 playedSamples() const = 0;
    virtual bool finished() const = 0;
    virtual QString error() const = 0;
};

class SoundInput {
public:
    virtual ~SoundInput() = default;
    // Starts recording; false with error() when there is no device.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The samples recorded since the last call, as line audio.
    virtual std::vector<int16_t> take() = 0;
    virtual QString error() const = 0;
};

struct SoundDevices {
    std::function<std::unique_ptr<SoundOutput>()> output;
    std::function<std::unique_ptr<SoundInput>()> input;
};

// The sound card through the Qt Multimedia module beside the program.
const SoundDevices& QtSoundDevices();

} // namespace calvora
