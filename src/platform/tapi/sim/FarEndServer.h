#pragma once
// The far-end server of the simulated lines: a local socket in the program folder through which
// calvora-phone, from outside the running program, rings a line or waits for a call the program
// places. Each connection carries one request (a JSON object on one line) and gets one JSON event
// per line back, the last one {"event":"end","code":N}.
#include <QJsonObject>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace calvora::tapi {

class SimulatedExchange;

class FarEndServer : public QObject {
    Q_OBJECT
public:
    explicit FarEndServer(SimulatedExchange& exchange, QObject* parent = nullptr);
    ~FarEndServer() override;

    // The socket of a program folder (file-system form ending in "/").
    static QString SocketPath(const QString& appFolder);
    // Listens in the program folder, replacing a socket left by a program that ended; false with
    // a reason when it cannot.
    bool listen(const QString& appFolder, QString* error = nullptr);

private:
    void accept();
    void handle(QLocalSocket* socket, const QJsonObject& request);
    void ringLine(QLocalSocket* socket, const QJsonObject& request);
    void expectCall(QLocalSocket* socket, const QJsonObject& request);
    void expectFaxCall(QLocalSocket* socket, const QJsonObject& request);

    SimulatedExchange& m_exchange;
    QLocalServer* m_server;
};

} // namespace calvora::tapi
