#include "base/ChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>

namespace calvora {

void EndWithThisProgram(QProcess& process, std::function<void()> inChild) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, inChild = std::move(inChild)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program ended before the line above: nobody is left to be told.
        if (::getppid() != parent)
            ::_exit(127);
        if (inChild)
            inChild();
    });
}

} // namespace calvora
