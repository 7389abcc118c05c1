#include "platform/settings/Settings.h"

#include "base/FileReplacement.h"
#include "base/FileWriters.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace calvora {

namespace {

// The edition's application names, given at start-up.
std::pair<QString, QString>& appNames() {
    static std::pair<QString, QString> names;
    return names;
}

constexpr auto kOrganization = "Calvora";

// The program's own spelling of a name: Qt's INI files match names with regard to case, and the
// system writes the same key in different cases, so the program writes every section and key in
// lower case (Spellings finds a name the file spells otherwise). The one exception is "General": Qt
// writes that group as "[%General]" and reads it back only as "General", so in lower case the
// section (the dialer's call screening) would be lost at every restart.
QString fold(const QString& section, const QString& key) {
    QString group = section.toLower();
    if (group == QLatin1String("general"))
        group = QStringLiteral("General");
    return group + u'/' + key.toLower();
}

// How a settings file spells its sections and keys. On the platform whose files these are, section
// and key names match without regard to case, and a file written by hand spells them as it likes
// ("[Options]", "ShowTips=0"): a name is looked up in any case, and a key written back keeps the
// spelling its file has, so that no second key differs from it only in case.
class Spellings {
public:
    explicit Spellings(const QSettings& settings) {
        for (const QString& key : settings.allKeys()) {
            // Qt reads a "[General]" section as keys of no section.
            const qsizetype slash = key.lastIndexOf(u'/');
            const QString section = slash < 0 ? QString() : key.left(slash);
            const QString folded = fold(slash < 0 ? QStringLiteral("general") : section, key.mid(slash + 1));
            const QString prefix = slash < 0 ? QString() : section + u'/';
            // Where the file spells a name in more than one way, the program's own spelling wins.
            if (!m_keys.contains(folded.toLower()) || key == folded)
                m_keys.insert(folded.toLower(), key);
            const QString ownSection = folded.section(u'/', 0, 0);
            if (!m_sections.contains(ownSection.toLower()) || prefix == ownSection + u'/')
                m_sections.insert(ownSection.toLower(), prefix);
        }
    }
    // The name of fold() as the file spells it: the key it holds in any case, else a key of the
    // section it holds in any case, else the name as it is.
    QString of(const QString& folded) const {
        const QString lower = folded.toLower();
        if (const auto key = m_keys.constFind(lower); key != m_keys.cend())
            return *key;
        const qsizetype slash = lower.indexOf(u'/');
        if (const auto section = m_sections.constFind(lower.left(slash)); section != m_sections.cend())
            return *section + lower.mid(slash + 1);
        return folded;
    }

private:
    // By the name of fold() in lower case.
    QHash<QString, QString> m_keys;
    // By the section's name in lower case: the prefix of its keys ("Options/"; "" for "[General]").
    QHash<QString, QString> m_sections;
};

// An application's settings file as read.
struct StoredFile {
    std::unique_ptr<QSettings> settings;
    // It is damaged and no copy of it could be kept yet: it is not replaced until one can be, so
    // that what could not be read of it is not lost.
    bool damagedWithoutCopy = false;
};

std::map<QString, StoredFile>& cache() {
    static std::map<QString, StoredFile> files;
    return files;
}

// A settings file that cannot be parsed would be rewritten with only what could be read of it: a
// copy of it is kept beside it first, so the user's settings can still be recovered by hand. False
// when it is damaged and no copy of it can be kept (told when `told`).
bool keepDamagedFileAside(QSettings& settings, bool told) {
    settings.allKeys(); // reads the file
    const QString path = settings.fileName();
    // The INI reader passes over binary bytes that a text file of ours never holds.
    QFile file;
    QString why;
    const QByteArray content =
        OpenRegularFile(file, path, QIODevice::ReadOnly, &why) ? file.readAll() : QByteArray();
    if (settings.status() != QSettings::FormatError && !content.contains('\0'))
        return true;
    const QString copy = path + QStringLiteral(".damaged");
    // The copy is made from the bytes read, not by opening the file again by its name, and put at
    // its own name in place of whatever stands there (a link, never what it leads to): owner-only,
    // as the settings it holds.
    const bool kept = file.isOpen() && WriteFileAtomically(copy, content, &why, Readers::OwnerAlone);
    if (kept)
        qWarning("The settings file %s is damaged: a copy is kept as %s.", qPrintable(path),
                 qPrintable(copy));
    else if (told)
        qWarning(
            "The settings file %s is damaged and no copy of it can be kept (%s): it is left as it is, and "
            "changes of the settings are not kept until a copy can be made.",
            qPrintable(path), qPrintable(why));
    return kept;
}

// A settings file that cannot be written is told once, not at every change, with the reason where
// there is one.
void reportUnwritable(const QString& path, const QString& why = QString()) {
    static QSet<QString> told;
    if (told.contains(path))
        return;
    told.insert(path);
    qWarning("The settings file %s cannot be written: changes of the settings are not kept.%s",
             qPrintable(path), qPrintable(why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')'));
}

// Whether the settings file at `path` may be read: a regular file, or nothing yet, which is made
// new (owner-only before anything is written, so no secret is ever readable by others; a save's
// new content is written owner-only too). A link is never read, wherever it leads: it may have
// been planted while the folder was open, naming another user's mail server. Told once.
bool readable(const QString& path) {
    QFile made;
    MakeFolders(QFileInfo(path).absolutePath());
    if (CreateNewFile(made, path, nullptr, Readers::OwnerAlone) == NewName::Made)
        return true;
    if (RegularFileAt(path))
        return true;
    static QSet<QString> told;
    if (!told.contains(path)) {
        told.insert(path);
        const QString what = WhatStandsAt(path);
        qWarning(
            "The settings file %s %s: it is not read, and the settings read as their defaults.",
            qPrintable(path),
            qPrintable(what.isEmpty() ? QStringLiteral("cannot be made") : QStringLiteral("is ") + what));
    }
    return false;
}

StoredFile& storedFile(const QString& appName) {
    auto& c = cache();
    auto it = c.find(appName);
    if (it == c.end()) {
        const QString path = SettingsFilePath(appName);
        // The file itself and nothing beside it: no file of the organization or of the system
        // outside the settings folder the start judged. One not read is stood for by a store of no
        // file, whose every key reads as missing.
        StoredFile stored;
        if (readable(path)) {
            stored.settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
            // Never through a link: the mode of whatever it leads to is not ours to change.
            if (RegularFileAt(path))
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            stored.damagedWithoutCopy = !keepDamagedFileAside(*stored.settings, true);
        } else {
            stored.settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        }
        it = c.emplace(appName, std::move(stored)).first;
    }
    return it->second;
}

QSettings& store(const QString& appName) {
    return *storedFile(appName).settings;
}

// The value the settings file of `appName` holds under `folded` (a name of fold()), in whatever case
// the file spells it; invalid where it holds none. The spellings are learnt from the file as Qt
// holds it now, which follows a change made to the file meanwhile.
QVariant storedValue(const QString& appName, const QString& folded) {
    const QSettings& settings = store(appName);
    const QVariant own = settings.value(folded);
    return own.isValid() ? own : settings.value(Spellings(settings).of(folded));
}

// The keys that saves kept for this run although their files refused them, by application name,
// each by its folded name. They are newer than what their files hold.
std::map<QString, QMap<QString, QString>>& keptForThisRun() {
    static std::map<QString, QMap<QString, QString>> kept;
    return kept;
}

std::optional<QString> keptKey(const QString& appName, const QString& folded) {
    const auto& kept = keptForThisRun();
    const auto file = kept.find(appName);
    if (file == kept.end())
        return std::nullopt;
    const auto key = file->second.constFind(folded);
    return key == file->second.cend() ? std::nullopt : std::optional<QString>(*key);
}

// How a settings file is written: owner-only, as the settings hold passwords; at its own name in
// place of whatever stands there (a link is replaced by the file, never written or read through),
// where a folder refuses it; staged at "<file>.next" until every file of a save is ready.
FileReplacement::Options SettingsFileOptions() {
    return {.readers = Readers::OwnerAlone,
            .atName = FileReplacement::AtName::Replace,
            .temporary = FileReplacement::Temporary::Next};
}

// The content of the settings file at `path` with the entries set, staged beside it; null, with
// the reason, when it cannot be.
std::unique_ptr<FileReplacement> stageSettingsFile(const QString& path, const QList<SettingsEntry>& entries,
                                                   QString* why) {
    auto staged = std::make_unique<FileReplacement>(path, SettingsFileOptions());
    QByteArray current;
    if (RegularFileAt(path)) {
        std::optional<QByteArray> read = ReadRegularFile(path, why);
        if (!read)
            return nullptr;
        current = *read;
    }
    // Written through QSettings as the file itself would be, byte for byte.
    const auto setEntries = [&entries](const QString& fsPath, QString* reason) {
        QSettings settings(fsPath, QSettings::IniFormat);
        const Spellings spellings(settings);
        for (const SettingsEntry& e : entries)
            settings.setValue(spellings.of(fold(e.section, e.key)), e.value);
        settings.sync();
        // A damaged file (kept aside by storedFile()) reads with a format error and is written all
        // the same.
        if (settings.status() == QSettings::AccessError) {
            *reason = fsPath + QStringLiteral(" cannot be written");
            return false;
        }
        return true;
    };
    if (!staged->stageThrough(current, setEntries, FileReplacement::Sync::Yes, why))
        return nullptr;
    return staged;
}

} // namespace

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    return FindSetting(appName, section, key).value_or(defaultValue);
}

