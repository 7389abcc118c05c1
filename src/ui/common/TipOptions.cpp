#include "ui/common/TipOptions.h"

#include "base/Text.h"
#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kSection = QStringLiteral("Options");
const QString kShowTips = QStringLiteral("ShowTips");
} // namespace

TipOptions TipOptions::read() {
    TipOptions s;
    const QString stored = GetAppSetting(kSection, kShowTips, QStringLiteral("1"));
    s.showTips = stored == QLatin1String("1");
    s.showTipsBox = Val(stored) == 1;
    return s;
}

void TipOptions::save() const {
    SaveAppSetting(kSection, kShowTips, showTips ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace calvora
