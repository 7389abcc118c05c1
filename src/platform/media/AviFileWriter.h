#pragma once
// Records line audio as an audio-only PCM AVI file (8 kHz 16-bit mono), the layout the recording
// terminal delivers and the wave routines read back: RIFF "AVI " with a main header, one audio
// stream header, an OpenDML header, a "movi" list of "00wb" chunks of at most 1600 bytes (the
// stream's suggested buffer size) and an "idx1" index. The playback terminal reads such files back.
#include "platform/media/WaveFile.h"

#include <QFile>
#include <vector>

namespace calvora::media {

class AviFileWriter : public AudioFileWriter {
public:
    static constexpr int kChunkBytes = 1600;

    explicit AviFileWriter(const QString& fsPath,
                           CommittedFile::Replace replace = CommittedFile::Replace::Yes);
    bool open(QString* error = nullptr) override;
    bool write(const Sample* samples, int count) override;
    bool finish(QString* error = nullptr) override;
    qint64 samplesWritten() const override { return m_written; }

private:
    bool flushChunk();

    CommittedFile m_file;
    QFile m_out;
    QByteArray m_pending;
    std::vector<std::pair<quint32, quint32>> m_index; // chunk offset from "movi", chunk length
    qint64 m_written = 0;
    bool m_failed = false;
};

// The audio of a PCM AVI file (this layout or any other with a PCM "strf" and "##wb" chunks) as
// mono samples of full scale 1.0 at `sampleRate`. False with a reason when there is none.
bool ReadAviAudio(const QString& fsPath, std::vector<float>& mono, int& sampleRate, QString* error = nullptr);

} // namespace calvora::media
