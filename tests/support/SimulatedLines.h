#pragma once

namespace calvora::test {

// Builds the simulated lines from the settings and enumerates them into the device catalogue.
void StartSimulatedLines();

} // namespace calvora::test
