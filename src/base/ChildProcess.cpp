#include "base/ChildProcess.h"

#include "base/ProcessTree.h"

#include <cerrno>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

// The C library's own header of these declares them for C alone before version 2.37.
extern "C" {
#include <sys/pidfd.h>
}

namespace calvora {

namespace {

// pidfd_send_signal's flag for the process group of the process (PIDFD_SIGNAL_PROCESS_GROUP,
// Linux 6.9); an older system refuses it (EINVAL).
constexpr unsigned kToItsGroup = 1U << 2;

} // namespace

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
    kill();
    if (state() != NotRunning)
        waitForFinished();
    if (m_handle >= 0)
        ::close(m_handle);
}

void HelperProcess::start(const QString& program, const QStringList& arguments) {
    QProcess::start(program, arguments);
    m_helper = pid_t(processId());
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = m_helper > 0 ? ::pidfd_open(m_helper, 0) : -1;
}

void HelperProcess::signalAll(int signal) {
    if (m_helper <= 0)
        return;
    // Not reaped, the helper's number is its own, and its group's.
    const bool unreaped = state() != NotRunning;
    if (unreaped) {
        // What it started in a group of its own is found below it, before its group is ended.
        for (const TreeProcess& process : ProcessTree(m_helper))
            if (process.group != m_helper)
                ::kill(process.pid, signal);
        // Also before it has made its group, just started.
        ::kill(m_helper, signal);
    }
    // Through the handle the group is reached while a process of it is there, and only then: its
    // number is then nobody else's. A system without that reaches it only while the helper is not
    // reaped.
    const bool reached =
        m_handle >= 0 && (::pidfd_send_signal(m_handle, signal, nullptr, kToItsGroup) == 0 || errno == ESRCH);
    if (!reached && unreaped)
        ::kill(-m_helper, signal);
}

} // namespace calvora
