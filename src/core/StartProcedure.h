#pragma once
#include <QSet>
#include <QString>
#include <memory>

namespace calvora {

class Database;
class FolderLock;
class LibraryClearance;
class ProgramFolders;

// What a program that ended without finishing its calls left behind, removed at start-up before any
// line runs. The mailbox folders' leftovers go with the start procedure, or with the message store
// check that follows it, in the pass the check makes over those folders anyway.
enum class MailboxLeftovers { RemovedByTheStart, RemovedByTheStoreCheck };
void RemoveTemporaryLeftovers(const ProgramFolders& folders, Database& voiceDb, MailboxLeftovers mailboxes);
// The work file of a fax being received or sent ("~*.part") or of a file being written (".*.part")
// in a mailbox folder: no message.
bool IsMailboxLeftover(const QString& fileName);
// Removes one leftover, noting it in the trace; false when it could not be removed.
bool RemoveLeftover(const QString& fsPath);
// Lists each mailbox folder (each subfolder of `messagesFsFolder` but those named in `listed`) for
// its leftovers and removes them.
void RemoveMailboxLeftovers(const QString& messagesFsFolder, const QSet<QString>& listed = {});

// The start procedure: fixes the edition configuration and the program globals, refuses a second
// instance, opens the databases and prepares the program folder. The windows that follow it
// (splash, main window) are shown by the caller.
class StartProcedure {
public:
    enum class Outcome { Ready, AlreadyRunning, Failed };

    // The shipped edition unless told otherwise.
    explicit StartProcedure(QString editionCode = QStringLiteral("4"), int maxPorts = 4);
    // Ends the hold on the program folder.
    ~StartProcedure();
    Outcome run();
    // The message store check that follows removes the mailbox folders' leftovers, and judges what
    // the messages folder holds as it lists it.
    void leaveMailboxLeftoversToTheStoreCheck() {
        m_mailboxLeftovers = MailboxLeftovers::RemovedByTheStoreCheck;
    }
    // The libraries opened on first use are cleared by `clearance`, which takes the verdict a
    // check kept in the program folder once the start has judged it.
    void clearLibrariesThrough(LibraryClearance& clearance) { m_libraries = &clearance; }
    // The message shown for a failed start.
    QString failure() const { return m_failure; }
    // The last step: tracing may have been switched while the windows loaded.
    static void rereadDebugLines();

    static QString alreadyRunningMessage();

private:
    Outcome failed(const QString& message);

    QString m_editionCode;
    int m_maxPorts;
    QString m_failure;
    MailboxLeftovers m_mailboxLeftovers = MailboxLeftovers::RemovedByTheStart;
    std::unique_ptr<FolderLock> m_instanceLock;
    LibraryClearance* m_libraries = nullptr;
};

} // namespace calvora
