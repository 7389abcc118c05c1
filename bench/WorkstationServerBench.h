#pragma once
// What the workstation server's benchmarks share: the databases and folders of a server with
// mailbox 101 (password 555), and logins sent from a thread of the benchmark's own over plain
// sockets from a chosen 127.x.y.z address (Linux routes all of 127/8 to the loopback interface), so
// that the server's event loop answers them as it would workstations on the network.
#include "base/ProgramFolders.h"
#include "core/DeliveredSchema.h"
#include "core/MailboxPassword.h"
#include "core/ProgramContext.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace calvora::bench {

class WorkstationServerSetup {
public:
    WorkstationServerSetup() : folders(m_dir.path() + QStringLiteral("/")) {
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/config")).toUtf8());
        ResetSettingsCache();
        voice.open(m_dir.path() + QStringLiteral("/voice.mdb"), Database::OpenMode::CreateIfMissing);
        fax.open(m_dir.path() + QStringLiteral("/fax.mdb"), Database::OpenMode::CreateIfMissing);
        DeliveredSchema::create(voice, DeliveredSchema::Which::Voice);
        DeliveredSchema::create(fax, DeliveredSchema::Which::Fax);
        voice.exec(QStringLiteral("INSERT INTO Userinfo (mailboxnr, pasword) VALUES ('101', ?)"),
                   {MailboxPassword::hash(QStringLiteral("555"))});
    }

private:
    QTemporaryDir m_dir;

public:
    ProgramFolders folders;
    Database voice;
    Database fax;
    FaxIdentity identity;
};

inline QByteArray LoginRequest(const QByteArray& mailbox, const QByteArray& password) {
    return "<LOGIN><MAILBOX=" + mailbox + "><PASSWORD=" + password + "></LOGIN>[EOFTQ7311]";
}

// Sends `request` from the address `from` (host order) to the server on `port` and waits at most
// `waitMs` for the whole answer: the milliseconds from the request to the answer, and the answer
// ("" when the connection was refused or closed unanswered).
inline std::pair<double, QByteArray> TimedLogin(quint16 port, quint32 from, const QByteArray& request,
                                                int waitMs) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr = htonl(from);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    QElapsedTimer timer;
    timer.start();
    QByteArray answer;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char buffer[512];
        ssize_t n = 0;
        while (!answer.contains("[EOFTQ7311]") && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, n);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (answer.isEmpty())
        std::fprintf(stderr, "login unanswered after %.1f ms: %s\n", ms, std::strerror(errno));
    ::close(fd);
    return {ms, answer};
}

} // namespace calvora::bench
