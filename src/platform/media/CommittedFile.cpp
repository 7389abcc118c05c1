/*
 * Publishes a file by renaming: the constructor picks a temporary name beside the target, the
 * writer fills tempPath(), then commit() or discard() ends it, and the destructor discards only
 * when neither ran.
 */
#include "platform/media/CommittedFile.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace calvora::media {

CommittedFile::CommittedFile(const QString& targetFsPath, Replace replace)
    : m_target(targetFsPath), m_replace(replace) {
    const QFileInfo info(targetFsPath);
    // Creating the target's folder first lets the writer open the temporary file there, and the
    // shared folder keeps commit()'s rename on one file system.
    MakeFolders(info.absolutePath());
    // Hidden and with an extension no file pattern of the store matches.
    m_temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
             QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
}

CommittedFile::~CommittedFile() {
    if (!m_done)
        discard();
}

bool CommittedFile::commit(QString* error) {
    // Set first so the destructor removes nothing after a commit, whether it succeeded or not.
    m_done = true;
    const QByteArray temp = QFile::encodeName(m_temp);
    const int fd = OpenRegularDescriptor(m_temp, O_RDONLY);
    // Contents are synced before the rename makes them visible under the target name.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    const QByteArray target = QFile::encodeName(m_target);
    // RENAME_NOREPLACE fails with EEXIST when the target already exists instead of overwriting it.
    const int renamed = m_replace == Replace::Yes ? std::rename(temp.constData(), target.constData())
                                                  : ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD,
                                                                target.constData(), RENAME_NOREPLACE);
    if (renamed != 0) {
        if (error)
            *error = errno == EEXIST ? QStringLiteral("%1 already exists").arg(m_target)
                                     : QStringLiteral("Cannot rename %1 to %2").arg(m_temp, m_target);
        QFile::remove(m_temp);
        return false;
    }
    SyncFolderOf(m_target);
    return true;
}

void CommittedFile::discard() {
    m_done = true;
    QFile::remove(m_temp);
}

} // namespace calvora::media
