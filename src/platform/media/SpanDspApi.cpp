/*
 * Opens spandsp on first use through the lazy table, giving the table and the reason it could not
 * be opened.
 */
#include "platform/media/SpanDspApi.h"

#include "platform/loader/OpenedOnFirstUse.h"

namespace calvora {
CALVORA_LAZY_OPEN(media::SpanDspApi, spanDsp, CALVORA_SPANDSP_FUNCTIONS, Tone, CALVORA_LIBRARY_SPANDSP,
                  "fax and tone")
} // namespace calvora

namespace calvora::media {

const SpanDspApi* SpanDsp() {
    return spanDsp();
}

QString SpanDspError() {
    return spanDspLibrary().error();
}

} // namespace calvora::media
