#pragma once
// Who may have changed a file or folder the program trusts. Two rules answer "may another user
// write this?", each by its name:
// - OthersMayWrite, for what the program reads and trusts (its settings, databases, prompts,
//   scripts, the folders holding them): the group or other write bit, read through the access list
//   where the file has one;
// - OwnerAloneMayWrite, the stricter one, for what the program writes for itself alone (its
//   records) and code it runs (a module): no group or other write bit at all, whatever an access
//   list says.
// A file of the user's own that others may write (as after "chmod 666" or a restore under "umask
// 000") may hold what another user put there: another mail server, another script. The start stops
// and names it; it never reads it first and never makes it private on its own, which would hide
// what was planted.
#include "base/ProgramFolderCheck.h"

#include <QString>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

// The owners whose files and folders the program trusts: the user it runs as (`user`, given by a
// caller that asks for thousands of files), and the superuser, who could change them anyway.
inline bool TrustedOwner(uid_t owner, uid_t user = ::geteuid()) {
    return owner == user || owner == 0;
}

// True when a user other than the owner may write the file or folder `path`, looked at as `st`
// (without following a link): the other write bit, or the group write bit unless its access list
// shows that no entry the mask lets write it has a write right after all. Asks the access list of
// the name, never opens it.
bool OthersMayWrite(const QByteArray& path, const struct stat& st);

// True when nobody but the owner may write what was looked at as `st`: neither the group nor
// others have the write bit, whatever an access list would allow.
inline bool OwnerAloneMayWrite(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder whose entries other users may rename or replace: one they may write to, unless it is
// sticky (as the system's temporary folder is, where nobody can move another's entry).
inline bool OthersMayChange(const struct stat& folder) {
    return !OwnerAloneMayWrite(folder) && (folder.st_mode & S_ISVTX) == 0;
}

// Who besides the user the program runs as can remove what stands at `fsPath`, for a notice that
// would ask for it: "" when that user can himself; else whom to ask, in the notice's words
// ("Only mallory or an administrator can remove it (as root: rm -r <path>)"). In a sticky folder
// nobody but an entry's owner, the folder's owner and the superuser may remove the entry; another
// user's folder is emptied only by whoever may write into it.
QString WhoElseMayRemove(const QString& fsPath);

// What the rule for what the program reads and trusts finds of a file or folder at `path`, looked
// at as `st`.
enum class Trust { Trusted, AnotherUsers, OthersMayWrite };
Trust TrustOf(const QByteArray& path, const struct stat& st);

// The files of the program folder that the start and the running program read at a name of
// their own: every file directly in it (the databases and their journals, the start's records, the
// tips files, the bitmaps), and what the folders of voice files, scripts and shipped pages hold.
// The mailbox folders and the work folders hold what the program makes and lists. What belongs to
// whom, and where links lead, is ProgramFolderContent's to judge; a link is not followed here.
QString UntrustedProgramFile(const QString& appFolder);
// The files of the shipped data that the start is to copy into the program folder, which does not
// hold them yet.
QString UntrustedShippedFile(const QString& appFolder);
// The settings files of every edition, directly in the settings folder.
QString UntrustedSettingsFile(const QString& settingsFolder);

} // namespace calvora
