#include "base/FileReplacement.h"

#include "base/FileWriters.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

QString Reason(const QString& fsPath) {
    return fsPath + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

FileReplacement::FileReplacement(QString fsPath, Options options)
    : m_target(std::move(fsPath)), m_options(options) {
    if (mayReplace(&m_error))
        prepare();
}

bool FileReplacement::prepare() {
    if (!makeTemporary())
        return false;
    mode_t mode = mode_t(NewFileMode(m_options.readers));
    struct stat replaced {};
    if (m_options.rights == Rights::OfTheReplaced && m_options.readers == Readers::AsUmask &&
        ::lstat(QFile::encodeName(m_target).constData(), &replaced) == 0 && S_ISREG(replaced.st_mode))
        mode = replaced.st_mode & 0777;
    // Set exactly: a umask that took the owner's own rights away would leave a file he cannot
    // write again.
    if (::fchmod(m_fd, mode) != 0) {
        m_error = Reason(m_target);
        discard();
        return false;
    }
    return true;
}

FileReplacement::~FileReplacement() {
    discard();
}

bool FileReplacement::makeTemporary() {
    if (m_options.temporary == Temporary::Next) {
        const QString next = m_target + QStringLiteral(".next");
        const QByteArray name = QFile::encodeName(next);
        // Only the file a killed write left is made anew; what else stands there is told.
        if (QString refused; !RegularFileOrNothingAt(next, &refused)) {
            m_error = refused;
            return false;
        }
        ::unlink(name.constData());
        // Made 0600 and new, never through a link; given its readers' rights after.
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = Reason(next);
            return false;
        }
        m_temporary = next;
        return true;
    }
    const QFileInfo target(m_target);
    QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                        QStringLiteral(".XXXXXX.part"));
    m_fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
    if (m_fd < 0) {
        m_error = Reason(m_target);
        return false;
    }
    m_temporary = QFile::decodeName(name);
    return true;
}

bool FileReplacement::mayReplace(QString* reason) const {
    if (m_options.atName == AtName::OnlyWhereFree)
        return true;
    if (m_options.atName == AtName::LeaveAllButItsOwnFile && !OwnFileOrNothingAt(m_target, reason))
        return false;
    struct stat existing {};
    const QByteArray target = QFile::encodeName(m_target);
    if (::lstat(target.constData(), &existing) != 0)
        return true;
    // Told before any file of those placed together takes its name, not by the rename.
    if (S_ISDIR(existing.st_mode)) {
        *reason = m_target + QStringLiteral(" is a folder");
        return false;
    }
    if (S_ISREG(existing.st_mode) && ::access(target.constData(), W_OK) != 0) {
        *reason = m_target + QStringLiteral(": the file may not be written");
        return false;
    }
    return true;
}

bool FileReplacement::mayPlace() {
    if (!m_staged) {
        if (m_error.isEmpty())
            m_error = m_target + QStringLiteral(": nothing was staged");
        return false;
    }
    if (!mayReplace(&m_error))
        return false;
    // Only the file staged here is placed, not what was put at the temporary name meanwhile.
    if (RegularFileAt(m_temporary) != m_staged) {
        m_error = m_temporary + QStringLiteral(" was replaced meanwhile");
        return false;
    }
    return true;
}

void FileReplacement::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
    m_staged.reset();
}

bool FileReplacement::fail(const QString& reason, QString* error) {
    m_error = reason;
    if (error)
        *error = reason;
    discard();
    return false;
}

bool FileReplacement::writeAndClose(const QByteArray& content, Sync sync, QString* reason) {
    if (!WriteAll(m_fd, content, reason)) {
        *reason = m_target + QStringLiteral(": ") + *reason;
        return false;
    }
    if (sync == Sync::Yes && ::fsync(m_fd) != 0) {
        *reason = Reason(m_target);
        return false;
    }
    const std::optional<FileIdentity> identity = IdentityOfOpen(m_fd);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || !identity) {
        *reason = Reason(m_target);
        return false;
    }
    m_staged = identity;
    return true;
}

bool FileReplacement::stage(const QByteArray& content, Sync sync, QString* error) {
    if (m_fd < 0)
        return fail(m_error, error);
    m_sync = sync;
    if (QString reason; !writeAndClose(content, sync, &reason))
        return fail(reason, error);
    return true;
}

bool FileReplacement::stageThrough(const QByteArray& content, const WriterByName& write, Sync sync,
                                   QString* error) {
    if (m_fd < 0)
        return fail(m_error, error);
    QString reason;
    if (!writeAndClose(content, Sync::No, &reason))
        return fail(reason, error);
    // The library opens the name: only while it is the file made here, not a FIFO or a link.
    if (RegularFileAt(m_temporary) != m_staged)
        return fail(m_temporary + QStringLiteral(" was replaced meanwhile"), error);
    if (!write(m_temporary, &reason))
        return fail(reason, error);
    // The library may have put a file of its own there (QSettings renames one over it), with rights
    // of its choosing: what it wrote is staged anew in a file of ours.
    const std::optional<QByteArray> written = ReadRegularFile(m_temporary, &reason);
    if (!written)
        return fail(reason, error);
    discard();
    if (!prepare())
        return fail(m_error, error);
    return stage(*written, sync, error);
}

bool FileReplacement::commit(const QByteArray& content, Sync sync, QString* error) {
    return stage(content, sync, error) && place(error);
}

bool FileReplacement::place(QString* error) {
    if (!mayPlace())
        return fail(m_error, error);
    if (m_options.atName == AtName::OnlyWhereFree) {
        QString reason;
        const NewName made = RenameToNewName(m_temporary, m_target, &reason);
        if (made == NewName::Taken)
            errno = EEXIST;
        if (made != NewName::Made)
            return fail(made == NewName::Taken ? Reason(m_target) : reason, error);
    } else if (::rename(QFile::encodeName(m_temporary).constData(),
                        QFile::encodeName(m_target).constData()) != 0) {
        return fail(Reason(m_target), error);
    }
    m_temporary.clear();
    m_staged.reset();
    m_placed = true;
    if (m_sync == Sync::Yes)
        SyncFolderOf(m_target);
    return true;
}

bool FileReplacement::placeTogether(const std::vector<FileReplacement*>& files) {
    for (FileReplacement* file : files)
        if (!file->mayPlace())
            return false;
    bool placed = true;
    for (FileReplacement* file : files)
        placed = file->place() && placed;
    return placed;
}

} // namespace calvora
