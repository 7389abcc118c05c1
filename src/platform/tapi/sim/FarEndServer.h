#pragma once
// The far-end server of the simulated lines: a local socket in the program folder through which
// calvora-phone, from outside the running program, rings a line or waits for a call the program
// places. Each connection carries one request (a JSON object on one line) and gets one JSON event
// per line back, the last one {"event":"end","code":N}. A request is at most kMaxRequestBytes
// long and must come within kIdleMs; at most kMaxConnections are served at once. When the program
// runs out of file handles the server waits and takes the waiting connections later: it never
// gives up its socket.
#include "platform/tapi/sim/FarEndDirectory.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>

class QLocalSocket;
class QSocketNotifier;

namespace calvora {
class Timer;
}

namespace calvora::tapi {

class SimulatedExchange;
class SimulatedLine;

class FarEndServer : public QObject {
    Q_OBJECT
public:
    explicit FarEndServer(SimulatedExchange& exchange, QObject* parent = nullptr);
    ~FarEndServer() override;

    // The socket of a program folder (file-system form ending in "/").
    static QString SocketPath(const QString& appFolder);
    // Listens in the program folder, replacing a socket left by a program that ended, and lists
    // the socket among the user's running programs while it listens; false with a reason when it
    // cannot. Only the user may connect: a connection of another user's process is refused.
    bool listen(const QString& appFolder, QString* error = nullptr);

    static constexpr qint64 kMaxRequestBytes = 64 * 1024;
    static constexpr int kMaxConnections = 32;
    static constexpr int kIdleMs = 30'000;
    // How long the server waits for file handles to come free before it accepts again.
    static constexpr int kRetryMs = 250;

private:
    void accept();
    void serve(int fd);
    void close();
    void handle(QLocalSocket* socket, const QJsonObject& request);
    void ringLine(QLocalSocket* socket, const QJsonObject& request);
    void expectCall(QLocalSocket* socket, const QJsonObject& request);
    // The lines a request for a call to a number names (its line, or all) and the number's digits;
    // false when the named line does not exist (the request has failed).
    bool expectedLines(QLocalSocket* socket, const QJsonObject& request, QList<SimulatedLine*>* lines,
                       QString* number);
    // Waits for the program's call to a number, on one line or whichever line places it.
    void expectNumber(QLocalSocket* socket, const QJsonObject& request);
    void expectFaxCall(QLocalSocket* socket, const QJsonObject& request);

    SimulatedExchange& m_exchange;
    QString m_path;
    int m_fd = -1;
    std::unique_ptr<FarEndEntry> m_entry;
    QSocketNotifier* m_notifier = nullptr;
    Timer* m_retry;
    int m_connections = 0;
    // The cause of a failed accept is told once until accepting works again.
    bool m_failureTold = false;
};

} // namespace calvora::tapi
