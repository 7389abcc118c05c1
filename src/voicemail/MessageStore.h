#pragma once
// The message store on disk: one folder per mailbox under the messages folder, the recycle bin
// beside them, and the greetings under "uservox". A message is a set of files sharing one base name
// ("v…" voice, "f…" fax) with one marker (".new", ".old" or ".del"), its content (".wav" or ".tif"),
// the caller information ".txt" and, for a fax, ".vif". Names are written in lower case and looked
// up without regard to case.
#include "base/ProgramFolders.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvora {
class Database;
}

namespace calvora::MessageStore {

// The reason a mailbox number is unusable ("" when it is fine). A number names a folder and a
// greeting file, so it is digits only, 1 to 25 of them.
QString CheckMailboxNumber(const QString& number);
bool IsMailboxNumber(const QString& number);
// True when every character is one of the digits 0 to 9 (also for "").
bool IsDigits(const QString& text);

// The trimmed `mailboxnr` of every `Userinfo` row in table order; "" for a row whose number is
// Null or not a usable folder name (such rows are traced and left alone). nullopt when the table
// cannot be read.
std::optional<QStringList> MailboxNumbers(Database& voiceDb);

// Paths in file-system form, folders without a trailing "/". The number must have passed
// CheckMailboxNumber.
QString MailboxFolder(const ProgramFolders& folders, const QString& number);
QString RecycleBinFolder(const ProgramFolders& folders);
QString RecycleFolder(const ProgramFolders& folders, const QString& number);
QString GreetingFile(const ProgramFolders& folders, const QString& number);
QString GreetingTemplate(const ProgramFolders& folders);

// Copies the greeting template to the mailbox's greeting unless a greeting is there already.
// True when the mailbox has a greeting afterwards.
bool EnsureGreeting(const ProgramFolders& folders, const QString& number);

// A message is whole or not there. The first letter of a set's name gives its kind ("f" a fax,
// any other a voice message), and its kind its content: the ".tif" of a fax, the ".wav" of a voice
// message. A message's caller information, its marker and any copy of it are written only while
// its content stands under its final name as a regular file; readers count and list a set only
// beside its content. Every place that writes or reads a set by this rule asks these.
constexpr bool IsFaxLetter(char16_t first) {
    return first == u'f' || first == u'F';
}
// The kind of the set of the file `name` (a file name, or a path whose last part is one).
bool IsFax(QStringView name);
// "tif" for a fax, "wav" for a voice message.
inline QLatin1StringView ContentExtension(bool fax) {
    return fax ? QLatin1StringView("tif") : QLatin1StringView("wav");
}
inline QLatin1StringView ContentExtension(QStringView name) {
    return ContentExtension(IsFax(name));
}
// The content file of the set of `messageFile` (any file of the set, whose extension has three
// characters), in the same form.
QString ContentFile(const QString& messageFile);
// Whether that content file stands under its name as a regular file.
bool ContentInPlace(const QString& messageFile);

// A recording appended to an earlier message of its call keeps its own ".wav" and ".txt" beside that
// message; this marker, written once the join is done, tells the start-up check that the recording
// is part of another message and never a message of its own.
inline constexpr QLatin1String kJoinedPartExtension("prt");
// Creates the marker for the part whose file (any file of its set) is given, durably.
bool MarkJoinedPart(const QString& partFile);
// A recording the caller never saved: he hung up at the options after it while an earlier message
// of the call was held. It stays in its own files, and this marker tells the start-up check that
// it is no message cut off by a crash.
inline constexpr QLatin1String kUnsavedRecordingExtension("hup");
bool MarkUnsavedRecording(const QString& recordingFile);

// Moves one file without ever replacing another (Qt falls back to copy-then-remove across file
// systems). False when the target name is taken or the move failed; the original then stays.
bool MoveFile(const QString& from, const QString& to);

// The file names of one folder, listed once, for lookups by name or pattern without regard to
// case. Patterns use "*" and "?"; matches come in name order.
class FolderListing {
public:
    FolderListing() = default;
    explicit FolderListing(const QString& folder) { list(folder); }
    // Lists another folder in place of this one. The memory for the names is kept: a check that
    // goes through folder after folder of thousands of names asks the system for it once.
    void list(const QString& folder);
    bool exists() const { return m_exists; }
    QString folder() const { return m_folder; }
    QStringList match(const QString& pattern) const;
    // The same names in no order, for a caller that needs none: sorting thousands of names costs
    // more than finding them.
    QStringList matchUnordered(const QString& pattern) const;
    // Each match in no order, for a caller that keeps few of them: the name handed over lasts
    // for the call only.
    void forEachMatch(const QString& pattern, const std::function<void(const QString& name)>& visit) const;
    // The name as stored on disk, or "" when no file has that name.
    QString find(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    // Whether the set of the name (the files that share its base name, up to its last dot) has a
    // file with the extension.
    bool hasSibling(QStringView name, QLatin1StringView extension) const;
    void added(const QString& name);
    void removed(const QString& name);
    // Each set of a voice message ("v…") or fax ("f…") whose caller information or marker
    // (".txt", ".new", ".old", a fax's ".vif") stands without its content, in no order, by its base
    // name (up to and with its last dot, as it is written on disk). A set marked deleted goes with the
    // disposal, and one under a copy's marker ("~" + base + "copy") with that copy: neither is
    // visited. One pass over the names, without a string made for any but the sets visited.
    void forEachSetWithoutContent(const std::function<void(const QString& base)>& visit) const;

private:
    // Names are kept as their lower-case form in UTF-8 (the key), one after the other in m_keys:
    // a folder of thousands of messages costs no string of its own per name. The store writes
    // its names in lower-case ASCII; only other names keep how they are written on disk.
    struct Entry {
        size_t hash = 0;
        quint32 key = 0; // offset in m_keys
        quint32 length = 0;
        qint32 name = -1;  // in m_otherNames; -1: the key is the name
        bool ascii = true; // the key is ASCII: matched byte by byte
        bool gone = false; // removed since the listing
    };
    // Adds a name by its key, or brings it back with how it is now written; `otherName` is null
    // when the name is its key.
    void insert(std::string_view key, const QString& otherName);
    // The slot that holds the key's entry, or the free slot where it would go.
    size_t slotOf(std::string_view key, size_t hash) const;
    void grow();
    // The entry of name + extension, -1 when no file has that name.
    qint32 indexOf(QStringView name, QLatin1StringView extension = {}) const;
    bool containsKey(std::string_view key) const;
    std::string_view keyOf(const Entry& e) const { return std::string_view(m_keys).substr(e.key, e.length); }
    QString nameOf(const Entry& e) const;
    bool matches(const Entry& e, const QString& lowerPattern, std::string_view patternKey) const;
    void visitMatches(const QString& pattern, const std::function<void(const Entry&)>& visit) const;

    QString m_folder;
    bool m_exists = false;
    std::string m_keys;
    std::vector<Entry> m_entries;
    QStringList m_otherNames;
    std::vector<qint32> m_slots; // open addressing into m_entries, -1 free; a power of two long
    size_t m_seed = 0;
    // The entries by their key's extension (what follows the last dot), for the patterns that
    // name one extension: "v*.new" looks only at the markers.
    std::vector<std::pair<std::string, std::vector<qint32>>> m_extensions;
    mutable std::vector<qint32> m_sorted; // the entries by key, made on the first lookup by a start
};

} // namespace calvora::MessageStore
