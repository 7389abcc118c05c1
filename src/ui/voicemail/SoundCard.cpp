#include "ui/voicemail/SoundCard.h"

#include "platform/media/Resampler.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>

namespace calvora {

namespace {

constexpr int kLineRate = 8000;
const QString kNoOutput = QStringLiteral("No sound output device was found: messages cannot be played here.");
const QString kNoInput = QStringLiteral("No sound input device was found: nothing can be recorded here.");

// The line format when the device takes it, else the device's own.
QAudioFormat formatFor(const QAudioDevice& device) {
    QAudioFormat line;
    line.setSampleRate(kLineRate);
    line.setChannelCount(1);
    line.setSampleFormat(QAudioFormat::Int16);
    return device.isFormatSupported(line) ? line : device.preferredFormat();
}

// Line audio as bytes of `format` (rate, channels, sample type).
QByteArray toDeviceBytes(const std::vector<int16_t>& samples, const QAudioFormat& format) {
    const std::vector<float> mono = media::Resample(media::ToFloat(samples), kLineRate, format.sampleRate());
    const int channels = format.channelCount();
    QByteArray bytes(qsizetype(mono.size()) * channels * format.bytesPerSample(), Qt::Uninitialized);
    char* out = bytes.data();
    for (float v : mono)
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::Float:
                *reinterpret_cast<float*>(out) = v;
                break;
            case QAudioFormat::Int32:
                *reinterpret_cast<int32_t*>(out) = int32_t(std::clamp(v, -1.0f, 1.0f) * 2147483647.0f);
                break;
            case QAudioFormat::UInt8:
                *reinterpret_cast<uint8_t*>(out) = uint8_t(128 + std::clamp(v, -1.0f, 1.0f) * 127.0f);
                break;
            default:
                *reinterpret_cast<int16_t*>(out) = int16_t(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
            }
            out += format.bytesPerSample();
        }
    return bytes;
}

std::vector<float> fromDeviceBytes(const QByteArray& bytes, const QAudioFormat& format) {
    const int frame = format.bytesPerFrame();
    std::vector<float> mono;
    if (frame <= 0)
        return mono;
    mono.reserve(size_t(bytes.size() / frame));
    for (qsizetype at = 0; at + frame <= bytes.size(); at += frame) {
        float sum = 0;
        for (int c = 0; c < format.channelCount(); ++c)
            sum += format.normalizedSampleValue(bytes.constData() + at + c * format.bytesPerSample());
        mono.push_back(sum / float(format.channelCount()));
    }
    return mono;
}

class QtOutput : public SoundOutput {
public:
    bool start(std::vector<int16_t> samples) override {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            m_error = kNoOutput;
            return false;
        }
        m_format = formatFor(device);
        m_buffer.close();
        m_buffer.setData(toDeviceBytes(samples, m_format));
        m_buffer.open(QIODevice::ReadOnly);
        m_sink = std::make_unique<QAudioSink>(device, m_format);
        m_sink->start(&m_buffer);
        if (m_sink->error() != QAudio::NoError) {
            m_error = QStringLiteral("The sound card could not play the message.");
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
    qint64 playedSamples() const override {
        return m_sink ? m_sink->processedUSecs() * kLineRate / 1000000 : 0;
    }
    bool finished() const override {
        return !m_sink || (m_buffer.atEnd() && m_sink->state() == QAudio::IdleState);
    }
    QString error() const override { return m_error; }

private:
    QAudioFormat m_format;
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
    QString m_error;
};

class QtInput : public SoundInput {
public:
    bool start() override {
        stop();
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull()) {
            m_error = kNoInput;
            return false;
        }
        m_format = formatFor(device);
        m_source = std::make_unique<QAudioSource>(device, m_format);
        m_io = m_source->start();
        if (!m_io) {
            m_error = QStringLiteral("The sound card could not record.");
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
    std::vector<int16_t> take() override {
        if (!m_io)
            return {};
        const std::vector<float> mono = fromDeviceBytes(m_io->readAll(), m_format);
        return media::ToInt16(media::Resample(mono, m_format.sampleRate(), kLineRate));
    }
    QString error() const override { return m_error; }

private:
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
    QString m_error;
};

} // namespace

const SoundDevices& QtSoundDevices() {
    static const SoundDevices devices{[] { return std::make_unique<QtOutput>(); },
                                      [] { return std::make_unique<QtInput>(); }};
    return devices;
}

} // namespace calvora
