#include "ui/common/SoundCard.h"

#include "platform/media/Resampler.h"
#include "ui/common/QtMediaLoader.h"

namespace calvora {

SoundCard::SoundCard(QObject* parent) : SoundCard(QtMediaLoader::program(), parent) {}

SoundCard::SoundCard(QtMediaLoader& loader, QObject* parent) : QObject(parent), m_loader(loader) {}

SoundCard::~SoundCard() = default;

bool SoundCard::play(const std::vector<int16_t>& samples, int sampleRate, QString* error) {
    stop();
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const qtmedia::Factories* module = m_loader.table();
    if (!module)
        return fail(m_loader.error());
    std::unique_ptr<qtmedia::AudioOutput> output = module->output();
    const int deviceRate = output->open(sampleRate);
    if (deviceRate <= 0)
        return fail(QStringLiteral("There is no sound device on this computer to play on."));
    const int play = ++m_play;
    output->onEnded([this, play] {
        QMetaObject::invokeMethod(
            this, [this, play] { end(play); }, Qt::QueuedConnection);
    });
    if (!output->start(media::Resample(media::ToFloat(samples), sampleRate, deviceRate)))
        return fail(QStringLiteral("The sound device %1 cannot play this sound.").arg(output->description()));
    m_output = std::move(output);
    m_rate = sampleRate;
    return true;
}

void SoundCard::pause() {
    if (m_output)
        m_output->pause();
}

void SoundCard::resume() {
    if (m_output)
        m_output->resume();
}

void SoundCard::stop() {
    if (m_output)
        m_output->stop();
}

qint64 SoundCard::playedSamples() const {
    return m_output ? m_output->playedMicroseconds() * m_rate / 1000000 : 0;
}

void SoundCard::end(int play) {
    if (!m_output || play != m_play)
        return;
    m_output.reset();
    emit finished();
}

} // namespace calvora
