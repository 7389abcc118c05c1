#pragma once
// A folder judged clean keeps that judgement while it stays as it was, so that a start over a store
// of thousands of messages does not ask the system for the owner of each file again. Why that is
// sound:
// - What the judging asks of an entry (its owner, whether it is a folder or a link) changes only
//   when the entry is replaced, which creates, removes or renames a name in the folder and so gives
//   the folder a new change time; a hard link made into it is a new name too, and the folder's own
//   mode or owner changing gives it a new change time as well. Nobody but root may give a file to
//   another user (chown), and root could change anything anyway; a file's content, written through
//   a handle, is no part of the judgement (and the program's files are the user's alone to write).
// - So only a folder whose entries are all files of a trusted owner is kept: what a link leads to
//   and what a folder inside holds can change without the folder's times. Such folders are judged
//   at every start.
// - A folder is kept by its device, inode and change time as they were looked at before its
//   entries were listed, and only when that change time lies before the moment the judging began,
//   as the disk's clock tells it (the time the next record was made, on the same device). Any
//   change after the look is stamped with that moment or later, so it cannot leave the change time
//   as recorded; one in the same tick as the recorded time is why a change that recent is not
//   kept ("racily clean", as git's index calls it). Only root may set the clock back.
// - The record is a file of the program folder, which only the user may write to: made owner-only
//   and in place by a rename (WriteRecord's way). One that is missing, damaged, another user's,
//   open to others, a link or a FIFO holds nothing, and every folder is judged whole; what is no
//   regular file is neither opened nor replaced, at its name or at its temporary name.
#include <QString>
#include <array>
#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace calvora {

class FileReplacement;

class FoldersJudgedClean {
public:
    // Reads the record kept at `recordFile` and marks the moment this judging begins, making the
    // file that becomes the next record beside it.
    explicit FoldersJudgedClean(QString recordFile);
    // A next record not kept is removed.
    ~FoldersJudgedClean();
    FoldersJudgedClean(const FoldersJudgedClean&) = delete;
    FoldersJudgedClean& operator=(const FoldersJudgedClean&) = delete;

    // True when the folder that `folder` describes was judged clean and has not changed since.
    bool unchanged(const struct stat& folder) const;
    // Notes the folder that `folder` describes, looked at before its entries were listed, as holding
    // only files of a trusted owner. Safe to call from several threads at once.
    void judgedClean(const struct stat& folder);
    // Counts the entries of folders listed and judged one by one.
    void entriesJudged(qsizetype count) { m_entriesJudged += count; }
    qsizetype entriesJudged() const { return m_entriesJudged; }
    // Puts the record of the folders judged clean or kept by this judging in place of the last
    // one. Not kept is no harm: the next judging looks at more. False with the reason.
    bool keep(QString* error = nullptr);
    // Why the record was not read, when something other than a regular file stands at its name
    // (it is not opened, and stays where it is): "" otherwise.
    const QString& refused() const { return m_refused; }
    // Why no next record can be kept, where the record itself was read or missing: what stands at
    // its temporary name, or the system's reason; "" otherwise.
    const QString& notKept() const { return m_notKept; }

private:
    // The device, the inode and the change time (seconds, nanoseconds) of a folder.
    using Key = std::array<qint64, 4>;
    static Key keyOf(const struct stat& folder);
    void read();

    QString m_recordFile;
    QString m_refused;
    QString m_notKept;
    // The file that becomes the next record; none once kept, or when it could not be made.
    std::unique_ptr<FileReplacement> m_next;
    dev_t m_device = 0;
    timespec m_begun{};
    std::set<Key> m_recorded;
    std::mutex m_mutex;
    std::set<Key> m_judged;
    std::atomic<qsizetype> m_entriesJudged{0};
};

} // namespace calvora
