#pragma once
// Whether a folder may be taken as the program folder. The start makes the program folder private
// and keeps voice messages in it: a folder that is not the program's own would have the user's
// other files closed, and one that another user can reach into would hand that user the messages.
#include <QString>

namespace calvora {

// "" when `appFolder` may be used; else why not, naming what was found. Looked at before anything
// in it is made or changed: no link on its path may belong to another user (who could lead it to
// any folder), and an existing folder must be empty or a program folder.
QString RefusedProgramFolder(const QString& appFolder);
// "" unless `appFolder` was open to other users and holds something of another user, or a link
// that leads out of it; then what was found, and whose it is.
QString RefusedOpenProgramFolder(const QString& appFolder);
// True when users other than its owner may read, change or enter `path`.
bool OpenToOthers(const QString& path);

} // namespace calvora
