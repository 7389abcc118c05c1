// The program's own SettingsOf, built with an action type listed that has no settings table: this
// must not compile (see the test ActionSettings.ATypeWithoutItsSettingsTableDoesNotCompile).
#include "script/ActionCodes.h"

#undef CALVORA_ACTION_TYPES
#define CALVORA_ACTION_TYPES(X) X(AnswerPhone, 0) X(CallBack, 26)

#include "script/ActionSettings.cpp"
