/*
 * Writes line audio as a PCM AVI file and reads such audio back. open() writes a fixed 468-byte
 * header with zeroed counts to the temporary file, write() packs samples into 1600-byte "00wb"
 * chunks and notes each one's offset, and finish() appends the "idx1" index, seeks back to patch
 * the sizes and counts, then commits or discards. ReadAviAudio walks chunks on its own, so it also
 * reads other layouts.
 */
#include "platform/media/AviFileWriter.h"

#include "base/RegularFile.h"
#include "platform/media/LittleEndian.h"

#include <QtEndian>
#include <algorithm>

namespace calvora::media {

namespace {

constexpr quint32 kAvgBytesPerSecond = kLineSampleRate * 2;
// Offsets of the fields that finish() fills in.
constexpr qint64 kRiffSizeAt = 4;
// Each offset counts from the file's start in headers(): 48 follows the RIFF, hdrl LIST and avih
// headers (12+12+8 bytes) and the first four avih fields.
constexpr qint64 kTotalFramesAt = 48;   // avih dwTotalFrames
constexpr qint64 kStreamLengthAt = 140; // strh dwLength
constexpr qint64 kOdmlFramesAt = 208;   // dmlh dwTotalFrames
// The movi LIST's size field; that list begins at 456, where the odml list ends.
constexpr qint64 kMoviSizeAt = 460;
constexpr qint64 kMoviAt = 464; // the "movi" code, base of the index offsets
constexpr qint64 kHeaderBytes = 468;

void putCode(QByteArray& b, const char* code) {
    b.append(code, 4);
}

// The list sizes must match the offsets above: 436 runs from the "hdrl" code to the end of the
// odml list, and the movi LIST starts at size 4, just its code, until finish() patches it.
QByteArray headers() {
    QByteArray h;
    putCode(h, "RIFF");
    AppendLe32(h, 0);
    putCode(h, "AVI ");
    putCode(h, "LIST");
    AppendLe32(h, 436); // "hdrl" .. end of the odml list
    putCode(h, "hdrl");
    putCode(h, "avih");
    AppendLe32(h, 56);
    AppendLe32(h, 100000); // one chunk per 100 ms
    AppendLe32(h, kAvgBytesPerSecond);
    AppendLe32(h, 0);
    AppendLe32(h, 0x10); // AVIF_HASINDEX
    AppendLe32(h, 0);    // total frames, filled in at the end
    AppendLe32(h, 0);
    AppendLe32(h, 1); // streams
    AppendLe32(h, AviFileWriter::kChunkBytes);
    for (int i = 0; i < 6; ++i) // width, height, reserved
        AppendLe32(h, 0);
    putCode(h, "LIST");
    AppendLe32(h, 92);
    putCode(h, "strl");
    putCode(h, "strh");
    AppendLe32(h, 56);
    putCode(h, "auds");
    AppendLe32(h, 0);
    AppendLe32(h, 0); // flags
    AppendLe32(h, 0); // priority, language
    AppendLe32(h, 0); // initial frames
    AppendLe32(h, 2); // scale: one block of 2 bytes
    AppendLe32(h, kAvgBytesPerSecond);
    AppendLe32(h, 0); // start
    AppendLe32(h, 0); // length in blocks, filled in at the end
    AppendLe32(h, AviFileWriter::kChunkBytes);
    AppendLe32(h, 0xFFFFFFFF);  // quality
    AppendLe32(h, 2);           // sample size
    for (int i = 0; i < 4; ++i) // frame rectangle
        AppendLe16(h, 0);
    putCode(h, "strf");
    AppendLe32(h, 16);
    AppendLe16(h, 1); // PCM
    AppendLe16(h, 1); // mono
    AppendLe32(h, kLineSampleRate);
    AppendLe32(h, kAvgBytesPerSecond);
    AppendLe16(h, 2);
    AppendLe16(h, 16);
    putCode(h, "LIST");
    AppendLe32(h, 260);
    putCode(h, "odml");
    putCode(h, "dmlh");
    AppendLe32(h, 248);
    h.append(248, '\0');
    putCode(h, "LIST");
    AppendLe32(h, 4);
    putCode(h, "movi");
    return h;
}

bool patch32(QFile& f, qint64 at, quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    return f.seek(at) && f.write(bytes, 4) == 4;
}

} // namespace

AviFileWriter::AviFileWriter(const QString& fsPath, CommittedFile::Replace replace)
    : m_file(fsPath, replace) {}

bool AviFileWriter::open(QString* error) {
    const QByteArray h = headers();
    Q_ASSERT(h.size() == kHeaderBytes);
    // The headers go to the disk at once: a disk already full refuses the recording before it
    // begins, not once the call is over.
    QString refused;
    if (!OpenRegularFile(m_out, m_file.tempPath(), QIODevice::WriteOnly | QIODevice::Truncate, &refused) ||
        m_out.write(h) != h.size() || !m_out.flush()) {
        if (error)
            *error = refused.isEmpty() ? m_out.errorString() : refused;
        m_failed = true;
        return false;
    }
    return true;
}

bool AviFileWriter::write(const Sample* samples, int count) {
    if (m_failed || !m_out.isOpen())
        return false;
    // One resize per frame: appending two bytes at a time costs more than the rest of the call.
    const qsizetype at = m_pending.size();
    m_pending.resize(at + qsizetype(count) * 2);
    // Converts into the newly grown tail: a 160-sample frame adds 320 bytes, so five frames fill
    // one chunk.
    qToLittleEndian<quint16>(samples, count, m_pending.data() + at);
    m_written += count;
    // A large count can yield several chunks; under 1600 bytes wait for later writes or finish().
    while (m_pending.size() >= kChunkBytes) {
        if (!flushChunk())
            return false;
    }
    return true;
}

bool AviFileWriter::flushChunk() {
    // Takes at most one chunk from the front; only the last one, from finish(), can be shorter.
    // Lengths are always even, so no RIFF pad byte is needed.
    const int len = int(std::min<qsizetype>(m_pending.size(), kChunkBytes));
    QByteArray chunk;
    chunk.reserve(len + 8);
    putCode(chunk, "00wb");
    AppendLe32(chunk, quint32(len));
    chunk.append(m_pending.constData(), len);
    // The offset is the chunk header's position relative to the "movi" code, taken before writing:
    // the first chunk, at 468, is recorded as 4.
    m_index.emplace_back(quint32(m_out.pos() - kMoviAt), quint32(len));
    m_pending.remove(0, len);
    if (m_out.write(chunk) != chunk.size())
        m_failed = true;
    return !m_failed;
}

bool AviFileWriter::finish(QString* error) {
    if (!m_out.isOpen()) {
        if (error)
            *error = QStringLiteral("The recording file is not open");
        return false;
    }
    while (!m_pending.isEmpty() && flushChunk()) {
    }
    // Spans from the "movi" code through the last chunk, the value the movi LIST size must hold.
    const quint32 moviSize = quint32(m_out.pos() - kMoviAt);
    QByteArray idx;
    putCode(idx, "idx1");
    AppendLe32(idx, quint32(m_index.size() * 16));
    for (const auto& [offset, len] : m_index) {
        putCode(idx, "00wb");
        AppendLe32(idx, 0x10); // key frame
        AppendLe32(idx, offset);
        AppendLe32(idx, len);
    }
    if (m_out.write(idx) != idx.size())
        m_failed = true;
    // Taken after the index is written and excluding the 8-byte RIFF header, so it covers the rest
    // of the file.
    const quint32 riffSize = quint32(m_out.pos() - 8);
    const auto chunks = quint32(m_index.size());
    // With one 2-byte block per sample the stream length equals the sample count, while both frame
    // counts hold the number of chunks.
    const auto blocks = quint32(m_written);
    if (!patch32(m_out, kRiffSizeAt, riffSize) || !patch32(m_out, kTotalFramesAt, chunks) ||
        !patch32(m_out, kStreamLengthAt, blocks) || !patch32(m_out, kOdmlFramesAt, chunks) ||
        !patch32(m_out, kMoviSizeAt, moviSize))
        m_failed = true;
    m_out.close();
    if (m_failed) {
        if (error)
            *error = m_out.errorString();
        m_file.discard();
        return false;
    }
    return m_file.commit(error);
}

bool ReadAviAudio(const QString& fsPath, std::vector<float>& mono, int& sampleRate, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fsPath, why);
        return false;
    };
    QFile f;
    if (QString why; !OpenRegularFile(f, fsPath, QIODevice::ReadOnly, &why)) {
        if (error)
            *error = why;
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "AVI ")
        return fail(QStringLiteral("not an AVI file"));
    int channels = 0;
    int bits = 0;
    QByteArray pcm;
    // Chunks one after another; lists ("RIFF", "LIST") are entered, everything else skipped.
    qsizetype at = 12;
    const qsizetype end = bytes.size();
    while (at + 8 <= end) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = ReadLe32(bytes, at + 4);
        const qsizetype body = at + 8;
        if (id == "LIST") {
            // A list's body is walked in place: skipping its 8-byte header and 4-byte list type
            // lands on its first child.
            at = body + 4;
            continue;
        }
        // A chunk running past the file's end is clipped, so a truncated recording still yields
        // its audio.
        const qsizetype available = std::min<qsizetype>(size, end - body);
        // Only format tag 1 (PCM) is taken; channels, rate and bits per sample sit at body offsets
        // 2, 4 and 14.
        if (id == "strf" && available >= 16 && ReadLe16(bytes, body) == 1) {
            channels = ReadLe16(bytes, body + 2);
            sampleRate = int(ReadLe32(bytes, body + 4));
            bits = ReadLe16(bytes, body + 14);
        } else if (id.endsWith("wb")) {
            pcm.append(bytes.constData() + body, available);
        }
        // Odd sizes carry a pad byte: size 5 advances 14 bytes from the chunk start.
        at = body + qsizetype(size) + (size & 1);
    }
    if (channels < 1 || sampleRate < 1 || (bits != 8 && bits != 16))
        return fail(QStringLiteral("no PCM audio stream"));
    const int frameBytes = channels * bits / 8;
    mono.clear();
    mono.reserve(size_t(pcm.size() / frameBytes));
    // A trailing partial frame is dropped. Channels are averaged; 8-bit samples are unsigned
    // around 128 (192 gives 0.5), 16-bit ones signed little-endian (16384 gives 0.5).
    for (qsizetype i = 0; i + frameBytes <= pcm.size(); i += frameBytes) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            const char* sample = pcm.constData() + i + c * (bits / 8);
            sum += bits == 8 ? (float(quint8(*sample)) - 128.0f) / 128.0f
                             : float(qFromLittleEndian<qint16>(sample)) / 32768.0f;
        }
        mono.push_back(sum / float(channels));
    }
    return true;
}

} // namespace calvora::media
