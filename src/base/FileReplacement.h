#pragma once
// A whole file written under a temporary name beside its target and renamed over it, so that the
// target holds either its old content or the new, whole. The temporary file is made new, never
// through a link, with the rights a new file of its readers has (NewFileMode: never writable by
// others, whose write would stop the next start), and removed unless it was put in place.
#include "base/RegularFile.h"

#include <QByteArray>
#include <QString>

namespace calvora {

class FileReplacement {
public:
    // Makes the temporary file beside `fsPath`: at `temporaryPath`, in place of whatever a killed
    // write left there, or without one at a new hidden name ending in ".part" (a leftover the
    // store check removes from a mailbox).
    explicit FileReplacement(QString fsPath, QString temporaryPath = QString(),
                             Readers readers = Readers::AsUmask);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The temporary file, open for writing, or -1 when it could not be made (`error` says why).
    int descriptor() const { return m_fd; }
    const QString& error() const { return m_error; }

    // Whether the file, and then the folder after the rename, are synced: a file kept through a
    // power cut, or one whose loss is no harm (a record the next start makes anew).
    enum class Sync { Yes, No };
    // Whether the file takes the target's name whatever stands there (a link too, never what it
    // leads to), or only where nothing does.
    enum class Place { Replacing, OnlyWhereFree };
    // Writes `content` into the temporary file and renames it to the target. False with the
    // reason, naming the file, and the temporary file removed.
    bool commit(const QByteArray& content, Sync sync, QString* error = nullptr,
                Place place = Place::Replacing);

private:
    // Closes and removes the temporary file, where there is one.
    void discard();
    bool fail(const QString& reason, QString* error);

    QString m_target;
    QString m_temporary;
    QString m_error;
    int m_fd = -1;
};

} // namespace calvora
