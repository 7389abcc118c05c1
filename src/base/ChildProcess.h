#pragma once
// A helper program this one runs and may give up on (a check, a conversion, a query). It runs in a
// session and process group of its own, so that giving up on it ends all of it: a wrapper script
// and whatever it has started, not the script alone. The system kills the helper itself when the
// thread that started it ends, also when the program is killed and can tidy nothing up.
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
    // Ends all of it: the helper if it still runs, and what it started that is still there, also
    // after the helper's own end (a wrapper that has ended normally leaves what it started).
    ~HelperProcess() override;

    // The only start: it knows the group to end.
    void start(const QString& program, const QStringList& arguments);
    // Sends `signal` to the helper's process group, for as long as a process of it is there, and,
    // while the helper runs, to what it started that made a group of its own.
    void signalAll(int signal);
    // These end all of it, not the helper alone.
    void terminate() { signalAll(SIGTERM); }
    void kill() { signalAll(SIGKILL); }
    // The helper's process number from its start on (its group's and its session's too); 0 before
    // the start. Only its own while it has not been reaped (state() is not NotRunning).
    pid_t helper() const { return m_helper; }

private:
    pid_t m_helper = 0;
    // The system's handle of the helper, held from its start: its group is signalled through it,
    // so that no other group that has taken its number since is ever reached.
    int m_handle = -1;
};

} // namespace calvora
