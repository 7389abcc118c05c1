#include "base/FileWriters.h"

#include "base/FileReplacement.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

void SyncFolderOf(const QString& fsPath) {
    const QString folder = QFileInfo(fsPath).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool NothingStandsAt(const QString& fsPath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(fsPath).constData(), &st) != 0 && errno == ENOENT;
}

namespace {
QString SystemError(const QString& fsPath) {
    return fsPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

NewName CreateNewFile(QFile& file, const QString& fsPath, QString* error, Readers readers) {
    // O_EXCL refuses any entry at the name, a link too, even a broken one; O_NOFOLLOW says so twice.
    const int fd = ::open(QFile::encodeName(fsPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(NewFileMode(readers)));
    if (fd < 0) {
        if (errno == EEXIST)
            return NewName::Taken;
        if (error)
            *error = SystemError(fsPath);
        return NewName::Failed;
    }
    file.setFileName(fsPath);
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(fsPath).constData());
        if (error)
            *error = fsPath + QStringLiteral(": ") + file.errorString();
        return NewName::Failed;
    }
    return NewName::Made;
}

NewName RenameToNewName(const QString& from, const QString& to, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int renamed = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    // A file system without the flag: a hard link is made only where the name is free.
    if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        renamed = ::link(source.constData(), target.constData());
        if (renamed == 0)
            ::unlink(source.constData());
    }
    if (renamed == 0)
        return NewName::Made;
    if (errno == EEXIST)
        return NewName::Taken;
    if (error)
        *error = SystemError(to);
    return NewName::Failed;
}

bool WriteAll(QFileDevice& file, const QByteArray& content, QString* reason) {
    if (!file.flush()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return WriteAll(file.handle(), content, reason);
}

bool WriteAll(int fd, const QByteArray& content, QString* reason) {
    const char* next = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A write cut short is tried on from where it stopped: the next one tells why.
        if (written < 0) {
            if (reason)
                *reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

bool WriteFileAtomically(const QString& fsPath, const QByteArray& content, QString* error, Readers readers) {
    return FileReplacement(fsPath, {.readers = readers, .rights = FileReplacement::Rights::OfTheReplaced})
        .commit(content, FileReplacement::Sync::Yes, error);
}

FileReplacement::Options RecordOptions(Readers readers) {
    return {.readers = readers,
            .atName = FileReplacement::AtName::LeaveAllButItsOwnFile,
            .temporary = FileReplacement::Temporary::Next};
}

bool WriteRecord(const QString& fsPath, const QByteArray& content, FileReplacement::Sync sync, QString* error,
                 Readers readers) {
    return FileReplacement(fsPath, RecordOptions(readers)).commit(content, sync, error);
}

bool WriteChosenFileAtomically(const QString& fsPath, const QByteArray& content, QString* error) {
    // The user's own link at the name is written through, to the file it leads to.
    QFileInfo target(fsPath);
    for (int depth = 0; depth < 40 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    // A pipe or a device it leads to is not the user's file: it is neither written nor replaced.
    if (!RegularFileOrNothingAt(target.filePath(), error))
        return false;
    return WriteFileAtomically(target.filePath(), content, error);
}

bool WriteScratchFile(const QString& fsPath, const QByteArray& content, QString* error) {
    QFile file;
    QString reason;
    // What is not a regular file of ours at the name is neither written through nor removed.
    if (!OpenRegularFile(file, fsPath, QIODevice::WriteOnly | QIODevice::Truncate, &reason)) {
        if (error)
            *error = reason;
        return false;
    }
    if (WriteAll(file, content, &reason))
        return true;
    if (error)
        *error = reason;
    file.close();
    QFile::remove(fsPath);
    return false;
}

bool WriteWholeFile(const QString& fsPath, const QByteArray& content, FileUse use, QString* error) {
    return use == FileUse::Kept ? WriteFileAtomically(fsPath, content, error)
                                : WriteScratchFile(fsPath, content, error);
}

bool WriteNewFileAtomically(const QString& fsPath, const QByteArray& content, QString* error) {
    // Staged at a hidden ".part" name: what a kill leaves of it the start removes from a mailbox or
    // the temp folder only, and elsewhere it stays, hidden.
    return FileReplacement(fsPath, {.atName = FileReplacement::AtName::OnlyWhereFree})
        .commit(content, FileReplacement::Sync::Yes, error);
}

} // namespace calvora
