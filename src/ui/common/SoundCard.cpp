#include "ui/common/SoundCard.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace calvora {

SoundCard::SoundCard(QObject* parent) : QObject(parent) {}

SoundCard::~SoundCard() {
    if (m_sink)
        m_sink->stop();
}

bool SoundCard::play(const std::vector<int16_t>& samples, int sampleRate, QString* error) {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        if (error)
            *error = QStringLiteral("There is no sound device on this computer to play on.");
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        if (error)
            *error = QStringLiteral("The sound device %1 cannot play this sound.").arg(device.description());
        return false;
    }
    m_buffer.close();
    m_buffer.setData(reinterpret_cast<const char*>(samples.data()),
                     qsizetype(samples.size() * sizeof(int16_t)));
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(device, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            QMetaObject::invokeMethod(this, &SoundCard::end, Qt::QueuedConnection);
    });
    m_sink->start(&m_buffer);
    return true;
}

void SoundCard::stop() {
    if (m_sink)
        m_sink->stop();
}

void SoundCard::end() {
    if (!m_sink)
        return;
    m_sink->stop();
    m_sink->disconnect(this);
    m_sink.release()->deleteLater();
    emit finished();
}

} // namespace calvora
