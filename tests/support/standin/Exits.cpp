// A library whose start-up code ends the process that loads it, with an exit code of its own, as a
// foreign copy's may: whatever loads it ends there.
#include <cstdlib>

__attribute__((constructor)) static void EndsTheProcess() {
    std::exit(0);
}
