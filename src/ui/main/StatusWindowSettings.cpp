#include "ui/main/StatusWindowSettings.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("statuswindow"));
const QString kShow = QStringLiteral("show");
} // namespace

StatusWindowSettings StatusWindowSettings::read() {
    StatusWindowSettings s;
    s.show = kSection.text(kShow, QStringLiteral("0")) == QLatin1String("1");
    return s;
}

void StatusWindowSettings::save() const {
    kSection.save(kShow, SwitchText(show));
}

} // namespace calvora
