#include "OwnDisplay.h"

#include "support/Waits.h"

#include <QFile>
#include <X11/Xlib.h>

namespace calvora::test {

OwnDisplay::OwnDisplay() {
    m_server.setStandardErrorFile(m_dir.filePath("Xvfb.log"));
    // Without -noreset the server resets whenever its last client leaves, and a program that
    // connects during the reset is refused: one started just after the case ended another would
    // fail now and then, the more often the busier the machine.
    m_server.startCommand("Xvfb -noreset -displayfd 1 -screen 0 1024x768x24 -nolisten tcp");
    // It names its display once it serves it.
    if (!m_server.waitForStarted(kHangMs))
        return;
    m_pid = m_server.processId();
    if (!WaitForLine(m_server))
        return;
    const QByteArray number = m_server.readLine().trimmed();
    if (!number.isEmpty())
        m_name = ":" + QString::fromLatin1(number);
}

OwnDisplay::~OwnDisplay() {
    end();
}

bool OwnDisplay::serves() {
    return !m_name.isEmpty() && !Ended(m_server);
}

QString OwnDisplay::state() {
    const QString server = QStringLiteral("the display's server (Xvfb %1, pid %2) ")
                               .arg(m_name.isEmpty() ? QStringLiteral("without a display") : m_name)
                               .arg(m_pid);
    if (m_server.error() == QProcess::FailedToStart)
        return server + "did not start: " + m_server.errorString();
    if (!Ended(m_server)) {
        ::Display* connection = m_name.isEmpty() ? nullptr : XOpenDisplay(m_name.toLatin1().constData());
        if (connection)
            XCloseDisplay(connection);
        return server + (connection ? "runs and takes a connection" : "runs but refuses a connection");
    }
    QFile said(m_dir.filePath("Xvfb.log"));
    const QString words =
        said.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(said.readAll()).trimmed() : QString();
    return server +
           (m_server.exitStatus() == QProcess::CrashExit
                ? QStringLiteral("was ended by a signal")
                : QStringLiteral("ended with code %1").arg(m_server.exitCode())) +
           (words.isEmpty() ? QString() : "; it said: " + words);
}

void OwnDisplay::end() {
    if (Ended(m_server))
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(kHangMs))
        m_server.kill();
    m_server.waitForFinished(kHangMs);
}

} // namespace calvora::test
