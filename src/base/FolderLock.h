#pragma once
#include <QString>

namespace calvora {

// Holds a folder for one running program: an operating-system lock on a file inside the folder,
// which the system drops however the program ends, so that no lock outlives its program. It lies
// in the folder itself, the user's own, where every start on that folder looks, whatever its
// environment, and where no other user can place a file.
class FolderLock {
public:
    enum class Result { Held, HeldByAnother, Failed };

    explicit FolderLock(QString folder);
    // Ends the hold. A lock file this hold made goes with it unless it is to be kept.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Creates the folder when missing. Failed with `error` naming the folder when it cannot be
    // made or locked.
    Result tryLock(QString* error);
    // The lock file stays in the folder after the hold: a later start finds it there even on a disk
    // that has no room left for a new file.
    void keepFile() { m_created = false; }

    // The lock file's name inside the folder.
    static QString fileName();

private:
    QString path() const;

    QString m_folder;
    int m_fd = -1;
    bool m_created = false;
};

} // namespace calvora
