/*
 * Serves the far-end socket of a simulated exchange: each connection from this process's own user
 * carries one JSON request line, which rings a line with scripted steps ("call") or waits for a
 * line to dial out or for a number to be dialled ("expect-call"). Each event of the resulting call
 * goes back as a compact JSON line with "event" and "text", and the request closes with an "end"
 * event whose code is 0, or 1 after an error or a failed fax. While listening, the socket is
 * listed through a FarEndEntry, and a shortage of file handles pauses accepting until a timer
 * retries.
 */
#include "platform/tapi/sim/FarEndServer.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Timer.h"
#include "platform/tapi/IpPhoneMessages.h"
#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/FarEndPeer.h"
#include "platform/tapi/sim/SimulatedExchange.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace calvora::tapi {

namespace {

// One compact JSON object per line, "code" only on "end". A socket that is null or no longer
// connected gets nothing, so events of a call whose client has gone are dropped quietly; the flush
// hands each event over as it happens rather than when the loop next writes.
void Send(QLocalSocket* socket, const QString& event, const QString& text = QString(), int code = 0) {
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return;
    QJsonObject o{{"event", event}, {"text", text}};
    if (event == QLatin1String("end"))
        o.insert("code", code);
    socket->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
}

// Every request closes this way: the final "end" event, then the disconnect that lets the socket
// be deleted.
void End(QLocalSocket* socket, int code) {
    Send(socket, QStringLiteral("end"), QString(), code);
    if (socket)
        socket->disconnectFromServer();
}

void Fail(QLocalSocket* socket, const QString& text) {
    Send(socket, QStringLiteral("error"), text);
    End(socket, 1);
}

// Lines are numbered from 1 to lineCount(), each shown as "index (number, name)", joined by
// commas; "none" when the exchange has no line.
QString LineList(const SimulatedExchange& ex) {
    QStringList lines;
    for (int i = 1; i <= ex.lineCount(); ++i)
        lines << QStringLiteral("%1 (%2, %3)")
                     .arg(i)
                     .arg(ex.line(i)->config().number, ex.line(i)->config().name);
    return lines.isEmpty() ? QStringLiteral("none") : lines.join(QStringLiteral(", "));
}

// Null only after the request has been failed with the list of lines, so a caller just returns.
SimulatedLine* LineOrFail(const SimulatedExchange& ex, QLocalSocket* socket, const QString& text) {
    SimulatedLine* line = ex.findLine(text);
    if (!line)
        Fail(socket,
             QStringLiteral("Unknown line \"%1\". The simulated lines are: %2.").arg(text, LineList(ex)));
    return line;
}

// The program opens only what the client named for this purpose: a wave to play must be a regular
// file, and a recording goes to an absolute path where no folder, FIFO or device stands. "" when
// the path may be used, else why not.
QString RefusedPath(const QString& path, bool forRecording) {
    // A relative or empty path is refused before anything is looked up on disk.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isAbsolute())
        return QStringLiteral("The file \"%1\" is not an absolute path.").arg(path);
    if (forRecording) {
        if (info.exists() && !info.isFile())
            return QStringLiteral("The recording \"%1\" would replace something that is not a file.")
                .arg(path);
        // A recording may name a file that does not exist yet, but its folder must.
        if (!QFileInfo(info.absolutePath()).isDir())
            return QStringLiteral("The folder of the recording \"%1\" does not exist.").arg(path);
        return QString();
    }
    // A wave to play must exist now and be readable, so a step fails at once rather than mid-call.
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("The wave file \"%1\" is not a readable file.").arg(path);
    return QString();
}

// Reports what happens on the far end's call, and ends the request with the call.
// Hands the first call any of the lines places to the number to `take`, and only that one: the
// program may dial an outside line or a calling card before the number. A call to the number that
// rings already with nobody taking it counts too: the program may have dialled before the request
// came (right after its start), and a fax machine switched on while its number rings answers.
void OnFirstCallTo(QLocalSocket* socket, const QList<SimulatedLine*>& lines, const QString& number,
                   const std::function<void(FarEndCall*, const QString&)>& take) {
    auto* guard = new QObject(socket);
    const auto takeFirst = [guard, number, take](FarEndCall* party, const QString& dialled) {
        if (number.isEmpty() || !dialled.endsWith(number) || party->claimed() ||
            guard->property("taken").toBool())
            return;
        guard->setProperty("taken", true);
        guard->deleteLater();
        party->claim();
        take(party, dialled);
    };
    // Each line's outgoing calls reach the same takeFirst, so whichever line dials the number
    // first wins.
    for (SimulatedLine* line : lines)
        QObject::connect(line, &SimulatedLine::outgoingCall, guard, takeFirst);
    // A call ringing already is taken once the request has been told that it waits.
    QMetaObject::invokeMethod(
        guard,
        [lines, takeFirst] {
            // Calls already ringing unclaimed before the request came are offered in line order;
            // takeFirst lets only the first matching one through.
            for (SimulatedLine* line : lines)
                for (FarEndCall* party : line->unclaimedRinging())
                    takeFirst(party, party->dialledNumber());
        },
        Qt::QueuedConnection);
}

// The recording a request names ("" for none); false after telling the client why it is refused.
bool RecordingOf(QLocalSocket* socket, const QJsonObject& request, QString* record) {
    *record = request.value("record").toString();
    const QString refused = record->isEmpty() ? QString() : RefusedPath(*record, true);
    if (!refused.isEmpty())
        Fail(socket, refused);
    return refused.isEmpty();
}

// Maps the call's signals onto events for the client. Each connection has the socket as context,
// so none fires after the socket is destroyed; s becomes null after that, and Send then writes
// nothing.
void Follow(FarEndCall* party, QLocalSocket* socket, const QString& record) {
    QPointer<QLocalSocket> s(socket);
    QObject::connect(party, &FarEndCall::answered, socket, [s] { Send(s, "answered", "answered"); });
    QObject::connect(party, &FarEndCall::refusedBusy, socket, [s] { Send(s, "busy", "refused (busy)"); });
    QObject::connect(party, &FarEndCall::digitsSent, socket,
                     [s](const QString& d) { Send(s, "digits-sent", "digits sent " + d); });
    QObject::connect(party, &FarEndCall::played, socket,
                     [s](const QString& f) { Send(s, "played", "played " + f); });
    QObject::connect(party, &FarEndCall::digitReceived, socket,
                     [s](const QString& d) { Send(s, "digit", "digit received " + d); });
    // Identity and chat of IP phones.
    QObject::connect(party, &FarEndCall::userUserInfo, socket, [s](const QByteArray& data) {
        const QString text = DecodeUserUserInfo(data);
        if (const auto identity = ParseIdentity(text))
            Send(s, "identity", "caller identity " + identity->directoryId + " " + identity->nameBlock);
        if (const auto chat = ParseChat(text))
            Send(s, "chat", "chat received " + *chat);
    });
    // A step that fails is reported, then the call is hung up, which leads through "ended" to the
    // request's end.
    QObject::connect(party, &FarEndCall::stepFailed, socket, [s, party](const QString& error) {
        Send(s, "error", error);
        party->hangUp();
    });
    // The outcome is kept on the socket, so the later "ended" handler can end with code 1; e.g.
    // three pages passed give "fax done, 3 pages", a failure after two gives "fax failed after 2
    // pages: " followed by the reason.
    QObject::connect(party, &FarEndCall::faxDone, socket, [s](bool ok, int pages, const QString& text) {
        if (s)
            s->setProperty("faxFailed", !ok);
        Send(s, ok ? "fax" : "fax-failed",
             (ok ? QStringLiteral("fax done, %1 pages") : QStringLiteral("fax failed after %1 pages: "))
                     .arg(pages) +
                 (ok ? QString() : text));
    });
    // A refused call reports no hang-up, its "busy" event having said so; byLine tells a hang-up
    // by the line from one by this side. "recorded" follows, then the end that closes the request.
    QObject::connect(party, &FarEndCall::ended, socket, [s, record, party](bool byLine) {
        if (!party->refused())
            Send(s, byLine ? "remote-hangup" : "hangup", byLine ? "remote hang-up" : "hung up");
        if (!record.isEmpty())
            Send(s, "recorded", "recorded " + record);
        // A fax machine that could not pass its fax ends the request with an error.
        End(s, s && s->property("faxFailed").toBool() ? 1 : 0);
    });
    // A client that goes away hangs up its call.
    QPointer<FarEndCall> p(party);
    // The call may be gone before its client, hence the guarded pointer.
    QObject::connect(socket, &QLocalSocket::disconnected, party, [p] {
        if (p)
            p->hangUp();
    });
}

} // namespace

