#include "telephony/DeviceFaxStrings.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {
const QString kInit = QStringLiteral("FaxInitString");
const QString kReset = QStringLiteral("FaxResetString");
} // namespace

DeviceFaxStrings DeviceFaxStrings::read(const QString& device) {
    DeviceFaxStrings s;
    s.init = GetAppSetting(kInit, device, s.init);
    s.reset = GetAppSetting(kReset, device, s.reset);
    return s;
}

void DeviceFaxStrings::save(const QString& device) const {
    SaveAppSetting(kReset, device, reset);
    SaveAppSetting(kInit, device, init);
}

} // namespace calvora
