#include "core/StartupSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("startup"));
} // namespace

StartupSettings StartupSettings::read() {
    StartupSettings r;
    r.autoRunDelay = kSection.text("autorundelay", r.autoRunDelay);
    r.autoRunDelayActivate = kSection.text("autorundelayactivate", "0") == QLatin1String("1");
    return r;
}

void StartupSettings::save() const {
    kSection.save("autorundelay", autoRunDelay);
    kSection.save("autorundelayactivate", SwitchText(autoRunDelayActivate));
}

} // namespace calvora
