#include "dialer/DialerGeneralSettings.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kSection = QStringLiteral("general");
const QString kScreenCalls = QStringLiteral("screencalls");
} // namespace

DialerGeneralSettings DialerGeneralSettings::read() {
    DialerGeneralSettings s;
    s.screenCalls = GetAppSetting(kSection, kScreenCalls, QStringLiteral("0")) == QLatin1String("1");
    return s;
}

void DialerGeneralSettings::save() const {
    SaveAppSetting(kSection, kScreenCalls, screenCalls ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace calvora
