#pragma once
// The narrow media interface of the simulated lines. Line audio runs in frames of 20 ms, 8 kHz,
// 16-bit mono; the exchange pumps one frame each way per connected call every 20 ms. The wave,
// recording and DSP blocks plug in through a MediaEngine (the line media engine by default).
#include "platform/media/AudioFormat.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace calvora::tapi {

using media::kFrameMs;
using Frame = media::AudioFrame;

// Produces audio: a play list, a wave played by the far end.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Fills `frame` (zero-padded at the end); false once nothing is left.
    virtual bool readFrame(Frame& frame) = 0;
};

// Consumes audio: a recording file, a recognizer feed.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void writeFrame(const Frame& frame) = 0;
    // Completes the file; false when it could not be written.
    virtual bool close() = 0;
};

// Detects DTMF keys in received audio.
class DigitDetector {
public:
    virtual ~DigitDetector() = default;
    // Returns the keys whose tone ended or began in this frame ("" for none).
    virtual QString process(const Frame& frame) = 0;
};

// Generates DTMF keys as audio, key after key.
class DigitGenerator {
public:
    virtual ~DigitGenerator() = default;
    // Queues keys ("0"-"9", "*", "#", "A"-"D"); other characters are skipped.
    virtual void queue(const QString& digits) = 0;
    // Adds the next 20 ms of tones to `frame`; false when nothing was pending.
    virtual bool mix(Frame& frame) = 0;
    virtual bool busy() const = 0;
    virtual void cancel() = 0;
};

// Detects a tone or, with no frequency, silence that lasts `durationMs`.
class ToneDetector {
public:
    virtual ~ToneDetector() = default;
    // True once per detection, at the frame that completes the duration.
    virtual bool process(const Frame& frame) = 0;
};

// A modem that takes over a call's audio in both directions (the fax engine on a pass-through
// call). While one is attached, it alone speaks on the call and hears the other side.
class ModemPort {
public:
    virtual ~ModemPort() = default;
    // Fills the next 20 ms that the modem sends.
    virtual void transmitFrame(Frame& frame) = 0;
    // The next 20 ms that the other side sent.
    virtual void receiveFrame(const Frame& frame) = 0;
    // The call under the modem ended; no more frames come.
    virtual void callEnded() = 0;
};

class MediaEngine {
public:
    virtual ~MediaEngine() = default;
    // A play list: the files one after another, converted to line audio. Null with `error` set
    // when a file cannot be read.
    virtual std::unique_ptr<FrameSource> openPlayList(const QStringList& files, QString* error) = 0;
    // A recording into `path` (wave, or PCM AVI when the name ends in "avi").
    virtual std::unique_ptr<FrameSink> openRecording(const QString& path, QString* error) = 0;
    // Null, with the reason in `error`, when keys cannot be heard.
    virtual std::unique_ptr<DigitDetector> createDigitDetector(QString* error) = 0;
    virtual std::unique_ptr<DigitGenerator> createDigitGenerator() = 0;
    // frequencyHz 0 detects silence.
    virtual std::unique_ptr<ToneDetector> createToneDetector(int frequencyHz, int durationMs) = 0;
};

// The engine the simulated lines use: the one installed (not owned), else the line media engine.
MediaEngine* InstalledMediaEngine();
void InstallMediaEngine(MediaEngine* engine);

} // namespace calvora::tapi
