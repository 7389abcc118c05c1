#pragma once
#include <QLockFile>
#include <QString>
#include <memory>

namespace calvora {

class Database;
class ProgramFolders;

// Removes what a program that ended without finishing its calls left in temp/ and the mailbox
// folders; the start procedure does it before any line runs.
void RemoveTemporaryLeftovers(const ProgramFolders& folders, Database& voiceDb);

// The start procedure: fixes the edition configuration and the program globals, refuses a second
// instance, opens the databases and prepares the program folder. The windows that follow it
// (splash, main window) are shown by the caller.
class StartProcedure {
public:
    enum class Outcome { Ready, AlreadyRunning, Failed };

    // The shipped edition unless told otherwise.
    explicit StartProcedure(QString editionCode = QStringLiteral("4"), int maxPorts = 4);
    Outcome run();
    // The message shown for a failed start.
    QString failure() const { return m_failure; }
    // The last step: tracing may have been switched while the windows loaded.
    static void rereadDebugLines();

    static QString alreadyRunningMessage();

private:
    bool claimInstance(const QString& appFolder);

    QString m_editionCode;
    int m_maxPorts;
    QString m_failure;
    std::unique_ptr<QLockFile> m_instanceLock;
};

} // namespace calvora
