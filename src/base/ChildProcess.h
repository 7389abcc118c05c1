#pragma once
// A helper program this one runs and may give up on (a check, a conversion, a query). It runs in a
// session of its own, so that giving up on it ends all of it: a wrapper script and whatever it has
// started, not the script alone. The system kills the helper itself when the thread that started
// it ends, also when the program is killed and can tidy nothing up.
#include <QProcess>
#include <csignal>
#include <functional>
#include <sys/types.h>

namespace calvora {

class HelperProcess : public QProcess {
public:
    // `inChild` runs in the child too, before the program is started there (limits and the like),
    // as a child process modifier would.
    explicit HelperProcess(QObject* parent = nullptr, std::function<void()> inChild = {});
    // One still running is given up: ended with all it started.
    ~HelperProcess() override;

    // The only start: it knows the session to end.
    void start(const QString& program, const QStringList& arguments);
    // Sends `signal` to every process of its session that is still there (the helper, what it
    // started, and what they started).
    void signalAll(int signal);
    // These end all of it, not the helper alone.
    void terminate() { signalAll(SIGTERM); }
    void kill() { signalAll(SIGKILL); }
    // Its session, which outlives the helper while a process it started is left; 0 before the start.
    pid_t session() const { return m_session; }

private:
    pid_t m_session = 0;
};

} // namespace calvora
