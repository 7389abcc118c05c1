// The floor of calls on the lines: a Qt program woken 50 times a second, as the lines' audio
// runs in 20 ms frames, that hands each line's frame of caller audio to spandsp's DTMF receiver,
// the one piece of work every answering line does with every frame. The argument is the number
// of lines (1 to 4). It says "started" once its event loop runs and waits to be ended;
// bench_call_lines runs it beside the program, on the same core.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <spandsp.h>
#include <vector>

namespace {

constexpr int kRate = 8000;
constexpr int kFrame = 160;

struct Line {
    dtmf_rx_state_t* rx = dtmf_rx_init(nullptr, nullptr, nullptr);
    dc_restore_state_t dc{};
    std::vector<int16_t> buffer = std::vector<int16_t>(kFrame);

    Line() {
        dtmf_rx_parms(rx, 1, -1, -1, -99);
        dc_restore_init(&dc);
    }
    ~Line() { dtmf_rx_free(rx); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    void hear(const int16_t* frame) {
        for (int i = 0; i < kFrame; ++i)
            buffer[size_t(i)] = dc_restore(&dc, frame[i]);
        dtmf_rx(rx, buffer.data(), kFrame);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 4) : 4;
    // A second of a caller's voice: a tone with a little noise under it.
    std::vector<int16_t> voice(kRate);
    unsigned noise = 1;
    for (int i = 0; i < kRate; ++i) {
        noise = noise * 1103515245u + 12345u;
        voice[size_t(i)] =
            int16_t(4000.0 * std::sin(2 * M_PI * 440.0 * i / kRate) + double(int(noise >> 16) % 600 - 300));
    }
    std::vector<std::unique_ptr<Line>> heard;
    for (int n = 0; n < lines; ++n)
        heard.push_back(std::make_unique<Line>());
    int at = 0;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&frames, &QTimer::timeout, [&] {
        for (auto& line : heard)
            line->hear(voice.data() + at);
        at = (at + kFrame) % kRate;
    });
    frames.start(1000 / 50);
    QTimer::singleShot(0, &app, [] { std::fprintf(stderr, "Bare call lines started\n"); });
    return app.exec();
}
