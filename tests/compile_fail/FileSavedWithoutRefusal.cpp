// Saves keys of one settings file without saying what becomes of them where the file refuses them:
// the program has no such writer, so this must not compile (see the test
// Settings.AFileSavedWithoutSayingWhatARefusalDoesDoesNotCompile).
#include "platform/settings/Settings.h"

bool SaveWithoutSaying() {
    return calvora::SaveSettingsTogether("qeltmodem", {{"settings", "busy", "5"}});
}
