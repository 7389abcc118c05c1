#pragma once
// The fax log's view of the job table: one row per job with its status class, recipient and
// scheduled time, and the deletion of a job with its page files.
#include "platform/db/Database.h"

#include <QList>
#include <QString>

namespace calvora {

enum class FaxLogState { Done, NotDone, Waiting };

struct FaxLogRow {
    qint64 faxid = 0;
    QString status; // as stored
    FaxLogState state = FaxLogState::Waiting;
    QString name;     // "name, company", either alone
    QString number;   // as stored
    QString shown;    // "mmm-dd-yyyy hh:nn"
    QString sortTime; // "yyyy/mm/dd hh:nn"
};

// "send ok" exactly is done; a trimmed text beginning "send failed" or "cancelled" (any case) is not.
FaxLogState StateOfStatus(const QString& status);

class FaxLog {
public:
    // `table` is "faxes", or "tempfaxes" for a workstation's copy of its jobs on the fax server.
    explicit FaxLog(Database& faxDb, QString table = QStringLiteral("faxes"))
        : m_db(faxDb), m_table(std::move(table)) {}

    // Every job of the table, in the order the database gives them.
    QList<FaxLogRow> FillList() const;
    // Deletes the job and then each of its page files; a missing file does not stop the rest. False
    // when the database refused the delete: the job and its pages stay.
    bool deleteJob(qint64 faxid);

private:
    Database& m_db;
    QString m_table;
};

} // namespace calvora
