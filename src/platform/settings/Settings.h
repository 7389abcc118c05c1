#pragma once
// The per-user settings store: text values by application name, section and key, in an INI file
// readable by its owner only. Section and key names match without regard to case.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// The stored text, or nothing when the key is missing; a key stored empty is there.
std::optional<QString> FindSetting(const QString& appName, const QString& section, const QString& key);
struct SettingsEntry {
    QString section;
    QString key;
    QString value;
};
// Writes keys of any sections together. A write keeps its values only when the file takes them:
// when it cannot, none of them is kept, in memory either (a later write would carry them into the
// file after all), the answer is false and the first refusal is told.
bool SaveSettingsTogether(const QString& appName, const QList<SettingsEntry>& entries);

// The edition's application names, set once at start-up before any setting is read.
void SetSettingsApplicationNames(const QString& regAppName, const QString& productTitle);
// Shorthands under the edition's application names: `RegAppName` for every section but
// "netmailing", which lives under `ProductTitle`.
QString AppAppName(const QString& section);
QString GetAppSetting(const QString& section, const QString& key, const QString& defaultValue = QString());
bool SaveAppSetting(const QString& section, const QString& key, const QString& value);

// The INI file that holds one application name's settings.
QString SettingsFilePath(const QString& appName);
// The folder of the settings files, named without making it or anything in it.
QString SettingsFolderPath();
// Forgets cached settings objects (tests switch the settings folder between cases).
void ResetSettingsCache();

} // namespace calvora

namespace calvora {
// The sections stored under one application name, as written (in lower case).
QStringList SettingsSections(const QString& appName);
} // namespace calvora
