// The check of the libraries the program opens when it first needs them, run by the program once
// its lines serve: opens each library and looks up the functions the program wants of it, as the
// first use would, and says why each one that cannot be used cannot. A program of its own, so that
// the libraries (and one that crashes as it loads) stay out of the program's start; it loads
// nothing but the C library, so that the check costs little more than opening them.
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
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

constexpr int kUsage = 64;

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
    if (unusable > 0)
        return 1;
    dl_iterate_phdr(SayLoaded, nullptr);
    return 0;
}
