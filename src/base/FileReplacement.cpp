#include "base/FileReplacement.h"

#include "base/Paths.h"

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

FileReplacement::FileReplacement(QString fsPath, QString temporaryPath, Readers readers)
    : m_target(std::move(fsPath)), m_temporary(std::move(temporaryPath)) {
    if (!m_temporary.isEmpty()) {
        const QByteArray name = QFile::encodeName(m_temporary);
        ::unlink(name.constData());
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            m_temporary.clear();
    } else {
        const QFileInfo target(m_target);
        QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                            QStringLiteral(".XXXXXX.part"));
        // Made 0600 and new, never through a link; given its readers' rights below.
        m_fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
        if (m_fd >= 0)
            m_temporary = QFile::decodeName(name);
    }
    // Set exactly: a umask that took the owner's own rights away would leave a file he cannot
    // write again.
    if (m_fd < 0 || ::fchmod(m_fd, mode_t(NewFileMode(readers))) != 0) {
        m_error = Reason(m_target);
        discard();
    }
}

FileReplacement::~FileReplacement() {
    discard();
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

bool FileReplacement::commit(const QByteArray& content, Sync sync, QString* error, Place place) {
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
    if (place == Place::OnlyWhereFree) {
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
