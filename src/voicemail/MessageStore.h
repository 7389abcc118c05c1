#pragma once
// The message store on disk: one folder per mailbox under the messages folder, the recycle bin
// beside them, and the greetings under "uservox". A message is a set of files sharing one base name
// ("v…" voice, "f…" fax) with one marker (".new", ".old" or ".del"), its content (".wav" or ".tif"),
// the caller information ".txt" and, for a fax, ".vif". Names are written in lower case and looked
// up without regard to case.
#include "base/ProgramFolders.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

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
    explicit FolderListing(const QString& folder);
    bool exists() const { return m_exists; }
    QString folder() const { return m_folder; }
    QStringList match(const QString& pattern) const;
    // The same names in no order, for a caller that needs none: sorting thousands of names costs
    // more than finding them.
    QStringList matchUnordered(const QString& pattern) const;
    // The name as stored on disk, or "" when no file has that name.
    QString find(const QString& name) const;
    bool contains(const QString& name) const { return m_byLower.contains(name.toLower()); }
    void added(const QString& name);
    void removed(const QString& name);

private:
    static bool matches(QStringView name, QStringView pattern);

    QString m_folder;
    bool m_exists = false;
    QHash<QString, QString> m_byLower;
    // Every name is written in lower case, as the store writes them: a name found needs no lookup
    // of how it is written.
    bool m_allLower = true;
    mutable QStringList m_sorted; // the lower-case names in order, made on the first lookup by a start
    // The lower-case names by their extension (what follows the last dot), for the patterns that
    // name one extension: "v*.new" looks only at the markers.
    QHash<QString, QStringList> m_byExtension;
};

} // namespace calvora::MessageStore
