#pragma once
// Real peers for the network tests: a mail server process on a loopback port and a wait that lets
// real sockets and the virtual clock run together.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

namespace calvora::test {

// Runs the event loop on the real clock, advancing the virtual one by `stepMs` each turn (so that
// long waits on the virtual clock cost little real time), until `done` holds: true as soon as it
// did, false only once a hang is certain (kHangMs).
bool WaitReal(const std::function<bool()>& done, int stepMs = 20);
// The same for `ms` of real time, whatever comes meanwhile: where a test shows that nothing does.
void RunReal(int ms, int stepMs = 20);

// aiosmtpd on 127.0.0.1, storing each accepted message (with its envelope) in `folder`.
class SmtpServer {
public:
    SmtpServer(const QString& folder, const QStringList& options = {});
    ~SmtpServer();
    quint16 port() const { return m_port; }
    // The messages received so far, as the server stored them.
    QList<QByteArray> mails() const;

private:
    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

// A workstation server on 127.0.0.1 that takes every login and then never answers a request.
class SilentWorkstationServer {
public:
    SilentWorkstationServer();
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// A throw-away self-signed certificate for 127.0.0.1: returns {certificate, key} paths.
QStringList MakeCertificate(const QString& folder);

} // namespace calvora::test
