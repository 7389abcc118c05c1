#include "fax/FaxSendSetup.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kSection = QStringLiteral("setup");
const QString kResolution = QStringLiteral("faxresolution");
const QString kNormal = QStringLiteral("normal");
} // namespace

FaxSendSetup FaxSendSetup::read() {
    FaxSendSetup s;
    s.standardResolution = GetAppSetting(kSection, kResolution, QStringLiteral("fine")) == kNormal;
    return s;
}

void FaxSendSetup::save() const {
    SaveAppSetting(kSection, kResolution, standardResolution ? kNormal : QStringLiteral("fine"));
}

} // namespace calvora
