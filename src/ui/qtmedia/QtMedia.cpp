/*
 * Qt Multimedia versions of the AudioOutput, AudioInput, Camera and RingSound interfaces, made by
 * the factory table that calvora_qtmedia_factories exports. Sound crosses the interfaces as mono
 * float samples between −1 and 1. ChosenDevice fixes the default device and its format in open(),
 * and ToDeviceBytes and FromDeviceBytes convert between those samples and the device's bytes.
 * start() fails until open() has found a device. Playback reads from an in-memory QBuffer, and
 * capture hands over whatever bytes arrived at each take().
 */
#include "ui/qtmedia/QtMedia.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>

namespace calvora::qtmedia {

namespace {

// A device and the format it works in: 16-bit mono at the rate asked for when the device takes
// it, else the device's own format.
struct ChosenDevice {
    QAudioDevice device;
    QAudioFormat format;

    // The rate chosen; 0 when there is no device.
    int choose(const QAudioDevice& chosen, int rate) {
        device = chosen;
        if (device.isNull())
            return 0;
        QAudioFormat wanted;
        wanted.setSampleRate(rate);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        return format.sampleRate();
    }
};

// Mono samples as bytes of `format`, the same sound on every channel.
QByteArray ToDeviceBytes(const std::vector<float>& mono, const QAudioFormat& format) {
    const int channels = format.channelCount();
    // One value per sample per channel: 160 samples into stereo Int16 take 160 × 2 × 2 = 640
    // bytes.
    QByteArray bytes(qsizetype(mono.size()) * channels * format.bytesPerSample(), Qt::Uninitialized);
    char* out = bytes.data();
    for (float sample : mono) {
        // Clamping keeps the integer conversions below inside their type's range.
        const float v = std::clamp(sample, -1.0f, 1.0f);
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::Float:
                *reinterpret_cast<float*>(out) = v;
                break;
            case QAudioFormat::Int32:
                *reinterpret_cast<int32_t*>(out) = int32_t(v * 2147483647.0f);
                break;
            case QAudioFormat::UInt8:
                *reinterpret_cast<uint8_t*>(out) = uint8_t(128 + v * 127.0f);
                break;
            // Int16, and any other sample format, is written as 16-bit.
            default:
                *reinterpret_cast<int16_t*>(out) = int16_t(v * 32767.0f);
            }
            out += format.bytesPerSample();
        }
    }
    return bytes;
}

// Bytes of `format` as mono samples, the channels mixed.
std::vector<float> FromDeviceBytes(const QByteArray& bytes, const QAudioFormat& format) {
    const int frame = format.bytesPerFrame();
    std::vector<float> mono;
    // An unset format has no frame size and gives no samples.
    if (frame <= 0)
        return mono;
    mono.reserve(size_t(bytes.size() / frame));
    // Only whole frames are read; with 4-byte frames, 10 bytes give 2 samples and the last 2 bytes
    // are dropped.
    for (qsizetype at = 0; at + frame <= bytes.size(); at += frame) {
        float sum = 0;
        for (int c = 0; c < format.channelCount(); ++c)
            sum += format.normalizedSampleValue(bytes.constData() + at + c * format.bytesPerSample());
        // The channels are averaged, so a stereo frame of 0.5 and −0.5 gives 0.
        mono.push_back(sum / float(format.channelCount()));
    }
    return mono;
}

