// Runs one of the program's helpers (a check, a conversion, a query) so that all the helper starts
// ends with it, whatever process group or session it moved to:
//
//   calvora-keeper <report descriptor> <program> [<argument>...]
//
// <program> is the file to run, as it stands (no search of the PATH, no shell for a file that is no
// program). The report descriptor is a pipe of the program's: the keeper writes "started" on it once
// the helper runs, or "cannot run: <why>" when it cannot be run (an empty file, one of no format the
// system runs, its interpreter missing, no right to run it), and closes it, so that a helper that
// never ran is never taken for one that ended with an exit code of its own. The helper holds nothing
// of the program but its standard channels: every other descriptor is closed before it runs, also
// those the program left open by mistake.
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
// It loads nothing but the C library (the C++ it uses is linked into it) and sleeps until a signal
// comes.
#include "base/ProcFiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using calvora::ProcText;

constexpr int kUsage = 64;
// As a shell says a program could not be run.
constexpr int kCannotRun = 127;

// Closes every descriptor above the standard channels but `kept`: those /proc names, else every
// number up to the limit (none can be open above it but one opened before it was lowered, which
// /proc would have named).
void CloseAllAbove2But(int kept) {
    std::vector<int> open;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(fds);
        while (const dirent* entry = ::readdir(fds))
            if (const int fd = std::atoi(entry->d_name); fd > 2 && fd != own && fd != kept)
                open.push_back(fd);
        ::closedir(fds);
    } else {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        for (rlim_t fd = 3; fd < files.rlim_cur; ++fd)
            if (int(fd) != kept)
                open.push_back(int(fd));
    }
    for (const int fd : open)
        ::close(fd);
}

// Why the helper could not be run: the system's words, and for a file that is there but "not found",
// what was not found.
std::string CannotRun(const char* program, int error) {
    std::string why = std::string("cannot run: ") + std::strerror(error);
    struct stat file {};
    if (error == ENOENT && ::stat(program, &file) == 0)
        why += " (the interpreter it names cannot be found)";
    return why;
}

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
    char* end = nullptr;
    const long report = argc >= 3 ? std::strtol(argv[1], &end, 10) : -1;
    if (argc < 3 || *end || report <= 2 || report > INT_MAX ||
        ::fcntl(int(report), F_SETFD, FD_CLOEXEC) != 0) {
        std::fputs("Usage: calvora-keeper <report descriptor> <program> [<argument>...]\n", stderr);
        return kUsage;
    }
    const char* const program = argv[2];
    CloseAllAbove2But(int(report));
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    sigset_t handled;
    sigemptyset(&handled);
    for (const int signal : {SIGCHLD, SIGHUP, SIGTERM, SIGINT, SIGQUIT})
        sigaddset(&handled, signal);
    sigset_t before;
    // Blocked before the helper exists, so that none sent meanwhile is lost: each waits its turn.
    ::sigprocmask(SIG_BLOCK, &handled, &before);
    // Tells the keeper whether the helper's exec succeeded: closed by it, or the error written.
    int execDone[2];
    if (::pipe2(execDone, O_CLOEXEC) != 0) {
        const std::string why = CannotRun(program, errno) + '\n';
        [[maybe_unused]] const auto n = ::write(int(report), why.data(), why.size());
        return kCannotRun;
    }
    const pid_t keeper = ::getpid();
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != keeper)
            ::_exit(kCannotRun);
        CloseAllAbove2But(execDone[1]);
        ::execv(program, argv + 2);
        const int error = errno;
        [[maybe_unused]] const auto n = ::write(execDone[1], &error, sizeof error);
        ::_exit(kCannotRun);
    }
    ::close(execDone[1]);
    int error = helper < 0 ? errno : 0;
    if (helper > 0) {
        ssize_t size;
        while ((size = ::read(execDone[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (size != ssize_t(sizeof error))
            error = 0;
    }
    ::close(execDone[0]);
    const std::string said = (error ? CannotRun(program, error) : std::string("started")) + '\n';
    [[maybe_unused]] const auto n = ::write(int(report), said.data(), said.size());
    ::close(int(report));
    if (error) {
        if (helper > 0)
            ::waitpid(helper, nullptr, 0);
        return kCannotRun;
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