// On timeout the timer stops itself, re-arms the notifier and drains the connections that waited
// in the backlog.
FarEndServer::FarEndServer(SimulatedExchange& exchange, QObject* parent)
    : QObject(parent), m_exchange(exchange), m_retry(new calvora::Timer(this, kRetryMs)) {
    connect(m_retry, &calvora::Timer::timeout, this, [this] {
        m_retry->setEnabled(false);
        m_notifier->setEnabled(true);
        accept();
    });
}

// Closing also removes the socket file and the list entry, so no stale socket remains for the next
// run.
FarEndServer::~FarEndServer() {
    close();
}

// The folder is joined with no separator, so it must end with one to give "<folder>lines.socket".
QString FarEndServer::SocketPath(const QString& appFolder) {
    return appFolder + QStringLiteral("lines.socket");
}

// Does nothing when not listening, so calling it twice is harmless. The list entry goes first, so
// the list stops naming the socket before it closes; the notifier is deleted before its descriptor
// is closed.
void FarEndServer::close() {
    if (m_fd < 0)
        return;
    m_entry.reset();
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    QFile::remove(m_path);
}

// Any earlier socket is closed first. Each failure path goes through fail, which closes a
// descriptor already opened and fills error with the path and the cause.
bool FarEndServer::listen(const QString& appFolder, QString* error) {
    close();
    m_path = SocketPath(appFolder);
    const QByteArray path = QFile::encodeName(m_path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(m_path, why);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    };
    // The address was zeroed, so a path shorter than sun_path keeps its terminating zero; a path
    // of sizeof(sun_path) bytes or more is refused.
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return fail(QStringLiteral("the path is too long for a socket"));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Only one program runs per folder (the start procedure sees to it): a socket there is stale.
    // Anything else at the name is not ours to remove, and is named.
    if (const QString standing = WhatStandsAt(m_path); standing == QLatin1String("a socket"))
        QFile::remove(m_path);
    else if (!standing.isEmpty())
        return fail(QStringLiteral("it is ") + standing + QStringLiteral(", not the program's socket"));
    // Non-blocking, so the accept loop ends on EAGAIN instead of waiting; close-on-exec keeps the
    // descriptor out of started programs.
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Nobody can connect before listen(), so the socket is the user's alone from the start.
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(m_fd, 64) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Readable on a listening socket means a connection waits to be accepted.
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FarEndServer::accept);
    // The socket is listed only once it really listens; on failure no entry is written.
    m_entry = std::make_unique<FarEndEntry>(m_path);
    return true;
}

