#pragma once
// The playback source of a call: files played one after another as 20 ms frames of line audio.
// Each file is read (and converted to 8 kHz 16-bit mono) through the cache when its turn comes; a
// file that cannot be read is skipped and named in errors().
#include "platform/media/AudioFormat.h"
#include "platform/media/LineAudioCache.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace calvora::media {

class PlayList {
public:
    explicit PlayList(LineAudioCache& cache, QStringList fsPaths = {});

    void append(const QString& fsPath);
    // Fills the next frame; the last frame of the list is padded with silence. False when the list
    // has ended (the frame is then silence).
    bool nextFrame(AudioFrame& frame);
    bool atEnd() const;
    // Stops the playback: the next nextFrame() reports the end.
    void stop();
    qint64 framesPlayed() const { return m_framesPlayed; }
    const QStringList& errors() const { return m_errors; }

private:
    bool loadNext();
    size_t currentSize() const;

    QStringList m_files;
    LineAudioCache& m_cache;
    int m_nextFile = 0;
    LineAudioCache::Audio m_current;
    size_t m_pos = 0;
    qint64 m_framesPlayed = 0;
    QStringList m_errors;
};

} // namespace calvora::media
