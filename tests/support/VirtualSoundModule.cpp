// A stand-in for the Qt Multimedia module of the program: a sound card whose devices run at
// 48 kHz, as most real ones do, so that what plays and what records passes through the conversion
// from and to the line's rate. Its output keeps no sound; its input hears a steady tone.
#include "ui/qtmedia/QtMedia.h"

#include <cmath>

namespace {

using namespace calvora::qtmedia;

constexpr int kDeviceRate = 48000;

class VirtualOutput : public AudioOutput {
public:
    int open(int) override { return kDeviceRate; }
    QString description() const override { return QStringLiteral("virtual 48 kHz output"); }
    // Takes whatever it is given, silence too, as a real device does.
    bool start(const std::vector<float>&) override { return true; }
    void pause() override {}
    void resume() override {}
    void stop() override {
        if (m_ended)
            m_ended();
    }
    qint64 playedMicroseconds() const override { return 0; }
    bool finished() const override { return false; }
    void onEnded(std::function<void()> ended) override { m_ended = std::move(ended); }

private:
    std::function<void()> m_ended;
};

class VirtualInput : public AudioInput {
public:
    int open(int) override { return kDeviceRate; }
    bool start() override { return true; }
    void stop() override {}
    // A tenth of a second of a 1 kHz tone at each call.
    std::vector<float> take() override {
        std::vector<float> tone(kDeviceRate / 10);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.5 * std::sin(2 * M_PI * 1000 * double(i) / kDeviceRate));
        return tone;
    }
};

const Factories kFactories{[]() -> std::unique_ptr<AudioOutput> { return std::make_unique<VirtualOutput>(); },
                           []() -> std::unique_ptr<AudioInput> { return std::make_unique<VirtualInput>(); },
                           []() -> std::unique_ptr<Camera> { return nullptr; },
                           []() -> std::unique_ptr<RingSound> { return nullptr; }};

} // namespace

extern "C" Q_DECL_EXPORT const Factories* calvora_qtmedia_factories() {
    return &kFactories;
}
