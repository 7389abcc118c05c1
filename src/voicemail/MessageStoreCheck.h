#pragma once
// The start-up maintenance of the message store: every mailbox of `Userinfo` gets its folder and
// greeting, the sets that owners deleted by telephone (marked ".del") are removed or moved to
// the recycle bin, by the setting "DeleteMessage" of section "settings", and a voice message left
// without any marker is marked new (a recording joined to another message, or one the caller left
// unsaved, is not one); caller information or a marker left without its content is no message,
// and is told once in the error log ("orphans.told" of the program folder records which were;
// a folder unchanged since it was last judged is not looked through again). The work files that a
// program which ended mid-way left in the mailbox folders are removed on the way. In the same pass, what the
// messages folder holds is judged as the start judges the rest of the program folder (nothing of another
// user's, no link out of it), each folder before anything in it is changed; a folder unchanged since it was
// last judged clean keeps that judgement, recorded in "folders.judged" of the program folder.
#include "base/Edition.h"
#include "voicemail/MarkedSets.h"
#include "voicemail/MessageStore.h"

#include <QString>
#include <functional>

namespace calvora {

class Database;
class SetsToldWithoutContent;

class MessageStoreCheck {
public:
    enum class Outcome {
        Done,
        // The mailbox table could not be read; nothing was done.
        MailboxTableUnreadable,
        // A mailbox's recycle folder has no free number left; the rest waits for the next start.
        RecycleBinFull,
        // Something in the messages folder belongs to another user or leads out of the program
        // folder: the check stopped before it changed anything in that folder, and finding() says
        // what it found. The program must not start.
        ForeignContent,
    };
    // Called once per mailbox row with the share of rows done, 0 to 100.
    using Progress = std::function<void(int percent)>;

    // Called with each mailbox folder's listing, so that what follows at start-up (counting new
    // messages) needs no listing of its own. Marked sets are in it; no reader counts them.
    using FolderChecked = std::function<void(const MessageStore::FolderListing& folder)>;

    MessageStoreCheck(Database& voiceDb, const ProgramFolders& folders, Progress progress = {},
                      FolderChecked folderChecked = {});
    // Folders, greetings and unmarked messages first, then the marked sets: disposed of before
    // it returns, or, after deferMarkedSets(), handed to takeMarkedSets() for a worker.
    Outcome CheckMessageStore();
    void deferMarkedSets() { m_defer = true; }
    MarkedSetDisposal takeMarkedSets() { return std::move(m_marked); }
    QString finding() const { return m_finding; }
    // How many entries of the messages folder the check judged one by one: those of the folders
    // that changed since they were last judged clean, or all of them.
    qsizetype entriesJudged() const { return m_entriesJudged; }

    // Whether the program's start checks the store, in an edition with voice mail.
    static bool RunsAtStart(const Edition& edition) { return edition.VoiceEnabled && !edition.isIpPhone(); }

private:
    void removeLeftovers(MessageStore::FolderListing& folder);
    QList<MarkedSet> markedSets(const MessageStore::FolderListing& folder) const;
    void markUnmarkedMessages(MessageStore::FolderListing& folder);
    void tellSetsWithoutContent(const MessageStore::FolderListing& folder, const QString& name,
                                SetsToldWithoutContent& told);

    Database& m_db;
    const ProgramFolders& m_folders;
    Progress m_progress;
    FolderChecked m_folderChecked;
    bool m_delete = true;
    bool m_defer = false;
    MarkedSetDisposal m_marked;
    QString m_finding;
    qsizetype m_entriesJudged = 0;
};

} // namespace calvora
