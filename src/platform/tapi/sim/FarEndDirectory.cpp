#include "platform/tapi/sim/FarEndDirectory.h"

#include "base/FileWriters.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/TrustedFiles.h"
#include "platform/tapi/sim/FarEndPeer.h"
#include "platform/tapi/sim/FarEndServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <tuple>
#include <unistd.h>

namespace calvora::tapi {

namespace {

// The session's runtime folder, where it is the user's alone; empty otherwise.
QString OwnRuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.startsWith('/') || ::lstat(runtime.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QString();
    return QFile::decodeName(runtime);
}

// The folder of the list, opened as it is judged: a folder (never through a link at its own name)
// of the user's that nobody else may write to. What is read and removed in it is reached through
// the descriptor, so the folder judged is the folder used.
class ListFolder {
public:
    explicit ListFolder(const QString& folder) : m_folder(QDir::cleanPath(folder)) {
        if (folder.isEmpty())
            return;
        const QByteArray path = QFile::encodeName(m_folder);
        m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int cause = errno;
        struct stat st {};
        if (m_fd < 0) {
            // A link at the name is refused as ELOOP or ENOTDIR, as the kernel checks first.
            const bool standing = ::lstat(path.constData(), &st) == 0;
            if (!standing && errno == ENOENT)
                return;
            refuse(standing && S_ISLNK(st.st_mode) ? QStringLiteral("is a link")
                   : standing && !S_ISDIR(st.st_mode)
                       ? QStringLiteral("is not a folder")
                       : QStringLiteral("cannot be opened (%1)")
                             .arg(QString::fromLocal8Bit(std::strerror(cause))));
        } else if (::fstat(m_fd, &st) != 0) {
            refuse(
                QStringLiteral("cannot be looked at (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        } else if (st.st_uid != ::geteuid()) {
            refuse(QStringLiteral("belongs to the user %1").arg(UserName(st.st_uid)));
        } else if (!OwnerAloneMayWrite(st)) {
            refuse(QStringLiteral("can be changed by other users (mode %1)")
                       .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
        }
    }
    ~ListFolder() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListFolder(const ListFolder&) = delete;
    ListFolder& operator=(const ListFolder&) = delete;

    // The descriptor of the folder, where it is there and may be used; else -1.
    int fd() const { return m_fd; }
    // Why the folder is not to be used, naming it; "" where it may be, or is not there.
    const QString& refusal() const { return m_refusal; }

private:
    void refuse(const QString& why) {
        m_refusal = QStringLiteral("The list of running calvora programs %1 %2").arg(m_folder, why);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QString m_folder;
    int m_fd = -1;
    QString m_refusal;
};

// An entry as it was read: the file of the user's it is, and what it holds.
struct Entry {
    QByteArray name;
    qint64 pid = 0;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    std::optional<QByteArray> socketPath; // none for a file too long to be an entry
};

// The entry `name` of the list: only a regular file of the user's, opened without following a
// link or waiting on a pipe, and read only up to the bound. None for anything else.
std::optional<Entry> ReadEntry(int folderFd, const QByteArray& name, qint64 pid) {
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<Entry> entry;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        char content[kMaxFarEndEntryBytes + 1];
        qint64 size = 0;
        for (ssize_t got = 1; got > 0 && size < qint64(sizeof(content)); size += got)
            got = std::max<ssize_t>(0, ::read(fd, content + size, sizeof(content) - size_t(size)));
        entry = Entry{name,
                      pid,
                      st.st_dev,
                      st.st_ino,
                      st.st_mtim,
                      size <= kMaxFarEndEntryBytes ? std::optional(QByteArray(content, size)) : std::nullopt};
    }
    ::close(fd);
    return entry;
}

// The numbered entries of the list, newest first: a program killed leaves its entry, and one
// started on its folder after it listens at the same socket.
QList<Entry> EntriesOf(int folderFd) {
    QList<Entry> entries;
    DIR* listing = ::fdopendir(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!listing)
        return entries;
    while (const dirent* d = ::readdir(listing)) {
        const QByteArray name(d->d_name);
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number && pid > 0 && name == QByteArray::number(pid))
            if (std::optional<Entry> entry = ReadEntry(folderFd, name, pid))
                entries.append(*entry);
    }
    ::closedir(listing);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec) >
               std::tie(b.modified.tv_sec, b.modified.tv_nsec);
    });
    return entries;
}

// Removes the entry as it was read, and nothing that stands at its name in its place.
void RemoveEntry(int folderFd, const Entry& entry) {
    struct stat st {};
    if (::fstatat(folderFd, entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && st.st_dev == entry.device && st.st_ino == entry.inode)
        ::unlinkat(folderFd, entry.name.constData(), 0);
}

// Whether a program of this user listens at the socket: a connection it takes at once, whose
// listener runs as this user, and that is closed again before anything is sent.
bool OwnProgramListens(const QByteArray& socketPath) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (socketPath.isEmpty() || size_t(socketPath.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool listens = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        listens = PeerUser(fd) == ::geteuid();
    else
        listens = errno == EAGAIN; // a full backlog: who listens is judged when the phone connects
    ::close(fd);
    return listens;
}

} // namespace

QString FarEndDirectoryPath() {
    const QString runtime = OwnRuntimeFolder();
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/calvora/");
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/Calvora/running/");
}

FarEndEntry::FarEndEntry(const QString& socketPath) {
    const QString folder = FarEndDirectoryPath();
    if (folder.isEmpty())
        return;
    QString why;
    if (!MakeFolders(folder))
        why = QStringLiteral("The list of running calvora programs %1 cannot be made")
                  .arg(QDir::cleanPath(folder));
    else if (const ListFolder list(folder); !list.refusal().isEmpty())
        why = list.refusal();
    const QString path = folder + QString::number(QCoreApplication::applicationPid());
    if (why.isEmpty() && !WriteFileAtomically(path, QFile::encodeName(socketPath), &why))
        why = QStringLiteral("This program's entry cannot be written (%1)").arg(why);
    if (why.isEmpty()) {
        m_path = path;
        return;
    }
    // Without its entry the program is still reached with its folder named.
    qWarning("%s: this program is not listed there; calvora-phone reaches it with its folder named, as in "
             "CALVORA_HOME=%s calvora-phone ...",
             qPrintable(why), qPrintable(QFileInfo(socketPath).path()));
}

FarEndEntry::~FarEndEntry() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QList<RunningFarEnd> RunningFarEnds(QString* refused) {
    QList<RunningFarEnd> running;
    const ListFolder list(FarEndDirectoryPath());
    if (!list.refusal().isEmpty() && refused)
        *refused = list.refusal();
    if (list.fd() < 0)
        return running;
    QSet<QByteArray> counted;
    for (const Entry& entry : EntriesOf(list.fd())) {
        // A socket is one program's, counted at its newest entry.
        if (entry.socketPath && !counted.contains(*entry.socketPath) &&
            OwnProgramListens(*entry.socketPath)) {
            counted.insert(*entry.socketPath);
            running.append({entry.pid, QFile::decodeName(*entry.socketPath)});
        } else {
            RemoveEntry(list.fd(), entry);
        }
    }
    return running;
}

QString ChosenFarEnd(QString* error) {
    if (!qEnvironmentVariableIsEmpty("CALVORA_HOME"))
        return FarEndServer::SocketPath(ProgramFolderPath());
    QString refused;
    const QList<RunningFarEnd> running = RunningFarEnds(&refused);
    if (!refused.isEmpty()) {
        if (error)
            *error =
                refused + QStringLiteral(": it is not read, as whoever may change it could lead the call "
                                         "anywhere. Name the program's folder instead, as in "
                                         "CALVORA_HOME=<folder> calvora-phone ...");
        return QString();
    }
    if (running.isEmpty())
        return FarEndServer::SocketPath(ProgramFolderPath());
    if (running.size() == 1)
        return running.first().socketPath;
    QStringList programs;
    for (const RunningFarEnd& r : running)
        programs << QStringLiteral("process %1 on %2").arg(r.pid).arg(QFileInfo(r.socketPath).path());
    if (error)
        *error = QStringLiteral("Several calvora programs run (%1): choose one by its folder, as in "
                                "CALVORA_HOME=<folder> calvora-phone ...")
                     .arg(programs.join(QStringLiteral(", ")));
    return QString();
}

} // namespace calvora::tapi
