#pragma once
// Wave files made byte by byte in the tests, independent of the code under test.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace calvora::test {

// A PCM wave: "RIFF" header, a format chunk of `formatSize` bytes (16, or 18 with a zero cbSize),
// `extraChunks` as given, then the "data" chunk.
QByteArray PcmWaveBytes(int sampleRate, int bits, int channels, const QByteArray& data, int formatSize = 16,
                        const QByteArray& extraChunks = {});
// Little-endian bytes of 16-bit samples.
QByteArray Int16Bytes(const std::vector<int16_t>& samples);
uint32_t Le32(const QByteArray& bytes, int at);
uint16_t Le16(const QByteArray& bytes, int at);

} // namespace calvora::test
