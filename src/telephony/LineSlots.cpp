#include "telephony/LineSlots.h"

#include <array>

namespace calvora {

namespace {

std::array<LineSlot, kLineSlotCount>& table() {
    static std::array<LineSlot, kLineSlotCount> entries;
    return entries;
}

} // namespace

LineSlot* LineSlots(int index) {
    return index >= 1 && index <= kLineSlotCount ? &table()[size_t(index - 1)] : nullptr;
}

void ResetLineSlots() {
    table() = {};
}

} // namespace calvora
