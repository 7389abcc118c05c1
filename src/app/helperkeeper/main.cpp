// Runs one of the program's helpers (a check, a conversion, a query) so that all the helper starts
// ends with it, whatever process group or session it moved to:
//
//   calvora-keeper <program> [<argument>...]
//
// The keeper is the reaper of whatever its descendants leave behind when they end (a child
// subreaper), so that every process the helper started stays below the keeper, also once its own
// parent has gone. When the helper ends, the keeper ends all that is left below it and then ends as
// the helper did: with its exit code, or by the signal that ended it. The program talks to it with
// signals:
//   SIGHUP   ends everything below at once (SIGKILL), then the keeper as the helper ended; it is also
//            the keeper's signal for the end of the program's thread that started it;
//   SIGTERM, SIGINT, SIGQUIT
//            are passed on to every process below, each continued after it so that a stopped one
//            acts on it too.
// It loads nothing but the C library and sleeps until a signal comes.
#include "base/ProcFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using calvora::ProcText;

constexpr int kUsage = 64;
// As a shell says a program could not be run.
constexpr int kCannotRun = 127;

// Every process below the keeper now: each thread of each names the children it made.
std::vector<pid_t> Below() {
    std::vector<pid_t> found;
    std::vector<pid_t> left{::getpid()};
    while (!left.empty()) {
        const std::string tasks = "/proc/" + std::to_string(left.back()) + "/task";
        left.pop_back();
        DIR* threads = ::opendir(tasks.c_str());
        while (const dirent* thread = threads ? ::readdir(threads) : nullptr) {
            if (thread->d_name[0] == '.')
                continue;
            calvora::ForEachChild(ProcText(tasks + '/' + thread->d_name + "/children"), [&](pid_t child) {
                found.push_back(child);
                left.push_back(child);
            });
        }
        if (threads)
            ::closedir(threads);
    }
    return found;
}

void PassOn(int signal) {
    for (const pid_t pid : Below()) {
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
    }
}

// Ends everything below and reaps it; what a dying process leaves comes to the keeper and is ended
// in the next round.
void EndAll(pid_t helper, int& helperStatus) {
    for (;;) {
        for (const pid_t pid : Below())
            ::kill(pid, SIGKILL);
        int status = 0;
        pid_t reaped = ::waitpid(-1, &status, 0);
        // None left.
        if (reaped < 0)
            return;
        // And all else that has ended by now, before the next look.
        for (; reaped > 0; reaped = ::waitpid(-1, &status, WNOHANG))
            if (reaped == helper)
                helperStatus = status;
    }
}

// Ends the keeper as the helper ended.
[[noreturn]] void EndAs(int status) {
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    // The helper's fault is its own: the keeper leaves no core of its own behind.
    ::prctl(PR_SET_DUMPABLE, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(128 + signal);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Usage: calvora-keeper <program> [<argument>...]\n", stderr);
        return kUsage;
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGCHLD, SIGHUP, SIGTERM, SIGINT, SIGQUIT})
        sigaddset(&handled, signal);
    sigset_t before;
    // Blocked before the helper exists, so that none sent meanwhile is lost: each waits its turn.
    ::sigprocmask(SIG_BLOCK, &handled, &before);
    const pid_t keeper = ::getpid();
    const pid_t helper = ::fork();
    if (helper < 0) {
        std::fprintf(stderr, "calvora-keeper: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return kCannotRun;
    }
    if (helper == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != keeper)
            ::_exit(kCannotRun);
        ::execvp(argv[1], argv + 1);
        std::fprintf(stderr, "calvora-keeper: cannot run %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(kCannotRun);
    }
    // The helper alone holds the program's channels: their end is the helper's end.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(nothing, fd);
    if (nothing > 2)
        ::close(nothing);

    int helperStatus = W_EXITCODE(kCannotRun, 0);
    for (;;) {
        siginfo_t info;
        if (::sigwaitinfo(&handled, &info) < 0)
            continue;
        if (info.si_signo == SIGCHLD) {
            int status = 0;
            bool helperEnded = false;
            for (pid_t reaped; (reaped = ::waitpid(-1, &status, WNOHANG)) > 0;)
                if (reaped == helper) {
                    helperStatus = status;
                    helperEnded = true;
                }
            if (helperEnded)
                break;
        } else if (info.si_signo == SIGHUP) {
            break;
        } else {
            PassOn(info.si_signo);
        }
    }
    EndAll(helper, helperStatus);
    EndAs(helperStatus);
}
