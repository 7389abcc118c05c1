#include "telephony/LineSlots.h"

#include <array>

namespace calvora {

LineSlot* LineSlots(int index) {
    static std::array<LineSlot, kLineSlotCount> table;
    return index >= 1 && index <= kLineSlotCount ? &table[size_t(index - 1)] : nullptr;
}

} // namespace calvora
