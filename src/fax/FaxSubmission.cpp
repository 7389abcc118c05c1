/*
 * Checks the Send-a-Fax window's contents and stores them as fax jobs. check and coverQuestions
 * run first and store nothing. jobOf turns the form and one recipient into a NewFaxJob.
 * submitSingle inserts that job with the original page files. submitBroadcast first gives each
 * recipient fresh copies in the outgoing folder through CopyToOutgoing, with one name counter
 * shared by all recipients. serverStatements builds the same jobs as insert statement text instead
 * of storing them.
 */
#include "fax/FaxSubmission.h"

#include "base/DialKeys.h"
#include "base/Paths.h"
#include "base/Text.h"

#include <QFile>
#include <QFileInfo>

namespace calvora {

namespace {

const QString kTooMany =
    QStringLiteral("you have to many faxes in your faxout directory. Please remove some of the files");

// The text is trimmed first, so " 7 " passes, while "", "7.5" and "abc" fail because toInt does
// not succeed on them.
bool IsWholeNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// Keeps the list order and any repeated paths, and drops only the exact "Cover Page" entry.
QStringList FaxForm::pageFiles() const {
    QStringList files;
    for (const QString& entry : attachments)
        if (entry != QLatin1String(kCoverPageEntry))
            files << entry;
    return files;
}

// Each of the five fields must parse as an integer before any range is checked; a month of 2 with
// a day of 31 parses but gives an invalid QDate, so the result is invalid.
QDateTime TimedSendAt(const FaxForm& form) {
    for (const QString* field : {&form.sendTH, &form.sendTM, &form.sendDD, &form.sendDM, &form.sendDY})
        if (!IsWholeNumber(*field))
            return QDateTime();
    // QDate takes year, month, day, the reverse of the form's field order.
    const QDate day(form.sendDY.trimmed().toInt(), form.sendDM.trimmed().toInt(),
                    form.sendDD.trimmed().toInt());
    const QTime time(form.sendTH.trimmed().toInt(), form.sendTM.trimmed().toInt());
    return day.isValid() && time.isValid() ? QDateTime(day, time) : QDateTime();
}

// The source is read whole once, and the same bytes are written to each name tried.
QString CopyToOutgoing(const ProgramFolders& folders, const QString& storedSource, int* n, QString* error,
                       int last) {
    QFile source(ToFsPath(storedSource));
    const QByteArray content = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
    if (!source.isOpen() || source.error() != QFileDevice::NoError) {
        *error = source.fileName() + QStringLiteral(" could not be read: ") + source.errorString();
        return QString();
    }
    // The loop ends only with a written copy, no free name left, or a write that failed at a name
    // still vacant.
    for (;;) {
        const QString target = OutgoingFaxFile(folders, *n, last);
        if (target.isEmpty()) {
            *error = kTooMany;
            return QString();
        }
        *n = QFileInfo(ToFsPath(target)).completeBaseName().mid(3).toInt() + 1;
        QString reason;
        if (WriteNewFileAtomically(ToFsPath(target), content, &reason))
            return target;
        // Taken since it was found free: the next name.
        if (NothingStandsAt(ToFsPath(target))) {
            *error = source.fileName() + QStringLiteral(" could not be copied to ") + ToFsPath(target) +
                     QStringLiteral(": ") + reason;
            return QString();
        }
    }
}

// The checks run in order and the first failure is returned, so a missing number hides every later
// problem.
QString FaxSubmission::check(const FaxForm& form, bool broadcast) const {
    if (!broadcast && DialKeysOf(form.faxNumber).isEmpty())
        return QStringLiteral("You need to enter a fax number");
    if (form.attachments.isEmpty())
        return QStringLiteral("you need to send at least a cover page or 1 attachment");
    for (const QString& path : form.pageFiles()) {
        if (!FileExistsB(path))
            return NoFileText(path, ToFsPath(path) + QStringLiteral(" does not exist"));
        // The probe copy fails while the file cannot be read as a whole.
        const QString probe = m_folders.file(QStringLiteral("temp/temout.tif"));
        // The old probe is removed first because QFile::copy refuses to overwrite an existing
        // file, which would make every file after the first look in use.
        QFile::remove(probe);
        if (!QFile::copy(ToFsPath(path), probe))
            return QStringLiteral("Please close your document Viewer Program and try again as ") +
                   ToFsPath(path) + QStringLiteral(" is currently showing as in use");
    }
    // The send time is checked only for a timed fax; an untimed one ignores the five fields.
    if (form.timed && !TimedSendAt(form).isValid())
        return QStringLiteral("The send time is not a valid date and time");
    return QString();
}

// This returns nothing when a cover page is chosen; otherwise it returns up to two questions, one
// each for a non-blank subject and non-blank comments.
QStringList FaxSubmission::coverQuestions(const FaxForm& form) {
    QStringList questions;
    if (form.coverPage != QLatin1String(kNoCoverpage))
        return questions;
    if (!form.subject.trimmed().isEmpty())
        questions << QStringLiteral(
            "The subject will not be faxed if you don't select a coverpage, continue?");
    if (!form.comments.trimmed().isEmpty())
        questions << QStringLiteral(
            "The comments will not be faxed if you don't select a coverpage, continue?");
    return questions;
}

// The recipient's texts, subject and comments are trimmed, while the sender's fields go as
// entered. A job that is not timed is due at `now`, and "No Coverpage" becomes "".
NewFaxJob FaxSubmission::jobOf(const FaxForm& form, const FaxRecipient& to, const QDateTime& now) const {
    NewFaxJob job;
    job.mailbox = m_mailbox;
    job.tofax = DialKeysOf(to.fax);
    job.toname = to.name.trimmed();
    job.tocompany = to.company.trimmed();
    job.fine = form.fine;
    job.timed = form.timed;
    job.sendAt = form.timed ? TimedSendAt(form) : now;
    job.subject = form.subject.trimmed();
    job.coverpage = form.coverPage == QLatin1String(kNoCoverpage) ? QString() : form.coverPage;
    job.comments = form.comments.trimmed();
    job.fromfax = form.fromFax;
    job.fromphone = form.fromPhone;
    job.fromname = form.fromName;
    job.fromcompany = form.fromCompany;
    job.useCallingCard = form.useCallingCard;
    job.retries = m_retries;
    return job;
}

// The job names the user's own page files, with no copies. stored ends at 1, or at 0 with the
// database's error.
SubmitResult FaxSubmission::submitSingle(const FaxForm& form, const QDateTime& now) {
    NewFaxJob job = jobOf(form, {form.faxNumber, form.faxName, form.faxCompany}, now);
    job.attachments = form.pageFiles();
    SubmitResult result;
    if (m_jobs.insert(job))
        result.stored = 1;
    else
        result.error = m_jobs.lastError();
    return result;
}

// One counter `n` runs across all recipients, so their copies take increasing names and never
// collide within one broadcast.
SubmitResult FaxSubmission::submitBroadcast(const FaxForm& form, const QList<FaxRecipient>& recipients,
                                            const QDateTime& now) {
    SubmitResult result;
    int n = 0;
    for (const FaxRecipient& to : recipients) {
        NewFaxJob job = jobOf(form, to, now);
        for (const QString& page : form.pageFiles()) {
            QString error;
            const QString copy = CopyToOutgoing(m_folders, page, &n, &error);
            if (copy.isEmpty()) {
                // The recipients before this one are stored; the rest are not, and the user is told.
                for (const QString& made : std::as_const(job.attachments))
                    QFile::remove(ToFsPath(made));
                result.error = error;
                return result;
            }
            job.attachments << copy;
        }
        // A refused job loses its copies, only the first refusal is kept as the error, and the
        // remaining recipients are still tried.
        if (m_jobs.insert(job)) {
            ++result.stored;
        } else {
            if (result.error.isEmpty())
                result.error = m_jobs.lastError();
            for (const QString& made : std::as_const(job.attachments))
                QFile::remove(ToFsPath(made));
        }
    }
    return result;
}

QStringList FaxSubmission::serverStatements(const FaxForm& form, const QList<FaxRecipient>& recipients,
                                            const QDateTime& now) const {
    QStringList statements;
    for (const FaxRecipient& to : recipients) {
        const NewFaxJob job = jobOf(form, to, now);
        // Each text value gets a blank before its closing apostrophe and a comma after it: "Ann"
        // becomes 'Ann ',.
        const auto text = [](const QString& value) {
            return u'\'' + SqlQuote(value) + QStringLiteral(" ',");
        };
        QString s = FaxJobInsertHead();
        s += job.mailbox + u',' + text(job.tofax) + text(job.toname) + text(job.tocompany);
        s += job.fine ? QStringLiteral("'fine',") : QStringLiteral("'standard',");
        s += job.timed ? QStringLiteral("'timed','") : QStringLiteral("'asap','");
        QStringList schedule;
        // Each of hour, minute, day, month and year is written twice in turn, so 9:05 on the 3rd
        // gives '9','9','5','5','3','3',...
        for (const int v : {job.sendAt.time().hour(), job.sendAt.time().minute(), job.sendAt.date().day(),
                            job.sendAt.date().month(), job.sendAt.date().year()})
            schedule << QString::number(v) << QString::number(v);
        s += schedule.join(QStringLiteral("','")) + QStringLiteral("',") + text(job.subject);
        s += job.coverpage.isEmpty() ? QStringLiteral("' ',") : u'\'' + job.coverpage + QStringLiteral("',");
        for (const QString* v :
             {&job.comments, &job.fromfax, &job.fromphone, &job.fromname, &job.fromcompany})
            s += text(*v);
        s += job.useCallingCard ? QStringLiteral("1,") : QStringLiteral("0,");
        // The stored tries are the retries plus one, followed by 0 and the status 'pending'.
        s += QString::number(job.retries + 1) + QStringLiteral(",0,'pending','?','");
        statements << s;
    }
    return statements;
}

} // namespace calvora
