#pragma once
#include <QStringList>

namespace calvora {

// The writable program folder: $CALVORA_HOME when set, else the per-user application data folder;
// always in file-system form ending in "/".
QString ProgramFolderPath();
// The shipped data folder beside the executable ($CALVORA_DATA when set).
QString ShippedDataPath();
// The names a start makes directly in a program folder: its working folders and what ships in data/.
QStringList NamesMadeAtStart();
// Creates the working folders and copies what ships in data/ that is not there yet (never
// overwrites a user's file). Returns false with a reason when the folder cannot be written, or
// when a shipped folder or a shipped file still to be copied cannot be read.
bool PrepareProgramFolder(const QString& appFolder, QString* error = nullptr);
// Makes the folder `fsPath` and each missing folder on its way to it, every one made the user's
// alone (0700), whatever the umask: the program's folders are private by their own modes, while
// its files take the user's umask. True when a folder stands there.
bool MakeFolders(const QString& fsPath);

} // namespace calvora
