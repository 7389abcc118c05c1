#pragma once
// Who is at the other end of the far-end socket. The far end drives the lines of one user's
// program: calvora-phone hands the program the caller's number, the keys and the files to play or
// fax, and the program reads and writes the files a request names with its own rights. Each side
// therefore deals only with a process of its own user, whatever the socket's file mode or the
// folder it lies in (a folder in /tmp that another user made again after the program ended).
#include <QString>
#include <optional>
#include <sys/types.h>

namespace calvora::tapi {

// The user the process at the other end of the connected local socket `fd` runs as: the one that
// listened, for a connection made, the one that connected, for a connection taken. None where the
// system does not say.
std::optional<uid_t> PeerUser(int fd);

// "" when the program listening at `socketPath`, connected as `fd`, runs as the user this process
// runs as; else why nothing is to be sent to it, naming the socket and the user it runs as.
QString RefusedListener(int fd, const QString& socketPath);

} // namespace calvora::tapi
