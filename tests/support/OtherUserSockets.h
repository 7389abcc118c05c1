#pragma once
// Local sockets of another user, for the cases that show what the far end does with a process that
// does not run as the user. Who a socket's peer is, is fixed by the call that listens or connects:
// a child of this process makes that one call as "nobody" and ends, leaving the socket to the case.
// Only root can take another user; elsewhere the case is skipped with the reason.
#include <QFile>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace calvora::test {

// "nobody" of Debian.
constexpr uid_t kOtherUser = 65534;

class OtherUserSocket {
public:
    enum class Role { Listens, Connects };
    // A socket at `path` that listens as the other user (bound there first by this process), or
    // that is connected to the listener there as the other user.
    OtherUserSocket(const QString& path, Role role) {
        if (::geteuid() != 0) {
            m_why = QStringLiteral("taking another user needs root; this runs as uid %1").arg(::geteuid());
            return;
        }
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(),
                    std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (role == Role::Listens &&
            ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            m_why = QStringLiteral("%1 cannot be bound: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            // Only system calls here: this process has threads, the child has one. The saved user
            // stays root, so that the file system user may stay root too: the socket's mode and
            // folders let the connection through as they let root, and the peer is still nobody.
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                ::syscall(SYS_setresgid, kOtherUser, kOtherUser, kOtherUser) != 0 ||
                ::syscall(SYS_setresuid, kOtherUser, kOtherUser, 0) != 0)
                ::_exit(errno);
            ::syscall(SYS_setfsuid, 0);
            const int done =
                role == Role::Listens
                    ? ::listen(m_fd, 8)
                    : ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
            ::_exit(done == 0 ? 0 : errno);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            m_why = QStringLiteral("a child as uid %1 could not %2 %3: %4")
                        .arg(kOtherUser)
                        .arg(role == Role::Listens ? "listen at" : "connect to", path,
                             QString::fromLocal8Bit(
                                 std::strerror(WIFEXITED(status) ? WEXITSTATUS(status) : errno)));
    }
    ~OtherUserSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OtherUserSocket(const OtherUserSocket&) = delete;
    OtherUserSocket& operator=(const OtherUserSocket&) = delete;

    // "" when the socket is ready; else why not.
    const QString& why() const { return m_why; }
    int fd() const { return m_fd; }

    // What every connection waiting at the listener has sent so far, once each sender has closed it.
    QByteArray receivedByListener() const {
        QByteArray received;
        ::fcntl(m_fd, F_SETFL, O_NONBLOCK);
        for (int connection;
             (connection = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            char buffer[4096];
            for (ssize_t got; (got = ::read(connection, buffer, sizeof(buffer))) > 0;)
                received.append(buffer, got);
            ::close(connection);
        }
        return received;
    }

private:
    int m_fd = -1;
    QString m_why;
};

} // namespace calvora::test
