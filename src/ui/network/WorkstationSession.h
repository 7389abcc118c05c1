#pragma once
// A workstation's connection to its server as the user meets it: the login dialog, the progress
// window while the server answers, and the login asked again after a refusal.
#include "core/ProgramContext.h"
#include "network/WorkstationClient.h"

#include <QObject>

namespace calvora {

class WorkstationSession : public QObject {
    Q_OBJECT
public:
    // The login's fax sender identity and mailbox go into `identity`.
    WorkstationSession(Database& faxDb, FaxIdentity& identity, QObject* parent = nullptr);

    WorkstationClient& client() { return m_client; }
    // Asks for the login and connects until the server authorizes it; false when the user
    // cancelled the login, the server cannot be reached, or its answer has not come by the time the
    // progress window closed, and at once while a login started here is still in progress.
    bool Start();

signals:
    // The server authorized the login (whenever its answer came); the identity is filled in.
    void loggedIn();

private:
    bool logIn();

    WorkstationClient m_client;
    FaxIdentity& m_identity;
    bool m_refused = false;
    // A login started by Start() is in progress.
    bool m_loggingIn = false;
    // The login's progress window is up.
    bool m_waiting = false;
};

} // namespace calvora
