#pragma once
// Judging what a folder holds costs a look at each entry's owner, one system call per entry: over a
// message store of thousands of files that is most of what the start waits for. Worker threads
// judge the folders ahead, in the order given, while the caller goes through them one by one and
// finds each judged by the time it comes to it. A folder unchanged since it was judged clean keeps
// that judgement (FoldersJudgedClean says why that is sound) and is not listed at all.
#include "base/FoldersJudgedClean.h"
#include "base/ProgramFolderCheck.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace calvora {

class FoldersJudgedAhead {
public:
    // Starts judging each of `folders` with all it holds, as `content` judges, keeping the
    // judgements `clean` holds and noting those made. `content` and `clean` must outlive this.
    FoldersJudgedAhead(const ProgramFolderContent& content, QStringList folders, FoldersJudgedClean& clean);
    // Stops the judging; a folder begun is judged to its end first.
    ~FoldersJudgedAhead();
    FoldersJudgedAhead(const FoldersJudgedAhead&) = delete;
    FoldersJudgedAhead& operator=(const FoldersJudgedAhead&) = delete;

    // The finding for the folder at `index` of those given ("" when all it holds may stay),
    // waiting until it is judged.
    QString finding(qsizetype index);

private:
    void judgeFolders();

    const ProgramFolderContent& m_content;
    FoldersJudgedClean& m_clean;
    const QStringList m_folders;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::condition_variable m_judged;
    std::vector<std::optional<QString>> m_findings;
    std::vector<std::thread> m_workers;
};

} // namespace calvora
