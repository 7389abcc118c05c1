#pragma once
// Sample-rate conversion (libsamplerate) of whole buffers or of a stream, and sample type
// conversions.

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace calvora::media {

// Converts mono float samples from one rate to another; equal rates return the input. Nothing, with
// the reason in `error`, when the conversion cannot be made (the resampling library cannot be used).
std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate, QString* error = nullptr);

// Converts a stream of mono float samples block by block, as they come.
class StreamResampler {
public:
    StreamResampler(int fromRate, int toRate);
    ~StreamResampler();
    StreamResampler(const StreamResampler&) = delete;
    StreamResampler& operator=(const StreamResampler&) = delete;
    // Appends the conversion of `in` to `out`; `last` also gives out what the converter holds.
    // Nothing is appended once the conversion cannot be made; error() then says why.
    void convert(std::span<const float> in, bool last, std::vector<float>& out);
    QString error() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Why the resampling library cannot be used, opening it to see; "" when it can.
QString ResamplingLibraryError();

std::vector<float> ToFloat(const std::vector<int16_t>& in);
// Rounds and clips to the 16-bit range.
std::vector<int16_t> ToInt16(const std::vector<float>& in);

} // namespace calvora::media
