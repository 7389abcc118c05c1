#pragma once
// The functions of spandsp the media and fax adapters call, opened with the first line audio or
// fax that needs them. Included only by those adapters (spandsp's integer typedefs clash with
// sphinxbase's).
#include "platform/loader/LazyLibrary.h"

#include <spandsp.h>

namespace calvora::media {

// clang-format off
#define CALVORA_SPANDSP_FUNCTIONS(X) \
    X(dtmf_rx_init) \
    X(dtmf_rx_parms) \
    X(dtmf_rx_set_realtime_callback) \
    X(dtmf_rx) \
    X(dtmf_rx_free) \
    X(dtmf_tx_init) \
    X(dtmf_tx_set_timing) \
    X(dtmf_tx_put) \
    X(dtmf_tx) \
    X(dtmf_tx_free) \
    X(modem_connect_tones_rx_init) \
    X(modem_connect_tones_rx) \
    X(modem_connect_tones_rx_get) \
    X(modem_connect_tones_rx_free) \
    X(fax_init) \
    X(fax_rx) \
    X(fax_tx) \
    X(fax_release) \
    X(fax_free) \
    X(fax_get_t30_state) \
    X(fax_get_logging_state) \
    X(fax_set_transmit_on_idle) \
    X(fax_set_tep_mode) \
    X(t30_set_rx_file) \
    X(t30_set_tx_file) \
    X(t30_set_tx_ident) \
    X(t30_get_rx_ident) \
    X(t30_set_supported_resolutions) \
    X(t30_set_supported_modems) \
    X(t30_set_supported_image_sizes) \
    X(t30_set_supported_compressions) \
    X(t30_set_ecm_capability) \
    X(t30_set_phase_b_handler) \
    X(t30_set_phase_d_handler) \
    X(t30_set_phase_e_handler) \
    X(t30_terminate) \
    X(t30_get_transfer_statistics) \
    X(t30_completion_code_to_str) \
    X(t30_get_logging_state) \
    X(span_log_set_level)
// clang-format on

CALVORA_LAZY_TABLE(SpanDspApi, CALVORA_SPANDSP_FUNCTIONS)

// Null when the library cannot be opened; SpanDspError() then says why.
const SpanDspApi* SpanDsp();
QString SpanDspError();

} // namespace calvora::media