// Takes every connection waiting, not only the one that woke it.
void FarEndServer::accept() {
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            serve(fd);
            continue;
        }
        const int cause = errno;
        // An interrupted call or a connection dropped before it was taken is no shortage: the next
        // one is tried at once.
        if (cause == EINTR || cause == ECONNABORTED)
            continue;
        if (cause == EAGAIN || cause == EWOULDBLOCK) {
            m_failureTold = false; // every waiting connection is taken: the shortage is over
            return;
        }
        // Out of file handles (or memory): the connections wait in the backlog until some come free.
        if (!m_failureTold)
            qWarning("The far-end socket cannot take a connection now (%s); it tries again.",
                     std::strerror(cause));
        m_failureTold = true;
        m_notifier->setEnabled(false);
        m_retry->setEnabled(true);
        return;
    }
}

// Each connection's socket is a child of the server; if the descriptor cannot be adopted it is
// closed here, as no socket owns it.
void FarEndServer::serve(int fd) {
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    // A request names files the program reads and writes with its own rights: only its own user
    // drives its lines, whatever the socket's mode lets through (root, a mode changed by hand).
    const std::optional<uid_t> peer = PeerUser(fd);
    // An unknown peer (nullopt) compares unequal to this user, so it is treated as foreign.
    const bool foreign = peer != ::geteuid();
    // A refused connection is told why and deleted once it disconnects; it is never counted in
    // m_connections.
    if (foreign || m_connections >= kMaxConnections) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        Fail(socket,
             foreign ? QStringLiteral("This calvora runs as the user %1: only that user may drive its lines.")
                           .arg(UserName(::geteuid()))
                     : QStringLiteral("Too many connections: try again later."));
        return;
    }
    // Counted here, uncounted on disconnect, so the limit applies to connections open at once.
    ++m_connections;
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        --m_connections;
        socket->deleteLater();
    });
    // A request larger than this is refused rather than held in memory.
    socket->setReadBufferSize(kMaxRequestBytes);
    // The idle timer has the socket as context, so it dies with it; the "handled" property lets
    // only one of timeout, overlong request or complete line answer the connection.
    calvora::Timer::singleShot(kIdleMs, socket, [socket] {
        if (!socket->property("handled").toBool()) {
            socket->setProperty("handled", true);
            Fail(socket, QStringLiteral("No request came in time."));
        }
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->property("handled").toBool()) {
            socket->readAll(); // one request per connection: the rest is not read
            return;
        }
        // A partial line waits for more, unless the capped read buffer is already full without a
        // newline, which means the line can never fit.
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= kMaxRequestBytes) {
                socket->setProperty("handled", true);
                Fail(socket, QStringLiteral("The request is too long."));
            }
            return;
        }
        socket->setProperty("handled", true);
        QJsonParseError parseError;
        // trimmed drops the newline; malformed JSON and JSON that is not an object get the same
        // reply.
        const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine().trimmed(), &parseError);
        if (!doc.isObject())
            Fail(socket, QStringLiteral("The request is not understood."));
        else
            handle(socket, doc.object());
    });
}

