#include "voicemail/MessageStore.h"

#include "base/Paths.h"
#include "base/ProgramFolders.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace calvora::MessageStore {

namespace {
constexpr int kMaxMailboxDigits = 25;

QStringView extensionOf(const QString& lowerName) {
    const qsizetype dot = lowerName.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : QStringView(lowerName).mid(dot + 1);
}

bool createMarker(const QString& setFile, QLatin1String extension) {
    return WriteFileAtomically(setFile.left(setFile.size() - 3) + extension, {});
}
} // namespace

QString CheckMailboxNumber(const QString& number) {
    if (number.isEmpty())
        return QStringLiteral("Please enter a mailbox number");
    if (!IsDigits(number))
        return QStringLiteral("Mailboxnumber may only contain digits");
    if (number.size() > kMaxMailboxDigits)
        return QStringLiteral("A mailbox number may have at most %1 digits").arg(kMaxMailboxDigits);
    return {};
}

bool IsDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsMailboxNumber(const QString& number) {
    return CheckMailboxNumber(number).isEmpty();
}

QString MailboxFolder(const ProgramFolders& folders, const QString& number) {
    return folders.messages(QStringLiteral("box") + number);
}

QString RecycleBinFolder(const ProgramFolders& folders) {
    return folders.messages(QStringLiteral("recycle bin"));
}

QString RecycleFolder(const ProgramFolders& folders, const QString& number) {
    return RecycleBinFolder(folders) + QStringLiteral("/box") + number;
}

QString GreetingFile(const ProgramFolders& folders, const QString& number) {
    return folders.uservox(QStringLiteral("grt") + number + QStringLiteral(".wav"));
}

QString GreetingTemplate(const ProgramFolders& folders) {
    return folders.sysvox(QStringLiteral("grt.wav"));
}

bool MarkJoinedPart(const QString& partFile) {
    return createMarker(partFile, kJoinedPartExtension);
}

bool MarkUnsavedRecording(const QString& recordingFile) {
    return createMarker(recordingFile, kUnsavedRecordingExtension);
}

std::optional<QStringList> MailboxNumbers(Database& voiceDb) {
    const Recordset rows = voiceDb.query(QStringLiteral("SELECT mailboxnr FROM Userinfo"));
    if (!voiceDb.lastError().isEmpty())
        return std::nullopt;
    QStringList numbers;
    for (int i = 0; i < rows.count(); ++i) {
        const QString number = Trim(rows.text(i, QStringLiteral("mailboxnr")));
        if (!rows.value(i, QStringLiteral("mailboxnr")).isNull() && !IsMailboxNumber(number))
            Trace(
                QStringLiteral("dbcheck"),
                QStringLiteral("Mailbox number \"%1\" skipped: %2").arg(number, CheckMailboxNumber(number)));
        numbers << (IsMailboxNumber(number) ? number : QString());
    }
    return numbers;
}

bool EnsureGreeting(const ProgramFolders& folders, const QString& number) {
    const QString greeting = GreetingFile(folders, number);
    if (FileExistsB(greeting))
        return true;
    QDir().mkpath(folders.uservox());
    // QFile::copy writes a temporary file and renames it, so the greeting appears whole or not at
    // all; an existing file (even an unreadable one) is never replaced.
    if (!QFile::copy(GreetingTemplate(folders), greeting))
        return false;
    SyncFolderOf(greeting);
    return true;
}

