#pragma once
// A small directory server on a loopback port for the IP phone's directory client: it registers IDs
// with their password and address, answers queries and tells the requester's public address.
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

namespace calvora::test {

// Registers IDs with their password and address, answers queries, tells the requester's address.
class DirectoryServer : public QObject {
public:
    DirectoryServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = m_server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_buffer[s] += s->readAll();
                if (!m_buffer[s].contains("\r\n\r\n"))
                    return;
                const QByteArray target = m_buffer[s].split(' ').value(1);
                requests << QString::fromLatin1(target);
                const QByteArray body = answer(QUrl(QString::fromLatin1(target))).toUtf8();
                s->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Every request target received, and the address each ID registered.
    QStringList requests;
    QMap<QString, QString> addresses;

private:
    QString answer(const QUrl& url) {
        const QUrlQuery q(url);
        const QString id = q.queryItemValue("ID", QUrl::FullyDecoded);
        if (url.path() == "/asp/directory/directory_update.asp") {
            const QString password = q.queryItemValue("P", QUrl::FullyDecoded);
            if (m_passwords.contains(id) && m_passwords[id] != password)
                return "<HTML><RESPONSE>ERROR</RESPONSE></HTML>";
            m_passwords[id] = password;
            addresses[id] = q.queryItemValue("IP", QUrl::FullyDecoded);
            return "<HTML><RESPONSE>OK</RESPONSE></HTML>";
        }
        if (url.path() == "/asp/directory/directory_query.asp")
            return addresses.contains(id) ? "<RESPONSE>IP=" + addresses[id] + "</RESPONSE>"
                                          : QString("<RESPONSE>UNKNOWN</RESPONSE>");
        if (url.path() == "/asp/directory/stunned.asp")
            return "<HTML><IP_ADDRESS>192.0.2.7</IP_ADDRESS></HTML>";
        return "not found";
    }
    QTcpServer m_server;
    QMap<QString, QString> m_passwords;
    QMap<QTcpSocket*, QByteArray> m_buffer;
};

} // namespace calvora::test
