#pragma once

namespace calvora::tapi {
class SimulatedExchange;
}

namespace calvora::test {

// Builds the exchange's lines from the settings and enumerates them into the device catalogue.
void StartSimulatedLines(tapi::SimulatedExchange& exchange);

} // namespace calvora::test
