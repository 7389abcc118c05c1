#include "ui/main/StatusWindowSettings.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kSection = QStringLiteral("statuswindow");
const QString kShow = QStringLiteral("show");
} // namespace

StatusWindowSettings StatusWindowSettings::read() {
    StatusWindowSettings s;
    s.show = GetAppSetting(kSection, kShow, QStringLiteral("0")) == QLatin1String("1");
    return s;
}

void StatusWindowSettings::save() const {
    SaveAppSetting(kSection, kShow, show ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace calvora
