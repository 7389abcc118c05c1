#pragma once
// Whole-buffer sample-rate conversion (libsamplerate) and sample type conversions.
#include <cstdint>
#include <vector>

namespace calvora::media {

// Converts mono float samples from one rate to another; equal rates return the input.
std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate);

std::vector<float> ToFloat(const std::vector<int16_t>& in);
// Rounds and clips to the 16-bit range.
std::vector<int16_t> ToInt16(const std::vector<float>& in);

} // namespace calvora::media
