#include "support/SimulatedLines.h"

#include "platform/tapi/sim/SimulatedExchange.h"
#include "telephony/TapiAddresses.h"

namespace calvora::test {

void StartSimulatedLines() {
    tapi::SimulatedExchange::instance().reload();
    EnumerateTapiDevices();
}

} // namespace calvora::test