bool MoveFile(const QString& from, const QString& to) {
    // One system call that refuses a taken name; Qt's rename (which copies across file systems)
    // only where the kernel cannot rename.
    if (renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                  RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return false;
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

FolderListing::FolderListing(const QString& folder) : m_folder(folder) {
    // Names straight from the directory: no file is opened or looked at, only symbolic links
    // and entries of unknown type are asked what they point at.
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    m_exists = true;
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    std::vector<QString> names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        if (entry->d_type != DT_REG) {
            struct stat info;
            if (stat((prefix + entry->d_name).constData(), &info) != 0 || S_ISDIR(info.st_mode))
                continue;
        }
        names.push_back(QFile::decodeName(entry->d_name));
    }
    closedir(dir);

    m_byLower.reserve(qsizetype(names.size()));
    // A folder holds few extensions: their lists are gathered apart and hashed once at the end.
    std::vector<std::pair<QString, QStringList>> byExtension;
    for (const QString& name : names) {
        // The store writes its names in lower case: those need no folding.
        const bool lowerAlready =
            std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isUpper(); });
        m_allLower = m_allLower && lowerAlready;
        const QString lower = lowerAlready ? name : name.toLower();
        const qsizetype before = m_byLower.size();
        m_byLower.insert(lower, name);
        if (m_byLower.size() == before)
            continue; // a name that differs from another only in case
        // A view: only an extension not met before in the folder is copied.
        const QStringView extension = extensionOf(lower);
        auto list = std::find_if(byExtension.begin(), byExtension.end(),
                                 [&](const auto& e) { return e.first == extension; });
        if (list == byExtension.end())
            list = byExtension.insert(byExtension.end(), {extension.toString(), {}});
        list->second.append(lower);
    }
    for (auto& [extension, list] : byExtension)
        m_byExtension.insert(extension, std::move(list));
}

// "*" stands for any run of characters, "?" for one; both texts are in lower case.
bool FolderListing::matches(QStringView name, QStringView pattern) {
    qsizetype n = 0, p = 0, star = -1, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

QStringList FolderListing::match(const QString& pattern) const {
    QStringList found = matchUnordered(pattern);
    std::sort(found.begin(), found.end());
    return found;
}

QStringList FolderListing::matchUnordered(const QString& pattern) const {
    const QString lower = pattern.toLower();
    const auto wild =
        std::find_if(lower.cbegin(), lower.cend(), [](QChar c) { return c == u'*' || c == u'?'; });
    const QString fixed = lower.left(wild - lower.cbegin());
    QStringList found;
    const qsizetype dot = lower.lastIndexOf(u'.');
    const QStringView extension = dot < 0 ? QStringView() : QStringView(lower).mid(dot + 1);
    if (dot >= 0 && lower.indexOf(u'*', dot) < 0 && lower.indexOf(u'?', dot) < 0) {
        // A pattern that names one extension looks only at the names with it.
        for (const QString& name : m_byExtension.value(extension.toString()))
            if (matches(name, lower))
                found << (m_allLower ? name : m_byLower.value(name));
    } else if (fixed.size() > 1) {
        // A set's files by its base name: found in the names in order, sorted once per listing.
        if (m_sorted.isEmpty() && !m_byLower.isEmpty()) {
            m_sorted = m_byLower.keys();
            std::sort(m_sorted.begin(), m_sorted.end());
        }
        for (auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), fixed);
             it != m_sorted.cend() && it->startsWith(fixed); ++it)
            if (matches(*it, lower))
                found << (m_allLower ? *it : m_byLower.value(*it));
    } else {
        for (auto it = m_byLower.cbegin(); it != m_byLower.cend(); ++it)
            if (matches(it.key(), lower))
                found << it.value();
    }
    return found;
}

QString FolderListing::find(const QString& name) const {
    return m_byLower.value(name.toLower());
}

void FolderListing::added(const QString& name) {
    const QString lower = name.toLower();
    m_allLower = m_allLower && lower == name;
    if (!m_sorted.isEmpty() && !m_byLower.contains(lower))
        m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), lower) - m_sorted.begin(), lower);
    if (!m_byLower.contains(lower))
        m_byExtension[extensionOf(lower).toString()].append(lower);
    m_byLower.insert(lower, name);
}

void FolderListing::removed(const QString& name) {
    const QString lower = name.toLower();
    if (m_byLower.contains(lower))
        m_byExtension[extensionOf(lower).toString()].removeOne(lower);
    if (m_byLower.remove(lower) && !m_sorted.isEmpty()) {
        const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), lower);
        if (it != m_sorted.end() && *it == lower)
            m_sorted.erase(it);
    }
}

} // namespace calvora::MessageStore
