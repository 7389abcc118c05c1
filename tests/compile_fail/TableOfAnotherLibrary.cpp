// A loading table whose library names the entry of another library of the list of those opened on
// first use: this must not link (see the test LazyLibrary.ATableNamingAnotherLibrarysEntryDoesNotLink),
// as the check would cover the other library in its place.
#include "core/LibraryCheck.h"
#include "platform/loader/OpenedOnFirstUse.h"
#include "platform/media/Resampler.h"

#include <zlib.h>

namespace calvora {
#define COMPRESSION_FUNCTIONS(X) X(crc32)
CALVORA_LAZY_TABLE(CompressionApi, COMPRESSION_FUNCTIONS)
CALVORA_LAZY_OPEN(CompressionApi, compression, COMPRESSION_FUNCTIONS, Resampling, "libz.so.1", "compression")
} // namespace calvora

// A program that uses both libraries, and checks what it opens on first use.
int main() {
    const bool compresses = calvora::compression() != nullptr;
    const bool resamples = calvora::media::ResamplingLibraryError().isEmpty();
    return static_cast<int>(calvora::CheckedLibraries().size()) + compresses + resamples;
}
