/*
 * Turns the typed "disconnectremove" text into the whole seconds cut from a recording.
 */
#include "voicemail/SystemSettings.h"

#include "base/Text.h"

namespace calvora {

int SystemSettings::disconnectRemoveSeconds() const {
    const double v = Val(disconnectRemove);
    // Truncates toward zero, so 9.7 gives 9; 10 or -1 falls outside and gives 0.
    return v >= 0 && v < 10 ? int(v) : 0;
}

} // namespace calvora
