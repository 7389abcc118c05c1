#include "telephony/CallerIdSetup.h"

#include "base/Text.h"
#include "core/GeneralSettings.h"

namespace calvora {

CallerIdSource CallerIdSource::Load() {
    const GeneralSettings settings = GeneralSettings::read();
    CallerIdSource s;
    s.external = settings.externalCallerIdChosen();
    s.source = settings.externalSource;
    return s;
}

void CallerIdSource::Save() const {
    GeneralSettings settings;
    settings.callerIdType = external ? QStringLiteral("external") : QStringLiteral("internal");
    settings.externalSource = source;
    if (external)
        settings.save({&GeneralSettings::callerIdType, &GeneralSettings::externalSource});
    else
        settings.save({&GeneralSettings::callerIdType});
}

int SwitchboardPortIndex() {
    return GeneralSettings::read().externalPort;
}

void SaveSwitchboardPortIndex(int index) {
    SaveField<&GeneralSettings::externalPort>(index);
}

QString SwitchboardPortDevice(int index) {
    return QStringLiteral("/dev/ttyS") + QString::number(index);
}

QString LineExtension(int addressIndex) {
    return SettingsRows<LineExtensionSettings>::table.read(QString::number(addressIndex)).extension;
}

void SaveLineExtension(int addressIndex, const QString& extension) {
    SettingsWrite().all(LineExtensionSettings{extension}, QString::number(addressIndex)).save();
}

QString ExtensionOfAnswer(const QString& answer) {
    return Trim(answer).left(3);
}

} // namespace calvora
