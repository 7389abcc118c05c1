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
    if (!mayReplace(&m_error) || !makeTemporary())
        return;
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
    }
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
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::access(target.constData(), W_OK) != 0) {
        *reason = m_target + QStringLiteral(": the file may not be written");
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
}

bool FileReplacement::fail(const QString& reason, QString* error) {
    if (error)
        *error = reason;
    discard();
    return false;
}

bool FileReplacement::commit(const QByteArray& content, Sync sync, QString* error) {
    if (m_fd < 0)
        return fail(m_error, error);
    if (QString reason; !WriteAll(m_fd, content, &reason))
        return fail(m_target + QStringLiteral(": ") + reason, error);
    if (sync == Sync::Yes && ::fsync(m_fd) != 0)
        return fail(Reason(m_target), error);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(Reason(m_target), error);
    // Looked at again: what was put at the name since the temporary file was made.
    if (QString refused; !mayReplace(&refused))
        return fail(refused, error);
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
    if (sync == Sync::Yes)
        SyncFolderOf(m_target);
    return true;
}

} // namespace calvora
