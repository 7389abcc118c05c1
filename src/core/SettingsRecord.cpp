#include "core/SettingsRecord.h"

#include "platform/settings/Settings.h"

namespace calvora {

namespace {

QString applicationOf(const char* application, const QString& section) {
    return application ? QString::fromLatin1(application) : AppAppName(section);
}

} // namespace

std::optional<QString> StoredSetting(const char* application, const QString& section, const QString& key) {
    return FindSetting(applicationOf(application, section), section, key);
}

bool SaveSettings(const char* application, const QList<SettingsEntry>& entries) {
    return entries.isEmpty() ||
           SaveSettingsTogether(applicationOf(application, entries.first().section), entries);
}

} // namespace calvora
