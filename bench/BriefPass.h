#pragma once
// tools/test runs every benchmark once, briefly, only to see that it still works, and says so with
// CALVORA_BENCH_BRIEF: each benchmark then runs one round, on its smallest case where the setting up
// of a case is what takes the time. Run alone, a benchmark measures over its full rounds and cases.
#include <cstdlib>

namespace calvora::bench {

inline bool BriefPass() {
    return std::getenv("CALVORA_BENCH_BRIEF") != nullptr;
}

// The rounds a benchmark runs: one in the brief pass.
inline int Rounds(int full) {
    return BriefPass() ? 1 : full;
}

} // namespace calvora::bench
