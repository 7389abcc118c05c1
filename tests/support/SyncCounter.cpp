#include "support/SyncCounter.h"

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<long> g_syncs{0};

template <typename Function> Function* Real(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// Found before the C library's by every caller in the process, Qt's included.
extern "C" int fsync(int fd) {
    static auto* const real = Real<int(int)>("fsync");
    ++g_syncs;
    return real(fd);
}

extern "C" int fdatasync(int fd) {
    static auto* const real = Real<int(int)>("fdatasync");
    ++g_syncs;
    return real(fd);
}

namespace calvora::test {

long SyncCalls() {
    return g_syncs.load();
}

} // namespace calvora::test
