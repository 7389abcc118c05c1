#pragma once
// The face of the Qt Multimedia module (libcalvora-qtmedia.so), which the program opens when the
// sound card or the camera is first used, so that Qt Multimedia and the sound server libraries it
// pulls in are not loaded at every start. Plain classes only: the program does not export its
// symbols to a module it opens, so nothing here may rest on code of the program.
#include <QImage>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace calvora::qtmedia {

// The default output device, playing mono samples (-1 to 1).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Chooses the device's format for mono sound at `rate`: that rate when the device takes it,
    // else the device's own. Returns the rate the samples must have; 0 when there is no device.
    virtual int open(int rate) = 0;
    // The name the device gives itself.
    virtual QString description() const = 0;
    // Starts playing samples at the rate open() returned; false when the device refuses.
    virtual bool start(const std::vector<float>& samples) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual qint64 playedMicroseconds() const = 0;
    // All was played, or nothing plays.
    virtual bool finished() const = 0;
    // Called each time the play comes to its end or is stopped.
    virtual void onEnded(std::function<void()> ended) = 0;
};

// The default input device, recording mono samples (-1 to 1).
class AudioInput {
public:
    virtual ~AudioInput() = default;
    // As AudioOutput::open().
    virtual int open(int rate) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    // The samples recorded since the last call, at the rate open() returned.
    virtual std::vector<float> take() = 0;
};

// The first camera.
class Camera {
public:
    virtual ~Camera() = default;
    // Starts the camera, handing each picture to `frame`; false when the computer has none.
    virtual bool start(std::function<void(const QImage&)> frame) = 0;
};

// A wave file played over and over on the default output, as a telephone rings.
class RingSound {
public:
    virtual ~RingSound() = default;
    virtual void play(const QString& waveFile) = 0;
    virtual void stop() = 0;
};

struct Factories {
    std::unique_ptr<AudioOutput> (*output)();
    std::unique_ptr<AudioInput> (*input)();
    std::unique_ptr<Camera> (*camera)();
    std::unique_ptr<RingSound> (*ring)();
};

} // namespace calvora::qtmedia

// The module's one entry, looked up by this name.
#define CALVORA_QTMEDIA_ENTRY "calvora_qtmedia_factories"
extern "C" const calvora::qtmedia::Factories* calvora_qtmedia_factories();
