/*
 * Plays its files in order as frames: nextFrame copies from the current file's samples and calls
 * loadNext when they run out, which reads the next path through the shared cache and skips files
 * that fail (collecting why) or that hold no samples. m_nextFile, m_current and m_pos mark the
 * position, and stop() moves it past the end.
 */
#include "platform/media/PlayList.h"

#include <algorithm>

namespace calvora::media {

PlayList::PlayList(LineAudioCache& cache, QStringList fsPaths)
    : m_files(std::move(fsPaths)), m_cache(cache) {}

size_t PlayList::currentSize() const {
    return m_current ? m_current->size() : 0;
}

void PlayList::append(const QString& fsPath) {
    m_files.append(fsPath);
}

bool PlayList::loadNext() {
    while (m_nextFile < m_files.size()) {
        QString error;
        const QString path = m_files.at(m_nextFile++);
        m_current = m_cache.read(path, &error);
        m_pos = 0;
        if (!m_current)
            m_errors.append(error);
        else if (!m_current->empty())
            return true;
    }
    m_current.reset();
    m_pos = 0;
    return false;
}

bool PlayList::atEnd() const {
    return m_pos >= currentSize() && m_nextFile >= m_files.size();
}

void PlayList::stop() {
    m_nextFile = int(m_files.size());
    m_current.reset();
    m_pos = 0;
}

bool PlayList::nextFrame(AudioFrame& frame) {
    size_t filled = 0;
    while (filled < frame.size()) {
        if (m_pos >= currentSize() && !loadNext())
            break;
        // A frame may span two files: with 160 samples to fill and 100 left in this file, 100 come
        // from here and the loop takes the other 60 from the next file.
        const size_t n = std::min(frame.size() - filled, m_current->size() - m_pos);
        std::copy_n(m_current->begin() + std::ptrdiff_t(m_pos), n, frame.begin() + std::ptrdiff_t(filled));
        m_pos += n;
        filled += n;
    }
    std::fill(frame.begin() + std::ptrdiff_t(filled), frame.end(), Sample(0));
    if (filled == 0)
        return false;
    ++m_framesPlayed;
    return true;
}

} // namespace calvora::media
