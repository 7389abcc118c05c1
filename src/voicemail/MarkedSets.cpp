#include "voicemail/MarkedSets.h"

#include "base/ProgramFolder.h"
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace calvora {

using namespace MessageStore;

namespace {
constexpr int kRecycleNumbers = 1000000;
const QString kVoicePrefix = QStringLiteral("vkx32b");
const QString kFaxPrefix = QStringLiteral("fax32b");
} // namespace

// A folder opened once, so that each rename or delete names only the file and the kernel does not
// walk the whole path again.
class MarkedSetDisposal::Folder {
public:
    explicit Folder(const QString& path)
        : m_path(path), m_fd(::open(QFile::encodeName(path).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    bool remove(const QString& name) const {
        return ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0 || errno == ENOENT;
    }
    // Never replaces a file of the target's name.
    bool moveTo(const Folder& target, const QString& name, const QString& targetName) const {
        if (::renameat2(m_fd, QFile::encodeName(name).constData(), target.m_fd,
                        QFile::encodeName(targetName).constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
            return false;
        return MoveFile(m_path + u'/' + name, target.m_path + u'/' + targetName);
    }

private:
    QString m_path;
    int m_fd;
};

MarkedSetDisposal::MarkedSetDisposal(const ProgramFolders& folders, bool deleteSets, QList<MarkedFolder> work)
    : m_folders(folders), m_delete(deleteSets), m_work(std::move(work)) {}

MarkedSetDisposal::Outcome MarkedSetDisposal::run(const std::atomic_bool* stop) {
    for (const MarkedFolder& marked : std::as_const(m_work)) {
        Folder box(MailboxFolder(m_folders, marked.number));
        if (!box.isOpen())
            continue;
        if (m_delete) {
            for (const MarkedSet& set : marked.sets) {
                if (stop && *stop)
                    return Outcome::Stopped;
                bool all = true;
                for (const QString& name : set.files)
                    all = box.remove(name) && all;
                if (all)
                    box.remove(set.marker);
                else
                    m_notes
                        << QStringLiteral("Could not delete every file of %1/%2").arg(box.path(), set.marker);
            }
            continue;
        }
        const QString recycleFolder = RecycleFolder(m_folders, marked.number);
        if (!MakeFolders(recycleFolder)) {
            // The marked sets stay whole for the next start.
            m_notes << QStringLiteral("Cannot make the recycle folder %1").arg(recycleFolder);
            continue;
        }
        Folder bin(recycleFolder);
        FolderListing binNames(recycleFolder);
        for (const MarkedSet& set : marked.sets) {
            if (stop && *stop)
                return Outcome::Stopped;
            if (!recycle(box, bin, binNames, set))
                return Outcome::RecycleBinFull;
        }
    }
    return Outcome::Done;
}

// Moves the set under its own names when none of them is taken in the bin, else as prefix + the
// first number whose names are all free. The marker goes only when everything else moved, so a
// set is never left in the mailbox without its marker. False when the bin has no free number.
bool MarkedSetDisposal::recycle(Folder& box, Folder& bin, FolderListing& binNames, const MarkedSet& set) {
    const QString base = set.marker.left(set.marker.size() - 3);
    const QStringList exts{QStringLiteral("del"), QStringLiteral("txt"), QStringLiteral("vif"),
                           ContentExtension(set.fax)};
    auto allFree = [&](const QString& targetBase) {
        for (const QString& ext : exts)
            if (binNames.contains(targetBase + ext))
                return false;
        return true;
    };
    QString targetBase = base;
    if (!allFree(targetBase)) {
        const QString& prefix = set.fax ? kFaxPrefix : kVoicePrefix;
        int n = 0;
        while (n < kRecycleNumbers && !allFree(prefix + QString::number(n) + u'.'))
            ++n;
        if (n == kRecycleNumbers) {
            m_notes << QStringLiteral("No free name left in %1").arg(bin.path());
            return false;
        }
        targetBase = prefix + QString::number(n) + u'.';
    }
    auto move = [&](const QString& source) {
        const QString target = targetBase + source.right(3).toLower();
        if (!box.moveTo(bin, source, target)) {
            m_notes << QStringLiteral("Could not move %1/%2 to the recycle bin").arg(box.path(), source);
            return false;
        }
        binNames.added(target);
        return true;
    };
    bool allMoved = true;
    for (const QString& file : set.files)
        allMoved = move(file) && allMoved;
    if (allMoved)
        move(set.marker);
    return true;
}

MarkedSetWorker::MarkedSetWorker(QObject* parent) : QObject(parent) {}

MarkedSetWorker::~MarkedSetWorker() {
    m_stop = true;
    wait();
}

void MarkedSetWorker::start(MarkedSetDisposal disposal) {
    wait();
    m_disposal = std::move(disposal);
    m_stop = false;
    m_thread = QThread::create([this] {
        const MarkedSetDisposal::Outcome outcome = m_disposal.run(&m_stop);
        // Delivered on the worker's own thread, through its event loop.
        QMetaObject::invokeMethod(
            this, [this, outcome, notes = m_disposal.notes()] { emit finished(outcome, notes); },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("marked sets"));
    m_thread->start(QThread::LowPriority);
}

bool MarkedSetWorker::isRunning() const {
    return m_thread && m_thread->isRunning();
}

void MarkedSetWorker::wait() {
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace calvora
