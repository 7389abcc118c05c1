// The check of the libraries the program opens when it first needs them, run by the program once
// its lines serve: opens each library and looks up the functions the program wants of it, as the
// first use would, and says why each one that cannot be used cannot. A program of its own, so that
// the libraries (and one that crashes as it loads) stay out of the program's start; it loads
// nothing but the C library (and the unwinder it brings), so that the check costs little more than
// opening them.
//
//   calvora-check-libraries -l <file> <function>... [-l <file> <function>...]...
//
// names each library before it opens it, so that a library that crashes the process as it loads
// is known by the last one named:
//   "checking" TAB <file>
// then prints one line for each library that cannot be used, and ends with 1 when there is one:
//   <file> TAB "loader" TAB <the loader's reason>   when it cannot be opened
//   <file> TAB "function" TAB <name>                for the first function it does not have
// When all can be used, it names every file the loader opened for them, so that the program can
// tell when they have changed:
//   "loaded" TAB <path>
// A fault on the memory of a file (one cut short, say: the loader reads past its end) names that
// file before the process ends with it, so that a damaged library the checked one needs is told
// apart from the checked one:
//   "crashed" TAB <path>
// Ended by SIGTERM, as the program ends one whose library's loading does not end, it names the
// library whose start-up code holds it (which may be one the checked library needs), and ends:
//   "hanging" TAB <path>
// Its last line says it checked every library it was given, so that a process that a library's
// start-up code ended with an exit code of its own is not taken for a whole answer:
//   "done"
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <initializer_list>
#include <iterator>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

constexpr int kUsage = 64;
constexpr int kHeldUp = 2;

// The signal handlers' own memory: they may not allocate.
char g_maps[256 * 1024];
char g_faultStack[64 * 1024];

// Where the files the process had before it opened any library lie: the program, the C library,
// the loader and the unwinder.
struct Range {
    uintptr_t from;
    uintptr_t to;
    bool loader;
};
Range g_own[256];
size_t g_owned = 0;

bool ReadHex(const char*& at, uintptr_t& value) {
    const char* start = at;
    value = 0;
    for (;; ++at) {
        const char c = *at;
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return at != start;
        value = value * 16 + uintptr_t(digit);
    }
}

void Say(const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, text, size);
        if (n <= 0)
            return;
        text += n;
        size -= size_t(n);
    }
}

// Names the file mapped at `address` after `word`, from the lines "<start>-<end> <perms> <offset>
// <dev> <inode> <path>" of the process's map; nothing where no file is.
void SayFileAt(const char* word, uintptr_t address) {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    size_t size = 0;
    for (ssize_t n;
         size < sizeof g_maps - 1 && (n = ::read(fd, g_maps + size, sizeof g_maps - 1 - size)) > 0;)
        size += size_t(n);
    ::close(fd);
    g_maps[size] = '\0';
    for (const char* line = g_maps; *line;) {
        const char* end = std::strchr(line, '\n');
        if (!end)
            end = line + std::strlen(line);
        const char* at = line;
        uintptr_t from = 0;
        uintptr_t to = 0;
        if (ReadHex(at, from) && *at++ == '-' && ReadHex(at, to) && address >= from && address < to) {
            for (int field = 0; field < 5 && at < end; ++field) {
                while (at < end && *at == ' ')
                    ++at;
                while (field < 4 && at < end && *at != ' ')
                    ++at;
            }
            if (at < end && *at == '/') {
                Say(word, std::strlen(word));
                Say("\t", 1);
                Say(at, size_t(end - at));
                Say("\n", 1);
            }
            return;
        }
        line = *end ? end + 1 : end;
    }
}

void OnFault(int, siginfo_t* info, void*) {
    // Only a fault the system found has an address; one sent by another process has none.
    if (info->si_code > 0)
        SayFileAt("crashed", reinterpret_cast<uintptr_t>(info->si_addr));
    // The handler is gone now: the fault comes again and ends the process with its signal.
}

