/*
 * Supplies the sound devices backed by Qt Multimedia. QtSoundDevices returns one static pair of
 * factories, each call of which makes a new QtOutput or QtInput. Output plays through SoundCard at
 * the 8000 Hz line rate. Input opens the loaded module's audio input, asking for the line rate,
 * and on each take resamples from whatever rate the device granted down to 8000 Hz.
 */
#include "ui/voicemail/SoundCard.h"

#include "platform/media/Resampler.h"
#include "ui/common/QtMediaLoader.h"
#include "ui/common/SoundCard.h"

namespace calvora {

namespace {

constexpr int kLineRate = 8000;

class QtOutput : public SoundOutput {
public:
    bool start(std::vector<int16_t> samples) override {
        // Remembered so playedSamples never reports more than was handed over.
        m_samples = qint64(samples.size());
        return m_card.play(samples, kLineRate, &m_error);
    }
    void pause() override { m_card.pause(); }
    void resume() override { m_card.resume(); }
    void stop() override { m_card.stop(); }
    // The card's count is capped at the length given to start().
    qint64 playedSamples() const override { return std::min(m_card.playedSamples(), m_samples); }
    bool finished() const override { return !m_card.playing(); }
    QString error() const override { return m_error; }

private:
    SoundCard m_card;
    qint64 m_samples = 0;
    QString m_error;
};

class QtInput : public SoundInput {
public:
    // Stops any earlier recording first, so a second start begins clean.
    bool start() override {
        stop();
        const qtmedia::Factories* module = QtMediaLoader::program().table();
        if (!module)
            return fail(QtMediaLoader::program().error());
        m_input = module->input();
        // open returns the rate actually granted; zero or less means there is no input device.
        m_rate = m_input->open(kLineRate);
        if (m_rate <= 0)
            return fail(QStringLiteral("No sound input device was found: nothing can be recorded here."));
        if (!m_input->start())
            return fail(QStringLiteral("The sound card could not record."));
        return true;
    }
    void stop() override {
        if (m_input)
            m_input->stop();
        m_input.reset();
    }
    std::vector<int16_t> take() override {
        if (!m_input)
            return {};
        // A device opened at 48000 Hz gives about six input samples for each output sample here.
        // After stop or a failed start this returns nothing.
        return media::ToInt16(media::Resample(m_input->take(), m_rate, kLineRate));
    }
    QString error() const override { return m_error; }

private:
    // Resetting the input makes take() return empty until a later successful start.
    bool fail(const QString& why) {
        m_error = why;
        m_input.reset();
        return false;
    }

    std::unique_ptr<qtmedia::AudioInput> m_input;
    int m_rate = 0;
    QString m_error;
};

} // namespace

// One static object for every caller; only the factories inside it create devices.
const SoundDevices& QtSoundDevices() {
    static const SoundDevices devices{[] { return std::make_unique<QtOutput>(); },
                                      [] { return std::make_unique<QtInput>(); }};
    return devices;
}

} // namespace calvora
