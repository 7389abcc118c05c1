/*
 * Writes wave bytes little-endian by hand with le16 and le32, and reads fields back with Le16 and
 * Le32.
 */
#include "support/WaveFixtures.h"

namespace calvora::test {

namespace {
void le32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void le16(QByteArray& b, uint16_t v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
} // namespace

QByteArray PcmWaveBytes(int sampleRate, int bits, int channels, const QByteArray& data, int formatSize,
                        const QByteArray& extraChunks) {
    // Integer bytes per frame: 2 channels of 16 bits gives 4.
    const int blockAlign = channels * bits / 8;
    QByteArray b("RIFF");
    // Counts "WAVE", the fmt header, the format body, the extra chunks, the data header and the
    // data. With a 16-byte format, no extras and 100 data bytes: 4+8+16+0+8+100 = 136.
    le32(b, uint32_t(4 + 8 + formatSize + extraChunks.size() + 8 + data.size()));
    b.append("WAVEfmt ");
    le32(b, uint32_t(formatSize));
    le16(b, 1);
    le16(b, uint16_t(channels));
    le32(b, uint32_t(sampleRate));
    // Byte rate: at 8000 Hz mono 16-bit, blockAlign is 2, giving 16000.
    le32(b, uint32_t(sampleRate * blockAlign));
    le16(b, uint16_t(blockAlign));
    le16(b, uint16_t(bits));
    // Zero-fills the bytes past 16, so a size of 18 carries a cbSize of 0.
    if (formatSize > 16)
        b.append(formatSize - 16, '\0');
    b.append(extraChunks);
    b.append("data");
    le32(b, uint32_t(data.size()));
    b.append(data);
    return b;
}

QByteArray Int16Bytes(const std::vector<int16_t>& samples) {
    QByteArray b;
    for (int16_t s : samples)
        le16(b, uint16_t(s));
    return b;
}

uint32_t Le32(const QByteArray& b, int at) {
    // Each byte is cast to uint8_t first, so a negative char cannot spread its sign into the
    // higher bits.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

uint16_t Le16(const QByteArray& b, int at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

} // namespace calvora::test
