#pragma once
// Sound devices for the tests: an output that plays in virtual time and keeps what it was given,
// an input that delivers a wave as if it were spoken into the microphone, and devices that are
// missing altogether.
#include "base/Timer.h"
#include "platform/media/WaveFile.h"
#include "ui/common/SoundCard.h"

namespace calvora::test {

struct SoundLog {
    std::vector<int16_t> played;
    int outputs = 0;
};

class VirtualOutput : public SoundOutput {
public:
    explicit VirtualOutput(SoundLog& log) : m_log(log) {}
    bool start(std::vector<int16_t> samples) override {
        m_samples = std::move(samples);
        m_log.played.insert(m_log.played.end(), m_samples.begin(), m_samples.end());
        ++m_log.outputs;
        m_started = Clock::nowMs();
        return true;
    }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    qint64 playedSamples() const override {
        return std::min<qint64>((Clock::nowMs() - m_started) * 8, qint64(m_samples.size()));
    }
    bool finished() const override { return playedSamples() >= qint64(m_samples.size()); }
    QString error() const override { return {}; }

private:
    SoundLog& m_log;
    std::vector<int16_t> m_samples;
    qint64 m_started = 0;
};

// Speaks the wave into the "microphone" at the pace of the clock, then silence.
class WaveInput : public SoundInput {
public:
    explicit WaveInput(const QString& wave) { media::ReadLineAudio(wave, m_samples); }
    bool start() override {
        m_started = Clock::nowMs();
        m_taken = 0;
        return true;
    }
    void stop() override {}
    std::vector<int16_t> take() override {
        const qint64 due = (Clock::nowMs() - m_started) * 8;
        std::vector<int16_t> out;
        for (; m_taken < due; ++m_taken)
            out.push_back(m_taken < qint64(m_samples.size()) ? m_samples[size_t(m_taken)] : 0);
        return out;
    }
    QString error() const override { return {}; }

private:
    std::vector<int16_t> m_samples;
    qint64 m_started = 0;
    qint64 m_taken = 0;
};

class MissingOutput : public SoundOutput {
public:
    explicit MissingOutput(QString why = QStringLiteral("No sound output device was found."))
        : m_why(std::move(why)) {}
    bool start(std::vector<int16_t>) override { return false; }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    qint64 playedSamples() const override { return 0; }
    bool finished() const override { return true; }
    QString error() const override { return m_why; }

private:
    QString m_why;
};

class MissingInput : public SoundInput {
public:
    explicit MissingInput(QString why = QStringLiteral("No sound input device was found."))
        : m_why(std::move(why)) {}
    bool start() override { return false; }
    void stop() override {}
    std::vector<int16_t> take() override { return {}; }
    QString error() const override { return m_why; }

private:
    QString m_why;
};

} // namespace calvora::test