std::optional<QString> FindSetting(const QString& appName, const QString& section, const QString& key) {
    const QString folded = fold(section, key);
    if (std::optional<QString> kept = keptKey(appName, folded))
        return kept;
    const QVariant v = storedValue(appName, folded);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool SaveSettingsTogether(const QList<SettingsFileEntries>& files, Refused refused) {
    // A refused save keeps nothing in its files; its keys read as written where the caller asks.
    const auto refuse = [&] {
        if (refused == Refused::KeptForThisRun)
            for (const auto& [appName, entries] : files)
                for (const SettingsEntry& e : entries)
                    keptForThisRun()[appName].insert(fold(e.section, e.key), e.value);
        return false;
    };
    struct Staged {
        const SettingsFileEntries* keys;
        std::unique_ptr<FileReplacement> file;
    };
    std::vector<Staged> staged;
    for (const SettingsFileEntries& keys : files) {
        const QString& appName = keys.appName;
        const QList<SettingsEntry>& entries = keys.entries;
        // Each write rewrites and syncs the whole file: values already stored are not written again,
        // unless a key kept for this run reads otherwise.
        const auto stored = [&](const SettingsEntry& e) {
            const QString folded = fold(e.section, e.key);
            const QVariant v = storedValue(appName, folded);
            const std::optional<QString> kept = keptKey(appName, folded);
            return v.isValid() && v.toString() == e.value && kept.value_or(e.value) == e.value;
        };
        if (std::all_of(entries.begin(), entries.end(), stored))
            continue;
        // A damaged file is replaced only once a copy of it is kept; each save tries again, and
        // one that cannot keep it writes no file at all (told once, as the store read it).
        StoredFile& read = storedFile(appName);
        if (read.damagedWithoutCopy)
            read.damagedWithoutCopy = !keepDamagedFileAside(*read.settings, false);
        if (read.damagedWithoutCopy)
            return refuse();
        const QString path = SettingsFilePath(appName);
        QString why;
        std::unique_ptr<FileReplacement> file = stageSettingsFile(path, entries, &why);
        if (!file) {
            reportUnwritable(path, why);
            return refuse();
        }
        staged.push_back({&keys, std::move(file)});
    }
    std::vector<FileReplacement*> together;
    for (const Staged& s : staged)
        together.push_back(s.file.get());
    const bool placed = FileReplacement::placeTogether(together);
    for (const Staged& s : staged) {
        const QString& appName = s.keys->appName;
        if (!s.file->error().isEmpty())
            reportUnwritable(SettingsFilePath(appName), s.file->error());
        if (!s.file->placed())
            continue;
        // Read anew from the file at the next use: it holds these keys now, so none stays kept.
        cache().erase(appName);
        if (auto kept = keptForThisRun().find(appName); kept != keptForThisRun().end())
            for (const SettingsEntry& e : s.keys->entries)
                kept->second.remove(fold(e.section, e.key));
    }
    return placed || refuse();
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

QString SettingsFilePath(const QString& appName) {
    return SettingsFolderPath() + u'/' + appName + QStringLiteral(".ini");
}

QString SettingsFolderPath() {
    // Where QSettings keeps a user's INI files here, learnt without making one: a QSettings reads
    // its file and the organization's beside the folder as it is made, before the start has judged
    // them, and a FIFO there would hold it for good.
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
                     QString::fromLatin1(kOrganization))
        .absoluteFilePath();
}

void ResetSettingsCache() {
    cache().clear();
    keptForThisRun().clear();
}

} // namespace calvora

namespace calvora {
QStringList SettingsSections(const QString& appName) {
    // One name for each section, in whatever case the file spells it.
    QStringList sections;
    for (const QString& group : store(appName).childGroups())
        if (const QString section = group.toLower(); !sections.contains(section))
            sections.append(section);
    // With those that only keys kept for this run hold.
    if (const auto kept = keptForThisRun().find(appName); kept != keptForThisRun().end())
        for (const QString& key : kept->second.keys())
            if (const QString section = key.section(u'/', 0, 0).toLower(); !sections.contains(section))
                sections.append(section);
    return sections;
}
} // namespace calvora
