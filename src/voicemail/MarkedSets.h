#pragma once
// The sets that owners deleted by telephone (marked ".del"), as the start-up check found them,
// and their disposal: their files deleted, or moved into the mailbox's recycle folder. The marker
// always goes last, so a set that a crash interrupts keeps its marker and is finished at the next
// start; nothing lists or counts a marked set meanwhile.
#include "base/ProgramFolders.h"
#include "voicemail/MessageStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

class QThread;

namespace calvora {

struct MarkedSet {
    QString marker;    // as named on disk, "v112.del"
    QStringList files; // the set's other files to delete or move, as named on disk
    bool fax = false;
};

struct MarkedFolder {
    QString number; // the mailbox
    QList<MarkedSet> sets;
};

class MarkedSetDisposal {
public:
    enum class Outcome {
        Done,
        // A mailbox's recycle folder has no free number left; the rest waits for the next start.
        RecycleBinFull,
        // Stopped on request between two sets.
        Stopped,
    };

    MarkedSetDisposal() = default;
    // `deleteSets`: delete the files; else move them to the recycle bin.
    MarkedSetDisposal(const ProgramFolders& folders, bool deleteSets, QList<MarkedFolder> work);

    bool isEmpty() const { return m_work.isEmpty(); }
    // Runs on any one thread; touches only the files named in the work and the recycle bin.
    Outcome run(const std::atomic_bool* stop = nullptr);
    // What could not be done, for the trace (made on the thread that reads the settings).
    const QStringList& notes() const { return m_notes; }

private:
    class Folder;
    bool recycle(Folder& box, Folder& bin, MessageStore::FolderListing& binNames, const MarkedSet& set);

    ProgramFolders m_folders;
    bool m_delete = true;
    QList<MarkedFolder> m_work;
    QStringList m_notes;
};

// Runs one disposal on a thread of its own, so that start-up does not wait for it. Destroying the
// worker stops it between two sets and waits for it.
class MarkedSetWorker : public QObject {
    Q_OBJECT
public:
    explicit MarkedSetWorker(QObject* parent = nullptr);
    ~MarkedSetWorker() override;

    void start(MarkedSetDisposal disposal);
    bool isRunning() const;
    // Waits until the disposal has ended (its finished signal still comes through the event loop).
    void wait();

signals:
    void finished(MarkedSetDisposal::Outcome outcome, const QStringList& notes);

private:
    MarkedSetDisposal m_disposal;
    std::atomic_bool m_stop{false};
    QThread* m_thread = nullptr;
};

} // namespace calvora
