/*
 * Mounts a tmpfs of the given size over a folder, so that writes there meet a full disk. The files
 * the folder held are copied aside and then back onto the new file system, which hides the old
 * contents until the destructor detaches it. fill() writes a single filler file until the disk
 * refuses more, and free() deletes it.
 */
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace calvora::test {

namespace {
const QString kFiller = QStringLiteral("/filler");
}

FullDisk::FullDisk(QString folder, int kilobytes, Fill fill) : m_folder(std::move(folder)) {
    QDir().mkpath(m_folder);
    QTemporaryDir kept;
    // Only plain and hidden files at the top level are kept; subfolders are not copied.
    const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        QFile::copy(m_folder + u'/' + name, kept.path() + u'/' + name);
    const QByteArray size = "size=" + QByteArray::number(kilobytes) + 'k';
    // A failed mount leaves m_mounted false, so fill() and the destructor then do nothing.
    if (::mount("calvora-test", QFile::encodeName(m_folder).constData(), "tmpfs", 0, size.constData()) != 0) {
        m_error = QStringLiteral("a small file system cannot be mounted here (%1): the test needs the "
                                 "superuser with the right to mount")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
    for (const QString& name : names)
        QFile::copy(kept.path() + u'/' + name, m_folder + u'/' + name);
    if (fill == Fill::Now)
        this->fill();
}

void FullDisk::fill(qint64 roomLeft) {
    if (!m_mounted)
        return;
    QFile filler(m_folder + kFiller);
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last bytes a block leaves over.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    // Closed first: the byte the disk refused still waits in the file's buffer.
    filler.close();
    if (roomLeft > 0)
        QFile::resize(filler.fileName(), std::max<qint64>(0, QFileInfo(filler.fileName()).size() - roomLeft));
}

FullDisk::~FullDisk() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void FullDisk::free() {
    QFile::remove(m_folder + kFiller);
}

} // namespace calvora::test
