/*
 * Reads what stands at a path into a FileStamp and writes a stamp as five space-separated numbers,
 * with both times folded into whole nanoseconds.
 */
#include "base/FileStamp.h"

#include <QFile>
#include <sys/stat.h>

namespace calvora {

namespace {
qint64 Ns(const timespec& t) {
    // Seconds are scaled to nanoseconds and the remainder added: 2 s and 5 ns give 2000000005.
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
} // namespace

QString FileStamp::text() const {
    return QStringLiteral("%1 %2 %3 %4 %5").arg(device).arg(inode).arg(size).arg(modifiedNs).arg(changedNs);
}

std::optional<FileStamp> StampOf(const QString& fsPath) {
    struct stat st {};
    // ::stat follows a link, so the stamp is of what it leads to; any failure, a missing name
    // included, gives no stamp.
    if (::stat(QFile::encodeName(fsPath).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), Ns(st.st_mtim),
                     Ns(st.st_ctim)};
}

} // namespace calvora
