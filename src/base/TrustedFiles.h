#pragma once
// Whether a file the start reads and trusts could be changed by another user. A file of the user's
// own that others may write (a group or other write bit, as after "chmod 666" or a restore under
// "umask 000", or an access list that lets another write) may hold what another user put there:
// another mail server, another script. The start stops and names it; it never reads it first and
// never makes it private on its own, which would hide what was planted.
#include "base/ProgramFolderCheck.h"

#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace calvora {

// True when a user other than the owner may write the file or folder `path`, looked at as `st`
// (without following a link): the other write bit, or the group write bit unless its access list
// shows that no entry the mask lets write it has a write right after all. Asks the access list of
// the name, never opens it.
bool OthersMayWrite(const QByteArray& path, const struct stat& st);

// The files of the program folder or of the settings folder that the start reads and trusts, held
// to the rule that nobody but their owner may write them. What belongs to whom, and where links
// lead, is ProgramFolderContent's to judge.
class TrustedFiles {
public:
    TrustedFiles(QString folder, TrustedFolder kind);
    // "" when the file `path` is the user's or root's and no other user may write it (or it is no
    // regular file, or gone); else the finding, naming the file with its folder and what to do.
    QString judge(const QString& path) const;
    // judge for each regular file directly in `folder` whose name matches `nameFilters` (all with
    // none), and for each file below the folders of it named in `whole`, with what they hold.
    QString judgeFolder(const QString& folder, const QStringList& nameFilters = {},
                        const QStringList& whole = {}) const;

private:
    QString m_folder;
    TrustedFolder m_kind;
};

// The files of the program folder that the start and the running program read at a name of
// their own: every file directly in it (the databases and their journals, the start's records, the
// tips files, the bitmaps), and what the folders of voice files, scripts and shipped pages hold.
// The mailbox folders and the work folders hold what the program makes and lists.
QString UntrustedProgramFile(const QString& appFolder);
// The files of the shipped data that the start is to copy into the program folder, which does not
// hold them yet.
QString UntrustedShippedFile(const QString& appFolder);
// The settings files of every edition, directly in the settings folder.
QString UntrustedSettingsFile(const QString& settingsFolder);

} // namespace calvora
