#pragma once
// The file copy queue: other parts add rows to `FilesToCopy` (move a recorded greeting into place,
// copy a message into other mailboxes, e-mail a message to a mailbox owner); one worker empties the
// queue in passes and writes a mail file for every e-mail, which the SMTP client then delivers.
// A row stays queued until its work is done whole, or while only room on a disk is missing; work
// that can never succeed is given up. What fails goes to the error log.
#include "base/ProgramFolders.h"
#include "base/Timer.h"
#include "core/DebugLog.h"
#include "voicemail/MessageCommands.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

namespace calvora {

class Database;

class CopyQueue : public QObject {
    Q_OBJECT
public:
    CopyQueue(Database& voiceDb, const ProgramFolders& folders, QObject* parent = nullptr);

    // One whole pass; the timer is off from its start until the pass, or the mail delivery that
    // follows it, is over.
    void CopyTimer_Timer();
    Timer CopyTimer{this, 30000};
    // The last pass found the mail settings incomplete.
    bool MailSettingsMissing = false;
    // Mail files written by the last pass.
    int mailFiles() const { return m_mailFiles; }

    // What became of one row: whether it is done with (else it stays queued for a later pass),
    // what went wrong, if anything, and the content file of the message a copy made.
    struct Outcome {
        bool done = true;
        QString error;
        QString made;
        // What the failure is, where its text changes while it stays the same failure.
        QString cause;

        // Done with after a failure no later pass would mend.
        static Outcome givenUp(const QString& error) { return {true, error, {}, {}}; }
    };

signals:
    // Mail files are waiting and the settings are complete: the SMTP client takes over.
    void handOver();

private:
    Outcome move(const QString& source, const QString& destination);
    Outcome copy(const QString& source, const QString& destination);
    Outcome email(const QString& source, const QString& destination);
    // A mail whose source a queued copy is still to make waits for it.
    bool waitsForItsCopy(qint64 fid, const QString& storedSource);
    // Removes a finished row. The e-mail of a copy then mails the message the copy made, or goes
    // with its copy when none was made.
    bool settle(qint64 fid, std::optional<CopyAction> action, const QString& storedDestination,
                const QString& made);
    // Writes a row's failure to the error log, once while the row keeps failing for the same reason.
    void report(qint64 fid, const Outcome& outcome);

    Database& m_voiceDb;
    const ProgramFolders& m_folders;
    ErrorsTold<qint64> m_told;
    int m_mailFiles = 0;
    int m_nextMail = 1;
};

} // namespace calvora
