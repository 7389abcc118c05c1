#include "platform/media/WaveFile.h"

#include "base/RegularFile.h"
#include "platform/loader/OpenedOnFirstUse.h"
#include "platform/media/AviFileWriter.h"
#include "platform/media/Resampler.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sndfile.h>

namespace calvora {

// clang-format off
#define CALVORA_SNDFILE_FUNCTIONS(X) \
    X(sf_open_fd) \
    X(sf_close) \
    X(sf_strerror) \
    X(sf_readf_float) \
    X(sf_readf_short) \
    X(sf_command) \
    X(sf_write_float) \
    X(sf_write_short)
// clang-format on
namespace {
CALVORA_LAZY_TABLE(SndFileApi, CALVORA_SNDFILE_FUNCTIONS)
} // namespace
CALVORA_LAZY_OPEN(SndFileApi, sndFile, CALVORA_SNDFILE_FUNCTIONS, SoundFile, CALVORA_LIBRARY_SNDFILE,
                  "sound file")

} // namespace calvora

namespace calvora::media {

namespace {

QString sndError(SNDFILE* f) {
    return QString::fromLocal8Bit(sndFile()->sf_strerror(f));
}

SNDFILE* open(const QString& fsPath, int mode, SF_INFO* info, QString* error) {
    const SndFileApi* api = sndFile();
    if (!api) {
        if (error)
            *error = sndFileLibrary().error();
        return nullptr;
    }
    // Only a regular file, never through a link; libsndfile closes the descriptor with the file,
    // or at once when it cannot take it.
    const int fd =
        OpenRegularDescriptor(fsPath, mode == SFM_READ ? O_RDONLY : O_RDWR | O_CREAT | O_TRUNC, error);
    if (fd < 0)
        return nullptr;
    SNDFILE* f = api->sf_open_fd(fd, mode, info, SF_TRUE);
    if (!f && error)
        *error =
            mode == SFM_READ ? QStringLiteral("%1: %2").arg(fsPath, sndError(nullptr)) : sndError(nullptr);
    return f;
}

SNDFILE* openForWrite(const QString& fsPath, int rate, int bits, QString* error) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | (bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    return open(fsPath, SFM_WRITE, &info, error);
}

// The samples at another rate; false, with the reason, when they cannot be converted: a prompt
// never plays as silence in their place, nor is a silent file written.
bool Converted(const std::vector<float>& in, int fromRate, int toRate, std::vector<float>& out,
               QString* error) {
    QString failed;
    out = Resample(in, fromRate, toRate, &failed);
    if (failed.isEmpty())
        return true;
    if (error)
        *error = failed;
    return false;
}

bool ToLineAudio(const std::vector<float>& mono, int rate, std::vector<Sample>& samples, QString* error) {
    std::vector<float> line;
    if (!Converted(mono, rate, kLineSampleRate, line, error))
        return false;
    samples = ToInt16(line);
    return true;
}

// Mono 8 kHz integer PCM of 16 bits or fewer: its samples are line samples as they stand, with
// the same values the float path gives, so prompts in the line's own format skip the conversion.
bool IsLineAudio(const SF_INFO& info) {
    const int sub = info.format & SF_FORMAT_SUBMASK;
    return info.channels == 1 && info.samplerate == kLineSampleRate &&
           (sub == SF_FORMAT_PCM_16 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_U8);
}

// Reads a mono file's frames straight into `out` through `read` (sf_readf_short or
// sf_readf_float): every prompt of a call is read.
template <typename T, typename Read>
void ReadMonoFrames(SNDFILE* f, sf_count_t frames, std::vector<T>& out, Read read) {
    constexpr sf_count_t kBlock = 4096;
    out.reserve(size_t(std::max<sf_count_t>(frames, 0) + kBlock));
    for (;;) {
        const size_t at = out.size();
        out.resize(at + size_t(kBlock));
        const sf_count_t got = read(f, out.data() + at, kBlock);
        out.resize(at + size_t(std::max<sf_count_t>(got, 0)));
        if (got <= 0)
            return;
    }
}

// Reads a file of several channels as their average.
void ReadMixedDown(SNDFILE* f, const SF_INFO& info, std::vector<float>& mono) {
    const int channels = info.channels;
    mono.reserve(size_t(std::max<sf_count_t>(info.frames, 0)));
    std::vector<float> block(size_t(4096) * size_t(channels));
    for (;;) {
        const sf_count_t got = sndFile()->sf_readf_float(f, block.data(), 4096);
        if (got <= 0)
            return;
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += block[size_t(i) * size_t(channels) + size_t(c)];
            mono.push_back(sum / float(channels));
        }
    }
}

} // namespace

