/*
 * Implements the on-disk message store: the mailbox number check, the paths of mailbox, recycle
 * and greeting files, empty marker files, and a move that refuses a taken name. FolderListing
 * reads a folder's regular-file names once with readdir. It packs each name as a lower-case key
 * into one string and reaches entries through an open-addressed hash table, a list per extension
 * and a sorted index built on first need. The caller reports later changes through added and
 * removed, which keep these indexes in step. Removed entries are kept and flagged gone.
 */
#include "voicemail/MessageStore.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/ProgramFolders.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <numeric>
#include <sys/stat.h>
#include <vector>

namespace calvora::MessageStore {

namespace {
constexpr int kMaxMailboxDigits = 25;

bool isAsciiUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

char asciiLower(char c) {
    return isAsciiUpper(c) ? char(c - 'A' + 'a') : c;
}

// "*" stands for any run of characters, "?" for one; both texts are in lower case.
template <typename Char>
bool wildcardMatch(std::basic_string_view<Char> name, std::basic_string_view<Char> pattern) {
    // This is a greedy match with one backtrack point. After a mismatch following a "*", the star
    // swallows one more character of the name and matching resumes after it. Example: "v12.new"
    // against "v*.new": the star first covers nothing, so "1" fails against ".", then "2" fails.
    // Once the star covers "12", ".new" matches to the end.
    size_t n = 0, p = 0, resume = 0;
    size_t star = std::basic_string_view<Char>::npos;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == Char('?') || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == Char('*')) {
            star = p++;
            resume = n;
        } else if (star != std::basic_string_view<Char>::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "v*" also matches "v".
    while (p < pattern.size() && pattern[p] == Char('*'))
        ++p;
    return p == pattern.size();
}

bool createMarker(const QString& setFile, QLatin1String extension) {
    // Cuts the last three characters, so the file needs a three-character extension; the marker is
    // written with empty content.
    return WriteFileAtomically(setFile.left(setFile.size() - 3) + extension, {});
}
} // namespace

QString CheckMailboxNumber(const QString& number) {
    // The empty test comes first because IsDigits accepts an empty text.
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
    // The folder is named "box" plus the number under the messages folder: number "12" gives
    // "box12".
    return folders.messages(QStringLiteral("box") + number);
}

QString RecycleBinFolder(const ProgramFolders& folders) {
    return folders.messages(QStringLiteral("recycle bin"));
}

QString RecycleFolder(const ProgramFolders& folders, const QString& number) {
    // Mirrors the mailbox folder's name inside the recycle bin, e.g. "recycle bin/box12".
    return RecycleBinFolder(folders) + QStringLiteral("/box") + number;
}

QString GreetingFile(const ProgramFolders& folders, const QString& number) {
    return folders.uservox(QStringLiteral("grt") + number + QStringLiteral(".wav"));
}

QString GreetingTemplate(const ProgramFolders& folders) {
    return folders.sysvox(QStringLiteral("grt.wav"));
}

bool IsFax(QStringView name) {
    // Without a slash lastIndexOf gives -1 and the first character is tested. A name ending in "/"
    // has no letter to test and counts as voice.
    const qsizetype slash = name.lastIndexOf(u'/');
    return slash + 1 < name.size() && IsFaxLetter(name[slash + 1].unicode());
}

QString ContentFile(const QString& messageFile) {
    // Keeps everything up to and with the dot and appends the kind's extension: "box1/v12.txt"
    // gives "box1/v12.wav".
    return messageFile.left(messageFile.size() - 3) + ContentExtension(messageFile);
}

bool ContentInPlace(const QString& messageFile) {
    // A name of three characters or fewer has no extension to replace and is rejected before any
    // file is looked at.
    return messageFile.size() > 3 && RegularFileAt(ContentFile(messageFile)).has_value();
}

bool MarkJoinedPart(const QString& partFile) {
    return createMarker(partFile, kJoinedPartExtension);
}

bool MarkUnsavedRecording(const QString& recordingFile) {
    return createMarker(recordingFile, kUnsavedRecordingExtension);
}

std::optional<QStringList> MailboxNumbers(Database& voiceDb) {
    const Recordset rows = voiceDb.query(QStringLiteral("SELECT mailboxnr FROM Userinfo"));
    // A failed query is known only through lastError; the recordset itself is not trusted then.
    if (!voiceDb.lastError().isEmpty())
        return std::nullopt;
    QStringList numbers;
    for (int i = 0; i < rows.count(); ++i) {
        const QString number = Trim(rows.text(i, QStringLiteral("mailboxnr")));
        // Only a non-Null unusable number is traced. A Null one still yields "", so the list keeps
        // one entry per row and indexes line up with the table.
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
    // The uservox folder is created first so the new greeting has somewhere to go.
    MakeFolders(folders.uservox());
    // Appears whole or not at all; whatever stands at the name (even an unreadable file, a link or
    // a FIFO) is never replaced, and the template is read only as a regular file.
    const std::optional<QByteArray> content = ReadRegularFile(GreetingTemplate(folders));
    // False when the template cannot be read as a regular file or when the new greeting cannot be
    // written.
    return content && WriteNewFileAtomically(greeting, *content);
}

bool MoveFile(const QString& from, const QString& to) {
    // One system call that refuses a taken name; Qt's rename (which copies across file systems)
    // only where the kernel cannot rename.
    if (renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                  RENAME_NOREPLACE) == 0)
        return true;
    // EXDEV means the paths lie on different file systems; EINVAL and ENOSYS mean the flag or the
    // call is unsupported. Only these fall back. Any other error, such as EEXIST for a taken name,
    // fails at once.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS)
        return false;
    // Without the kernel's no-replace flag, the taken name is checked here before Qt renames.
    if (QFileInfo::exists(to))
        return false;
    return QFile::rename(from, to);
}

void FolderListing::list(const QString& folder) {
    m_folder = folder;
    // The seed is read anew for each listing. Hashes stored in entries hold only with the seed
    // they were made with, so every index is rebuilt below.
    m_seed = QHashSeed::globalSeed();
    m_keys.clear();
    m_entries.clear();
    m_otherNames.clear();
    // Slots are freed but keep their length, and the vectors keep their capacity, so relisting
    // allocates little.
    std::fill(m_slots.begin(), m_slots.end(), -1);
    m_extensions.clear();
    m_sorted.clear();
    // Names straight from the directory: no file is opened or looked at, only entries of unknown
    // type are asked what they are. Regular files only: a link is no message, wherever it leads,
    // so nothing the store lists is ever read, copied or mailed through one.
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened leaves an empty listing whose exists() is false.
    m_exists = dir != nullptr;
    if (!dir)
        return;
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    std::string key;
    while (const dirent* entry = readdir(dir)) {
        // DT_UNKNOWN comes from file systems that report no type. lstat then decides without
        // following a link.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            if (lstat((prefix + entry->d_name).constData(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
        }
        // The store writes its names in lower-case ASCII: such a name is its own key.
        key.assign(entry->d_name);
        // An ASCII name already in lower case stores no copy of its own. With upper-case letters
        // its written form goes to m_otherNames: "V12.WAV" gets key "v12.wav" and name "V12.WAV".
        const bool ascii = std::all_of(key.cbegin(), key.cend(), [](char c) { return uchar(c) < 0x80; });
        if (ascii) {
            const bool upper = std::any_of(key.cbegin(), key.cend(), isAsciiUpper);
            if (upper)
                std::transform(key.begin(), key.end(), key.begin(), asciiLower);
            insert(key, upper ? QString::fromLatin1(entry->d_name) : QString());
            continue;
        }
        // Other names are decoded from the local encoding, lowered with Unicode rules and keyed as
        // UTF-8. Their written form is kept in every case.
        const QString name = QFile::decodeName(entry->d_name);
        const bool lowerAlready =
            std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isUpper(); });
        insert((lowerAlready ? name : name.toLower()).toStdString(), name);
    }
    closedir(dir);
}

