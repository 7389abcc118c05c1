#pragma once
// The computer's own sound card: plays line audio (8 kHz, 16-bit, mono) on the default output and
// records it from the default input, through the Qt Multimedia module loaded on first use. Without
// a device, or without Qt Multimedia, a play or a recording is refused with a reason the caller
// shows; nothing else breaks. Windows that play and record take their devices as SoundDevices, so
// that tests hand them devices of their own.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace calvora {

template <class Face> class ModuleLoader;
struct QtMediaFace;
using QtMediaLoader = ModuleLoader<QtMediaFace>;
namespace qtmedia {
class AudioInput;
class AudioOutput;
} // namespace qtmedia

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
    // The samples recorded since the last call, as line audio. Nothing, with error(), once they
    // could not be converted to it: the recording has then ended.
    virtual std::vector<int16_t> take() = 0;
    virtual QString error() const = 0;
};

struct SoundDevices {
    std::function<std::unique_ptr<SoundOutput>()> output;
    std::function<std::unique_ptr<SoundInput>()> input;
};

class SoundCard : public QObject, public SoundOutput, public SoundInput {
    Q_OBJECT
public:
    // Plays and records through the Qt Multimedia module beside the program.
    explicit SoundCard(QObject* parent = nullptr);
    SoundCard(QtMediaLoader& loader, QObject* parent = nullptr);
    ~SoundCard() override;

    // Starts playing; false (with error()) when there is no output device or it cannot play.
    bool start(std::vector<int16_t> samples) override;
    void pause() override;
    void resume() override;
    // Stops what plays (ended() follows) and what records.
    void stop() override;
    qint64 playedSamples() const override;
    bool finished() const override { return m_output == nullptr; }

    // Starts recording; false (with error()) when there is no input device or it cannot record.
    bool start() override;
    std::vector<int16_t> take() override;

    QString error() const override { return m_error; }

signals:
    // A play came to its end or was stopped.
    void ended();

private:
    void end(int play);
    void stopPlaying();
    void stopRecording();
    bool fail(const QString& why);

    QtMediaLoader& m_loader;
    std::unique_ptr<qtmedia::AudioOutput> m_output;
    std::unique_ptr<qtmedia::AudioInput> m_input;
    // The device's rate of what records.
    int m_inputRate = 0;
    qint64 m_samples = 0;
    // Counts the plays, so that the end of a play stopped for the next one does not end that one.
    int m_play = 0;
    QString m_error;
};

// The sound card through the Qt Multimedia module beside the program: a card for each play or
// recording.
const SoundDevices& QtSoundDevices();

} // namespace calvora
