#include "OwnDisplay.h"

#include "support/Waits.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <X11/Xlib.h>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace calvora::test {

namespace {

// The lock file of display `number` that X servers keep.
QString LockOf(int number) {
    return QStringLiteral("/tmp/.X%1-lock").arg(number);
}

// Binds the abstract socket of display `number` without listening on it: a server choosing its
// number passes over one whose socket is taken, where it ignores the lock; a client is refused
// there and goes on to the socket file. The socket, or -1 when the number is in use.
int BindAbstractSocket(int number) {
    const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(number);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                          socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()))) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// The lock file of display `number`, naming this process, made whole under another name and linked
// into place as an X server makes it: one told that number refuses it while this process lives.
bool LinkLock(int number) {
    QTemporaryFile lock(QStringLiteral("/tmp/.calvora-Xlock-XXXXXX"));
    if (!lock.open())
        return false;
    lock.write(QByteArray::number(::getpid()).rightJustified(10, ' ') + '\n');
    lock.close();
    lock.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    return ::link(QFile::encodeName(lock.fileName()).constData(),
                  QFile::encodeName(LockOf(number)).constData()) == 0;
}

} // namespace

OwnDisplay::OwnDisplay() {
    // The lowest number free of servers, of their socket file (a server may listen there alone) and
    // of a lock.
    int number = 0;
    for (; number < 1000; ++number) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) ||
            (m_socket = BindAbstractSocket(number)) < 0)
            continue;
        if (LinkLock(number))
            break;
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_socket < 0)
        return;
    m_lock = LockOf(number);
    m_server.setStandardErrorFile(m_dir.filePath("Xvfb.log"));
    // Without -noreset the server resets whenever its last client leaves, and a program that
    // connects during the reset is refused: one started just after the case ended another would
    // fail now and then, the more often the busier the machine. The lock and the abstract socket
    // are the case's, not the server's: they outlive it, so that no other server takes the number
    // while the case runs. The server listens on the socket file alone.
    m_server.startCommand(
        QStringLiteral(
            "Xvfb :%1 -nolock -nolisten local -noreset -displayfd 1 -screen 0 1024x768x24 -nolisten tcp")
            .arg(number));
    // It names its display once it serves it.
    if (!m_server.waitForStarted(kHangMs))
        return;
    m_pid = m_server.processId();
    if (!WaitForLine(m_server))
        return;
    if (m_server.readLine().trimmed() == QByteArray::number(number))
        m_name = ":" + QString::number(number);
}

OwnDisplay::~OwnDisplay() {
    end();
    if (m_socket >= 0) {
        ::close(m_socket);
        QFile::remove(m_lock);
    }
}

bool OwnDisplay::serves() {
    return !m_name.isEmpty() && !Ended(m_server);
}

QString OwnDisplay::state() {
    if (m_socket < 0)
        return QStringLiteral("no display number was free to claim");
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
