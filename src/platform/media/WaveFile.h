#pragma once
// Wave files through libsndfile: anything it reads becomes line audio; line audio is written as
// 8 kHz 16-bit mono (or 11.025 kHz 8-bit mono) PCM wave, through a temporary name unless it is
// thrown away after use.
#include "base/Paths.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/CommittedFile.h"

#include <QString>
#include <memory>
#include <vector>

namespace calvora::media {

// Reads a sound file of any rate, sample width and channel count as 8 kHz 16-bit mono: channels
// are mixed down, the rate is converted. A name ending in "avi" is read as a PCM AVI file. False
// with a reason when the file cannot be read.
bool ReadLineAudio(const QString& fsPath, std::vector<Sample>& samples, QString* error = nullptr);

// Writes mono samples of the given rate (float, full scale 1.0) as a wave of `format`: a kept
// wave through a temporary name, a scratch one in place.
bool WriteWave(const QString& fsPath, const std::vector<float>& samples, int sampleRate,
               LineWaveFormat format, FileUse use, QString* error = nullptr);
// Writes 8 kHz line audio as a wave of `format`.
bool WriteLineWave(const QString& fsPath, const std::vector<Sample>& samples,
                   LineWaveFormat format = LineWaveFormat::Pcm8k16Mono, QString* error = nullptr);

// Something a call's audio is recorded into, frame by frame. finish() makes the file whole and
// puts it under its name; a writer destroyed unfinished leaves nothing behind.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    virtual bool open(QString* error = nullptr) = 0;
    virtual bool write(const Sample* samples, int count) = 0;
    virtual bool finish(QString* error = nullptr) = 0;
    // Samples written so far.
    virtual qint64 samplesWritten() const = 0;
};

// Streams line audio into an 8 kHz 16-bit mono wave.
class WaveFileWriter : public AudioFileWriter {
public:
    explicit WaveFileWriter(const QString& fsPath);
    ~WaveFileWriter() override;
    bool open(QString* error = nullptr) override;
    bool write(const Sample* samples, int count) override;
    bool finish(QString* error = nullptr) override;
    qint64 samplesWritten() const override { return m_written; }

private:
    CommittedFile m_file;
    struct SndFile;
    std::unique_ptr<SndFile> m_snd;
    qint64 m_written = 0;
};

// A writer for the path: the PCM AVI layout for names ending in "avi" (any case), else a wave.
std::unique_ptr<AudioFileWriter> WriterForPath(const QString& fsPath);

} // namespace calvora::media
