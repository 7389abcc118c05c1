// Saves one key of the program's settings without saying what becomes of it where the file refuses
// it: the program has no such writer, so this must not compile (see the test
// Settings.AKeySavedWithoutSayingWhatARefusalDoesDoesNotCompile).
#include "platform/settings/Settings.h"

bool SaveWithoutSaying() {
    return calvora::SaveAppSetting("settings", "busy", "5");
}
