#include "ui/common/TipOptions.h"

#include "base/Text.h"
#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("Options"));
const QString kShowTips = QStringLiteral("ShowTips");
} // namespace

TipOptions TipOptions::read() {
    TipOptions s;
    const QString stored = kSection.text(kShowTips, QStringLiteral("1"));
    s.showTips = stored == QLatin1String("1");
    s.showTipsBox = Val(stored) == 1;
    return s;
}

void TipOptions::save() const {
    kSection.save(kShowTips, SwitchText(showTips));
}

} // namespace calvora
