/*
 * Reads and writes rows of the `faxes` table through bound statements. `insert` lays out a job's
 * values in the column order of FaxJobInsertHead, and `insertRow` adds one placeholder per value.
 * `job` and `waiting` turn rows into FaxJob through JobOf. `recordAttempt` rereads the row and
 * then either closes the job, by setting last_try to total_tries so that `waiting` no longer
 * returns it, or moves its next try a minute on. The free helpers split the "+"-joined attachment
 * list, check one page file and find a free outgoing file name.
 */
#include "fax/FaxJobs.h"

#include "base/Paths.h"
#include "base/Text.h"

#include <QFileInfo>

namespace calvora {

namespace {

// Free texts are stored with one blank appended: no text column ever holds "".
QString Stored(const QString& text) {
    // For example, "Bob" is stored as "Bob " and an empty text as " ".
    return text + u' ';
}

// Text columns are copied as read, so the stored trailing blank stays in every text field.
FaxJob JobOf(const Recordset& rows, int i) {
    FaxJob j;
    j.faxid = rows.value(i, QStringLiteral("faxid")).toLongLong();
    j.lastTry = ValInt(rows.text(i, QStringLiteral("last_try")));
    j.totalTries = ValInt(rows.text(i, QStringLiteral("total_tries")));
    // An impossible date such as 31 February is also invalid, so it takes the 1900 fallback and
    // its job is due at once.
    const QDate day(ValInt(rows.text(i, QStringLiteral("a_send_year"))),
                    ValInt(rows.text(i, QStringLiteral("a_send_month"))),
                    ValInt(rows.text(i, QStringLiteral("a_send_day"))));
    // A date the table cannot hold as one (a Null column) counts as long past.
    j.nextTry = day.isValid() ? QDateTime(day, QTime(ValInt(rows.text(i, QStringLiteral("a_send_hour"))),
                                                     ValInt(rows.text(i, QStringLiteral("a_send_minutes")))))
                              : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    const auto text = [&](const char* column) { return rows.text(i, QLatin1String(column)); };
    // Each pair copies one text column into its field, so a new text field needs only a new pair
    // here.
    static const std::pair<QString FaxJob::*, const char*> kTexts[] = {
        {&FaxJob::attachments, "attachments"},
        {&FaxJob::tofax, "tofax"},
        {&FaxJob::toname, "toname"},
        {&FaxJob::tocompany, "tocompany"},
        {&FaxJob::resolution, "resolution"},
        {&FaxJob::coverpage, "coverpage"},
        {&FaxJob::subject, "subject"},
        {&FaxJob::comments, "comments"},
        {&FaxJob::fromfax, "fromfax"},
        {&FaxJob::fromphone, "fromphone"},
        {&FaxJob::fromname, "fromname"},
        {&FaxJob::fromcompany, "fromcompany"},
        {&FaxJob::currentStatus, "current_status"},
        {&FaxJob::pages, "pages"}};
    for (const auto& [field, column] : kTexts)
        j.*field = text(column);
    // Only a column that reads as 1 turns the calling card on; any other value leaves it off.
    j.useCallingCard = ValInt(text("use_callingcard")) == 1;
    return j;
}

} // namespace

std::optional<qint64> FaxJobs::insert(const NewFaxJob& job) {
    const QDateTime& t = job.sendAt;
    // Every path is followed by "+", so {"a.tif","b.tif"} becomes "a.tif+b.tif+", and Stored turns
    // it into "a.tif+b.tif+ ", which AttachmentPaths splits back.
    QString attachments;
    for (const QString& path : job.attachments)
        attachments += path + u'+';
    // These 29 values must match the head's column order. Each hour, minute, day, month and year
    // appears twice in a row. A chosen cover page is stored without the extra blank, and no cover
    // page is stored as " ".
    const QVariantList values = {ValInt(job.mailbox),
                                 Stored(job.tofax),
                                 Stored(job.toname),
                                 Stored(job.tocompany),
                                 job.fine ? QStringLiteral("fine") : QStringLiteral("standard"),
                                 job.timed ? QStringLiteral("timed") : QStringLiteral("asap"),
                                 t.time().hour(),
                                 t.time().hour(),
                                 t.time().minute(),
                                 t.time().minute(),
                                 t.date().day(),
                                 t.date().day(),
                                 t.date().month(),
                                 t.date().month(),
                                 t.date().year(),
                                 t.date().year(),
                                 Stored(job.subject),
                                 job.coverpage.isEmpty() ? QStringLiteral(" ") : job.coverpage,
                                 Stored(job.comments),
                                 Stored(job.fromfax),
                                 Stored(job.fromphone),
                                 Stored(job.fromname),
                                 Stored(job.fromcompany),
                                 job.useCallingCard ? 1 : 0,
                                 job.retries + 1,
                                 0,
                                 QStringLiteral("pending"),
                                 QStringLiteral("?"),
                                 Stored(attachments)};
    return insertRow(values);
}

// The head must end where the placeholders begin, because only they and ")" are appended here. For
// example, 29 values give 29 "?" marks. A refused statement returns nullopt and leaves the reason
// in lastError().
std::optional<qint64> FaxJobs::insertRow(const QVariantList& values) {
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    if (!m_db.exec(FaxJobInsertHead() + marks.join(u',') + u')', values))
        return std::nullopt;
    return m_db.lastInsertId();
}

// Without a matching row the result is nullopt; otherwise only the first row is read.
std::optional<FaxJob> FaxJobs::job(qint64 faxid) {
    const Recordset rows = m_db.query(QStringLiteral("SELECT * FROM faxes WHERE faxid=?"), {faxid});
    if (rows.isEmpty())
        return std::nullopt;
    return JobOf(rows, 0);
}

// This also returns jobs whose time has not come yet; IsDue decides which of them to send.
QList<FaxJob> FaxJobs::waiting() {
    const Recordset rows = m_db.query(QStringLiteral("SELECT * FROM faxes WHERE last_try < total_tries"));
    QList<FaxJob> jobs;
    for (int i = 0; i < rows.count(); ++i)
        jobs.append(JobOf(rows, i));
    return jobs;
}

// Setting last_try to total_tries removes the job from `waiting`, and the "send failed," prefix
// makes the fax log class it as not done.
bool FaxJobs::closeUnsendable(const FaxJob& job, const QString& reason) {
    return m_db.exec(QStringLiteral("UPDATE faxes SET last_try=?, current_status=? WHERE faxid=?"),
                     {job.totalTries, QStringLiteral("send failed,") + reason, job.faxid});
}

// With total_tries 3 and last_try 0, a failure writes "retry 1 of 2, …". The next failure writes
// "retry 2 of 2, …". The third gives tries 3 >= 3, so it writes "send failed,…" and closes the
// job.
std::optional<QString> FaxJobs::recordAttempt(qint64 faxid, Attempt attempt, const QString& resultText,
                                              int pages, const QDateTime& now) {
    const std::optional<FaxJob> row = job(faxid);
    // A job deleted meanwhile: nothing to charge.
    if (!row)
        return std::nullopt;
    const int32_t total = row->totalTries;
    const int32_t tries = row->lastTry + 1;
    const QString pageText = QString::number(pages);
    QString status;
    bool ok = false;
    // A sent, final or out-of-tries attempt closes the job by writing last_try = total.
    if (attempt == Attempt::Sent || attempt == Attempt::Final || tries >= total) {
        status = attempt == Attempt::Sent    ? QStringLiteral("send ok")
                 : attempt == Attempt::Final ? resultText
                                             : QStringLiteral("send failed,") + resultText;
        ok = m_db.exec(QStringLiteral("UPDATE faxes SET last_try=?, current_status=?, pages=? WHERE faxid=?"),
                       {total, status, pageText, faxid});
    } else {
        status = QStringLiteral("retry ") + QString::number(tries) + QStringLiteral(" of ") +
                 QString::number(total - 1) + QStringLiteral(", ") + resultText;
        // Only the hour and minute of this time are stored, so the retry falls due in the minute
        // after `now`.
        const QDateTime next = now.addSecs(60);
        ok = m_db.exec(
            QStringLiteral("UPDATE faxes SET last_try=?, current_status=?, pages=?, A_SEND_HOUR=?, "
                           "A_SEND_MINUTES=?, A_SEND_DAY=?, A_SEND_MONTH=?, A_SEND_YEAR=? WHERE faxid=?"),
            {tries, status, pageText, next.time().hour(), next.time().minute(), next.date().day(),
             next.date().month(), next.date().year(), faxid});
    }
    // A refused update also returns nullopt, just as a deleted job does.
    if (!ok)
        return std::nullopt;
    return status;
}

// Seconds of `now` are dropped, so with nextTry 10:05 and now 10:05:40 the job is due.
bool IsDue(const FaxJob& job, const QDateTime& now) {
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    return job.nextTry <= minute;
}

// Trim removes the stored blank, so "a+b+ " yields "a" and "b". A doubled "+" yields an empty path
// between the two.
QStringList AttachmentPaths(const QString& attachments) {
    QStringList paths;
    QString rest = Trim(attachments);
    while (!rest.isEmpty()) {
        const int plus = rest.indexOf(u'+');
        if (plus < 0) {
            // A last path without its "+" still names a file.
            paths.append(rest);
            break;
        }
        paths.append(rest.left(plus));
        rest = rest.mid(plus + 1);
    }
    return paths;
}

// Each text starts with a blank so that the caller can append it to the path. A file that exists
// but cannot be read gives the reason from WhyUnreadable.
QString AttachmentProblem(const QString& storedPath) {
    if (!FileExistsB(storedPath)) {
        const QString why = WhyUnreadable(ToFsPath(Trim(storedPath)));
        return why.isEmpty() ? QStringLiteral(" does not exist.")
                             : QStringLiteral(" cannot be read: %1.").arg(why);
    }
    if (QFileInfo(ToFsPath(Trim(storedPath))).size() == 0)
        return QStringLiteral(" is an empty file.");
    return QString();
}

// The first number with nothing at its path wins; for example, with kxf5 taken and kxf6 free, a
// start of 5 gives the kxf6 path in stored form.
QString OutgoingFaxFile(const ProgramFolders& folders, int start, int last) {
    for (int n = start; n <= last; ++n) {
        const QString path = ToStoredPath(
            folders.file(QStringLiteral("faxout/kxf") + QString::number(n) + QStringLiteral(".tif")));
        if (NothingStandsAt(ToFsPath(path)))
            return path;
    }
    return QString();
}

} // namespace calvora
