/*
 * Plays and records line audio through the Qt Multimedia factories, converting between the line's
 * rate and the device's rate with the resampler. Each start asks the loader for the factories,
 * opens a fresh device and records any refusal in m_error through fail. A play's end comes from
 * the output's callback and is queued back to this object. It is ignored unless it belongs to the
 * current play.
 */
#include "ui/common/SoundCard.h"

#include "platform/media/AudioFormat.h"
#include "platform/media/Resampler.h"
#include "ui/common/QtMediaLoader.h"

namespace calvora {

// Uses the one program-wide loader of the module.
SoundCard::SoundCard(QObject* parent) : SoundCard(QtMediaLoader::program(), parent) {}

SoundCard::SoundCard(QtMediaLoader& loader, QObject* parent) : QObject(parent), m_loader(loader) {}

SoundCard::~SoundCard() = default;

bool SoundCard::fail(const QString& why) {
    m_error = why;
    return false;
}

bool SoundCard::start(std::vector<int16_t> samples) {
    stopPlaying();
    const qtmedia::Factories* module = m_loader.table();
    if (!module)
        return fail(m_loader.error());
    std::unique_ptr<qtmedia::AudioOutput> output = module->output();
    // open returns the rate the device plays at, or zero or less when there is no device.
    const int deviceRate = output->open(media::kLineSampleRate);
    if (deviceRate <= 0)
        return fail(QStringLiteral("There is no sound device on this computer to play on."));
    // The play's number is captured so that a late end of an earlier output is dropped by end().
    const int play = ++m_play;
    output->onEnded([this, play] {
        // Queued, so end() runs from this object's event loop rather than inside the output's own
        // callback.
        QMetaObject::invokeMethod(
            this, [this, play] { end(play); }, Qt::QueuedConnection);
    });
    // A sound that cannot be brought to the device's rate is refused with the reason, never played
    // as silence.
    QString why;
    const std::vector<float> played =
        media::Resample(media::ToFloat(samples), media::kLineSampleRate, deviceRate, &why);
    if (!why.isEmpty())
        return fail(why);
    if (!output->start(played))
        return fail(QStringLiteral("The sound device %1 cannot play this sound.").arg(output->description()));
    // m_output is replaced only once the device has started.
    m_output = std::move(output);
    m_samples = qint64(samples.size());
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
    stopPlaying();
    stopRecording();
}

void SoundCard::stopPlaying() {
    if (m_output)
        m_output->stop();
}

qint64 SoundCard::playedSamples() const {
    // Microseconds to line samples: at 8 kHz, 250000 µs gives 2000. The result is capped at the
    // count handed to start.
    return m_output ? std::min(m_output->playedMicroseconds() * media::kLineSampleRate / 1000000, m_samples)
                    : 0;
}

void SoundCard::end(int play) {
    // Ends only the current play, and only once: a second end finds m_output empty.
    if (!m_output || play != m_play)
        return;
    m_output.reset();
    emit ended();
}

bool SoundCard::start() {
    stopRecording();
    const qtmedia::Factories* module = m_loader.table();
    if (!module)
        return fail(m_loader.error());
    m_input = module->input();
    // The device's own rate, kept so that take() can bring each chunk to the line's rate.
    m_inputRate = m_input->open(media::kLineSampleRate);
    if (m_inputRate <= 0) {
        m_input.reset();
        return fail(QStringLiteral("No sound input device was found: nothing can be recorded here."));
    }
    // What the device records is brought to the line's rate as it comes: a recording that could not
    // be is refused before it starts, not kept empty.
    if (m_inputRate != media::kLineSampleRate)
        if (const QString why = media::ResamplingLibraryError(); !why.isEmpty()) {
            m_input.reset();
            return fail(why);
        }
    if (!m_input->start()) {
        m_input.reset();
        return fail(QStringLiteral("The sound card could not record."));
    }
    return true;
}

void SoundCard::stopRecording() {
    if (m_input)
        m_input->stop();
    // Dropped, so that take() returns nothing once recording stops.
    m_input.reset();
}

std::vector<int16_t> SoundCard::take() {
    if (!m_input)
        return {};
    QString why;
    const std::vector<float> line =
        media::Resample(m_input->take(), m_inputRate, media::kLineSampleRate, &why);
    if (!why.isEmpty()) {
        // The recording ends here: what it took from now on could not be kept.
        stopRecording();
        fail(why);
        return {};
    }
    return media::ToInt16(line);
}

const SoundDevices& QtSoundDevices() {
    // Each call of output or input makes a new card with the program-wide loader.
    static const SoundDevices devices{[] { return std::make_unique<SoundCard>(); },
                                      [] { return std::make_unique<SoundCard>(); }};
    return devices;
}

} // namespace calvora
