#include "platform/tapi/sim/FarEndDirectory.h"

#include "base/FileWriters.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "platform/tapi/sim/FarEndServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Whether a program listens at the socket: a connection it takes at once and that is closed again.
bool Listens(const QString& socketPath) {
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A full backlog (EAGAIN) is a program that listens.
    const bool listens =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 || errno == EAGAIN;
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
    if (folder.isEmpty() || !MakeFolders(folder))
        return;
    const QString path = folder + QString::number(QCoreApplication::applicationPid());
    // Without its entry the program is still reached with its folder named.
    if (WriteFileAtomically(path, QFile::encodeName(socketPath)))
        m_path = path;
}

FarEndEntry::~FarEndEntry() {
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QList<RunningFarEnd> RunningFarEnds() {
    QList<RunningFarEnd> running;
    const QString folder = FarEndDirectoryPath();
    if (folder.isEmpty())
        return running;
    // Newest first: a program killed leaves its entry, and one started on its folder after it
    // listens at the same socket; the socket is that program's, counted once.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Time)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (!number)
            continue;
        const std::optional<QByteArray> content = ReadRegularFile(folder + name);
        if (!content)
            continue;
        const QString socketPath = QFile::decodeName(*content);
        const bool counted = std::any_of(running.cbegin(), running.cend(),
                                         [&](const RunningFarEnd& r) { return r.socketPath == socketPath; });
        if (!counted && Listens(socketPath))
            running.append({pid, socketPath});
    }
    return running;
}

QString ChosenFarEnd(QString* error) {
    if (!qEnvironmentVariableIsEmpty("CALVORA_HOME"))
        return FarEndServer::SocketPath(ProgramFolderPath());
    const QList<RunningFarEnd> running = RunningFarEnds();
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
