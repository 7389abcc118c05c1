#pragma once
// A file that stands but cannot be read, in a case run by the superuser: root reads every file
// whatever its mode, so for its scope the calling thread gives up the two capabilities that let it
// (they stay permitted and come back at the end), and meets each file's mode as its owner does.
// The folders of the case stay root's own, so nothing else of the case is shut.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace calvora::test {

class HeldToFileModes {
public:
    HeldToFileModes() {
        m_held = ::syscall(SYS_capget, &m_header, m_before) == 0;
        if (!m_held)
            return;
        __user_cap_data_struct held[2] = {m_before[0], m_before[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_held = ::syscall(SYS_capset, &m_header, held) == 0;
    }
    ~HeldToFileModes() {
        if (m_held)
            ::syscall(SYS_capset, &m_header, m_before);
    }
    HeldToFileModes(const HeldToFileModes&) = delete;
    HeldToFileModes& operator=(const HeldToFileModes&) = delete;

    // False where the capabilities could not be looked at or given up.
    bool held() const { return m_held; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_before[2]{};
    bool m_held = false;
};

} // namespace calvora::test
