#include "dialer/DialerGeneralSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("general"));
const QString kScreenCalls = QStringLiteral("screencalls");
} // namespace

DialerGeneralSettings DialerGeneralSettings::read() {
    DialerGeneralSettings s;
    s.screenCalls = kSection.text(kScreenCalls, QStringLiteral("0")) == QLatin1String("1");
    return s;
}

void DialerGeneralSettings::save() const {
    kSection.save(kScreenCalls, SwitchText(screenCalls));
}

} // namespace calvora
