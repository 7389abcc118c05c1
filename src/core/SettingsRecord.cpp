/*
 * Finds the settings file each key belongs to and groups a write's keys by that file, so that
 * SaveSettingsTogether stores them together.
 */
#include "core/SettingsRecord.h"

#include "platform/settings/Settings.h"

#include <algorithm>

namespace calvora {

QString SettingsApplication(const char* application, const QString& section) {
    // A null `application` leaves the choice to AppAppName, the program's own name for the
    // section.
    return application ? QString::fromLatin1(application) : AppAppName(section);
}

std::optional<QString> StoredSetting(const char* application, const QString& section, const QString& key) {
    return FindSetting(SettingsApplication(application, section), section, key);
}

SettingsWrite& SettingsWrite::add(const char* application, const QList<SettingsEntry>& keys) {
    for (const SettingsEntry& key : keys) {
        const QString file = SettingsApplication(application, key.section);
        // Files keep their first-seen order; a key of a file already listed joins that file's
        // entries.
        auto it =
            std::find_if(m_files.begin(), m_files.end(), [&](const auto& f) { return f.appName == file; });
        if (it == m_files.end())
            m_files.append({file, {key}});
        else
            it->entries.append(key);
    }
    return *this;
}

void SettingsWrite::save(Refused refused) const {
    // The store warns of a file it cannot write.
    (void)SaveSettingsTogether(m_files, refused);
}

bool SettingsWrite::trySave(Refused refused) const {
    // The same write as save(), with the success flag handed back.
    return SaveSettingsTogether(m_files, refused);
}

} // namespace calvora
