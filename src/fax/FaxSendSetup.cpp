#include "fax/FaxSendSetup.h"

#include "core/SettingsRecord.h"

namespace calvora {

namespace {
const SettingsSection kSection(QStringLiteral("setup"));
const QString kResolution = QStringLiteral("faxresolution");
const QString kNormal = QStringLiteral("normal");
} // namespace

FaxSendSetup FaxSendSetup::read() {
    FaxSendSetup s;
    s.standardResolution = kSection.text(kResolution, QStringLiteral("fine")) == kNormal;
    return s;
}

void FaxSendSetup::save() const {
    kSection.save(kResolution, standardResolution ? kNormal : QStringLiteral("fine"));
}

} // namespace calvora
