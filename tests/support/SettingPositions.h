#pragma once
// Tests state an action's settings by their place in the script file, as the file's layout
// numbers them (1 to 25); the program itself names them (script/ActionSettings.h).
#include "script/ScriptRecords.h"

namespace calvora::test {

inline QString& SettingAt(ScriptAction& action, int position) {
    return action.Settings[size_t(position - 1)];
}

inline const QString& SettingAt(const ScriptAction& action, int position) {
    return action.Settings[size_t(position - 1)];
}

} // namespace calvora::test
