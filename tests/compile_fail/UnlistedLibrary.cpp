// A loading table for a library that is not in the list of those opened on first use: this must
// not compile (see the test LazyLibrary.ALibraryTheCheckDoesNotCoverDoesNotCompile).
#include "platform/loader/OpenedOnFirstUse.h"

extern "C" int calvora_unlisted_function();

namespace calvora {

#define UNLISTED_FUNCTIONS(X) X(calvora_unlisted_function)
CALVORA_LAZY_TABLE(UnlistedApi, UNLISTED_FUNCTIONS)
CALVORA_LAZY_OPEN(UnlistedApi, unlisted, UNLISTED_FUNCTIONS, Unlisted, "libcalvora-unlisted.so.1", "unlisted")

} // namespace calvora