void FolderListing::insert(std::string_view key, const QString& otherName) {
    const size_t hash = qHash(QByteArrayView(key.data(), qsizetype(key.size())), m_seed);
    // Keeps the table at most half full, so a probe always reaches a free slot. The first insert
    // makes 64 slots, and adding the 33rd entry doubles them to 128.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const size_t slot = slotOf(key, hash);
    // Appends to m_otherNames only when called and only for a non-null name. A revived entry's
    // previous written form stays in the list unreferenced.
    const auto nameIndex = [&] {
        if (otherName.isNull())
            return -1;
        m_otherNames << otherName;
        return int(m_otherNames.size() - 1);
    };
    // A found slot already sits in m_keys, its extension list and m_sorted, so only its written
    // form and gone flag change.
    if (m_slots[slot] >= 0) {
        // Listed already, or removed since: a name that differs from another only in case is
        // written as the later one.
        Entry& e = m_entries[size_t(m_slots[slot])];
        e.name = nameIndex();
        e.gone = false;
        return;
    }
    Entry e;
    e.hash = hash;
    // Entries keep an offset and length rather than a view, so they stay valid while m_keys
    // reallocates.
    e.key = quint32(m_keys.size());
    e.length = quint32(key.size());
    e.name = nameIndex();
    e.ascii = std::all_of(key.cbegin(), key.cend(), [](char c) { return uchar(c) < 0x80; });
    m_keys.append(key);
    const qint32 index = qint32(m_entries.size());
    m_entries.push_back(e);
    m_slots[slot] = index;

    // A folder holds few extensions: a short walk finds the list.
    const size_t dot = key.rfind('.');
    // The extension is what follows the last dot: "v12.wav" is filed under "wav", and a name
    // without a dot under "".
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    auto list = std::find_if(m_extensions.begin(), m_extensions.end(),
                             [&](const auto& x) { return x.first == extension; });
    if (list == m_extensions.end())
        list = m_extensions.insert(m_extensions.end(), {std::string(extension), {}});
    list->second.push_back(index);

    // m_sorted is kept in key order once it exists; while empty, it is left for visitMatches to
    // build.
    if (!m_sorted.empty())
        m_sorted.insert(
            std::lower_bound(m_sorted.begin(), m_sorted.end(), key,
                             [&](qint32 i, std::string_view k) { return keyOf(m_entries[size_t(i)]) < k; }),
            index);
}