bool ReadLineAudio(const QString& fsPath, std::vector<Sample>& samples, QString* error) {
    samples.clear();
    if (fsPath.right(3).compare(QStringLiteral("avi"), Qt::CaseInsensitive) == 0) {
        std::vector<float> mono;
        int rate = 0;
        if (!ReadAviAudio(fsPath, mono, rate, error))
            return false;
        return ToLineAudio(mono, rate, samples, error);
    }
    SF_INFO info{};
    SNDFILE* f = open(fsPath, SFM_READ, &info, error);
    if (!f)
        return false;
    if (IsLineAudio(info)) {
        ReadMonoFrames(f, info.frames, samples, sndFile()->sf_readf_short);
        sndFile()->sf_close(f);
        return true;
    }
    std::vector<float> mono;
    if (info.channels <= 1)
        ReadMonoFrames(f, info.frames, mono, sndFile()->sf_readf_float);
    else
        ReadMixedDown(f, info, mono);
    sndFile()->sf_close(f);
    return ToLineAudio(mono, info.samplerate, samples, error);
}

namespace {

// Where a whole wave is written: a kept one through a committed file, a scratch one in place, and
// removed unless it was written whole.
class WaveTarget {
public:
    WaveTarget(const QString& fsPath, FileUse use) : m_path(fsPath) {
        if (use == FileUse::Kept)
            m_kept.emplace(fsPath);
    }
    ~WaveTarget() {
        if (!m_kept && !m_whole)
            QFile::remove(m_path);
    }
    WaveTarget(const WaveTarget&) = delete;
    WaveTarget& operator=(const WaveTarget&) = delete;

    const QString& path() const { return m_kept ? m_kept->tempPath() : m_path; }
    // Puts a kept wave under its name; `whole` when every sample was written.
    bool finish(bool whole, QString* error) {
        m_whole = whole;
        return m_kept ? whole && m_kept->commit(error) : whole;
    }

private:
    QString m_path;
    std::optional<CommittedFile> m_kept;
    bool m_whole = false;
};

} // namespace

bool WriteWave(const QString& fsPath, const std::vector<float>& samples, int sampleRate,
               LineWaveFormat format, FileUse use, QString* error) {
    std::vector<float> out;
    if (!Converted(samples, sampleRate, SampleRateOf(format), out, error))
        return false;
    WaveTarget file(fsPath, use);
    SNDFILE* f = openForWrite(file.path(), SampleRateOf(format), BitsOf(format), error);
    if (!f)
        return false;
    // Clipping happens here rather than by wrap-around in the integer conversion.
    sndFile()->sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t put = sndFile()->sf_write_float(f, out.data(), sf_count_t(out.size()));
    const bool ok = put == sf_count_t(out.size());
    if (!ok && error)
        *error = sndError(f);
    sndFile()->sf_close(f);
    return file.finish(ok, error);
}

bool WriteLineWave(const QString& fsPath, const std::vector<Sample>& samples, LineWaveFormat format,
                   QString* error) {
    if (format == LineWaveFormat::Pcm8k16Mono) {
        CommittedFile file(fsPath);
        SNDFILE* f = openForWrite(file.tempPath(), kLineSampleRate, 16, error);
        if (!f)
            return false;
        const bool ok = sndFile()->sf_write_short(f, samples.data(), sf_count_t(samples.size())) ==
                        sf_count_t(samples.size());
        if (!ok && error)
            *error = sndError(f);
        sndFile()->sf_close(f);
        return ok && file.commit(error);
    }
    return WriteWave(fsPath, ToFloat(samples), kLineSampleRate, format, FileUse::Kept, error);
}

struct WaveFileWriter::SndFile {
    SNDFILE* handle = nullptr;
    ~SndFile() {
        if (handle)
            sndFile()->sf_close(handle);
    }
};

WaveFileWriter::WaveFileWriter(const QString& fsPath) : m_file(fsPath) {}

WaveFileWriter::~WaveFileWriter() = default;

bool WaveFileWriter::open(QString* error) {
    m_snd = std::make_unique<SndFile>();
    m_snd->handle = openForWrite(m_file.tempPath(), kLineSampleRate, 16, error);
    return m_snd->handle != nullptr;
}

bool WaveFileWriter::write(const Sample* samples, int count) {
    if (!m_snd || !m_snd->handle)
        return false;
    const sf_count_t put = sndFile()->sf_write_short(m_snd->handle, samples, count);
    m_written += put;
    return put == count;
}

bool WaveFileWriter::finish(QString* error) {
    if (!m_snd || !m_snd->handle)
        return false;
    m_snd.reset(); // closing writes the final sizes
    return m_file.commit(error);
}

std::unique_ptr<AudioFileWriter> WriterForPath(const QString& fsPath) {
    if (fsPath.right(3).compare(QStringLiteral("avi"), Qt::CaseInsensitive) == 0)
        return std::make_unique<AviFileWriter>(fsPath);
    return std::make_unique<WaveFileWriter>(fsPath);
}

} // namespace calvora::media
