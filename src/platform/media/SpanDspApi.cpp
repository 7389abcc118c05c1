#include "platform/media/SpanDspApi.h"

namespace calvora::media {

namespace {
CALVORA_LAZY_OPEN(SpanDspApi, spanDsp, CALVORA_SPANDSP_FUNCTIONS, CALVORA_LIBRARY_SPANDSP, "fax and tone")
} // namespace

const SpanDspApi* SpanDsp() {
    return spanDsp();
}

QString SpanDspError() {
    return spanDspLibrary().error();
}

} // namespace calvora::media
