// Saves a field that has no row in its section's table: this must not compile (see the test
// SettingsRecord.AFieldWithoutARowDoesNotCompile).
#include "core/IpDialerSettings.h"

void SaveTheSetUpsBox() {
    calvora::SaveField<&calvora::IpDialerSettings::floatingWindowsBox>(true, calvora::Refused::Dropped);
}
