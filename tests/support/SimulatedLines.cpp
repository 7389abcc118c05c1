/*
 * Reloads the exchange first and then enumerates the devices with the current edition and folders,
 * so the catalogue sees the reloaded lines.
 */
#include "support/SimulatedLines.h"

#include "core/ProgramContext.h"
#include "platform/tapi/sim/SimulatedExchange.h"
#include "telephony/TapiAddresses.h"

namespace calvora::test {

void StartSimulatedLines(tapi::SimulatedExchange& exchange) {
    exchange.reload();
    EnumerateTapiDevices(G().edition, G().folders);
}

} // namespace calvora::test
