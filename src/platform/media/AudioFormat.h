#pragma once
// Line audio: 8 kHz, 16-bit signed, mono, moved in frames of 20 ms.
#include <QtGlobal>
#include <array>
#include <cstdint>

namespace calvora::media {

constexpr int kLineSampleRate = 8000;
constexpr int kFrameMs = 20;
constexpr int kFrameSamples = kLineSampleRate * kFrameMs / 1000; // 160
constexpr int kFramesPerSecond = 1000 / kFrameMs;

using Sample = int16_t;
using AudioFrame = std::array<Sample, kFrameSamples>;

// The two wave formats the line layer writes: 8 kHz 16-bit mono for every line, and 11.025 kHz
// 8-bit mono where a Dialogic board wants it.
enum class LineWaveFormat {
    Pcm8k16Mono,
    Pcm11k8Mono,
};

constexpr int SampleRateOf(LineWaveFormat f) {
    return f == LineWaveFormat::Pcm8k16Mono ? 8000 : 11025;
}
constexpr int BitsOf(LineWaveFormat f) {
    return f == LineWaveFormat::Pcm8k16Mono ? 16 : 8;
}

} // namespace calvora::media
