#pragma once
#include <QString>

namespace calvora {

// Holds a folder for one running program: an operating-system lock on the folder itself and on a
// file inside it, which the system drops however the program ends, so that no lock outlives its
// program. The file is where every earlier start looked; the folder's own lock holds where a disk
// without room for a new file leaves no file to lock. Only a folder of the user's own, that no
// other user may change, is held: another user could otherwise hold its lock or swap its files.
class FolderLock {
public:
    enum class Result { Held, HeldByAnother, Failed };

    explicit FolderLock(QString folder);
    // Ends the hold. A lock file this hold made goes with it unless it is to be kept.
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Creates the folder when missing and closes it to other users' changes. Failed with `error`
    // naming the folder when it cannot be made, closed or locked, or when it or its lock file
    // belongs to another user, saying what to do.
    Result tryLock(QString* error);
    // The lock file stays in the folder after the hold: a later start finds it there even on a disk
    // that has no room left for a new file.
    void keepFile() { m_created = false; }

    // The lock file's name inside the folder.
    static QString fileName();

private:
    QString path() const;

    QString m_folder;
    int m_folderFd = -1;
    int m_fd = -1;
    bool m_created = false;
};

} // namespace calvora
