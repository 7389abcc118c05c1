#include "platform/media/SpanDspApi.h"

#include "platform/media/Dtmf.h"

namespace calvora::media {

namespace {
CALVORA_LAZY_OPEN(SpanDspApi, spanDsp, CALVORA_SPANDSP_FUNCTIONS, Tone, CALVORA_LIBRARY_SPANDSP,
                  "fax and tone")
} // namespace

const SpanDspApi* SpanDsp() {
    return spanDsp();
}

QString SpanDspError() {
    return spanDspLibrary().error();
}

LazyLibraryNeeds ToneLibraryNeeds() {
    return CALVORA_LAZY_NEEDS(spanDsp, CALVORA_SPANDSP_FUNCTIONS);
}

} // namespace calvora::media
