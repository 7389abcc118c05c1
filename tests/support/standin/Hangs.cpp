// A library whose start-up code never returns, as a damaged or foreign copy's may not: whatever
// loads it waits for good.
#include <unistd.h>

__attribute__((constructor)) static void NeverReturns() {
    for (;;)
        ::pause();
}
