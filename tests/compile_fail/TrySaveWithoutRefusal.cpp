// Saves settings, acting on the answer, without saying what becomes of keys the file refuses: this
// must not compile (see the test SettingsWrite.ATrySaveThatDoesNotSayWhatARefusalDoesDoesNotCompile).
#include "core/SettingsRecord.h"

bool SaveWithoutSaying() {
    return calvora::SettingsWrite().trySave();
}
