/*
 * Registers this machine's address with the directory server under a directory ID, looks up the
 * address of another ID, finds the public address, and builds call-me links. DirectoryHttp runs
 * one blocking GET at a time. Starting a new request, or destroying the client, aborts the one
 * still pending, and the caller gets the body or an empty string. DirectoryService turns the
 * server's replies into an address or a message, and an empty string means success for an update.
 * DirectoryRegistration repeats the registration on its timer and updates the directory only when
 * the address has changed since the last successful update.
 */
#include "dialer/DirectoryService.h"

#include "core/IpDialerSettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QUrl>

namespace calvora {

namespace {

const QString kUpdateRefused =
    QStringLiteral("If you used this id before, then you have entered an invalid "
                   "password.\r\nIf this is a new ID then this ID is already in use.");
const QString kUpdateNoConnection = QStringLiteral("Could not connect to internet, please check connection");
const QString kQueryUnknown = QStringLiteral("Unknown Calvora ID");
const QString kQueryNoConnection = QStringLiteral(
    "Could not connect to internet to retrieve IP address from phonebook, please check connection");

// Values go into the query percent-encoded, so that no password or address can change the request.
QString Q(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString After(const QString& text, const QString& marker, const QString& end) {
    const qsizetype at = text.indexOf(marker);
    const QString rest = text.mid(at + marker.size());
    const qsizetype stop = rest.indexOf(end);
    return stop < 0 ? rest : rest.left(stop);
}

} // namespace

DirectoryHttp::DirectoryHttp() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

DirectoryHttp::~DirectoryHttp() {
    cancel();
}

QString DirectoryHttp::ServerUrl() {
    return IpDialerSettings::read().directoryServer;
}

// m_reply is cleared before the abort so that a get() still waiting on this reply sees it is no
// longer its own and returns empty; abort emits finished, which ends that get's loop.
void DirectoryHttp::cancel() {
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
}

// Waits in a local event loop until the reply finishes or the 60-second transfer timeout passes;
// user input is held back, but other events still run and may cancel or replace this request. Any
// network error gives an empty string.
QString DirectoryHttp::get(const QString& pathAndQuery) {
    cancel();
    QNetworkRequest request(QUrl(ServerUrl() + pathAndQuery));
    request.setTransferTimeout(60000);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that already finished emitted finished before the connect, so exec would never
    // return.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (m_reply != reply)
        return QString(); // cancelled meanwhile
    m_reply = nullptr;
    const QString body =
        reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()) : QString();
    reply->deleteLater();
    return body;
}

QString DirectoryService::UpdateDirectory(const QString& directoryId, const QString& password,
                                          const QString& address) {
    const QString reply =
        m_http.get(QStringLiteral("/asp/directory/directory_update.asp?ID=") + Q(directoryId) +
                   QStringLiteral("&P=") + Q(password) + QStringLiteral("&IP=") + Q(address));
    // An empty reply from a failed request matches neither marker and ends as the no-connection
    // message.
    if (reply.contains(QStringLiteral("<RESPONSE>OK</RESPONSE>")))
        return QString();
    if (reply.contains(QStringLiteral("<RESPONSE>ERROR</RESPONSE>")))
        return kUpdateRefused;
    return kUpdateNoConnection;
}

QString DirectoryService::QueryDirectory(const QString& directoryId) {
    const QString reply =
        m_http.get(QStringLiteral("/asp/directory/directory_query.asp?ID=") + Q(directoryId));
    if (reply.contains(QStringLiteral("<RESPONSE>IP=")))
        return After(reply, QStringLiteral("<RESPONSE>IP="), QStringLiteral("</RESPONSE>"));
    if (reply.contains(QStringLiteral("<RESPONSE>UNKNOWN</RESPONSE>")))
        return kQueryUnknown;
    return kQueryNoConnection;
}

// A separate client lets the registration timer look up the address without aborting a request
// pending on m_http, since each get cancels its own client's earlier request.
QString DirectoryService::DiscoverPublicAddress(const QString& connectionType, DirectoryHttp* http) {
    DirectoryHttp& client = http ? *http : m_http;
    const QString reply = client.get(QStringLiteral("/asp/directory/stunned.asp"));
    if (reply.contains(QStringLiteral("<IP_ADDRESS>")))
        return After(reply, QStringLiteral("<IP_ADDRESS>"), QStringLiteral("<"));
    // No answer: the address of the named network connection; a dial-up connection is a
    // point-to-point interface.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!(nic.flags() & QNetworkInterface::IsUp))
            continue;
        // "Dialup Adapter" takes the first running point-to-point interface; any other name must
        // equal the interface's name. All of the first match's addresses are returned,
        // space-separated.
        const bool match = connectionType == QLatin1String("Dialup Adapter")
                               ? bool(nic.flags() & QNetworkInterface::IsPointToPoint)
                               : nic.humanReadableName() == connectionType;
        if (!match)
            continue;
        QStringList addresses;
        for (const QNetworkAddressEntry& e : nic.addressEntries())
            addresses << e.ip().toString();
        return addresses.join(QLatin1Char(' '));
    }
    return QString();
}

QString DirectoryService::CallMeLink(const QString& ownId, const QString& contactId,
                                     const QString& salutation, const QString& firstName,
                                     const QString& lastName) {
    // Trimming twice keeps missing parts from leaving double spaces: "Dr", "", "Roe" gives "Dr
    // Roe", sent as "Dr%20Roe".
    QString name = salutation.trimmed() + QLatin1Char(' ') + firstName.trimmed();
    name = name.trimmed() + QLatin1Char(' ') + lastName.trimmed();
    name.replace(QLatin1Char(' '), QStringLiteral("%20"));
    QString link = DirectoryHttp::ServerUrl() + QStringLiteral("/phonebooth/call_me.asp?ID=") + ownId;
    if (!contactId.isEmpty())
        link += QStringLiteral("&Callerid=") + contactId;
    return link + QStringLiteral("&Name=") + name;
}

DirectoryRegistration::DirectoryRegistration(DirectoryService& service, QObject* parent)
    : QObject(parent), m_service(service) {
    connect(&m_timer, &Timer::timeout, this, &DirectoryRegistration::DirectoryTimer_Timer);
}

void DirectoryRegistration::DirectoryTimer_Timer() {
    // Stopped first, because the lookups below run an event loop in which this timer could fire
    // again.
    m_timer.stop();
    const IpDialerSettings ip = IpDialerSettings::read();
    const QString address = ip.hasFixedIpAddress
                                ? ip.fixedIpAddress
                                : m_service.DiscoverPublicAddress(ip.connectionType, &m_addressHttp);
    if (address.isEmpty()) {
        m_timer.setEnabled(true);
        return;
    }
    // lastLocalIp is saved only after the server answers OK, so a refused or failed update is
    // tried again on the next pass.
    if (!ip.directoryId.isEmpty() && !ip.password.isEmpty() && address != ip.lastLocalIp &&
        m_service.UpdateDirectory(ip.directoryId, ip.password, address).isEmpty()) {
        // Read back by the next pass and by the phone, which knows its own calls by it.
        SaveField<&IpDialerSettings::lastLocalIp>(address, Refused::KeptForThisRun);
    }
    m_timer.start(60000);
}

} // namespace calvora