class QtAudioOutput : public AudioOutput {
public:
    ~QtAudioOutput() override {
        // stop() can report StoppedState through the handler connected in start(), so the callback
        // is cleared first and the owner is not called while this object is destroyed.
        m_ended = nullptr;
        stop();
    }
    int open(int rate) override {
        stop();
        return m_chosen.choose(QMediaDevices::defaultAudioOutput(), rate);
    }
    QString description() const override { return m_chosen.device.description(); }
    bool start(const std::vector<float>& samples) override {
        stop();
        if (m_chosen.device.isNull())
            return false;
        // QBuffer ignores setData while it is open, so it is closed before the new bytes go in.
        m_buffer.close();
        m_buffer.setData(ToDeviceBytes(samples, m_chosen.format));
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(m_chosen.device, m_chosen.format);
        // The sink is the context of the connection, so the handler goes with the sink. The
        // callback runs when the buffer drains (Idle) or playback is stopped.
        QObject::connect(m_sink.get(), &QAudioSink::stateChanged, m_sink.get(), [this](QAudio::State state) {
            if ((state == QAudio::IdleState || state == QAudio::StoppedState) && m_ended)
                m_ended();
        });
        m_sink->start(&m_buffer);
        if (m_sink->error() != QAudio::NoError) {
            // Disconnecting first keeps the reset from reporting an end for playback that never
            // began.
            m_sink->disconnect();
            m_sink.reset();
            return false;
        }
        return true;
    }
    void pause() override {
        if (m_sink)
            m_sink->suspend();
    }
    void resume() override {
        if (m_sink)
            m_sink->resume();
    }
    void stop() override {
        if (m_sink)
            m_sink->stop();
        m_sink.reset();
    }
    // Microseconds of sound the sink has processed since it started; 0 with no sink.
    qint64 playedMicroseconds() const override { return m_sink ? m_sink->processedUSecs() : 0; }
    bool finished() const override {
        // Idle alone can mean a pause in the supply, so the buffer must also be read to its end.
        return !m_sink || (m_buffer.atEnd() && m_sink->state() == QAudio::IdleState);
    }
    void onEnded(std::function<void()> ended) override { m_ended = std::move(ended); }

private:
    ChosenDevice m_chosen;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    std::function<void()> m_ended;
};

class QtAudioInput : public AudioInput {
public:
    ~QtAudioInput() override { stop(); }
    int open(int rate) override {
        stop();
        return m_chosen.choose(QMediaDevices::defaultAudioInput(), rate);
    }
    bool start() override {
        stop();
        if (m_chosen.device.isNull())
            return false;
        m_source = std::make_unique<QAudioSource>(m_chosen.device, m_chosen.format);
        // start() without a device hands back the QIODevice the source fills. It belongs to the
        // source, which is why stop() clears the pointer with it.
        m_io = m_source->start();
        if (!m_io) {
            m_source.reset();
            return false;
        }
        return true;
    }
    void stop() override {
        if (m_source)
            m_source->stop();
        m_source.reset();
        m_io = nullptr;
    }
    std::vector<float> take() override {
        // readAll drains everything captured since the last call.
        return m_io ? FromDeviceBytes(m_io->readAll(), m_chosen.format) : std::vector<float>();
    }

private:
    ChosenDevice m_chosen;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
};

class QtCamera : public Camera {
public:
    bool start(std::function<void(const QImage&)> frame) override {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (cameras.isEmpty())
            return false;
        // The first camera that the system lists is used.
        m_camera = std::make_unique<QCamera>(cameras.first());
        m_sink = std::make_unique<QVideoSink>();
        m_session = std::make_unique<QMediaCaptureSession>();
        m_session->setCamera(m_camera.get());
        m_session->setVideoSink(m_sink.get());
        QObject::connect(
            m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
            [frame = std::move(frame)](const QVideoFrame& picture) { frame(picture.toImage()); });
        m_camera->start();
        return true;
    }

private:
    // Made only where there is a camera; the session goes first, while the camera and the sink it
    // joins still exist.
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QMediaCaptureSession> m_session;
};

class QtRingSound : public RingSound {
public:
    // The ring repeats until stop().
    QtRingSound() { m_effect.setLoopCount(QSoundEffect::Infinite); }
    void play(const QString& waveFile) override {
        // Stopping first means a new file replaces the ring that is playing.
        m_effect.stop();
        m_effect.setSource(QUrl::fromLocalFile(waveFile));
        m_effect.play();
    }
    void stop() override { m_effect.stop(); }

private:
    QSoundEffect m_effect;
};

// Each factory makes a new, independent object on every call.
const Factories kFactories{[]() -> std::unique_ptr<AudioOutput> { return std::make_unique<QtAudioOutput>(); },
                           []() -> std::unique_ptr<AudioInput> { return std::make_unique<QtAudioInput>(); },
                           []() -> std::unique_ptr<Camera> { return std::make_unique<QtCamera>(); },
                           []() -> std::unique_ptr<RingSound> { return std::make_unique<QtRingSound>(); }};

} // namespace

} // namespace calvora::qtmedia

// C linkage and export give the function an unmangled name that can be looked up at run time. The
// table it points to is static and lives as long as the code that holds it.
extern "C" Q_DECL_EXPORT const calvora::qtmedia::Factories* calvora_qtmedia_factories() {
    return &calvora::qtmedia::kFactories;
}
