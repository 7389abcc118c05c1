#include "base/FoldersJudgedAhead.h"

#include <algorithm>
#include <sched.h>

namespace calvora {

namespace {
// Past a few threads the system calls wait on each other more than on the disk.
constexpr unsigned kMostWorkers = 8;

// The cores this process may run on: one held to a single core gains nothing from more threads.
unsigned CoresAllowed() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return unsigned(std::max(CPU_COUNT(&allowed), 1));
    return std::max(std::thread::hardware_concurrency(), 1U);
}
} // namespace

FoldersJudgedAhead::FoldersJudgedAhead(const ProgramFolderContent& content, QStringList folders,
                                       FoldersJudgedClean& clean)
    : m_content(content), m_clean(clean), m_folders(std::move(folders)),
      m_findings(size_t(m_folders.size())) {
    const unsigned workers = std::min({CoresAllowed(), kMostWorkers, unsigned(m_folders.size())});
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
        QString found = m_content.judgeAll(m_folders.at(index), {}, &m_clean);
        {
            const std::lock_guard lock(m_mutex);
            m_findings[size_t(index)] = std::move(found);
        }
        m_judged.notify_all();
    }
}

} // namespace calvora
