#include "base/FolderLock.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/TrustedFiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A file that takes no new name because its disk has no room (bytes or free file entries).
bool NoRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

} // namespace

FolderLock::FolderLock(QString folder) : m_folder(std::move(folder)) {}

FolderLock::~FolderLock() {
    // Removed while still held, so that no other start takes a file on its way out.
    if (m_fd >= 0 && m_created)
        ::unlinkat(m_folderFd, QFile::encodeName(fileName()).constData(), 0);
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

QString FolderLock::fileName() {
    return QStringLiteral("instance.lock");
}

QString FolderLock::path() const {
    return QDir(m_folder).filePath(fileName());
}

FolderLock::Result FolderLock::tryLock(QString* error) {
    const auto refused = [&](const QString& message) {
        *error = message;
        return Result::Failed;
    };
    const auto failed = [&](const QString& why) {
        return refused(NamingAFullDisk(
            m_folder, QStringLiteral("The folder %1 cannot be locked: %2").arg(m_folder, why)));
    };
    if (!MakeFolders(m_folder))
        return failed(QStringLiteral("it cannot be created"));
    // Closed on exec: a helper program that outlives this one must not keep the folder held.
    const int folder = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failed(ErrorText(errno));
    m_folderFd = folder;
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return failed(ErrorText(errno));
    // A folder in a shared place (the temporary folder) that another user made first: that user
    // could hold its lock, or rename and replace the databases while the lines run.
    if (st.st_uid != ::geteuid())
        return refused(QStringLiteral("The program folder %1 belongs to the user %2, who could change or "
                                      "remove its files. Start the program with a folder of your own "
                                      "(CALVORA_HOME), or have that folder removed.")
                           .arg(m_folder, UserName(st.st_uid)));
    // Closed to others' changes before anything in it is trusted. Whatever others may still read
    // is closed with the rest of the folder once it is in use.
    if (!OwnerAloneMayWrite(st) && ::fchmod(folder, st.st_mode & ~(S_IWGRP | S_IWOTH)) != 0)
        return refused(
            QStringLiteral("The program folder %1 can be changed by other users and cannot be "
                           "made private: %2. Make it writable by you alone (chmod go-w), or start "
                           "the program with a folder of your own (CALVORA_HOME).")
                .arg(m_folder, ErrorText(errno)));
    // A lock of the open folder, not of the process: a second start in the same process is refused
    // too.
    if (::flock(folder, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Result::HeldByAnother : failed(ErrorText(errno));

    const QByteArray name = QFile::encodeName(fileName());
    // Never waiting on a FIFO put at the name.
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    const auto foreignFile = [&](uid_t owner) {
        return refused(QStringLiteral("The lock file %1 belongs to the user %2, who could keep the program "
                                      "from starting. Remove that file and start again.")
                           .arg(path(), UserName(owner)));
    };
    // A start that ends removes the file it made; one that opened that file just before holds
    // nothing then and tries the file that is there now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::openat(folder, name.constData(), kFlags | O_CREAT | O_EXCL, 0600);
        const bool created = fd >= 0;
        if (!created && NoRoom(errno))
            return Result::Held; // the folder's own lock holds; the start names the full disk
        if (!created && errno == EEXIST) {
            // Its owner is looked at before it is opened: another user's file may not open at all.
            struct stat found {};
            if (::fstatat(folder, name.constData(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
                found.st_uid != ::geteuid())
                return foreignFile(found.st_uid);
            // A link, a folder or a FIFO there is named as such, not by the reason its open gives.
            if (QString what; !RegularFileOrNothingAt(path(), &what))
                return failed(QStringLiteral("its lock file ") + what);
            fd = ::openat(folder, name.constData(), kFlags);
        }
        if (fd < 0) {
            if (errno == ENOENT)
                continue;
            return failed(ErrorText(errno));
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0) {
            const int why = errno;
            ::close(fd);
            return failed(ErrorText(why));
        }
        if (held.st_uid != ::geteuid()) {
            ::close(fd);
            return foreignFile(held.st_uid);
        }
        if (!S_ISREG(held.st_mode)) {
            ::close(fd);
            return failed(QStringLiteral("its lock file %1 is not a regular file").arg(path()));
        }
        // An earlier start's file is held by an earlier version of the program that runs on.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK)
                return Result::HeldByAnother;
            return failed(ErrorText(why));
        }
        struct stat named {};
        if (::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_created = created;
            return Result::Held;
        }
        ::close(fd);
    }
    return failed(QStringLiteral("its lock file keeps changing"));
}

} // namespace calvora
