#include "core/SettingsRecord.h"

#include "platform/settings/Settings.h"

namespace calvora {

QString SettingsSection::text(const QString& key, const QString& fallback) const {
    return GetAppSetting(m_name, key, fallback);
}

std::optional<QString> SettingsSection::optional(const QString& key) const {
    const QString value = GetAppSetting(m_name, key);
    if (value.isNull())
        return std::nullopt;
    return value;
}

void SettingsSection::save(const QString& key, const QString& value) const {
    SaveAppSetting(m_name, key, value);
}

void SettingsSection::save(const QString& key, const std::optional<QString>& value) const {
    if (value)
        SaveAppSetting(m_name, key, *value);
}

} // namespace calvora
