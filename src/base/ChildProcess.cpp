#include "base/ChildProcess.h"

#include "base/SessionProcesses.h"

#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace calvora {

HelperProcess::HelperProcess(QObject* parent, std::function<void()> inChild) : QProcess(parent) {
    const pid_t parentPid = ::getpid();
    setChildProcessModifier([parentPid, inChild = std::move(inChild)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program ended before the line above: nobody is left to be told.
        if (::getppid() != parentPid)
            ::_exit(127);
        // Its own session and group: what it starts is found, and ended, with it.
        ::setsid();
        if (inChild)
            inChild();
    });
}

HelperProcess::~HelperProcess() {
    if (state() != NotRunning) {
        kill();
        waitForFinished();
    }
}

void HelperProcess::start(const QString& program, const QStringList& arguments) {
    QProcess::start(program, arguments);
    m_session = pid_t(processId());
}

void HelperProcess::signalAll(int signal) {
    if (m_session <= 0)
        return;
    // The session's number is the helper's own while it is not reaped: its group is signalled all at
    // once. Each process of the session found then is one it started, also in a group of its own.
    if (state() != NotRunning)
        ::kill(-m_session, signal);
    for (const SessionProcess& process : ProcessesOfSession(m_session))
        ::kill(process.pid, signal);
}

} // namespace calvora
