#include "platform/media/Resampler.h"

#include <algorithm>
#include <cmath>
#include <samplerate.h>

namespace calvora::media {

std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty())
        return in;
    const double ratio = double(toRate) / double(fromRate);
    std::vector<float> out(size_t(std::ceil(double(in.size()) * ratio)) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.data_out = out.data();
    data.output_frames = long(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        return {};
    out.resize(size_t(data.output_frames_gen));
    return out;
}

std::vector<float> ToFloat(const std::vector<int16_t>& in) {
    std::vector<float> out(in.size());
    std::transform(in.begin(), in.end(), out.begin(), [](int16_t s) { return float(s) / 32768.0f; });
    return out;
}

std::vector<int16_t> ToInt16(const std::vector<float>& in) {
    std::vector<int16_t> out(in.size());
    std::transform(in.begin(), in.end(), out.begin(), [](float f) {
        return int16_t(std::clamp(std::lround(double(f) * 32768.0), -32768L, 32767L));
    });
    return out;
}

} // namespace calvora::media
