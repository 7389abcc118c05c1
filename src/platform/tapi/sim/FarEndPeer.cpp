/*
 * Tells which user runs the process across a connected local socket, and turns a user other than
 * this process's effective one into a message naming the socket and both users.
 */
#include "platform/tapi/sim/FarEndPeer.h"

#include "base/Paths.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace calvora::tapi {

std::optional<uid_t> PeerUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    // A failed query, or one that fills a size other than a ucred's, gives no user rather than a
    // partly filled one.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof(credentials))
        return std::nullopt;
    return credentials.uid;
}

QString RefusedListener(int fd, const QString& socketPath) {
    const std::optional<uid_t> peer = PeerUser(fd);
    if (!peer)
        return QStringLiteral("Who listens at %1 cannot be told (%2): nothing was sent to it.")
            .arg(socketPath, QString::fromLocal8Bit(std::strerror(errno)));
    const uid_t user = ::geteuid();
    if (*peer == user)
        return QString();
    return QStringLiteral(
               "The program listening at %1 runs as the user %2, not as %3: nothing was sent to it.")
        .arg(socketPath, UserName(*peer), UserName(user));
}

} // namespace calvora::tapi