void FolderListing::grow() {
    // Every entry is rehashed, gone ones too, since they keep their slot. Doubling keeps the
    // length a power of two, which the mask in slotOf needs.
    m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), -1);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_slots[slotOf(keyOf(m_entries[i]), m_entries[i].hash)] = qint32(i);
}

size_t FolderListing::slotOf(std::string_view key, size_t hash) const {
    const size_t mask = m_slots.size() - 1;
    // Linear probing stops at the first free slot or at the entry with equal hash and key. It ends
    // because at least half the slots are free.
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const qint32 i = m_slots[slot];
        if (i < 0 || (m_entries[size_t(i)].hash == hash && keyOf(m_entries[size_t(i)]) == key))
            return slot;
    }
}

qint32 FolderListing::indexOf(QStringView name, QLatin1StringView extension) const {
    if (m_slots.empty())
        return -1;
    // Looked up by the lower-case form; names of the store need no conversion beyond that.
    char ascii[256];
    std::string other;
    std::string_view key;
    const auto toAscii = [&] {
        if (name.size() + extension.size() > qsizetype(sizeof ascii))
            return false;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            if (c >= 0x80)
                return false;
            ascii[i] = asciiLower(char(c));
        }
        std::transform(extension.begin(), extension.end(), ascii + name.size(), asciiLower);
        return true;
    };
    if (toAscii()) {
        key = std::string_view(ascii, size_t(name.size() + extension.size()));
    } else {
        if (!name.isValidUtf16())
            return -1; // no name read from disk holds half a character
        // Other names are joined, lowered and turned into UTF-8 the same way list keyed them.
        other = (name.toString() + extension).toLower().toStdString();
        key = other;
    }
    const size_t hash = qHash(QByteArrayView(key.data(), qsizetype(key.size())), m_seed);
    const qint32 i = m_slots[slotOf(key, hash)];
    // A gone entry still holds its slot and is reported as absent.
    return i < 0 || m_entries[size_t(i)].gone ? -1 : i;
}

