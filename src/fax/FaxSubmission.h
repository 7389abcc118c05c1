#pragma once
// Turning the Send-a-Fax window's contents into fax jobs: the checks before anything is stored,
// one job for a single recipient, or one per broadcast recipient with its own copies of the page
// files. A job the database refuses is reported, never taken for queued.
#include "base/ProgramFolders.h"
#include "fax/FaxJobs.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace calvora {

// The attachment entry that stands for the cover page.
inline constexpr const char* kCoverPageEntry = "Cover Page";
// The cover page choice that means none.
inline constexpr const char* kNoCoverpage = "No Coverpage";

// What the window holds when the fax is sent.
struct FaxForm {
    QString faxNumber, faxName, faxCompany;
    QString fromName, fromPhone, fromFax, fromCompany;
    QString subject, comments;
    QString coverPage = QString::fromLatin1(kNoCoverpage);
    bool timed = false;
    QString sendTH, sendTM, sendDD, sendDM, sendDY;
    bool fine = true;
    bool useCallingCard = false;
    // The attachment entries in list order: "Cover Page" or the stored path of a page file.
    QStringList attachments;

    QStringList pageFiles() const;
};

struct FaxRecipient {
    QString fax, name, company;
};

struct SubmitResult {
    // Rows stored.
    int stored = 0;
    // The first refusal of the database, or why the submission stopped; "" when all went in.
    QString error;
};

class FaxSubmission {
public:
    FaxSubmission(FaxJobs& jobs, const ProgramFolders& folders, QString mailbox, int32_t retries)
        : m_jobs(jobs), m_folders(folders), m_mailbox(std::move(mailbox)), m_retries(retries) {}

    // The message that stops a submission before anything is stored, "" when it may go on:
    // the fax number (single recipient only), an empty list, a missing or unreadable page file,
    // a send time that is not a date and time.
    QString check(const FaxForm& form, bool broadcast) const;
    // The question to ask when the subject or the comments would not be faxed ("" for none).
    static QStringList coverQuestions(const FaxForm& form);

    SubmitResult submitSingle(const FaxForm& form, const QDateTime& now);
    // One job per recipient, each naming its own new copies of the page files.
    SubmitResult submitBroadcast(const FaxForm& form, const QList<FaxRecipient>& recipients,
                                 const QDateTime& now);
    // A workstation's jobs, one per recipient, as it sends them to the fax server: the insert
    // statement cut after the apostrophe that opens the attachment list, which the server fills
    // with the page files it stored for the job.
    QStringList serverStatements(const FaxForm& form, const QList<FaxRecipient>& recipients,
                                 const QDateTime& now) const;

private:
    NewFaxJob jobOf(const FaxForm& form, const FaxRecipient& to, const QDateTime& now) const;

    FaxJobs& m_jobs;
    const ProgramFolders& m_folders;
    QString m_mailbox;
    int32_t m_retries;
};

// The send time the window's five fields give; invalid when they do not form one.
QDateTime TimedSendAt(const FaxForm& form);
// Copies a page file to the first free "faxout\kxfN.tif" from `*n` upward, advancing `*n`; the
// stored path of the copy, or "" with a reason when no name is free or the copy failed.
QString CopyToOutgoing(const ProgramFolders& folders, const QString& storedSource, int* n, QString* error,
                       int last = 999999);

} // namespace calvora
