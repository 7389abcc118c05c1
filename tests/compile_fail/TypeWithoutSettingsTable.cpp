// An action type added to the list of types without its settings table: this must not compile
// (see the test ActionSettings.ATypeWithoutItsSettingsTableDoesNotCompile).
#include "script/ActionSettings.h"

#define TYPES_AND_A_NEW_ONE(X) CALVORA_ACTION_TYPES(X) X(CallBack, 26)

std::span<const calvora::ActionSetting> TableOf(int16_t actionType) {
    using namespace calvora;
    switch (actionType) {
        TYPES_AND_A_NEW_ONE(CALVORA_SETTINGS_TABLE_CASE)
    default:
        return {};
    }
}
