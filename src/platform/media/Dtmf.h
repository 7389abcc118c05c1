#pragma once
// Touch-tone digits as audio: detection of digits in line audio (with the start and length of
// each key press) and generation of digit audio.
#include "platform/media/AudioFormat.h"

#include <QString>
#include <functional>
#include <memory>

namespace calvora::media {

struct DtmfEvent {
    enum class Kind { DigitOn, DigitOff };
    Kind kind = Kind::DigitOn;
    char digit = 0;
    // Audio time since the detector started (or was reset), at the end of the block in which the
    // change was seen.
    qint64 atMs = 0;
    // For DigitOff: how long the key was heard.
    qint64 durationMs = 0;
};

class DtmfDetector {
public:
    DtmfDetector();
    ~DtmfDetector();
    DtmfDetector(const DtmfDetector&) = delete;
    DtmfDetector& operator=(const DtmfDetector&) = delete;

    // Called for every key press and release, from inside process().
    void setListener(std::function<void(const DtmfEvent&)> listener);
    void process(const Sample* samples, int count);
    void process(const AudioFrame& frame) { process(frame.data(), int(frame.size())); }
    // Keys detected since the last call, in order.
    QString takeDigits();
    void reset();
    qint64 elapsedMs() const;
    // Why no keys are heard (the tone library cannot be used); "" while they are.
    QString error() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

class DtmfGenerator {
public:
    // Tone and gap of each generated key, in milliseconds.
    explicit DtmfGenerator(int onMs = 100, int offMs = 100);
    ~DtmfGenerator();
    DtmfGenerator(const DtmfGenerator&) = delete;
    DtmfGenerator& operator=(const DtmfGenerator&) = delete;

    static bool isDtmfDigit(QChar c);
    void setTiming(int onMs, int offMs);
    // Queues the keys 0-9, *, #, A-D; returns false (queueing nothing) when the text holds any
    // other character or more keys than the generator can hold.
    bool queue(const QString& digits);
    // Writes the next frame of digit audio (silence when nothing is queued); returns whether any
    // digit audio was written. busy() turns false once the last queued key and its gap are out.
    bool fill(AudioFrame& frame);
    bool busy() const;
    // Drops the keys still queued.
    void cancel();

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Call tones of fax machines, detected in line audio.
enum class LineTone {
    FaxCalling, // CNG: 1100 Hz, 0.5 s on, 3 s off
    FaxAnswer,  // CED: 2100 Hz, 2.6 to 4 s
};

class ToneDetector {
public:
    explicit ToneDetector(LineTone tone);
    ~ToneDetector();
    ToneDetector(const ToneDetector&) = delete;
    ToneDetector& operator=(const ToneDetector&) = delete;

    // Called once when the tone has been recognised, with the audio time in milliseconds.
    void setListener(std::function<void(LineTone, qint64 atMs)> listener);
    void process(const Sample* samples, int count);
    void process(const AudioFrame& frame) { process(frame.data(), int(frame.size())); }
    bool detected() const;
    LineTone tone() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace calvora::media
