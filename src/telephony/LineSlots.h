#pragma once
// The program's four TAPI 2 line slots, one per line, each taken by the script window that opens
// its TAPI 2 line and kept while the window exists. A slot also carries the consultation call of a
// supervised transfer and how that call ended.
#include <QString>
#include <cstdint>

namespace calvora {

struct LineSlot {
    QString OwnerTag;
    // TAPI 2 handle of a supervised transfer's consultation call.
    uint32_t TransferCall = 0;
    // How the consultation call ended: 64 busy, 256 answered, 3 not answered.
    int32_t TransferResult = 0;
};

constexpr int kLineSlotCount = 4;
constexpr int32_t TransferBusy = 64;
constexpr int32_t TransferAnswered = 256;
constexpr int32_t TransferNotAnswered = 3;

// Slots 1 to 4; nullptr for any other index.
LineSlot* LineSlots(int index);
// Every slot free again (a clean shutdown, tests).
void ResetLineSlots();

} // namespace calvora
