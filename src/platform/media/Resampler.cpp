/*
 * Converts sample rates through libsamplerate, which is opened through a lazy function table.
 * Resample converts a whole buffer in one call, while StreamResampler keeps one converter across
 * blocks. Both give a reason instead of output when the library is missing or reports an error,
 * and equal rates never touch the library.
 */
#include "platform/media/Resampler.h"

#include "platform/loader/OpenedOnFirstUse.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>

namespace calvora {

// clang-format off
#define CALVORA_SAMPLERATE_FUNCTIONS(X) \
    X(src_simple) \
    X(src_new) \
    X(src_delete) \
    X(src_process) \
    X(src_strerror)
// clang-format on
namespace {
CALVORA_LAZY_TABLE(SampleRateApi, CALVORA_SAMPLERATE_FUNCTIONS)
} // namespace
CALVORA_LAZY_OPEN(SampleRateApi, sampleRate, CALVORA_SAMPLERATE_FUNCTIONS, Resampling,
                  CALVORA_LIBRARY_SAMPLERATE, "resampling")

} // namespace calvora

namespace calvora::media {

std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate, QString* error) {
    // Empty input or equal rates return the input unchanged, without opening the library.
    if (fromRate == toRate || in.empty())
        return in;
    const SampleRateApi* api = sampleRate();
    if (!api) {
        if (error)
            *error = sampleRateLibrary().error();
        return {};
    }
    const double ratio = double(toRate) / double(fromRate);
    // Room for the expected output plus slack: 1000 samples taken from 8000 to 16000 Hz give ratio
    // 2 and a 2016-sample buffer, which is cut below to what was made.
    std::vector<float> out(size_t(std::ceil(double(in.size()) * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.data_out = out.data();
    data.output_frames = long(out.size());
    data.src_ratio = ratio;
    if (const int failed = api->src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1)) {
        if (error)
            *error = QStringLiteral("The sound cannot be converted from %1 Hz to %2 Hz: %3")
                         .arg(fromRate)
                         .arg(toRate)
                         .arg(QString::fromLocal8Bit(api->src_strerror(failed)));
        return {};
    }
    out.resize(size_t(data.output_frames_gen));
    return out;
}

struct StreamResampler::State {
    SRC_STATE* converter = nullptr;
    double ratio = 1;
    QString error;
    ~State() {
        if (converter)
            sampleRate()->src_delete(converter);
    }
};

StreamResampler::StreamResampler(int fromRate, int toRate) : m_state(std::make_unique<State>()) {
    // The ratio is stored even for equal rates, but no converter is made then, so convert() copies
    // the input through.
    m_state->ratio = double(toRate) / double(fromRate);
    if (fromRate == toRate)
        return;
    if (!sampleRate()) {
        m_state->error = sampleRateLibrary().error();
        return;
    }
    int error = 0;
    m_state->converter = sampleRate()->src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error);
    if (!m_state->converter)
        m_state->error = QString::fromLocal8Bit(sampleRate()->src_strerror(error));
}

StreamResampler::~StreamResampler() = default;

QString StreamResampler::error() const {
    return m_state->error;
}

void StreamResampler::convert(std::span<const float> in, bool last, std::vector<float>& out) {
    if (!m_state->error.isEmpty())
        return;
    if (!m_state->converter) {
        out.insert(out.end(), in.begin(), in.end());
        return;
    }
    // The converter keeps a filter's length of input back until the last block flushes it.
    std::vector<float> block(size_t(std::ceil(double(in.size()) * m_state->ratio)) + 64);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.src_ratio = m_state->ratio;
    data.end_of_input = last ? 1 : 0;
    // One call may leave input unused or, on the last block, keep part of the tail back, so each
    // pass moves data_in past what was used and appends what was made.
    for (;;) {
        data.data_out = block.data();
        data.output_frames = long(block.size());
        if (const int failed = sampleRate()->src_process(m_state->converter, &data)) {
            m_state->error = QString::fromLocal8Bit(sampleRate()->src_strerror(failed));
            return;
        }
        out.insert(out.end(), block.begin(), block.begin() + data.output_frames_gen);
        data.data_in += data.input_frames_used;
        data.input_frames -= data.input_frames_used;
        // A middle block stops once its input is used up; the last block keeps calling until a
        // call makes nothing, which means the held-back tail has been flushed.
        if (data.input_frames == 0 && (!last || data.output_frames_gen == 0))
            return;
    }
}

QString ResamplingLibraryError() {
    return sampleRate() ? QString() : sampleRateLibrary().error();
}

std::vector<float> ToFloat(const std::vector<int16_t>& in) {
    std::vector<float> out(in.size());
    // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
    std::transform(in.begin(), in.end(), out.begin(), [](int16_t s) { return float(s) / 32768.0f; });
    return out;
}

std::vector<int16_t> ToInt16(const std::vector<float>& in) {
    std::vector<int16_t> out(in.size());
    // Halves round away from zero, without a library call for each sample of every prompt played;
    // what lies beyond the 16 bits (or is no number) is clipped to their ends.
    std::transform(in.begin(), in.end(), out.begin(), [](float f) {
        const double d = double(f) * 32768.0;
        if (d >= 32767.0)
            return int16_t(32767);
        // The test is written as a negation, so NaN, which fails every comparison, lands here.
        if (!(d > -32768.0))
            return int16_t(-32768);
        // Example: -0.00002 gives about -0.655, then -1.155, which truncates toward zero to -1.
        return int16_t(d < 0 ? d - 0.5 : d + 0.5);
    });
    return out;
}

} // namespace calvora::media
