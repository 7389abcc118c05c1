/*
 * Maps an action type to its settings table through the generated switch, and a named setting to
 * its zero-based place, logging a program fault when the setting belongs to another type.
 */
#include "script/ActionSettings.h"

#include "base/Faults.h"

namespace calvora {

size_t SettingIndex(int16_t actionType, const ActionSetting& setting) {
    if (setting.type != actionType)
        qCCritical(ProgramFault).nospace() << "setting " << setting.position << " of action type "
                                           << setting.type << " read from an action of type " << actionType;
    // Position 4 gives place 3; a setting of another type is only logged, and its own place is
    // still returned.
    return size_t(setting.position - 1);
}

std::span<const ActionSetting> SettingsOf(int16_t actionType) {
    switch (actionType) {
        CALVORA_ACTION_TYPES(CALVORA_SETTINGS_TABLE_CASE)
    default:
        return {};
    }
}

} // namespace calvora
