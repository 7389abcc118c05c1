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

bool SettingsSection::save(std::initializer_list<std::pair<QString, std::optional<QString>>> values) const {
    QList<std::pair<QString, QString>> texts;
    for (const auto& [key, value] : values)
        if (value)
            texts.append({key, *value});
    return save(texts);
}

bool SettingsSection::save(const QList<std::pair<QString, QString>>& values) const {
    return values.isEmpty() || SaveAppSettingsTogether(m_name, values);
}

} // namespace calvora
