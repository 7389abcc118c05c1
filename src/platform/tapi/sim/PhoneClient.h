#pragma once
// The client side of calvora-phone: reads the command line, sends the request to the far-end
// server of a running calvora and reports each event as one line. Exit codes: 0 done, 1 error
// (no running program, unknown line, a step that failed), 2 timeout, 64 a command line it does
// not understand.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;

namespace calvora {
class Timer;
}

namespace calvora::tapi {

class PhoneClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kDone = 0;
    static constexpr int kError = 1;
    static constexpr int kTimeout = 2;
    static constexpr int kUsage = 64;
    // The longest wait, hang-up delay or timeout a command line may ask for.
    static constexpr double kMaxSeconds = 24 * 3600;

    static QString Usage();
    // The request of a command line (arguments without the program name); an empty object with
    // `error` set when the command line is wrong, with `help` set for --help.
    static QJsonObject ParseArguments(const QStringList& args, QString* error, bool* help, int* timeoutMs);

    explicit PhoneClient(QObject* parent = nullptr);
    // Connects to the far-end socket and sends the request once the program listening there is
    // known to run as this user; the outcome comes as finished().
    void start(const QString& socketPath, const QJsonObject& request, int timeoutMs);

signals:
    // One line for the user: events to standard output, errors to standard error.
    void output(const QString& line);
    void errorOutput(const QString& line);
    void finished(int exitCode);

private:
    void sendRequest();
    void readEvents();
    void finish(int code);

    QLocalSocket* m_socket;
    calvora::Timer* m_timeout;
    QString m_socketPath;
    QJsonObject m_request; // until it is sent
    bool m_done = false;
};

} // namespace calvora::tapi
