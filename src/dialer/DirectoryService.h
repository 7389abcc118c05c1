#pragma once
// The client of the directory server of the IP phone editions: registering this computer's address
// under the user's directory ID, resolving a contact's directory ID to an address, finding the
// public address, the periodic registration and the call-me web link. Requests are HTTP GETs
// that wait for their reply (60 seconds at most); a failed request is an empty reply.
#include "base/Timer.h"

#include <QObject>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace calvora {

// One HTTP client: a new request cancels the one still running.
class DirectoryHttp {
public:
    DirectoryHttp();
    ~DirectoryHttp();
    // The body of the reply to GET of `pathAndQuery` on the directory server; "" on failure.
    QString get(const QString& pathAndQuery);
    void cancel();
    // The directory server: setting "directoryserver" of section "ipdialer".
    static QString ServerUrl();

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    QNetworkReply* m_reply = nullptr;
};

class DirectoryService {
public:
    // "" when registered, else the message to show.
    QString UpdateDirectory(const QString& directoryId, const QString& password, const QString& address);
    // The address registered for the ID, or a message.
    QString QueryDirectory(const QString& directoryId);
    // This computer's public address as the server sees it, else the address of the network
    // connection named; "" when none is found.
    QString DiscoverPublicAddress(const QString& connectionType, DirectoryHttp* http = nullptr);

    // The call-me link; `contactId` empty for the own link.
    static QString CallMeLink(const QString& ownId, const QString& contactId, const QString& salutation,
                              const QString& firstName, const QString& lastName);

private:
    DirectoryHttp m_http;
};

// The dialer's periodic registration (DirectoryTimer): every 5 seconds until an address is found,
// then every minute; registers when the address differs from the one last registered.
class DirectoryRegistration : public QObject {
    Q_OBJECT
public:
    explicit DirectoryRegistration(DirectoryService& service, QObject* parent = nullptr);
    void start() { m_timer.setEnabled(true); }
    void stop() { m_timer.setEnabled(false); }
    int interval() const { return m_timer.interval(); }
    void DirectoryTimer_Timer();

private:
    DirectoryService& m_service;
    DirectoryHttp m_addressHttp;
    Timer m_timer{this, 5000};
};

} // namespace calvora
