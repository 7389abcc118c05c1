#include "voicemail/MessageStoreCheck.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/settings/Settings.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QFile>
#include <optional>

namespace calvora {

using namespace MessageStore;

namespace {
constexpr int kRecycleNumbers = 1000000;
const QString kLog = QStringLiteral("dbcheck");
} // namespace

MessageStoreCheck::MessageStoreCheck(Database& voiceDb, const ProgramFolders& folders, Progress progress,
                                     FolderChecked folderChecked)
    : m_db(voiceDb), m_folders(folders), m_progress(std::move(progress)),
      m_folderChecked(std::move(folderChecked)) {}

bool MessageStoreCheck::DeletesMarkedSets(const QString& deleteMessageSetting) {
    return deleteMessageSetting == QStringLiteral("-1") || deleteMessageSetting == QStringLiteral("1");
}

MessageStoreCheck::Outcome MessageStoreCheck::CheckMessageStore() {
    const std::optional<QStringList> rows = MailboxNumbers(m_db);
    if (!rows)
        return Outcome::MailboxTableUnreadable;
    m_binHasRoom = true;
    m_delete = DeletesMarkedSets(
        GetAppSetting(QStringLiteral("settings"), QStringLiteral("DeleteMessage"), QStringLiteral("-1")));

    static const Kind kVoice{QStringLiteral("v*.del"), QStringLiteral("wav"), QStringLiteral("vkx32b")};
    static const Kind kFax{QStringLiteral("f*.del"), QStringLiteral("tif"), QStringLiteral("fax32b")};
    const qsizetype total = rows->size();
    for (qsizetype i = 0; i < total; ++i) {
        if (m_progress)
            m_progress(int(RoundHalfEven(100.0 / double(total) * double(i + 1))));
        const QString& number = rows->at(i);
        if (number.isEmpty())
            continue;
        QDir().mkpath(MailboxFolder(m_folders, number));
        // The folder is listed once; both kinds of set are looked up in the one listing.
        FolderListing folder(MailboxFolder(m_folders, number));
        if (!disposeMarkedSets(folder, number, kVoice) || !disposeMarkedSets(folder, number, kFax))
            return Outcome::RecycleBinFull;
        markUnmarkedMessages(folder);
        if (m_folderChecked)
            m_folderChecked(folder);
        EnsureGreeting(m_folders, number);
    }
    return Outcome::Done;
}

// A voice message is written whole before its marker: a program that ended between the two left
// a message nobody would hear. It is listed as new.
void MessageStoreCheck::markUnmarkedMessages(FolderListing& folder) {
    bool marked = false;
    for (const QString& wave : folder.match(QStringLiteral("v*.wav"))) {
        const QString base = wave.left(wave.size() - 3);
        if (folder.contains(base + QStringLiteral("new")) || folder.contains(base + QStringLiteral("old")) ||
            folder.contains(base + QStringLiteral("del")))
            continue;
        QFile marker(folder.folder() + u'/' + base + QStringLiteral("new"));
        if (marker.open(QIODevice::WriteOnly)) {
            marked = true;
            folder.added(base + QStringLiteral("new"));
            Trace(kLog, QStringLiteral("Message without marker listed as new: ") + marker.fileName());
        }
    }
    if (marked)
        SyncFolderOf(folder.folder() + QStringLiteral("/x"));
}

// One pass over a mailbox folder for one kind. Each marker is handled once per pass, so a set that
// can be neither moved nor deleted waits for the next start instead of stopping this one.
bool MessageStoreCheck::disposeMarkedSets(FolderListing& folder, const QString& number, const Kind& kind) {
    std::optional<FolderListing> bin;
    for (const QString& marker : folder.match(kind.markerPattern)) {
        if (!folder.contains(marker))
            continue; // gone with a set whose base differs only in case
        const QString base = marker.left(marker.size() - 3);
        if (m_delete) {
            for (const QString& name : folder.match(base + u'*'))
                if (QFile::remove(folder.folder() + u'/' + name))
                    folder.removed(name);
            continue;
        }
        if (!bin) {
            if (!QDir().mkpath(RecycleFolder(m_folders, number))) {
                Trace(kLog, QStringLiteral("Cannot make the recycle folder %1")
                                .arg(RecycleFolder(m_folders, number)));
                return true; // the marked sets stay whole for the next start
            }
            bin.emplace(RecycleFolder(m_folders, number));
        }
        if (!recycleSet(folder, *bin, base, kind, marker))
            break;
    }
    // The renames are not synced: a move lost in a crash leaves the set whole in the mailbox with
    // its ".del" marker, and the next start moves it again.
    return !bin || m_binHasRoom;
}

// Moves the set's marker, ".txt", ".vif" and content into the mailbox's recycle folder: under its
// own names when none of them is taken there, else as prefix + the first number whose four names
// are all free. The marker goes last and only when everything else moved, so a set is never left
// in the mailbox without its marker.
bool MessageStoreCheck::recycleSet(FolderListing& folder, FolderListing& bin, const QString& base,
                                   const Kind& kind, const QString& marker) {
    const QString mailboxFolder = folder.folder();
    const QString recycleFolder = bin.folder();

    const QStringList exts{QStringLiteral("txt"), QStringLiteral("vif"), kind.contentExt};
    auto allFree = [&](const QString& targetBase) {
        for (const QString& ext : exts)
            if (bin.contains(targetBase + ext))
                return false;
        return !bin.contains(targetBase + QStringLiteral("del"));
    };
    QString targetBase = base;
    if (!allFree(targetBase)) {
        int n = 0;
        while (n < kRecycleNumbers && !allFree(kind.recyclePrefix + QString::number(n) + u'.'))
            ++n;
        if (n == kRecycleNumbers) {
            Trace(kLog, QStringLiteral("No free name left in %1").arg(recycleFolder));
            m_binHasRoom = false;
            return false;
        }
        targetBase = kind.recyclePrefix + QString::number(n) + u'.';
    }

    auto move = [&](const QString& source, const QString& target) {
        if (!MoveFile(mailboxFolder + u'/' + source, recycleFolder + u'/' + target)) {
            Trace(kLog, QStringLiteral("Could not move %1/%2 to the recycle bin").arg(mailboxFolder, source));
            return false;
        }
        folder.removed(source);
        bin.added(target);
        return true;
    };
    bool allMoved = true;
    for (const QString& ext : exts) {
        const QString source = folder.find(base + ext);
        // A voice set has no ".vif"; a set may lack its ".txt" or its content.
        if (!source.isEmpty())
            allMoved = move(source, targetBase + ext) && allMoved;
    }
    if (allMoved)
        move(marker, targetBase + QStringLiteral("del"));
    return true;
}

} // namespace calvora
