/*
 * Reads every row of the table the log was given, and turns each into a display row with its
 * status class, recipient and times. `deleteJob` always works on `faxes`, whatever that table is,
 * and it removes the row before the job's page files.
 */
#include "fax/FaxLog.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "fax/FaxJobs.h"

#include <QDateTime>
#include <QFile>

namespace calvora {

// Only this exact text is done; "Send OK" is neither trimmed nor lowered first, so it is classed
// as waiting.
FaxLogState StateOfStatus(const QString& status) {
    if (status == QLatin1String("send ok"))
        return FaxLogState::Done;
    const QString t = status.trimmed().toLower();
    if (t.startsWith(QLatin1String("cancelled")) || t.startsWith(QLatin1String("send failed")))
        return FaxLogState::NotDone;
    return FaxLogState::Waiting;
}

QList<FaxLogRow> FaxLog::FillList() const {
    QList<FaxLogRow> rows;
    const Recordset r = m_db.query(QStringLiteral("SELECT * FROM ") + m_table);
    for (int i = 0; i < r.count(); ++i) {
        FaxLogRow row;
        const auto text = [&](const char* column) { return r.text(i, QLatin1String(column)); };
        row.faxid = r.value(i, QStringLiteral("faxid")).toLongLong();
        row.status = text("current_status");
        row.state = StateOfStatus(row.status);
        // The company is appended untrimmed, so "Ann " and "Acme " give "Ann, Acme ".
        row.name = text("toname").trimmed();
        if (!text("tocompany").trimmed().isEmpty()) {
            if (!row.name.isEmpty())
                row.name += QStringLiteral(", ");
            row.name += text("tocompany");
        }
        row.number = text("tofax");
        // Zero padding makes text order follow time order: year 2024, month 3, day 7, 9:05 gives
        // "2024/03/07 09:05". A time that does not parse is shown as this sort text.
        const auto two = [&](const char* column) { return ZeroPad(text(column).trimmed(), 2); };
        row.sortTime = text("send_year").trimmed() + u'/' + two("send_month") + u'/' + two("send_day") +
                       u' ' + two("send_hour") + u':' + two("send_minutes");
        const QDateTime at = QDateTime::fromString(row.sortTime, QStringLiteral("yyyy/MM/dd HH:mm"));
        row.shown = at.isValid() ? at.toString(QStringLiteral("MMM-dd-yyyy HH:mm")) : row.sortTime;
        rows.append(row);
    }
    return rows;
}

bool FaxLog::deleteJob(qint64 faxid) {
    const Recordset r = m_db.query(QStringLiteral("SELECT attachments FROM faxes WHERE faxid=?"), {faxid});
    // A job that is already gone counts as deleted.
    if (r.count() == 0)
        return true;
    // The row goes first: a job the database keeps must keep its pages, or it would be sent empty.
    if (!m_db.exec(QStringLiteral("DELETE FROM faxes WHERE faxid=?"), {faxid}))
        return false;
    // The result of each remove is ignored, so a missing file does not stop the others.
    for (const QString& path : AttachmentPaths(r.text(0, QStringLiteral("attachments"))))
        QFile::remove(ToFsPath(path));
    return true;
}

} // namespace calvora
