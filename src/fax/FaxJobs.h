#pragma once
// The fax job table (`faxes` of fax.mdb): one row per recipient, the insert that creates it, the
// jobs the queue may send, the outcome of each attempt and the page files of the "faxout" folder.
// Every value is bound, so names, paths and texts with apostrophes are stored as they are.
#include "base/ProgramFolders.h"
#include "core/FaxSettings.h"
#include "fax/FaxJobColumns.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

// A new job as the Send-a-Fax window submits it. Free texts are stored with one blank appended.
struct NewFaxJob {
    QString mailbox = QStringLiteral("100");
    QString tofax, toname, tocompany;
    bool fine = true;
    bool timed = false;
    // The requested send time (the submission time for an "asap" job).
    QDateTime sendAt;
    QString subject;
    // "" for no cover page, else "Confidential!", "For Your Information" or "Urgent!".
    QString coverpage;
    QString comments, fromfax, fromphone, fromname, fromcompany;
    bool useCallingCard = false;
    // Full paths (stored form) of the job's own page files.
    QStringList attachments;
    int32_t retries = 0;
};

// One row as the queue and the completion read it.
struct FaxJob {
    qint64 faxid = 0;
    int32_t lastTry = 0;
    int32_t totalTries = 0;
    QDateTime nextTry; // the a_send_* time, to the minute
    QString attachments;
    QString tofax, toname, tocompany, resolution, coverpage, subject, comments;
    QString fromfax, fromphone, fromname, fromcompany;
    bool useCallingCard = false;
    QString currentStatus;
    QString pages;
};

class FaxJobs {
public:
    explicit FaxJobs(Database& faxDb) : m_db(faxDb) {}

    // Creates the job; its faxid, or nullopt with lastError() set.
    std::optional<qint64> insert(const NewFaxJob& job);
    // Creates a job from its stored values, in the column order of FaxJobInsertHead().
    std::optional<qint64> insertRow(const QVariantList& values);
    std::optional<FaxJob> job(qint64 faxid);
    // Jobs with tries left, in the order the table gives them.
    QList<FaxJob> waiting();

    // A due job whose page file is missing or empty is closed without a try.
    bool closeUnsendable(const FaxJob& job, const QString& reason);
    // The outcome of an attempt: sent, final (no retry allowed), or failed, which is retried a
    // minute after `now` while tries remain. Returns the status text written.
    enum class Attempt { Sent, Final, Failed };
    std::optional<QString> recordAttempt(qint64 faxid, Attempt attempt, const QString& resultText, int pages,
                                         const QDateTime& now);
    QString lastError() const { return m_db.lastError(); }

private:
    Database& m_db;
};

// Due when the next-try time, compared from year down to minute, is not later than `now`.
bool IsDue(const FaxJob& job, const QDateTime& now);
// The paths of an attachment list ("path+path+ "), in order.
QStringList AttachmentPaths(const QString& attachments);
// Why an attachment cannot be sent ("" when it can): " does not exist." or " is an empty file.".
QString AttachmentProblem(const QString& storedPath);
// The first free "faxout\kxfN.tif" from `start` upward (stored form); "" when none up to `last`.
QString OutgoingFaxFile(const ProgramFolders& folders, int start, int last = 999999);

} // namespace calvora
