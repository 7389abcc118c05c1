#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <map>
#include <memory>

namespace calvora {

namespace {

// The edition's application names, given at start-up.
std::pair<QString, QString>& appNames() {
    static std::pair<QString, QString> names;
    return names;
}

constexpr auto kOrganization = "Calvora";

std::map<QString, std::unique_ptr<QSettings>>& cache() {
    static std::map<QString, std::unique_ptr<QSettings>> settings;
    return settings;
}

// INI names are case-sensitive on this platform; the system writes the same key in different
// cases, so every section and key is stored in lower case.
QString fold(const QString& section, const QString& key) {
    return section.toLower() + u'/' + key.toLower();
}

void restrictToOwner(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QSettings& store(const QString& appName) {
    auto& c = cache();
    auto it = c.find(appName);
    if (it == c.end()) {
        auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QString::fromLatin1(kOrganization), appName);
        // Create the file owner-only before anything is written, so no secret is ever readable
        // by others (the rewrite on save keeps the permissions of the existing file).
        const QString path = s->fileName();
        if (!QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.close();
        }
        restrictToOwner(path);
        it = c.emplace(appName, std::move(s)).first;
    }
    return *it->second;
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QVariant v = store(appName).value(fold(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value) {
    QSettings& s = store(appName);
    s.setValue(fold(section, key), value);
    s.sync();
    restrictToOwner(s.fileName());
}

void SetSettingsApplicationNames(const QString& regAppName, const QString& productTitle) {
    appNames() = {regAppName, productTitle};
}

QString AppAppName(const QString& section) {
    const auto& [regAppName, productTitle] = appNames();
    return section.compare(QLatin1String("netmailing"), Qt::CaseInsensitive) == 0 ? productTitle : regAppName;
}

QString GetAppSetting(const QString& section, const QString& key, const QString& defaultValue) {
    return GetSetting(AppAppName(section), section, key, defaultValue);
}

void SaveAppSetting(const QString& section, const QString& key, const QString& value) {
    SaveSetting(AppAppName(section), section, key, value);
}

QString SettingsFilePath(const QString& appName) {
    return store(appName).fileName();
}

void ResetSettingsCache() {
    cache().clear();
}

} // namespace calvora

namespace calvora {
QStringList SettingsSections(const QString& appName) {
    return store(appName).childGroups();
}
} // namespace calvora
