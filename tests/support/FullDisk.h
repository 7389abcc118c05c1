#pragma once
// A folder on a small file system of its own, filled to the last byte: what a program meets on
// a full disk. The files the folder held are copied onto it first. Mounting takes the superuser.
#include <QString>

namespace calvora::test {

class FullDisk {
public:
    // With `roomLeft`, that many bytes (in whole pages) stay free: room for part of a file.
    explicit FullDisk(QString folder, qint64 roomLeft = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Why the folder could not be mounted; "" when it is full now.
    const QString& error() const { return m_error; }
    // Gives the room back.
    void free();

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};

} // namespace calvora::test
