/*
 * Real peers and real-time waits for the network tests. WaitReal and RunReal share one loop that
 * turns the Qt event loop about once a millisecond and moves the virtual clock forward each turn.
 * SmtpServer runs a Python child process whose port is the first line it prints, and
 * MakeCertificate calls openssl for a one-day self-signed pair.
 */
#include "support/NetworkPeers.h"

#include "base/Timer.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace calvora::test {

namespace {

// `done` is checked before the time limit, so a condition already true returns true without a
// turn. The limit is real elapsed time, never virtual. With stepMs 20, 50 idle turns of about 1 ms
// move the virtual clock 1000 ms.
bool RunRealUntil(const std::function<bool()>& done, int maxMs, int stepMs) {
    QElapsedTimer t;
    t.start();
    // A turn with nothing to do sleeps a millisecond, until a real event at most: a loop that
    // never sleeps takes the processor from the worker threads it waits for, and on a busy
    // machine lets the program's own timeouts run out before their work is done.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    while (!done()) {
        if (t.elapsed() > maxMs)
            return false;
        // The single-shot timer means WaitForMoreEvents returns after about 1 ms even when no
        // other event comes.
        wake.start(1);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        Clock::advance(stepMs);
    }
    return true;
}

} // namespace

bool WaitReal(const std::function<bool()>& done, int stepMs) {
    return RunRealUntil(done, kHangMs, stepMs);
}

void RunReal(int ms, int stepMs) {
    RunRealUntil([] { return false; }, ms, stepMs);
}

SilentWorkstationServer::SilentWorkstationServer() {
    EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        QTcpSocket* peer = m_server.nextPendingConnection();
        // Any read holding "<LOGIN>" is answered as authorised, and every other request is read
        // and left unanswered.
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            if (peer->readAll().contains("<LOGIN>"))
                peer->write("<LOGIN RESPONSE>AUTHORIZED<FAX_NAME>Bob</FAX_NAME>[EOFTQ7311]");
        });
    });
}

SmtpServer::SmtpServer(const QString& folder, const QStringList& options) : m_folder(folder) {
    QDir().mkpath(folder);
    const QString script = QStringLiteral(CALVORA_TEST_SOURCE_DIR "/support/smtp_server.py");
    m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{script, folder} + options);
    // The script's first line of output is taken as its port. On failure the port stays 0.
    if (!m_process.waitForStarted(kHangMs) || !WaitForLine(m_process)) {
        ADD_FAILURE() << "the mail server did not start: " << m_process.readAllStandardError().toStdString();
        return;
    }
    m_port = quint16(m_process.readLine().trimmed().toUInt());
}

SmtpServer::~SmtpServer() {
    // Closes the server's input and gives it 5 s to end, then kills it and waits again so the
    // process is reaped.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(kHangMs);
}

QList<QByteArray> SmtpServer::mails() const {
    QList<QByteArray> out;
    const QDir dir(m_folder);
    // Only files named mail* are read, in name order and skipping those ending in .tmp. A file
    // that cannot be opened is left out without a word.
    for (const QString& name : dir.entryList({QStringLiteral("mail*")}, QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".tmp")))
            continue;
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out.append(f.readAll());
    }
    return out;
}

QStringList MakeCertificate(const QString& folder) {
    const QString cert = folder + QStringLiteral("/cert.pem");
    const QString key = folder + QStringLiteral("/key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days",
                   "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // A program that never ran leaves exit code 0: that is a failure too.
    EXPECT_TRUE(openssl.waitForFinished(kHangMs) && openssl.exitStatus() == QProcess::NormalExit &&
                openssl.exitCode() == 0)
        << "openssl did not make the certificate: " << openssl.readAllStandardError().toStdString();
    // The paths are returned whether or not openssl made the files.
    return {cert, key};
}

} // namespace calvora::test
