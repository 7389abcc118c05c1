/*
 * Reads and writes the caller-ID choice, the switchboard's port index and each line's extension
 * through the settings records. It also turns port indexes into serial device names and typed
 * answers into extensions. Each save passes Refused::Dropped.
 */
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
    // When internal is chosen only callerIdType is written, so the stored source index stays for a
    // later switch back.
    if (external)
        settings.save({&GeneralSettings::callerIdType, &GeneralSettings::externalSource}, Refused::Dropped);
    else
        settings.save({&GeneralSettings::callerIdType}, Refused::Dropped);
}

int SwitchboardPortIndex() {
    return GeneralSettings::read().externalPort;
}

QString SwitchboardPortDevice(int index) {
    return QStringLiteral("/dev/ttyS") + QString::number(index);
}

QString LineExtension(int addressIndex) {
    return SettingsRows<LineExtensionSettings>::table.read(QString::number(addressIndex)).extension;
}

// One SettingsWrite carries the port and every extension row, each row keyed by its address index
// as text (index 2 gives "2"), and saves them in one call.
void SaveSwitchboard(int portIndex, const QList<std::pair<int, QString>>& lineExtensions) {
    GeneralSettings general;
    general.externalPort = portIndex;
    SettingsWrite write;
    write.fields(general, {&GeneralSettings::externalPort});
    for (const auto& [addressIndex, extension] : lineExtensions)
        write.all(LineExtensionSettings{extension}, QString::number(addressIndex));
    write.save(Refused::Dropped);
}

QString ExtensionOfAnswer(const QString& answer) {
    return Trim(answer).left(3);
}

} // namespace calvora
