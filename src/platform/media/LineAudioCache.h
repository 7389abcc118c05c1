#pragma once
// The line audio of the files that calls play, kept while each file stays as it was: a greeting
// played on every call is read and converted once, not once per call. A file is read anew once
// it is replaced or changed; a file written moments ago is not kept, as it may still be written.
#include "base/FileStamp.h"
#include "platform/media/AudioFormat.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>
#include <vector>

namespace calvora::media {

class LineAudioCache {
public:
    using Audio = std::shared_ptr<const std::vector<Sample>>;
    static constexpr size_t kDefaultCapacityBytes = size_t(16) << 20;

    explicit LineAudioCache(size_t capacityBytes = kDefaultCapacityBytes);

    // The file as line audio (see ReadLineAudio); null with `error` set when it cannot be read.
    Audio read(const QString& fsPath, QString* error = nullptr);

private:
    struct Entry {
        FileStamp stamp;
        Audio audio;
        quint64 lastUse = 0;
    };
    void keep(const QString& fsPath, const FileStamp& stamp, const Audio& audio);
    void dropLeastUsed();

    const size_t m_capacityBytes;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    size_t m_bytes = 0;
    quint64 m_uses = 0;
};

} // namespace calvora::media
