/*
 * Builds the fax windows' SendFaxContext from the program's state and handles their two exchanges
 * with the fax server. One is a single request sent through the workstation connection. The other
 * fetches a job's page file into the local fetched-file spot, which is emptied first and checked
 * again once the request returns.
 */
#include "ui/fax/FaxContext.h"

#include "base/Paths.h"
#include "core/MessageBox.h"
#include "core/ProgramContext.h"
#include "network/WorkstationClient.h"
#include "ui/network/NetworkDialogs.h"

#include <QFile>

namespace calvora {

SendFaxContext ProgramFaxContext(ProgramContext& program, WorkstationClient* server,
                                 std::function<void(qint64 faxid)> jobDeleted) {
    // Both database pointers are dereferenced here, so both must be set before a fax window's
    // context is built.
    return SendFaxContext{.edition = program.edition,
                          .folders = program.folders,
                          .faxDb = *program.databases.fax,
                          .voiceDb = *program.databases.voice,
                          .senderName = program.fax.senderName,
                          .senderCompany = program.fax.senderCompany,
                          .senderFax = program.fax.senderFax,
                          .senderPhone = program.fax.senderPhone,
                          .mailbox = program.fax.mailbox,
                          .retries = program.fax.retries,
                          .server = server,
                          .jobDeleted = std::move(jobDeleted)};
}

bool AskServer(const SendFaxContext& context, const QString& label,
               const std::function<void(WorkstationClient&)>& request, QWidget* parent) {
    if (!context.server) {
        MsgBox(QStringLiteral("There is currently no connection with the Fax Server"));
        return false;
    }
    WorkstationClient& client = *context.server;
    // The client is captured by reference, and the request runs inside AskFaxServer against the
    // same connection checked above.
    return AskFaxServer(
        client, label, [&] { request(client); }, parent);
}

QString FetchFromFaxServer(const SendFaxContext& context, const QString& storedPath, QWidget* parent) {
    const QString local = context.fetchedFile();
    // A viewer may still hold the last file; on a system where it cannot be removed it is never
    // shown in place of this one.
    if (QFile::exists(local) && !QFile::remove(local))
        return QString();
    // Only the file name of the stored path is kept. The server is asked for it in its faxout
    // folder, joined with a backslash.
    const QString relative = QStringLiteral("faxout\\") + FileNameOfPath(storedPath);
    if (!AskServer(
            context, QStringLiteral("Retrieving file"),
            [&](WorkstationClient& client) { client.ReadFile(relative, local); }, parent))
        return QString();
    return QFile::exists(local) ? ToStoredPath(local) : QString();
}

} // namespace calvora