// A missing or non-string "command" reads as "", which is reported as unknown.
void FarEndServer::handle(QLocalSocket* socket, const QJsonObject& request) {
    const QString command = request.value("command").toString();
    if (command == QLatin1String("call"))
        ringLine(socket, request);
    else if (command == QLatin1String("expect-call"))
        expectCall(socket, request);
    else
        Fail(socket, QStringLiteral("Unknown command \"%1\".").arg(command));
}

// Everything is checked before ringing (the line, the recording and every file to play) so a
// refused request leaves no call behind.
void FarEndServer::ringLine(QLocalSocket* socket, const QJsonObject& request) {
    SimulatedLine* line = LineOrFail(m_exchange, socket, request.value("line").toString());
    if (!line)
        return;
    QString record;
    if (!RecordingOf(socket, request, &record))
        return;
    QList<FarEndStep> steps;
    for (const QJsonValue& v : request.value("steps").toArray()) {
        const QJsonObject o = v.toObject();
        FarEndStep step;
        // A step's kind comes from the first of "wait", "digits", "chat" present; anything else is
        // a play step, and one with no "play" key has an empty path that RefusedPath refuses.
        if (o.contains("wait")) {
            step.kind = FarEndStep::Kind::Wait;
            // A missing or non-numeric wait reads as 0 ms.
            step.ms = o.value("wait").toInt();
        } else if (o.contains("digits")) {
            step.kind = FarEndStep::Kind::Digits;
            step.text = o.value("digits").toString();
        } else if (o.contains("chat")) {
            step.kind = FarEndStep::Kind::Chat;
            step.text = o.value("chat").toString();
        } else {
            step.kind = FarEndStep::Kind::Play;
            step.text = o.value("play").toString();
            if (const QString refused = RefusedPath(step.text, false); !refused.isEmpty())
                return Fail(socket, refused);
        }
        steps.append(step);
    }
    const QString from = request.value("from").toString();
    FarEndCall* party = line->ring(from, request.value("name").toString());
    QString error;
    // A recording or fax that cannot start hangs up the call just rung before the request fails.
    if (!record.isEmpty() && !party->record(record, &error)) {
        party->hangUp();
        Fail(socket, error);
        return;
    }
    const QString fax = request.value("send-fax").toString();
    if (!fax.isEmpty() && !party->sendFax(fax, &error)) {
        party->hangUp();
        Fail(socket, error);
        return;
    }
    // Events are followed before the identity and steps start, so none of their outcomes goes
    // unreported.
    Follow(party, socket, record);
    // An IP phone sends its identity while the call rings.
    if (const QString id = request.value("identity").toString(); !id.isEmpty()) {
        OwnIdentity own{from, id, QString(), request.value("name").toString(), QString()};
        party->sendUserUserInfo(EncodeUserUserInfo(IdentityMessage(own)));
    }
    Send(socket, "ringing",
         QStringLiteral("ringing line %1 (%2, %3) from %4")
             .arg(line->index())
             .arg(line->config().number, line->config().name, from));
    // A missing "hangupAfterMs" gives 0.
    party->runSteps(steps, request.value("hangupAfterMs").toInt());
}

