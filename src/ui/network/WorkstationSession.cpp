#include "ui/network/WorkstationSession.h"

#include "base/Prompts.h"
#include "network/NetworkSetupSettings.h"
#include "ui/network/NetworkDialogs.h"

namespace calvora {

WorkstationSession::WorkstationSession(Database& faxDb, FaxIdentity& identity, QObject* parent)
    : QObject(parent), m_client(faxDb), m_identity(identity) {
    connect(&m_client, &WorkstationClient::loginRefused, this, [this] {
        m_refused = true;
        // A refusal that comes once its progress window is gone asks for the login all the same.
        if (!m_waiting)
            QMetaObject::invokeMethod(
                this, [this] { logIn(); }, Qt::QueuedConnection);
    });
    // The server's answer counts whenever it comes, also after its progress window was closed.
    connect(&m_client, &WorkstationClient::authorized, this, [this] {
        m_identity.senderName = m_client.SenderName;
        m_identity.senderCompany = m_client.SenderCompany;
        m_identity.senderFax = m_client.SenderFax;
        m_identity.senderPhone = m_client.SenderPhone;
        m_identity.mailbox = m_client.FaxMailbox;
        emit loggedIn();
    });
}

bool WorkstationSession::Start() {
    // The login waits for the user in a modal dialog, whose loop runs the timers that may ask again.
    if (m_loggingIn)
        return false;
    const NetworkSetupSettings server = NetworkSetupSettings::read();
    m_client.ServerName = server.serverName;
    m_client.ServerPort = server.talkPort;
    m_loggingIn = true;
    const bool loggedIn = logIn();
    m_loggingIn = false;
    return loggedIn;
}

bool WorkstationSession::logIn() {
    for (;;) {
        frmLogin login;
        Prompts().exec(login);
        if (login.Cancel)
            return false;
        m_client.FaxMailbox = login.mailbox();
        m_client.StationPassword = login.password();
        m_refused = false;
        frmWrkProgress progress(m_client, QStringLiteral("Connecting to server"));
        m_client.ConnectToServer(false);
        m_waiting = true;
        Prompts().exec(progress);
        m_waiting = false;
        if (!m_refused)
            return m_client.NetworkState == QLatin1String("authorized");
    }
}

} // namespace calvora
