// Saves settings with a fate of refused keys that names none: this must not compile (see the test
// Settings.AFateThatNamesNoneDoesNotCompile).
#include "core/SettingsRecord.h"

void SaveWithNoFate() {
    calvora::SettingsWrite().save(calvora::Refused{});
}
