#include "base/FoldersJudgedAhead.h"

#include <algorithm>

namespace calvora {

namespace {
// Past a few threads the system calls wait on each other more than on the disk.
constexpr unsigned kMostWorkers = 8;
} // namespace

FoldersJudgedAhead::FoldersJudgedAhead(const ProgramFolderContent& content, QStringList folders)
    : m_content(content), m_folders(std::move(folders)), m_findings(size_t(m_folders.size())) {
    const unsigned workers = std::min(
        {std::max(std::thread::hardware_concurrency(), 1U), kMostWorkers, unsigned(m_folders.size())});
    m_workers.reserve(workers);
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { judgeFolders(); });
}

FoldersJudgedAhead::~FoldersJudgedAhead() {
    m_stopping = true;
    for (std::thread& worker : m_workers)
        worker.join();
}

QString FoldersJudgedAhead::finding(qsizetype index) {
    std::unique_lock lock(m_mutex);
    m_judged.wait(lock, [&] { return m_findings[size_t(index)].has_value(); });
    return *m_findings[size_t(index)];
}

void FoldersJudgedAhead::judgeFolders() {
    for (qsizetype index = m_next++; index < m_folders.size() && !m_stopping; index = m_next++) {
        QString found = m_content.judgeAll(m_folders.at(index));
        {
            const std::lock_guard lock(m_mutex);
            m_findings[size_t(index)] = std::move(found);
        }
        m_judged.notify_all();
    }
}

} // namespace calvora
