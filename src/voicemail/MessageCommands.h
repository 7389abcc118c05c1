#pragma once
// What the message overview does to the store: marking a played message old, keeping the comment
// beside a message, deleting into the recycle bin or for good (never while the copy queue still
// needs the file), and forwarding through the copy queue.
#include "base/ProgramFolders.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace calvora {

class Database;

// The one-row tables `delete_messages` and `make_played_old`.
struct MessagePolicies {
    bool deletePermanently = false; // "delete"; anything else keeps deleted messages in the bin
    bool playedToOld = false;       // "yes"
};
MessagePolicies ReadMessagePolicies(Database& voiceDb);
bool WriteMessagePolicies(Database& voiceDb, const MessagePolicies& policies);

// Deletes every file of the message's set: the same base name (the file name without its last three
// characters, "v12.") with any extension, matched without regard to case. A name too short to have
// a base deletes nothing.
void DeleteMessageSet(const QString& messageFile);

// Renames the message's ".new" marker to ".old"; false when it has none (or it stays).
bool MarkPlayed(const QString& tag);

// The message's information file (caller lines and the owner's comment) as the comment box shows
// it (BoxTextOfFile); "" without it.
QString LoadMessageComment(const QString& tag);
// Writes a non-empty comment as a file of CR LF lines (FileOfBoxText); an empty one leaves the file
// as it is.
bool SaveMessageComment(const QString& tag, const QString& comment);

// What a copy-queue row asks for. The queue's writers and its reader spell the word stored in
// `FilesToCopy.WhatAction` through these alone.
enum class CopyAction { Move, Copy, Email };
QString CopyActionWord(CopyAction action);
// The action of a stored word; none for a word no action has.
std::optional<CopyAction> CopyActionOfWord(const QString& word);

// Copy-queue rows (`FilesToCopy`), paths stored with "\".
bool QueueFileCopy(Database& voiceDb, const QString& source, const QString& destination, CopyAction action);
// Queues the mailing of a file to the mailbox's e-mail address; nothing when the mailbox has none
// or its address is not a single-line address. False when the row could not be written.
bool QueueMailToMailbox(Database& voiceDb, const QString& mailbox, const QString& fsPath);
// Whether a row still has to copy or mail the file; case is ignored.
bool IsQueuedForCopy(Database& voiceDb, const QString& fsPath);

class MessageRemover {
public:
    struct Result {
        bool removed = false;
        bool inUse = false; // refused: the copy queue still needs the file
        bool wasNew = false;
        bool wasOld = false;
    };
    MessageRemover(Database& voiceDb, const ProgramFolders& folders, bool deletePermanently);
    // Deletes the message whose content file is `tag`, or moves its content and information file
    // into the mailbox's recycle folder as name + n (the first n from 1 with both names free).
    Result RemoveMessage(const QString& tag);

private:
    bool recycle(const QString& tag);

    Database& m_db;
    const ProgramFolders& m_folders;
    bool m_deletePermanently;
};

// Queues a whole copy of the message into each target mailbox, under a name of the target's that
// nothing there carries, and mails the copy to targets whose `email` is not Null. False, with
// nothing queued, when a row could not be written.
bool ForwardMessage(Database& voiceDb, const ProgramFolders& folders, const QString& tag,
                    const QStringList& targetMailboxes);

// The clean-ups of the message settings window.
bool EmptyMessageWaitingQueue(Database& voiceDb);
// Deletes the files of every mailbox folder of the recycle bin; the folders stay. Returns how many
// files could not be removed.
int EmptyRecycleBin(const ProgramFolders& folders);

} // namespace calvora