bool FolderListing::containsKey(std::string_view key) const {
    if (m_slots.empty())
        return false;
    const size_t hash = qHash(QByteArrayView(key.data(), qsizetype(key.size())), m_seed);
    const qint32 i = m_slots[slotOf(key, hash)];
    return i >= 0 && !m_entries[size_t(i)].gone;
}

void FolderListing::forEachSetWithoutContent(const std::function<void(const QString& base)>& visit) const {
    // In this order: a set is visited from the first of these it has.
    static constexpr std::string_view kTold[] = {"txt", "vif", "new", "old"};
    std::string sibling;
    const auto has = [&](std::string_view prefix, std::string_view base, std::string_view extension) {
        sibling.assign(prefix).append(base).append(extension);
        return containsKey(sibling);
    };
    for (size_t told = 0; told < std::size(kTold); ++told) {
        const auto list = std::find_if(m_extensions.cbegin(), m_extensions.cend(),
                                       [&](const auto& x) { return x.first == kTold[told]; });
        if (list == m_extensions.cend())
            continue;
        for (const qint32 index : list->second) {
            const Entry& e = m_entries[size_t(index)];
            const std::string_view key = keyOf(e);
            // Keys are lower case, so testing 'v' and 'f' covers either case on disk.
            if (e.gone || (key.front() != 'v' && key.front() != 'f'))
                continue;
            const bool fax = IsFaxLetter(char16_t(key.front()));
            // For a voice set, a ".vif" is not one of its files and does not make it visited.
            if (!fax && kTold[told] == "vif")
                continue;
            // The base keeps its trailing dot: "v12.txt" minus "txt" is "v12.".
            const std::string_view base = key.substr(0, key.size() - kTold[told].size());
            const QLatin1StringView content = ContentExtension(fax);
            // The set is skipped when its content is present, when a ".del" marks it deleted, or
            // when its copy marker is there. Because base ends with a dot, that marker is
            // "~v12.copy".
            if (has({}, base, std::string_view(content.data(), size_t(content.size()))) ||
                has({}, base, "del") || has("~", base, "copy"))
                continue;
            // Seen already from an extension before this one.
            if (std::any_of(kTold, kTold + told, [&](std::string_view earlier) {
                    return (fax || earlier != "vif") && has({}, base, earlier);
                }))
                continue;
            // The base handed out is cut from the name as written, not from the key.
            const QString name = nameOf(e);
            visit(name.left(name.size() - qsizetype(kTold[told].size())));
        }
    }
}

bool FolderListing::hasSibling(QStringView name, QLatin1StringView extension) const {
    // left(lastIndexOf('.') + 1) keeps the dot, so "V12.txt" with "wav" looks up "v12.wav". A name
    // without a dot gives left(0), and only the bare extension is looked up.
    return indexOf(name.left(name.lastIndexOf(u'.') + 1), extension) >= 0;
}

