#include "platform/tapi/sim/FarEndServer.h"

#include "platform/tapi/sim/FarEndCall.h"
#include "platform/tapi/sim/SimulatedExchange.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

namespace calvora::tapi {

namespace {

void Send(QLocalSocket* socket, const QString& event, const QString& text = QString(), int code = 0) {
    if (!socket || socket->state() != QLocalSocket::ConnectedState)
        return;
    QJsonObject o{{"event", event}, {"text", text}};
    if (event == QLatin1String("end"))
        o.insert("code", code);
    socket->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
}

void End(QLocalSocket* socket, int code) {
    Send(socket, QStringLiteral("end"), QString(), code);
    if (socket)
        socket->disconnectFromServer();
}

void Fail(QLocalSocket* socket, const QString& text) {
    Send(socket, QStringLiteral("error"), text);
    End(socket, 1);
}

QString LineList(const SimulatedExchange& ex) {
    QStringList lines;
    for (int i = 1; i <= ex.lineCount(); ++i)
        lines << QStringLiteral("%1 (%2, %3)")
                     .arg(i)
                     .arg(ex.line(i)->config().number, ex.line(i)->config().name);
    return lines.isEmpty() ? QStringLiteral("none") : lines.join(QStringLiteral(", "));
}

SimulatedLine* LineOrFail(const SimulatedExchange& ex, QLocalSocket* socket, const QString& text) {
    SimulatedLine* line = ex.findLine(text);
    if (!line)
        Fail(socket,
             QStringLiteral("Unknown line \"%1\". The simulated lines are: %2.").arg(text, LineList(ex)));
    return line;
}

// Reports what happens on the far end's call, and ends the request with the call.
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
    QObject::connect(party, &FarEndCall::stepFailed, socket, [s, party](const QString& error) {
        Send(s, "error", error);
        party->hangUp();
    });
    QObject::connect(party, &FarEndCall::faxDone, socket, [s](bool ok, int pages, const QString& text) {
        if (s)
            s->setProperty("faxFailed", !ok);
        Send(s, ok ? "fax" : "fax-failed",
             (ok ? QStringLiteral("fax done, %1 pages") : QStringLiteral("fax failed after %1 pages: "))
                     .arg(pages) +
                 (ok ? QString() : text));
    });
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
    QObject::connect(socket, &QLocalSocket::disconnected, party, [p] {
        if (p)
            p->hangUp();
    });
}

} // namespace

FarEndServer::FarEndServer(SimulatedExchange& exchange, QObject* parent)
    : QObject(parent), m_exchange(exchange), m_server(new QLocalServer(this)) {
    connect(m_server, &QLocalServer::newConnection, this, &FarEndServer::accept);
}

FarEndServer::~FarEndServer() = default;

QString FarEndServer::SocketPath(const QString& appFolder) {
    return appFolder + QStringLiteral("lines.socket");
}

bool FarEndServer::listen(const QString& appFolder, QString* error) {
    const QString path = SocketPath(appFolder);
    // Only one program runs per folder (the start procedure sees to it): a socket there is stale.
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(path))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void FarEndServer::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->property("handled").toBool() || !socket->canReadLine())
                return;
            socket->setProperty("handled", true);
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine().trimmed(), &parseError);
            if (!doc.isObject())
                Fail(socket, QStringLiteral("The request is not understood."));
            else
                handle(socket, doc.object());
        });
    }
}

void FarEndServer::handle(QLocalSocket* socket, const QJsonObject& request) {
    const QString command = request.value("command").toString();
    if (command == QLatin1String("call"))
        ringLine(socket, request);
    else if (command == QLatin1String("expect-call"))
        expectCall(socket, request);
    else
        Fail(socket, QStringLiteral("Unknown command \"%1\".").arg(command));
}

void FarEndServer::ringLine(QLocalSocket* socket, const QJsonObject& request) {
    SimulatedLine* line = LineOrFail(m_exchange, socket, request.value("line").toString());
    if (!line)
        return;
    QList<FarEndStep> steps;
    for (const QJsonValue& v : request.value("steps").toArray()) {
        const QJsonObject o = v.toObject();
        FarEndStep step;
        if (o.contains("wait")) {
            step.kind = FarEndStep::Kind::Wait;
            step.ms = o.value("wait").toInt();
        } else if (o.contains("digits")) {
            step.kind = FarEndStep::Kind::Digits;
            step.text = o.value("digits").toString();
        } else {
            step.kind = FarEndStep::Kind::Play;
            step.text = o.value("play").toString();
        }
        steps.append(step);
    }
    const QString from = request.value("from").toString();
    FarEndCall* party = line->ring(from, request.value("name").toString());
    const QString record = request.value("record").toString();
    QString error;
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
    Follow(party, socket, record);
    Send(socket, "ringing",
         QStringLiteral("ringing line %1 (%2, %3) from %4")
             .arg(line->index())
             .arg(line->config().number, line->config().name, from));
    party->runSteps(steps, request.value("hangupAfterMs").toInt());
}

void FarEndServer::expectCall(QLocalSocket* socket, const QJsonObject& request) {
    if (request.contains("receive-fax")) {
        expectFaxCall(socket, request);
        return;
    }
    SimulatedLine* line = LineOrFail(m_exchange, socket, request.value("line").toString());
    if (!line)
        return;
    const QString policy = request.value("policy").toString();
    line->setOutgoingPolicy(policy == QLatin1String("busy")        ? OutgoingPolicy::Busy
                            : policy == QLatin1String("no-answer") ? OutgoingPolicy::NoAnswer
                                                                   : OutgoingPolicy::Answer);
    const QString record = request.value("record").toString();
    QPointer<QLocalSocket> s(socket);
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

void FarEndServer::expectFaxCall(QLocalSocket* socket, const QJsonObject& request) {
    QList<SimulatedLine*> lines;
    if (request.contains("line")) {
        SimulatedLine* line = LineOrFail(m_exchange, socket, request.value("line").toString());
        if (!line)
            return;
        lines << line;
    } else {
        for (int i = 1; i <= m_exchange.lineCount(); ++i)
            lines << m_exchange.line(i);
    }
    QString number;
    for (QChar c : request.value("number").toString())
        if (c.isDigit() || c == u'*' || c == u'#')
            number.append(c);
    const QString file = request.value("receive-fax").toString();
    QPointer<QLocalSocket> s(socket);
    // The first call to the number on any of the lines; one call per request.
    auto* guard = new QObject(socket);
    for (SimulatedLine* line : lines)
        connect(line, &SimulatedLine::outgoingCall, guard,
                [s, guard, number, file](FarEndCall* party, const QString& dialled) {
                    // The program may dial an outside line or a calling card before the number.
                    if (number.isEmpty() || !dialled.endsWith(number))
                        return;
                    guard->deleteLater();
                    Send(s, "dialled",
                         QStringLiteral("dialled %1 on line %2").arg(dialled).arg(party->lineIndex()));
                    QString error;
                    if (!party->receiveFax(file, &error)) {
                        party->refuseBusy();
                        Fail(s, error);
                        return;
                    }
                    Follow(party, s, QString());
                    party->answer();
                });
    Send(socket, "waiting", QStringLiteral("waiting for a fax call to %1").arg(number));
}

} // namespace calvora::tapi