// "receive-fax" takes precedence over "number"; a request with neither waits on one named line for
// its next outgoing call.
void FarEndServer::expectCall(QLocalSocket* socket, const QJsonObject& request) {
    if (request.contains("receive-fax")) {
        expectFaxCall(socket, request);
        return;
    }
    if (request.contains("number")) {
        expectNumber(socket, request);
        return;
    }
    SimulatedLine* line = LineOrFail(m_exchange, socket, request.value("line").toString());
    if (!line)
        return;
    QString record;
    if (!RecordingOf(socket, request, &record))
        return;
    // Any policy other than "busy" or "no-answer", or none, means the line answers.
    const QString policy = request.value("policy").toString();
    line->setOutgoingPolicy(policy == QLatin1String("busy")        ? OutgoingPolicy::Busy
                            : policy == QLatin1String("no-answer") ? OutgoingPolicy::NoAnswer
                                                                   : OutgoingPolicy::Answer);
    QPointer<QLocalSocket> s(socket);
    // Deleting the guard on the first call drops this connection, so later calls on the line are
    // not tied to this request.
    auto* guard = new QObject(socket);
    connect(line, &SimulatedLine::outgoingCall, guard,
            [s, guard, record, policy](FarEndCall* party, const QString& n) {
                guard->deleteLater(); // one call per request
                Send(s, "dialled", "dialled " + n);
                QString error;
                if (!record.isEmpty() && !party->record(record, &error)) {
                    Fail(s, error);
                    return;
                }
                if (policy == QLatin1String("no-answer"))
                    Send(s, "no-answer", "not answering");
                Follow(party, s, record);
            });
    Send(socket, "waiting",
         QStringLiteral("waiting for a call on line %1 (%2, %3)")
             .arg(line->index())
             .arg(line->config().number, line->config().name));
}

// false only after the request has been failed. Without "line" every line is watched. The number
// keeps only digits, * and #: "+1 (555) 0100" becomes "15550100".
bool FarEndServer::expectedLines(QLocalSocket* socket, const QJsonObject& request,
                                 QList<SimulatedLine*>* lines, QString* number) {
    if (request.contains("line")) {
        SimulatedLine* line = LineOrFail(m_exchange, socket, request.value("line").toString());
        if (!line)
            return false;
        *lines << line;
    } else {
        for (int i = 1; i <= m_exchange.lineCount(); ++i)
            *lines << m_exchange.line(i);
    }
    for (QChar c : request.value("number").toString())
        if (c.isDigit() || c == u'*' || c == u'#')
            number->append(c);
    return true;
}

// Under "busy" the call is refused, under "no-answer" it is left ringing, and otherwise answered
// after one ring interval if it still rings then; the timer has the call as context and checks the
// pointer, since the caller may hang up first.
void FarEndServer::expectNumber(QLocalSocket* socket, const QJsonObject& request) {
    QList<SimulatedLine*> lines;
    QString number;
    if (!expectedLines(socket, request, &lines, &number))
        return;
    QString record;
    if (!RecordingOf(socket, request, &record))
        return;
    const QString policy = request.value("policy").toString();
    QPointer<QLocalSocket> s(socket);
    OnFirstCallTo(socket, lines, number,
                  [this, s, record, policy](FarEndCall* party, const QString& dialled) {
                      Send(s, "dialled", "dialled " + dialled);
                      QString error;
                      if (!record.isEmpty() && !party->record(record, &error)) {
                          Fail(s, error);
                          return;
                      }
                      Follow(party, s, record);
                      QPointer<FarEndCall> p(party);
                      if (policy == QLatin1String("busy")) {
                          party->refuseBusy();
                      } else if (policy == QLatin1String("no-answer")) {
                          Send(s, "no-answer", "not answering");
                      } else {
                          calvora::Timer::singleShot(m_exchange.ringIntervalMs(), party, [p] {
                              if (p && p->state() == FarEndCall::State::Ringing)
                                  p->answer();
                          });
                      }
                  });
    // Sent before the queued scan of calls already ringing runs, so the client learns it waits
    // before any "dialled".
    Send(socket, "waiting", QStringLiteral("waiting for a call to %1").arg(number));
}

// A fax call takes no policy or recording: a file that cannot be received refuses the call as busy
// and fails the request.
void FarEndServer::expectFaxCall(QLocalSocket* socket, const QJsonObject& request) {
    QList<SimulatedLine*> lines;
    QString number;
    if (!expectedLines(socket, request, &lines, &number))
        return;
    const QString file = request.value("receive-fax").toString();
    QPointer<QLocalSocket> s(socket);
    OnFirstCallTo(socket, lines, number, [s, file](FarEndCall* party, const QString& dialled) {
        Send(s, "dialled", QStringLiteral("dialled %1 on line %2").arg(dialled).arg(party->lineIndex()));
        QString error;
        if (!party->receiveFax(file, &error)) {
            party->refuseBusy();
            Fail(s, error);
            return;
        }
        Follow(party, s, QString());
        // Answered only after Follow is connected, so the client sees "answered" and the fax's
        // outcome.
        party->answer();
    });
    Send(socket, "waiting", QStringLiteral("waiting for a fax call to %1").arg(number));
}

} // namespace calvora::tapi
