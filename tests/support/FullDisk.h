#pragma once
// A folder on a small file system of its own, filled to the last byte: what a program meets on
// a full disk. The files the folder held are copied onto it first. Mounting takes the superuser.
#include <QString>
#include <QtGlobal>

namespace calvora::test {

class FullDisk {
public:
    // Later: the disk has room until fill(), for files that must be made on it first (a database
    // opened there).
    enum class Fill { Now, Later };
    explicit FullDisk(QString folder, int kilobytes = 64, Fill fill = Fill::Now);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Why the folder could not be mounted; "" when it is full now.
    const QString& error() const { return m_error; }
    // Fills the disk; with `roomLeft`, that many bytes (in whole pages) stay free: room for part of
    // a file.
    void fill(qint64 roomLeft = 0);
    // Gives the room back.
    void free();

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

} // namespace calvora::test
