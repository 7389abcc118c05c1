#pragma once
// The program's four TAPI 2 line slots, one per line, each taken by the script window that opens
// its TAPI 2 line and kept while the window exists. A slot holds that line, the TAPI 2 handle of
// the line's current call, and the consultation call of a supervised transfer with how it ended.
#include <QString>
#include <cstdint>

namespace calvora {

struct LineSlot {
    uint32_t NumDevs = 0;
    // The slot's line application and opened line; 0 = none.
    uint32_t hLineApp = 0;
    uint32_t hLine = 0;
    // TAPI 2 handle of the line's current call as the slot's callback last saw it.
    uint32_t hCall = 0;
    // Comm handle of the current call's data-modem device, handed to the line's fax engine.
    uint32_t CommHandle = 0;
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

// The lowest slot that is free or already held by `ownerTag`, now marked with it; 0 when none is.
int TakeLineSlot(const QString& ownerTag);

// The TAPI 2 line messages of slot `slot` (LineCallback1 to LineCallback4): the handle of the
// line's call, and the end of a supervised transfer's consultation call, which is dropped at once.
void LineCallback(int slot, uint32_t hDevice, uint32_t dwMessage, uintptr_t dwInstance, uintptr_t dwParam1,
                  uintptr_t dwParam2, uintptr_t dwParam3);

// The name of a TAPI line error code with the code in brackets: "LINEERR_OPERATIONFAILED
// [80000048]"; any other code gives "Unknown TAPI Error! [code]".
QString TapiErrorName(int32_t code);

} // namespace calvora
