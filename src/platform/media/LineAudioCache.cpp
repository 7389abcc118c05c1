#include "platform/media/LineAudioCache.h"

#include "platform/media/WaveFile.h"

#include <ctime>

namespace calvora::media {

namespace {
// A file changed this recently may still be being written in place within one tick of the
// file system's clock, where its stamp would not tell the versions apart.
constexpr qint64 kSettledNs = 2'000'000'000;

qint64 Ns(const timespec& t) {
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

size_t BytesOf(const std::vector<Sample>& audio) {
    return audio.size() * sizeof(Sample);
}
} // namespace

LineAudioCache::LineAudioCache(size_t capacityBytes) : m_capacityBytes(capacityBytes) {}

LineAudioCache::Audio LineAudioCache::read(const QString& fsPath, QString* error) {
    // The stamp is taken before the read: a change during the read leaves a stamp that no longer
    // matches, so the next play reads the file again.
    const std::optional<FileStamp> stamp = StampOf(fsPath);
    if (stamp) {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(fsPath);
        if (it != m_entries.end() && it->stamp == *stamp) {
            it->lastUse = ++m_uses;
            return it->audio;
        }
    }
    auto samples = std::make_shared<std::vector<Sample>>();
    if (!ReadLineAudio(fsPath, *samples, error)) {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_entries.find(fsPath); it != m_entries.end()) {
            m_bytes -= BytesOf(*it->audio);
            m_entries.erase(it);
        }
        return nullptr;
    }
    Audio audio = std::move(samples);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (stamp && Ns(now) - stamp->modifiedNs >= kSettledNs)
        keep(fsPath, *stamp, audio);
    return audio;
}

void LineAudioCache::keep(const QString& fsPath, const FileStamp& stamp, const Audio& audio) {
    const size_t bytes = BytesOf(*audio);
    if (bytes > m_capacityBytes)
        return;
    QMutexLocker lock(&m_mutex);
    if (auto it = m_entries.find(fsPath); it != m_entries.end()) {
        m_bytes -= BytesOf(*it->audio);
        m_entries.erase(it);
    }
    while (!m_entries.isEmpty() && m_bytes + bytes > m_capacityBytes)
        dropLeastUsed();
    m_entries.insert(fsPath, {stamp, audio, ++m_uses});
    m_bytes += bytes;
}

void LineAudioCache::dropLeastUsed() {
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    m_bytes -= BytesOf(*oldest->audio);
    m_entries.erase(oldest);
}

} // namespace calvora::media
