#pragma once
// The wave and AVI file routines of the voice mail: PCM waves (RIFF/WAVE) and the audio of
// recording AVI files, read and written byte by byte. Paths may use either separator.
#include "base/Paths.h"
#include "platform/media/CommittedFile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace calvora {

// The first 20 bytes of every wave read or written.
struct RiffWaveHeader {
    static constexpr int kSize = 20;
    QByteArray riff = "RIFF";
    uint32_t riffSize = 0; // bytes after this field
    QByteArray wave = "WAVE";
    QByteArray fmt = "fmt ";
    uint32_t formatSize = 16;

    static RiffWaveHeader read(const QByteArray& bytes, qsizetype at);
    void write(QByteArray& out) const;
};

// The 16 bytes after the header.
struct PcmWaveFormat {
    static constexpr int kSize = 16;
    uint16_t formatTag = 1; // 1 = PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 8000;
    uint32_t avgBytesPerSec = 16000;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;

    static PcmWaveFormat read(const QByteArray& bytes, qsizetype at);
    void write(QByteArray& out) const;
};

struct WaveDataHeader {
    static constexpr int kSize = 8;
    uint32_t dataSize = 0;
    void write(QByteArray& out) const;
};

// Lead-in and pause silence by the average bytes per second of a wave: 8-bit and 16-bit mono at
// 8000 and 11025 samples per second. Other byte rates get none.
struct WaveSilence {
    int prependBytes = 0;
    int bytesPerMs = 0;
};
WaveSilence SilenceForByteRate(uint32_t avgBytesPerSec);
// The value of a silent byte: 128 for 8-bit samples, 0 for wider ones.
char SilenceByteFor(uint16_t bitsPerSample);

// Writes the audio of a recording AVI as a PCM wave, scaled by the setting "incomingvolume" of
// section "system" and shortened at the end by `secondsToCut`. The wave appears under its name only
// when complete: with Replace::Yes in place of what stood there, with Replace::No only where
// nothing stands. True when the wave was written; when it could not be written (a full disk, a
// name taken), `writeError` tells why.
bool ExtractWaveFromAvi(const QString& aviPath, const QString& wavePath, int16_t secondsToCut,
                        media::CommittedFile::Replace replace, QString* writeError = nullptr);
// Writes the audio of a voice wave into a new AVI file at `aviPath` in the layout the recording
// terminal writes, which ExtractWaveFromAvi and the scripts' ".avi" prompts read. An existing file
// of that name is never replaced. "" when written, else the reason.
QString ConvertWaveToAvi(const QString& wavePath, const QString& aviPath);
// True for names ending in "avi" (any case), else for an existing PCM mono wave of 8000 or 11025
// samples per second.
bool IsVoiceWave(const QString& path);
// Whole seconds of a wave, from its RIFF size; 0 for a missing file.
int32_t WaveSeconds(const QString& path);
// Copies a wave with a quarter of a second of silence in front, as a throw-away copy to be played.
// False, with no target left, when the source cannot be read or the target cannot be written whole.
bool PrependSilence(const QString& sourcePath, const QString& targetPath);
// Joins the waves and pauses ("<milliseconds>") of a list in which every item ends with ",".
// True when the target exists after writing. A failed join leaves a kept target as it was; a
// scratch target that cannot be written whole is removed.
bool JoinWaves(const QString& list, const QString& targetPath, FileUse use);

} // namespace calvora
