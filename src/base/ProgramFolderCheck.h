#pragma once
// Whether a folder may be taken as the program folder. The start makes the program folder private
// and keeps voice messages in it: a folder that is not the program's own would have the user's
// other files closed, and one that another user can reach into would hand that user the messages.
#include <QSet>
#include <QString>

namespace calvora {

class FoldersJudgedClean;

// "" when `appFolder` may be used; else why not, naming what was found. Looked at before anything
// in it is made or changed: every folder on its way belongs to the user or to root and no other
// user may change it unless it is sticky (so nobody can move the program folder aside and put his
// own in its place), no link on its way belongs to another user (who could lead it to any
// folder), and an existing folder must be empty or a program folder.
QString RefusedProgramFolder(const QString& appFolder);
// The same for the folder of the settings files, which the start trusts as it trusts the program
// folder: the settings folder itself is held to the rule of the folders on the way, and what it
// holds to the rule of what the program folder holds (ProgramFolderContent).
QString RefusedSettingsFolder(const QString& settingsFolder);
// True when users other than its owner may read, change or enter `path`.
bool OpenToOthers(const QString& path);

// The folders the start trusts with what they hold; the shipped data, which the start copies into
// the program folder, only with the files it copies.
enum class TrustedFolder { Program, Settings, ShippedData };
// How the start names a trusted folder to its user ("settings folder"), and the variable that
// chooses another.
struct TrustedFolderNames {
    const char* what;
    const char* variable;
};
TrustedFolderNames NamesOf(TrustedFolder kind);

// What the program folder (or the settings folder) holds: nothing in it may belong to another user
// but root (who could change it anyway), and no link in it may lead out of it. Each finding names
// what was found, and whose it is.
class ProgramFolderContent {
public:
    explicit ProgramFolderContent(const QString& folder, TrustedFolder kind = TrustedFolder::Program);
    // "" when everything in `folder` (a folder of the program folder) may stay; else the first
    // finding. The entries named in `shallow` are judged themselves but not what they hold. With
    // `clean`, a folder found there unchanged is not listed, and one judged clean is noted in it.
    // Safe to call from several threads at once.
    QString judgeAll(const QString& folder, const QSet<QString>& shallow = {},
                     FoldersJudgedClean* clean = nullptr) const;

private:
    // judgeAll for the folder open as `folderFd`, which it closes; `folderPath` ends in "/".
    QString judgeFolder(int folderFd, const QByteArray& folderPath, const QSet<QString>& shallow,
                        FoldersJudgedClean* clean) const;
    // "" when the entry `name` of the folder open as `folderFd` (whose path is `folderPath`, ending
    // in "/") may stay; else the finding. A folder is judged with all it holds only when `into`.
    // `plain` is cleared for an entry that is a folder or a link, or that could not be looked at.
    QString judgeEntry(int folderFd, const QByteArray& folderPath, const char* name, bool into,
                       FoldersJudgedClean* clean, bool& plain) const;

    QString m_appFolder;
    TrustedFolder m_kind;
    QString m_inside; // the folder as the system names it, ending in "/"
    unsigned m_user;
};

} // namespace calvora
