/*
 * Reads and writes PCM wave files at the byte level and moves audio between AVI recordings and
 * waves. ExtractWaveFromAvi walks an AVI's stream header and format, gathers the audio chunks into
 * one wave, scales them by the incoming-volume setting and cuts seconds from the declared length.
 * ConvertWaveToAvi goes the other way through AviFileWriter. PrependSilence and JoinWaves rebuild
 * waves from parsed headers, with silence sized by SilenceForByteRate. The header structs read and
 * write fixed little-endian fields, and Reader keeps its position inside the buffer, so short
 * files give short reads.
 */
#include "voicemail/AviWave.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "platform/media/AviFileWriter.h"
#include "platform/media/LittleEndian.h"
#include "platform/media/WaveFile.h"
#include "voicemail/SystemSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <limits>
#include <optional>

namespace calvora {

namespace {

using media::AppendLe16;
using media::AppendLe32;
using media::ReadLe16;
using media::ReadLe32;

// Nothing only when the file cannot be opened as a regular file; an empty file gives an empty
// array.
std::optional<QByteArray> readWhole(const QString& path) {
    QFile f;
    if (!OpenRegularFile(f, ToFsPath(path), QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

// A forward reader over a file's bytes; reads past the end take what is there.
class Reader {
public:
    explicit Reader(const QByteArray& bytes, qsizetype pos = 0) : m_b(bytes), m_pos(pos) {}
    bool atEnd() const { return m_pos >= m_b.size(); }
    qsizetype pos() const { return m_pos; }
    // The position never passes the end, so atEnd() ends every loop that reads past the last byte.
    void skip(qsizetype n) { m_pos = std::min(m_b.size(), m_pos + n); }
    QByteArray take(qsizetype n) {
        const QByteArray out = m_b.mid(m_pos, n);
        skip(n);
        return out;
    }
    uint32_t take32() {
        const uint32_t v = ReadLe32(m_b, m_pos);
        skip(4);
        return v;
    }
    // Moves past the next occurrence of the marker; false (at the end) when there is none.
    bool seekPast(const char* marker) {
        // The search starts at the current position, so markers already passed are not found
        // again.
        const qsizetype at = m_b.indexOf(marker, m_pos);
        if (at < 0) {
            m_pos = m_b.size();
            return false;
        }
        m_pos = at + qsizetype(qstrlen(marker));
        return true;
    }

private:
    const QByteArray& m_b;
    qsizetype m_pos;
};

// The setting holds the slider step 1 to 10, and times 10 gives percent: "7" becomes 70. The clamp
// keeps an odd stored value inside int16 before the cast.
int16_t incomingVolume() {
    const double v = Val(SystemSettings::read().incomingVolume);
    return int16_t(std::clamp<qint64>(RoundHalfEven(v * 10.0), std::numeric_limits<int16_t>::min(),
                                      std::numeric_limits<int16_t>::max()));
}

// Each little-endian 16-bit sample becomes sample × volume / 100, rounded half to even: 1000 at 70
// gives 700, and 15 at 70 gives 10.5, which rounds to 10. A trailing odd byte is left alone.
void scaleSamples(QByteArray& chunk, int volume) {
    for (qsizetype i = 0; i + 1 < chunk.size(); i += 2) {
        const auto s = qint16(ReadLe16(chunk, i));
        if (s == 0)
            continue;
        const qint64 scaled = std::clamp<qint64>(RoundHalfEven(double(s) / 100.0 * volume), -32768, 32767);
        qToLittleEndian(quint16(qint16(scaled)), chunk.data() + i);
    }
}

// The RIFF size counts the 36 header bytes after the size field plus the declared data. `samples`
// may be longer than `dataSize`, and the extra bytes then follow the declared data.
QByteArray waveBytes(const PcmWaveFormat& format, uint32_t dataSize, const QByteArray& samples) {
    QByteArray out;
    out.reserve(44 + samples.size());
    RiffWaveHeader header;
    header.riffSize = 36 + dataSize;
    header.write(out);
    format.write(out);
    WaveDataHeader{dataSize}.write(out);
    out.append(samples);
    return out;
}

} // namespace

// Reads at fixed offsets from `at`; tags from a short buffer come back shorter than 4 bytes.
RiffWaveHeader RiffWaveHeader::read(const QByteArray& b, qsizetype at) {
    RiffWaveHeader h;
    h.riff = b.mid(at, 4);
    h.riffSize = ReadLe32(b, at + 4);
    h.wave = b.mid(at + 8, 4);
    h.fmt = b.mid(at + 12, 4);
    h.formatSize = ReadLe32(b, at + 16);
    return h;
}

// Each tag is padded with zero bytes or cut to exactly 4 bytes, so the written header is always
// the same length.
void RiffWaveHeader::write(QByteArray& out) const {
    out.append(riff.leftJustified(4, '\0', true));
    AppendLe32(out, riffSize);
    out.append(wave.leftJustified(4, '\0', true));
    out.append(fmt.leftJustified(4, '\0', true));
    AppendLe32(out, formatSize);
}

PcmWaveFormat PcmWaveFormat::read(const QByteArray& b, qsizetype at) {
    PcmWaveFormat f;
    f.formatTag = ReadLe16(b, at);
    f.channels = ReadLe16(b, at + 2);
    f.samplesPerSec = ReadLe32(b, at + 4);
    f.avgBytesPerSec = ReadLe32(b, at + 8);
    f.blockAlign = ReadLe16(b, at + 12);
    f.bitsPerSample = ReadLe16(b, at + 14);
    return f;
}

void PcmWaveFormat::write(QByteArray& out) const {
    AppendLe16(out, formatTag);
    AppendLe16(out, channels);
    AppendLe32(out, samplesPerSec);
    AppendLe32(out, avgBytesPerSec);
    AppendLe16(out, blockAlign);
    AppendLe16(out, bitsPerSample);
}

void WaveDataHeader::write(QByteArray& out) const {
    out.append("data", 4);
    AppendLe32(out, dataSize);
}

// The silence put before a recording, and bytes per millisecond, for four byte rates: at 8000
// bytes per second, 2000 bytes is a quarter second and 8 bytes is one millisecond. Any other rate
// gets a default-constructed WaveSilence.
WaveSilence SilenceForByteRate(uint32_t avgBytesPerSec) {
    switch (avgBytesPerSec) {
    case 8000:
        return {2000, 8};
    case 11025:
        return {2756, 11};
    case 16000:
        return {4000, 16};
    case 22050:
        return {5512, 22};
    default:
        return {};
    }
}

// Silence for 8-bit PCM, which is unsigned with its midpoint at 128; 16-bit PCM is signed, so
// silence there is 0.
char SilenceByteFor(uint16_t bitsPerSample) {
    return bitsPerSample == 8 ? char(128) : char(0);
}

bool ExtractWaveFromAvi(const QString& aviPath, const QString& wavePath, int16_t secondsToCut,
                        media::CommittedFile::Replace replace, QString* writeError) {
    const QString waveFs = ToFsPath(wavePath);
    // A recording made again takes the place of its own wave, also when it cannot be written.
    if (replace == media::CommittedFile::Replace::Yes)
        QFile::remove(waveFs);
    // Read before the existence check, so the settings are read even when no AVI is found.
    const int volume = incomingVolume();
    if (!FileExistsB(aviPath))
        return false;
    const std::optional<QByteArray> avi = readWhole(aviPath);
    // Files under 500 bytes are refused outright.
    if (!avi || avi->size() < 500)
        return false;

    // The main AVI header (from offset 32) is passed over; the stream header gives the largest
    // chunk that counts as audio, the stream format the wave's format.
    Reader in(*avi, 76);
    if (!in.seekPast("strh"))
        return false;
    // Passes over the chunk's size field.
    in.take32();
    const QByteArray streamHeader = in.take(48);
    // The largest chunk length accepted as audio below.
    const uint32_t bound = ReadLe32(streamHeader, 36);
    if (!in.seekPast("strf"))
        return false;
    in.take32();
    const PcmWaveFormat format = PcmWaveFormat::read(in.take(PcmWaveFormat::kSize), 0);

    // The OpenDML header list, looked for in blocks of 40 bytes.
    while (!in.atEnd()) {
        if (in.take(40).contains("odmldmlh"))
            break;
    }
    in.seekPast("00wb");

    QByteArray samples;
    QByteArray id = "00wb";
    // Each step reads a length, that many bytes, then the next id. The id is compared only with
    // "idx1", so each chunk up to the index whose length is within `bound` is taken as audio.
    while (id != "idx1" && !in.atEnd()) {
        const uint32_t length = in.take32();
        if (length <= bound) {
            QByteArray chunk = in.take(length);
            // At 100 percent or more the bytes are copied unchanged.
            if (volume < 100)
                scaleSamples(chunk, volume);
            samples.append(chunk);
        } else {
            in.skip(length);
        }
        id = in.take(4);
    }

    uint32_t dataSize = uint32_t(samples.size());
    // Cutting 2 s at 8000 bytes per second from 20000 bytes declares 4000; a cut as large as the
    // data declares 0. The 64-bit product cannot overflow.
    if (secondsToCut > 0) {
        const quint64 cut = quint64(secondsToCut) * format.avgBytesPerSec;
        dataSize = cut >= dataSize ? 0 : uint32_t(dataSize - cut);
    }
    // The cut audio stays in the file behind the declared data.
    const QByteArray wave = waveBytes(format, dataSize, samples);
    // With Replace::Yes an existing wave is replaced; otherwise the write fails if the target
    // exists.
    if (replace == media::CommittedFile::Replace::Yes)
        return WriteFileAtomically(waveFs, wave, writeError);
    return WriteNewFileAtomically(waveFs, wave, writeError);
}

// Returns an empty string on success, otherwise a message. An existing target is refused before
// the wave is read.
QString ConvertWaveToAvi(const QString& wavePath, const QString& aviPath) {
    const QString target = ToFsPath(aviPath);
    if (QFileInfo::exists(target))
        return QStringLiteral("%1 already exists").arg(aviPath);
    std::vector<media::Sample> samples;
    QString error;
    if (!media::ReadLineAudio(ToFsPath(wavePath), samples, &error))
        return error;
    media::AviFileWriter avi(target, media::CommittedFile::Replace::No);
    if (!avi.open(&error) || !avi.write(samples.data(), int(samples.size())) || !avi.finish(&error))
        return error.isEmpty() ? QStringLiteral("Cannot write %1").arg(aviPath) : error;
    return {};
}

// A name ending in "avi", in any case, is accepted unopened. Otherwise the file must be PCM
// (format tag 1), mono, at 8000 or 11025 samples per second.
bool IsVoiceWave(const QString& path) {
    if (path.right(3).toLower() == QStringLiteral("avi"))
        return true;
    if (!FileExistsB(path))
        return false;
    QFile f;
    if (!OpenRegularFile(f, ToFsPath(path), QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(RiffWaveHeader::kSize + PcmWaveFormat::kSize);
    if (head.size() < RiffWaveHeader::kSize + PcmWaveFormat::kSize)
        return false;
    const PcmWaveFormat format = PcmWaveFormat::read(head, RiffWaveHeader::kSize);
    return format.formatTag == 1 && format.channels == 1 &&
           (format.samplesPerSec == 8000 || format.samplesPerSec == 11025);
}

int32_t WaveSeconds(const QString& path) {
    if (!FileExistsB(path))
        return 0;
    QFile f;
    if (!OpenRegularFile(f, ToFsPath(path), QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(RiffWaveHeader::kSize + PcmWaveFormat::kSize);
    const RiffWaveHeader header = RiffWaveHeader::read(head, 0);
    const PcmWaveFormat format = PcmWaveFormat::read(head, RiffWaveHeader::kSize);
    if (format.avgBytesPerSec == 0)
        return 0;
    // Taken from the RIFF size, which includes the 36 header bytes, and truncated: a RIFF size of
    // 16036 at 8000 bytes per second gives 2.
    return int32_t(header.riffSize / format.avgBytesPerSec);
}

bool PrependSilence(const QString& sourcePath, const QString& targetPath) {
    const std::optional<QByteArray> src = readWhole(sourcePath);
    if (!src)
        return false;
    Reader in(*src);
    RiffWaveHeader header = RiffWaveHeader::read(in.take(RiffWaveHeader::kSize), 0);
    const PcmWaveFormat format = PcmWaveFormat::read(in.take(PcmWaveFormat::kSize), 0);
    // Extra format bytes and other chunks before "data" are kept as they are.
    const qsizetype keptFrom = in.pos();
    const bool hasData = in.seekPast("data");
    // When "data" is found, `kept` ends just before that tag; otherwise it runs to the end of the
    // file.
    const QByteArray kept = src->mid(keptFrom, (hasData ? in.pos() - 4 : in.pos()) - keptFrom);
    // The size the source declares for its data; `samples` may come back shorter.
    const uint32_t declared = in.take32();
    const QByteArray samples = in.take(declared);

    const int silence = SilenceForByteRate(format.avgBytesPerSec).prependBytes;
    // A source shorter than it declares is copied as far as it goes, with sizes to match.
    const uint32_t missing = declared - uint32_t(samples.size());
    // Adjusted from the source's own RIFF size, not recomputed.
    header.riffSize = header.riffSize + uint32_t(silence) - missing;

    QByteArray out;
    out.reserve(src->size() + silence);
    header.write(out);
    format.write(out);
    out.append(kept);
    WaveDataHeader{uint32_t(samples.size()) + uint32_t(silence)}.write(out);
    out.append(silence, SilenceByteFor(format.bitsPerSample));
    out.append(samples);

    // Written as a scratch file at the target path.
    return WriteScratchFile(ToFsPath(targetPath), out);
}

// `list` holds items, each ended by a comma: "<n" is n milliseconds of silence and any other item
// is a wave path, as in "a.wav,<500,b.wav,".
bool JoinWaves(const QString& list, const QString& targetPath, FileUse use) {
    if (list.isEmpty())
        return false;
    std::optional<PcmWaveFormat> format;
    QByteArray data;
    QString rest = list;
    while (!rest.isEmpty()) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            return false; // the last item lacks its ",": nothing is written
        const QString item = rest.left(comma);
        rest = rest.mid(comma + 1);
        if (item.startsWith(u'<')) {
            // Silence before any wave's format is known is dropped, because its byte rate is
            // unknown.
            if (!format)
                continue;
            const WaveSilence silence = SilenceForByteRate(format->avgBytesPerSec);
            // 500 ms at 8000 bytes per second gives 8 × 500 = 4000 bytes. A rate with no table
            // entry gives whatever the default WaveSilence holds.
            qint64 bytes = RoundHalfEven(Val(item.mid(1)) * silence.bytesPerMs);
            // Whole samples only, so 16-bit audio stays aligned.
            const int align = std::max<int>(1, format->blockAlign);
            bytes = std::max<qint64>(0, bytes - bytes % align);
            data.append(qsizetype(bytes), SilenceByteFor(format->bitsPerSample));
            continue;
        }
        if (!FileExistsB(item))
            continue;
        const std::optional<QByteArray> wave = readWhole(item);
        if (!wave)
            continue;
        Reader in(*wave);
        in.skip(RiffWaveHeader::kSize);
        const PcmWaveFormat waveFormat = PcmWaveFormat::read(in.take(PcmWaveFormat::kSize), 0);
        // The format comes from the first wave read while no data has been gathered; later waves
        // are not checked against it.
        if (data.isEmpty())
            format = waveFormat;
        // A wave without a data chunk adds nothing, but its format may already have been adopted.
        if (!in.seekPast("data"))
            continue;
        const uint32_t size = in.take32();
        data.append(in.take(size));
    }
    // Fails when nothing was gathered or the format's byte rate is zero, so silences alone never
    // make a file.
    if (data.isEmpty() || !format || format->avgBytesPerSec == 0)
        return false;
    // A kept target is written to a temporary name and renamed: a failed join leaves it whole.
    const QString targetFs = ToFsPath(targetPath);
    // Success also requires the target to exist after the write.
    return WriteWholeFile(targetFs, waveBytes(*format, uint32_t(data.size()), data), use) &&
           QFile::exists(targetFs);
}

} // namespace calvora
