#pragma once
// What the fax windows need of the program: the edition, folders and databases, the sender of new
// faxes, the owning mailbox, the tries, and on a workstation its connection to the fax server.
#include "base/Edition.h"
#include "base/ProgramFolders.h"

#include <QString>
#include <functional>

class QWidget;

namespace calvora {

class Database;
struct ProgramContext;
class WorkstationClient;

struct SendFaxContext {
    const Edition& edition;
    const ProgramFolders& folders;
    Database& faxDb;
    Database& voiceDb;
    QString senderName{};
    QString senderCompany{};
    QString senderFax{};
    QString senderPhone{};
    QString mailbox{};
    int32_t retries = 0;
    // The workstation's connection; jobs, log and page files are the fax server's (edition 1 only).
    WorkstationClient* server = nullptr;
    // Told of each job the user deleted, so that a line sending it stops.
    std::function<void(qint64 faxid)> jobDeleted{};

    bool atWorkstation() const { return edition.isWorkstation(); }
    QString helpFile() const { return folders.file(edition.HelpFile); }
    // Where a page file fetched from the fax server is kept while it is viewed or copied.
    QString fetchedFile() const { return folders.file(QStringLiteral("temp/tempshow.tif")); }
    // The job table: the fax server's jobs as last listed on a workstation, else this computer's.
    QString jobTable() const {
        return atWorkstation() ? QStringLiteral("tempfaxes") : QStringLiteral("faxes");
    }
};

// The program's own: its edition, folders, databases and fax sender.
SendFaxContext ProgramFaxContext(ProgramContext& program, WorkstationClient* server = nullptr,
                                 std::function<void(qint64 faxid)> jobDeleted = {});

// Sends one request to the fax server and waits for its answer (see AskFaxServer); false, after
// telling the user, without a connection or an answer.
bool AskServer(const SendFaxContext& context, const QString& label,
               const std::function<void(WorkstationClient&)>& request, QWidget* parent);

// Fetches a job's page file from the fax server into `context.fetchedFile()`, which is removed
// first so that a file the server does not return is never taken for the one asked for. The
// fetched file's stored path, or "" when it did not arrive.
QString FetchFromFaxServer(const SendFaxContext& context, const QString& storedPath, QWidget* parent);

} // namespace calvora
