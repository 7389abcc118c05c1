#pragma once
// What the system shows of a process under /proc, read with the C library alone, so that the helpers'
// keeper, which loads nothing else, reads it as this program does.
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace calvora {

// The whole of a small file of /proc (a stat line, a list of children); "" when it is gone.
inline std::string ProcText(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[1024];
    for (ssize_t size; (size = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(size));
    ::close(fd);
    return text;
}

// Hands `found` each process a thread's list of children names ("12 34 ").
template <typename Found> void ForEachChild(const std::string& children, Found found) {
    for (const char* at = children.c_str(); *at;) {
        char* end = nullptr;
        const long child = std::strtol(at, &end, 10);
        if (end == at)
            return;
        if (child > 0)
            found(pid_t(child));
        at = end;
    }
}

} // namespace calvora
