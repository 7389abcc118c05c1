#include "telephony/CallerIdSetup.h"

#include "base/Text.h"
#include "platform/settings/Settings.h"

namespace calvora {

namespace {

QString Setting(const QString& key, const QString& fallback) {
    return GetAppSetting(QStringLiteral("settings"), key, fallback);
}

void Store(const QString& key, const QString& value) {
    SaveAppSetting(QStringLiteral("settings"), key, value);
}

QString ExtensionKey(int addressIndex) {
    return QStringLiteral("externalcid") + QString::number(addressIndex);
}

} // namespace

CallerIdSource CallerIdSource::Load() {
    CallerIdSource s;
    s.external =
        Setting(QStringLiteral("calleridtype"), QStringLiteral("internal")) == QLatin1String("external");
    s.source = ValInt(Setting(QStringLiteral("externalsource"), QStringLiteral("0")));
    return s;
}

void CallerIdSource::Save() const {
    Store(QStringLiteral("calleridtype"), external ? QStringLiteral("external") : QStringLiteral("internal"));
    if (external)
        Store(QStringLiteral("externalsource"), QString::number(source));
}

int SwitchboardPortIndex() {
    return ValInt(Setting(QStringLiteral("externalport"), QStringLiteral("0")));
}

void SaveSwitchboardPortIndex(int index) {
    Store(QStringLiteral("externalport"), QString::number(index));
}

QString SwitchboardPortDevice(int index) {
    return QStringLiteral("/dev/ttyS") + QString::number(index);
}

QString LineExtension(int addressIndex) {
    return Setting(ExtensionKey(addressIndex), QString());
}

void SaveLineExtension(int addressIndex, const QString& extension) {
    Store(ExtensionKey(addressIndex), extension);
}

QString ExtensionOfAnswer(const QString& answer) {
    return Trim(answer).left(3);
}

} // namespace calvora
