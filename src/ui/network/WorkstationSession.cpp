#include "ui/network/WorkstationSession.h"

#include "base/Prompts.h"
#include "network/NetworkSetupSettings.h"
#include "ui/network/NetworkDialogs.h"

namespace calvora {

WorkstationSession::WorkstationSession(Database& faxDb, FaxIdentity& identity, QObject* parent)
    : QObject(parent), m_client(faxDb), m_identity(identity) {
    connect(&m_client, &WorkstationClient::loginRefused, this, [this] { m_refused = true; });
}

bool WorkstationSession::Start() {
    const NetworkSetupSettings server = NetworkSetupSettings::read();
    m_client.ServerName = server.serverName;
    m_client.ServerPort = server.talkPort;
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
        Prompts().exec(progress);
        if (m_refused)
            continue;
        if (m_client.NetworkState != QLatin1String("authorized"))
            return false;
        m_identity.senderName = m_client.SenderName;
        m_identity.senderCompany = m_client.SenderCompany;
        m_identity.senderFax = m_client.SenderFax;
        m_identity.senderPhone = m_client.SenderPhone;
        m_identity.mailbox = m_client.FaxMailbox;
        return true;
    }
}

} // namespace calvora
