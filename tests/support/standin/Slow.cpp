// A library whose start-up code takes long but keeps going, as a sound one does on a machine too
// busy to give it a processor for long: it works and waits by turns, 2 s in all, using a fifth of
// that of processor time.
#include <ctime>

namespace {

long long CpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

} // namespace

__attribute__((constructor)) static void TakesLongButKeepsGoing() {
    for (int turn = 0; turn < 40; ++turn) {
        for (const long long from = CpuNs(); CpuNs() - from < 10'000'000;) {
        }
        const timespec pause{0, 40'000'000};
        ::nanosleep(&pause, nullptr);
    }
}
