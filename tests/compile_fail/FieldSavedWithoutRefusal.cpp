// Saves one field without saying what becomes of it where the file refuses it: this must not compile
// (see the test SettingsRecord.AFieldSavedWithoutSayingWhatARefusalDoesDoesNotCompile).
#include "core/IpDialerSettings.h"

void MarkTheSetUpShown() {
    calvora::SaveField<&calvora::IpDialerSettings::setupShown>(true);
}
