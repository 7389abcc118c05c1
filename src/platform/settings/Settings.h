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
// The keys one write gives the settings file of one application name.
struct SettingsFileEntries {
    QString appName;
    QList<SettingsEntry> entries;
};
// Writes keys of any sections into one or more settings files, all or none: each file's new
// content is written and synced beside it first, and only when every file's is whole do they take
// their places. A file that cannot take its keys keeps every file as it was, in memory too (a later
// write would carry the keys into a file after all); the answer is false and the first refusal of
// each file is told. Only a rename refused after others were made (nothing known on one folder of
// one file system) would keep part.
//
// What becomes of the keys a file refuses: dropped, so that they read as before (a window's Ok,
// whose user is told that changes are not kept); or kept for this run, read as written until the
// program ends, for what the program works out and writes itself and then reads back, which a
// default in its place would send astray (a simulated modem's entry in the modem list, the device
// a start chose). Every write says which: none can forget it, nor say it with `Refused{}`, which
// names neither.
class Refused {
public:
    static const Refused Dropped;
    static const Refused KeptForThisRun;
    constexpr bool operator==(const Refused&) const = default;

private:
    enum class Fate { Dropped, KeptForThisRun };
    constexpr explicit Refused(Fate fate) : m_fate(fate) {}
    Fate m_fate;
};
inline constexpr Refused Refused::Dropped{Fate::Dropped};
inline constexpr Refused Refused::KeptForThisRun{Fate::KeptForThisRun};
bool SaveSettingsTogether(const QList<SettingsFileEntries>& files, Refused refused);

// The edition's application names, set once at start-up before any setting is read.
void SetSettingsApplicationNames(const QString& regAppName, const QString& productTitle);
// Shorthands under the edition's application names: `RegAppName` for every section but
// "netmailing", which lives under `ProductTitle`.
QString AppAppName(const QString& section);
QString GetAppSetting(const QString& section, const QString& key, const QString& defaultValue = QString());

// The INI file that holds one application name's settings.
QString SettingsFilePath(const QString& appName);
// The folder of the settings files, named without making it or anything in it.
QString SettingsFolderPath();
// Forgets cached settings objects and the keys kept for this run (tests switch the settings folder
// between cases).
void ResetSettingsCache();

} // namespace calvora

namespace calvora {
// The sections stored under one application name, each once, in lower case whatever case its file
// spells it in.
QStringList SettingsSections(const QString& appName);
} // namespace calvora
