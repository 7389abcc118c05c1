#pragma once
// The file copy queue: other parts add rows to `FilesToCopy` (move a recorded greeting into place,
// copy a message into other mailboxes, e-mail a message to a mailbox owner); one worker empties the
// queue in passes and writes a mail file for every e-mail, which the SMTP client then delivers.
// A row stays queued until its work is done whole; what fails goes to the error log.
#include "base/ProgramFolders.h"
#include "base/Timer.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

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

signals:
    // Mail files are waiting and the settings are complete: the SMTP client takes over.
    void handOver();

private:
    // What became of one row: whether it is done with (else it stays queued for a later pass),
    // and what went wrong, if anything.
    struct Outcome {
        bool done = true;
        QString error;
    };
    Outcome move(const QString& source, const QString& destination);
    Outcome copy(const QString& source, const QString& destination);
    Outcome email(const QString& source, const QString& destination);
    // Writes a row's failure to the error log, once while the row keeps failing for the same reason.
    void report(qint64 fid, const QString& error);

    Database& m_voiceDb;
    const ProgramFolders& m_folders;
    QHash<qint64, QString> m_reported;
    int m_mailFiles = 0;
    int m_nextMail = 1;
};

} // namespace calvora
