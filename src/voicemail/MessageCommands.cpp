/*
 * Carries out the message overview's actions on the message store and on voice.mdb. The policies
 * live in one-row tables that replaceHow rewrites inside a transaction. The played mark and the
 * comment work on sibling files, found through MessageFile, that share the content file's base
 * name. Removal first asks the copy queue (`FilesToCopy`) whether a row still needs the file, then
 * deletes or recycles the content, and only after that deletes the rest of the set. Forwarding
 * queues its copy rows and mail rows in one transaction.
 */
#include "voicemail/MessageCommands.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "platform/db/Database.h"
#include "voicemail/InfoFileText.h"
#include "voicemail/MessageList.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace calvora {

using namespace MessageStore;

namespace {

// Upper bound on the numbers tried when looking for a free name in a recycle folder.
constexpr int kRecycleNumbers = 1000000;

// Only the first returned row counts. An empty table gives "", which the policy readers turn into
// false. The table name goes into the SQL text, and the callers here pass fixed names.
QString firstHow(Database& db, const char* table) {
    const Recordset rs = db.query(QStringLiteral("SELECT how FROM %1").arg(QString::fromLatin1(table)));
    return rs.isEmpty() ? QString() : rs.text(0, QStringLiteral("how"));
}

// The delete and the insert share one transaction, so a failed insert is rolled back and the old
// row stays.
bool replaceHow(Database& db, const char* table, const QString& how) {
    const QString t = QString::fromLatin1(table);
    db.transaction();
    if (db.exec(QStringLiteral("DELETE FROM %1").arg(t)) &&
        db.exec(QStringLiteral("INSERT INTO %1 (how) VALUES (?)").arg(t), {how}))
        return db.commit();
    db.rollback();
    return false;
}

} // namespace

// Worked example: "…/box100/v12.wav" gives the name "v12.wav" and the pattern "v12.*". The length
// guard matters: a three-letter name would leave an empty base, and the pattern "*" would then
// match every file in the folder.
void DeleteMessageSet(const QString& messageFile) {
    const QFileInfo content(messageFile);
    const QString name = content.fileName();
    if (name.size() < 4)
        return;
    const FolderListing folder(content.absolutePath());
    for (const QString& file : folder.match(name.left(name.size() - 3) + u'*'))
        QFile::remove(folder.folder() + u'/' + file);
}

// A missing row or any other stored word gives false for each flag.
MessagePolicies ReadMessagePolicies(Database& voiceDb) {
    MessagePolicies p;
    p.deletePermanently = firstHow(voiceDb, "delete_messages") == QStringLiteral("delete");
    p.playedToOld = firstHow(voiceDb, "make_played_old") == QStringLiteral("yes");
    return p;
}

// The second table is only written when the first write succeeded.
bool WriteMessagePolicies(Database& voiceDb, const MessagePolicies& p) {
    return replaceHow(voiceDb, "delete_messages",
                      p.deletePermanently ? QStringLiteral("delete") : QStringLiteral("save")) &&
           replaceHow(voiceDb, "make_played_old",
                      p.playedToOld ? QStringLiteral("yes") : QStringLiteral("no"));
}

// A message that is already old, or that is gone, has no ".new" file, so nothing changes and the
// call returns false.
bool MarkPlayed(const QString& tag) {
    const QString marker = MessageFile(tag, QStringLiteral("new"));
    if (!QFileInfo::exists(marker))
        return false;
    if (!MoveFile(marker, MessageFile(tag, QStringLiteral("old"))))
        return false;
    SyncFolderOf(marker);
    return true;
}

QString LoadMessageComment(const QString& tag) {
    QFile file;
    if (!OpenRegularFile(file, MessageFile(tag, QStringLiteral("txt")), QIODevice::ReadOnly))
        return {};
    return BoxTextOfFile(file.readAll());
}

bool SaveMessageComment(const QString& tag, const QString& comment) {
    // A message removed meanwhile gets no caller information of its own.
    if (comment.isEmpty() || tag.isEmpty() || !MessageStore::ContentInPlace(tag))
        return false;
    return WriteFileAtomically(MessageFile(tag, QStringLiteral("txt")), FileOfBoxText(comment));
}

namespace {
// One table serves both directions, so the words written to the queue and the words read back
// cannot drift apart.
struct CopyActionName {
    CopyAction action;
    const char* word;
};
constexpr CopyActionName kCopyActionWords[] = {
    {CopyAction::Move, "move"},
    {CopyAction::Copy, "copy"},
    {CopyAction::Email, "email"},
};
} // namespace

QString CopyActionWord(CopyAction action) {
    for (const CopyActionName& name : kCopyActionWords)
        if (name.action == action)
            return QString::fromLatin1(name.word);
    return QString();
}

std::optional<CopyAction> CopyActionOfWord(const QString& word) {
    for (const CopyActionName& name : kCopyActionWords)
        if (word == QLatin1String(name.word))
            return name.action;
    return std::nullopt;
}

// Both paths pass through ToStoredPath before they are bound.
bool QueueFileCopy(Database& voiceDb, const QString& source, const QString& destination, CopyAction action) {
    return voiceDb.exec(
        QStringLiteral("Insert into FilesToCopy (Source,Destination,WhatAction)values(?,?,?)"),
        {ToStoredPath(source), ToStoredPath(destination), CopyActionWord(action)});
}

// The match is on Source alone, so a row of any action (move, copy or email) counts as a use of
// the file.
bool IsQueuedForCopy(Database& voiceDb, const QString& fsPath) {
    return voiceDb
               .scalar(QStringLiteral("SELECT COUNT(*) FROM FilesToCopy WHERE lower(Source) = lower(?)"),
                       {ToStoredPath(fsPath)})
               .toInt() > 0;
}

