#pragma once
// What tells one version of a file (or folder) from the next without reading it: its device and
// inode (another file renamed over it), its size, and its modification and change times to the
// nanosecond (a rewrite in place; the change time follows every change and cannot be set back).
#include <QString>
#include <optional>

namespace calvora {

struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp&) const = default;
    // The stamp in one line of numbers, as it is kept in a file.
    QString text() const;
};

// The stamp of what is at `fsPath` now; none when nothing can be looked at there.
std::optional<FileStamp> StampOf(const QString& fsPath);

} // namespace calvora
