#pragma once
// The line audio of the files that calls play, kept while each file stays as it was: a greeting
// played on every call is read and converted once, not once per call. A file is read anew once
// it is replaced or changed; a file written moments ago is not kept, as it may still be written.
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
    // What tells one version of a file from the next.
    struct Stamp {
        quint64 device = 0, inode = 0;
        qint64 size = 0, modifiedNs = 0, changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        Audio audio;
        quint64 lastUse = 0;
    };
    static bool stampOf(const QString& fsPath, Stamp& stamp);
    void keep(const QString& fsPath, const Stamp& stamp, const Audio& audio);
    void dropLeastUsed();

    const size_t m_capacityBytes;
    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    size_t m_bytes = 0;
    quint64 m_uses = 0;
};

} // namespace calvora::media
