// Saves settings without saying what becomes of keys the file refuses: this must not compile (see
// the test SettingsWrite.ASaveThatDoesNotSayWhatARefusalDoesDoesNotCompile).
#include "core/SettingsRecord.h"

void SaveWithoutSaying() {
    calvora::SettingsWrite().save();
}