MessageRemover::MessageRemover(Database& voiceDb, const ProgramFolders& folders, bool deletePermanently)
    : m_db(voiceDb), m_folders(folders), m_deletePermanently(deletePermanently) {}

// The queue check comes first; a refused message keeps wasNew and wasOld false.
MessageRemover::Result MessageRemover::RemoveMessage(const QString& tag) {
    Result r;
    if (IsQueuedForCopy(m_db, tag)) {
        r.inUse = true;
        return r;
    }
    // The markers are read before anything is removed, because DeleteMessageSet deletes them.
    r.wasNew = QFileInfo::exists(MessageFile(tag, QStringLiteral("new")));
    r.wasOld = !r.wasNew && QFileInfo::exists(MessageFile(tag, QStringLiteral("old")));
    // When the content file cannot be deleted it still exists, so the call returns without
    // touching the rest of the set.
    if (m_deletePermanently) {
        QFile::remove(tag);
        if (QFileInfo::exists(tag))
            return r;
    } else if (!recycle(tag)) {
        return r;
    }
    // Runs only after the content file has been deleted or moved. It removes whatever of the set
    // is still in the mailbox, such as the markers, the ".vif" file, or a ".txt" that recycle
    // could not move.
    DeleteMessageSet(tag);
    SyncFolderOf(tag);
    r.removed = true;
    return r;
}

// The content file and the information file go into the recycle folder of the message's mailbox
// under the message's name followed by the first number whose two names are both free. A fax
// keeps its ".tif" there.
bool MessageRemover::recycle(const QString& tag) {
    const QFileInfo content(tag);
    // The recycle subfolder is named after the message's own folder, for example "box100".
    const QString mailboxFolder = content.absoluteDir().dirName(); // "box100"
    const QString binFolder = RecycleBinFolder(m_folders) + u'/' + mailboxFolder;
    MakeFolders(binFolder);
    const QString stem = content.completeBaseName();
    const QString ext = content.suffix();
    // Worked example: for "v12.wav", stem is "v12" and ext is "wav". n = 1 tries "v121.wav" and
    // "v121.txt". If either name is taken, n = 2 tries "v122.*", and so on.
    int n = 1;
    auto name = [&](const QString& e) { return binFolder + u'/' + stem + QString::number(n) + u'.' + e; };
    while (n <= kRecycleNumbers &&
           (!NothingStandsAt(name(ext)) || !NothingStandsAt(name(QStringLiteral("txt")))))
        ++n;
    if (n > kRecycleNumbers) {
        Trace(QStringLiteral("msg"), QStringLiteral("No free name left in %1 for %2").arg(binFolder, tag));
        return false;
    }
    // The content file moves first; if it cannot be moved, the message stays whole in the mailbox.
    if (!MoveFile(tag, name(ext))) {
        Trace(QStringLiteral("msg"), QStringLiteral("Could not move %1 to the recycle bin").arg(tag));
        return false;
    }
    // The result is ignored, so a message without an information file is still recycled.
    MoveFile(MessageFile(tag, QStringLiteral("txt")), name(QStringLiteral("txt")));
    SyncFolderOf(name(ext));
    return true;
}

bool ForwardMessage(Database& voiceDb, const ProgramFolders& folders, const QString& tag,
                    const QStringList& targetMailboxes) {
    // All rows or none: a forward that failed leaves nothing queued.
    if (!voiceDb.transaction())
        return false;
    bool ok = true;
    const QString fileName = QFileInfo(tag).fileName();
    // Numbers that are not mailbox numbers after trimming are skipped without failing the forward.
    // Once ok is false, the short-circuit stops any further rows from being written.
    for (const QString& number : targetMailboxes) {
        if (!IsMailboxNumber(Trim(number)))
            continue;
        // The copy takes a free name of the target when it is made; its e-mail is told that name.
        const QString copy = MailboxFolder(folders, Trim(number)) + u'/' + fileName;
        ok = ok && QueueFileCopy(voiceDb, tag, copy, CopyAction::Copy) &&
             QueueMailToMailbox(voiceDb, Trim(number), copy);
    }
    if (ok && voiceDb.commit())
        return true;
    voiceDb.rollback();
    return false;
}

// A mailbox that does not exist, or whose email is Null, counts as success, so ForwardMessage
// continues with the next target.
bool QueueMailToMailbox(Database& voiceDb, const QString& mailbox, const QString& fsPath) {
    const Recordset rs =
        voiceDb.query(QStringLiteral("SELECT email FROM Userinfo WHERE mailboxnr = ?"), {mailbox});
    if (rs.isEmpty() || rs.value(0, QStringLiteral("email")).isNull())
        return true;
    // The address goes into a mail header and RCPT TO: only a single-line address is queued.
    const QString address = Trim(rs.text(0, QStringLiteral("email")));
    if (!IsMailAddress(address))
        return true;
    return QueueFileCopy(voiceDb, fsPath, address, CopyAction::Email);
}

bool EmptyMessageWaitingQueue(Database& voiceDb) {
    return voiceDb.exec(QStringLiteral("Delete from msgwaiting"));
}

// Only the "box*" subfolders of the bin are emptied. Their subfolders are not entered, while
// hidden and system files are included.
int EmptyRecycleBin(const ProgramFolders& folders) {
    int kept = 0;
    const QDir bin(RecycleBinFolder(folders));
    for (const QString& box :
         bin.entryList({QStringLiteral("box*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir folder(bin.filePath(box));
        for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (!folder.remove(file))
                ++kept;
    }
    return kept;
}

} // namespace calvora
