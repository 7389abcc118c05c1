#include "base/FolderLock.h"

#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

FolderLock::FolderLock(QString folder) : m_folder(std::move(folder)) {}

FolderLock::~FolderLock() {
    if (m_fd < 0)
        return;
    // Removed while still held, so that no other start takes a file on its way out.
    if (m_created)
        ::unlink(QFile::encodeName(path()).constData());
    ::close(m_fd);
}

QString FolderLock::fileName() {
    return QStringLiteral("instance.lock");
}

QString FolderLock::path() const {
    return QDir(m_folder).filePath(fileName());
}

FolderLock::Result FolderLock::tryLock(QString* error) {
    const auto failed = [&](const QString& why) {
        *error = NamingAFullDisk(m_folder,
                                 QStringLiteral("The folder %1 cannot be locked: %2").arg(m_folder, why));
        return Result::Failed;
    };
    if (!QDir().mkpath(m_folder))
        return failed(QStringLiteral("it cannot be created"));
    const QByteArray name = QFile::encodeName(path());
    // Closed on exec: a helper program that outlives this one must not keep the folder held.
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW;
    // A start that ends removes the file it made; one that opened that file just before holds
    // nothing then and tries the file that is there now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(name.constData(), kFlags | O_CREAT | O_EXCL, 0600);
        const bool created = fd >= 0;
        if (!created && errno == EEXIST)
            fd = ::open(name.constData(), kFlags);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            return failed(QString::fromLocal8Bit(std::strerror(errno)));
        }
        // A lock of the open file, not of the process: a second start in the same process is
        // refused too.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK)
                return Result::HeldByAnother;
            return failed(QString::fromLocal8Bit(std::strerror(why)));
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_fd = fd;
            m_created = created;
            return Result::Held;
        }
        ::close(fd);
    }
    return failed(QStringLiteral("its lock file keeps changing"));
}

} // namespace calvora
