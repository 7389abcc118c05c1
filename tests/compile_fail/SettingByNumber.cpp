// Reads an action's setting by its number: this must not compile (see the test
// ActionSettings.ASettingByNumberDoesNotCompile); settings are read by their names.
#include "script/ScriptRecords.h"

QString GreetingTypeOf(const calvora::ScriptAction& action) {
    return action.setting(1);
}
