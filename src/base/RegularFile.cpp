#include "base/RegularFile.h"

#include <QFile>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

// What stands at the name, as a message says it, so that the user knows what to remove.
QString Kind(mode_t mode) {
    return QLatin1String(S_ISREG(mode)                    ? "a file"
                         : S_ISLNK(mode)                  ? "a link"
                         : S_ISDIR(mode)                  ? "a folder"
                         : S_ISFIFO(mode)                 ? "a pipe"
                         : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                         : S_ISSOCK(mode)                 ? "a socket"
                                                          : "not a regular file");
}

QString Refusal(const QString& fsPath, const struct stat& st) {
    return fsPath + QStringLiteral(" is ") + Kind(st.st_mode);
}

// A file written at one of its names is written at all of them.
bool HasOtherNames(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink > 1;
}

QString OtherNames(const QString& fsPath) {
    return fsPath + QStringLiteral(" is a file with another name too");
}

QString SystemError(const QString& fsPath, int error) {
    return fsPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

int Refused(QString* error, const QString& why) {
    if (error)
        *error = why;
    return -1;
}

// The umask the program runs with: set and put back at once. A file another thread makes in
// between is made owner-only, never more open than meant.
mode_t CurrentUmask() {
    static std::mutex asking;
    const std::lock_guard<std::mutex> lock(asking);
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

std::atomic<RefusalTeller> refusalTeller{nullptr};

// Whether a refusal is told now: once for the program, however often its name is tried.
bool firstTelling(const QString& fsPath) {
    static std::mutex telling;
    static QSet<QString> told;
    const std::lock_guard<std::mutex> lock(telling);
    if (told.contains(fsPath))
        return false;
    told.insert(fsPath);
    return true;
}

} // namespace

unsigned NewFileMode(Readers readers) {
    if (readers == Readers::OwnerAlone)
        return S_IRUSR | S_IWUSR;
    return ((0666 & ~CurrentUmask()) & ~unsigned(S_IWGRP | S_IWOTH)) | S_IRUSR | S_IWUSR;
}

QString WhyUnreadable(const QString& fsPath) {
    const QByteArray path = QFile::encodeName(fsPath);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : QString::fromLocal8Bit(std::strerror(errno));
    // As the user the program runs as, not the one who started it.
    const int wanted = S_ISDIR(st.st_mode) ? R_OK | X_OK : R_OK;
    if (::faccessat(AT_FDCWD, path.constData(), wanted, AT_EACCESS) == 0)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool RegularFileOpensThrough(const QString& fsPath) {
    const QByteArray path = QFile::encodeName(fsPath);
    struct stat st {};
    // Looked at first, through links, so that a FIFO or a device is not opened at all.
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

QString WhatStandsAt(const QString& fsPath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(fsPath).constData(), &st) == 0 ? Kind(st.st_mode) : QString();
}

bool RegularFileOrNothingAt(const QString& fsPath, QString* error) {
    struct stat st {};
    if (::lstat(QFile::encodeName(fsPath).constData(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        Refused(error, SystemError(fsPath, errno));
        return false;
    }
    if (S_ISREG(st.st_mode))
        return true;
    Refused(error, Refusal(fsPath, st));
    return false;
}

bool OwnFileOrNothingAt(const QString& fsPath, QString* error) {
    if (!RegularFileOrNothingAt(fsPath, error))
        return false;
    struct stat st {};
    if (::lstat(QFile::encodeName(fsPath).constData(), &st) == 0 && HasOtherNames(st)) {
        Refused(error, OtherNames(fsPath));
        return false;
    }
    return true;
}

int OpenRegularDescriptor(const QString& fsPath, int flags, QString* error) {
    const QByteArray path = QFile::encodeName(fsPath);
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    // Looked at first, so that a FIFO or a device is not opened at all; the open below refuses
    // what was put at the name in between.
    if (!(writes ? OwnFileOrNothingAt(fsPath, error) : RegularFileOrNothingAt(fsPath, error)))
        return -1;
    const bool truncate = (flags & O_TRUNC) != 0;
    // A file made here takes the umask but never lets the group or others write.
    const int fd =
        ::open(path.constData(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
               NewFileMode(Readers::AsUmask));
    if (fd < 0) {
        const int reason = errno;
        struct stat st {};
        // A link gives ELOOP, a FIFO without a reader ENXIO.
        if ((reason == ELOOP || reason == ENXIO) && ::lstat(path.constData(), &st) == 0)
            return Refused(error, Refusal(fsPath, st));
        return Refused(error, SystemError(fsPath, reason));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int reason = errno;
        ::close(fd);
        return Refused(error, SystemError(fsPath, reason));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Refused(error, Refusal(fsPath, st));
    }
    if (writes && HasOtherNames(st)) {
        ::close(fd);
        return Refused(error, OtherNames(fsPath));
    }
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        (truncate && ::ftruncate(fd, 0) != 0)) {
        const int reason = errno;
        ::close(fd);
        return Refused(error, SystemError(fsPath, reason));
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& fsPath, QIODevice::OpenMode mode, QString* error) {
    const bool reads = mode.testFlag(QIODevice::ReadOnly);
    const bool writes = mode.testFlag(QIODevice::WriteOnly);
    int flags = reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY;
    if (writes)
        flags |= O_CREAT;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // As QFile does: a file opened to be written only is written anew.
    if (mode.testFlag(QIODevice::Truncate) || (writes && !reads && !mode.testFlag(QIODevice::Append)))
        flags |= O_TRUNC;
    const int fd = OpenRegularDescriptor(fsPath, flags, error);
    if (fd < 0)
        return false;
    // Opened on the descriptor, the file keeps no name: callers name it by `fsPath`.
    if (!file.open(fd, mode & ~QIODevice::Truncate, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = fsPath + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& fsPath, QString* error) {
    QFile file;
    if (!OpenRegularFile(file, fsPath, QIODevice::ReadOnly, error))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = fsPath + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    return content;
}

std::optional<FileIdentity> IdentityOfOpen(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

std::optional<FileIdentity> RegularFileAt(const QString& fsPath) {
    struct stat st {};
    if (::lstat(QFile::encodeName(fsPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

void TellRefusalsThrough(RefusalTeller teller) {
    refusalTeller = teller;
}

namespace {

bool Told(const QString& fsPath, const QString& tag, bool (*look)(const QString&, QString*)) {
    QString refused;
    if (look(fsPath, &refused))
        return true;
    if (firstTelling(fsPath)) {
        const QString text = refused + QStringLiteral(": it is not used, and it is left where it is");
        const RefusalTeller teller = refusalTeller;
        if (!teller || !teller(tag, text))
            std::fprintf(stderr, "%s: %s\n", qPrintable(tag.trimmed()), qPrintable(text));
    }
    return false;
}

} // namespace

bool RegularFileOrNothingTold(const QString& fsPath, const QString& tag) {
    return Told(fsPath, tag, RegularFileOrNothingAt);
}

bool OwnFileOrNothingTold(const QString& fsPath, const QString& tag) {
    return Told(fsPath, tag, OwnFileOrNothingAt);
}

} // namespace calvora