int NoteOwn(dl_phdr_info* info, size_t, void*) {
    const bool loader = info->dlpi_addr == ::getauxval(AT_BASE);
    for (int i = 0; i < info->dlpi_phnum && g_owned < std::size(g_own); ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD)
            g_own[g_owned++] = {info->dlpi_addr + segment.p_vaddr,
                                info->dlpi_addr + segment.p_vaddr + segment.p_memsz, loader};
    }
    return 0;
}

// The file of the process's own that `address` lies in; null for another.
const Range* OwnAt(uintptr_t address) {
    for (size_t i = 0; i < g_owned; ++i)
        if (address >= g_own[i].from && address < g_own[i].to)
            return &g_own[i];
    return nullptr;
}

// The loader calls each library's start-up code itself: the frame it called last, outward from the
// handler's and the wait's, is in the library whose start-up holds the process, whatever library
// that code waits in (the C++ library's, say).
void OnHeldUp(int) {
    void* frames[128];
    const int count = ::backtrace(frames, int(std::size(frames)));
    uintptr_t called = 0;
    for (int i = 0; i < count; ++i) {
        // A return address may lie past the end of its call's function.
        const uintptr_t at = reinterpret_cast<uintptr_t>(frames[i]) - 1;
        const Range* own = OwnAt(at);
        if (!own) {
            called = at;
        } else if (own->loader && called) {
            SayFileAt("hanging", called);
            break;
        }
    }
    ::_exit(kHeldUp);
}

void NameTheFileOfAFaultOrAHold() {
    stack_t stack{};
    stack.ss_sp = g_faultStack;
    stack.ss_size = sizeof g_faultStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGBUS, SIGSEGV})
        ::sigaction(signal, &action, nullptr);
    // The first walk of the stack opens the unwinder, which the handler may not do while the loader
    // is at work: done here, before the own files are noted.
    void* frame[1];
    ::backtrace(frame, 1);
    dl_iterate_phdr(NoteOwn, nullptr);
    struct sigaction held {};
    held.sa_handler = OnHeldUp;
    held.sa_flags = SA_ONSTACK;
    sigemptyset(&held.sa_mask);
    ::sigaction(SIGTERM, &held, nullptr);
}

bool IsLibrary(const char* arg) {
    return std::strcmp(arg, "-l") == 0;
}

int SayLoaded(dl_phdr_info* info, size_t, void*) {
    // The program itself has no name here.
    if (info->dlpi_name && info->dlpi_name[0] == '/')
        std::printf("loaded\t%s\n", info->dlpi_name);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Each finding is out before the next library is opened, whatever that one does.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    NameTheFileOfAFaultOrAHold();
    int unusable = 0;
    int at = 1;
    while (at < argc) {
        if (!IsLibrary(argv[at]) || at + 1 >= argc) {
            std::fputs(
                "Usage: calvora-check-libraries -l <file> <function>... [-l <file> <function>...]...\n",
                stderr);
            return kUsage;
        }
        const char* file = argv[at + 1];
        at += 2;
        std::printf("checking\t%s\n", file);
        // Opened as the program opens it, so that the loader gives the same reason.
        void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            if (why)
                std::printf("%s\tloader\t%s\n", file, why);
            else
                std::printf("%s\tloader\t%s cannot be opened\n", file, file);
            ++unusable;
        }
        const char* missing = nullptr;
        for (; at < argc && !IsLibrary(argv[at]); ++at)
            if (handle && !missing && !::dlsym(handle, argv[at]))
                missing = argv[at];
        if (missing) {
            std::printf("%s\tfunction\t%s\n", file, missing);
            ++unusable;
        }
    }
    if (unusable == 0)
        dl_iterate_phdr(SayLoaded, nullptr);
    std::puts("done");
    return unusable > 0 ? 1 : 0;
}