QString FolderListing::nameOf(const Entry& e) const {
    if (e.name >= 0)
        return m_otherNames.at(e.name);
    const std::string_view key = keyOf(e);
    // An entry without a written form of its own has an ASCII key, so Latin-1 gives it back
    // unchanged.
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

bool FolderListing::matches(const Entry& e, const QString& lowerPattern, std::string_view patternKey) const {
    // ASCII keys compare bytes against the pattern's UTF-8. Other keys are decoded and compared in
    // UTF-16, so "?" stands for one character rather than one byte.
    if (e.ascii)
        return wildcardMatch(keyOf(e), patternKey);
    const std::string_view utf8 = keyOf(e);
    const QString key = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    return wildcardMatch(std::u16string_view(QStringView(key).utf16(), size_t(key.size())),
                         std::u16string_view(QStringView(lowerPattern).utf16(), size_t(lowerPattern.size())));
}

QStringList FolderListing::match(const QString& pattern) const {
    QStringList found = matchUnordered(pattern);
    // Sorted by the names as written, code unit by code unit, so upper-case names come before
    // lower-case ones.
    std::sort(found.begin(), found.end());
    return found;
}

QStringList FolderListing::matchUnordered(const QString& pattern) const {
    QStringList found;
    visitMatches(pattern, [&](const Entry& e) { found << nameOf(e); });
    return found;
}

void FolderListing::forEachMatch(const QString& pattern,
                                 const std::function<void(const QString& name)>& visit) const {
    // One buffer serves every name of the store; only other names are handed out as they are kept.
    QString buffer;
    visitMatches(pattern, [&](const Entry& e) {
        if (e.name >= 0)
            return visit(m_otherNames.at(e.name));
        const std::string_view key = keyOf(e);
        // Widens each byte of the key into the reused buffer; this holds because only ASCII keys
        // lack a written form of their own.
        buffer.resize(qsizetype(key.size()));
        std::copy(key.cbegin(), key.cend(), reinterpret_cast<char16_t*>(buffer.data()));
        visit(buffer);
    });
}

void FolderListing::visitMatches(const QString& pattern,
                                 const std::function<void(const Entry&)>& visit) const {
    // The pattern is lowered like the keys, and its UTF-8 form picks the index to search.
    const QString lower = pattern.toLower();
    const std::string key = lower.toStdString();
    const auto take = [&](qint32 i) {
        const Entry& e = m_entries[size_t(i)];
        if (!e.gone && matches(e, lower, key))
            visit(e);
    };
    const size_t wild = key.find_first_of("*?");
    const size_t lastWild = key.find_last_of("*?");
    const size_t dot = key.rfind('.');
    // The extension list is used only when every wildcard comes before the last dot, so the
    // extension is literal. "v*.new" reads only the "new" list, while "v12.*" goes by its start.
    if (dot != std::string::npos && (lastWild == std::string::npos || lastWild < dot)) {
        // A pattern that names one extension looks only at the names with it.
        const std::string_view extension = std::string_view(key).substr(dot + 1);
        const auto list = std::find_if(m_extensions.cbegin(), m_extensions.cend(),
                                       [&](const auto& x) { return x.first == extension; });
        if (list != m_extensions.cend())
            std::for_each(list->second.cbegin(), list->second.cend(), take);
    } else if (const std::string_view fixed = std::string_view(key).substr(0, wild); fixed.size() > 1) {
        // A set's files by its base name: found in the names in order, sorted once per listing.
        const auto byKey = [&](qint32 a, qint32 b) {
            return keyOf(m_entries[size_t(a)]) < keyOf(m_entries[size_t(b)]);
        };
        // Built once per listing from every entry, gone ones included, which take skips.
        if (m_sorted.empty() && !m_entries.empty()) {
            m_sorted.resize(m_entries.size());
            std::iota(m_sorted.begin(), m_sorted.end(), 0);
            std::sort(m_sorted.begin(), m_sorted.end(), byKey);
        }
        for (auto it = std::lower_bound(
                 m_sorted.cbegin(), m_sorted.cend(), fixed,
                 [&](qint32 i, std::string_view k) { return keyOf(m_entries[size_t(i)]) < k; });
             it != m_sorted.cend() && keyOf(m_entries[size_t(*it)]).starts_with(fixed); ++it)
            take(*it);
    } else {
        for (size_t i = 0; i < m_entries.size(); ++i)
            take(qint32(i));
    }
}

QString FolderListing::find(QStringView name) const {
    const qint32 i = indexOf(name);
    return i < 0 ? QString() : nameOf(m_entries[size_t(i)]);
}

void FolderListing::added(const QString& name) {
    // Keys the name the same way list does, so later lookups find it. A name already lower-case
    // ASCII stores no written form.
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        std::string key = name.toStdString();
        std::transform(key.begin(), key.end(), key.begin(), asciiLower);
        insert(key, key == name.toStdString() ? QString() : name);
    } else {
        insert(name.toLower().toStdString(), name);
    }
}

void FolderListing::removed(const QString& name) {
    // Only flags the entry: its slot, key, extension list and sorted place remain, and a later
    // added of the same name revives it.
    if (const qint32 i = indexOf(name); i >= 0)
        m_entries[size_t(i)].gone = true;
}

} // namespace calvora::MessageStore
