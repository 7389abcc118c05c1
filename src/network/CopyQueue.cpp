#include "network/CopyQueue.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "network/MailFile.h"
#include "network/MailSettings.h"
#include "platform/db/Database.h"
#include "voicemail/MessageNames.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace calvora {

namespace {

const QString kLog = QStringLiteral("ctimer");

// Reads a whole file for a copy, never through a link; false with the reason naming the file.
bool ReadWhole(const QString& path, QByteArray* content, QString* error) {
    QFile in;
    if (!OpenRegularFile(in, path, QIODevice::ReadOnly, error))
        return false;
    *content = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        *error = path + QStringLiteral(": ") + in.errorString();
        return false;
    }
    return true;
}

// A failure that room on the disk of `path` mends waits for it; any other is given up, as no
// later pass would fare better.
struct Failure {
    const char* waits;
    const char* givenUp;
};
constexpr Failure kMoveFailed{"Could not move file, it stays queued: ",
                              "Could not move file, it is given up: "};
constexpr Failure kCopyFailed{"Could not copy message, it stays queued: ",
                              "Could not copy message, it is given up: "};
constexpr Failure kMailFailed{"Could not write mail file, the mail stays queued: ",
                              "Could not write mail file, the mail is given up: "};

QString FailureText(const char* lead, const QString& path, const QString& error) {
    const QString reason = error.contains(path) ? error : path + QStringLiteral(": ") + error;
    return QString::fromLatin1(lead) + NamingAFullDisk(path, reason);
}

// A write of `path` that failed: it waits while the disk is full, else it is given up.
CopyQueue::Outcome Failed(const Failure& failure, const QString& path, const QString& error) {
    const bool waits = DiskIsFull(path);
    const char* lead = waits ? failure.waits : failure.givenUp;
    // While it waits for room the failure is the same whatever room the disk has left.
    return {!waits,
            FailureText(lead, path, error),
            {},
            waits ? QString::fromLatin1(lead) + DiskFullText(path).section(u'(', 0, 0) : QString()};
}

// A copy puts this marker beside the files it writes and removes it once all of them are in place.
QString CopyMarker(const QString& folder, const QString& base) {
    return folder + QStringLiteral("/~") + base + QStringLiteral(".copy");
}

// Removes what copies interrupted by a kill left in `folder`: each marker with the files of its
// name. The name was free when its marker was made, so all of them are the copy's; the copy's
// row is still queued and makes it anew.
void RemoveInterruptedCopies(const QString& folder) {
    QDir dir(folder);
    const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::System;
    for (const QString& marker : dir.entryList({QStringLiteral("~*.copy")}, files)) {
        const QString base = marker.mid(1).chopped(5);
        // The set, and the hidden work files of its writes.
        for (const QString& file :
             dir.entryList({base + QStringLiteral(".*"), u'.' + base + QStringLiteral(".*")}, files))
            dir.remove(file);
        dir.remove(marker);
        SyncFolderOf(dir.filePath(marker));
        Trace(kLog, QStringLiteral("Removed what an interrupted copy left: ") + dir.filePath(base));
    }
}

} // namespace

CopyQueue::CopyQueue(Database& voiceDb, const ProgramFolders& folders, QObject* parent)
    : QObject(parent), m_voiceDb(voiceDb), m_folders(folders) {
    connect(&CopyTimer, &Timer::timeout, this, &CopyQueue::CopyTimer_Timer);
}

void CopyQueue::report(qint64 fid, const Outcome& outcome) {
    if (outcome.error.isEmpty())
        return;
    Trace(kLog, outcome.error);
    // A row that stays queued is tried every pass: a full disk would otherwise fill the log too.
    m_told.tell(fid, QStringLiteral("main"), 0, outcome.error, QStringLiteral("MainForm:CopyTimer_Timer"),
                outcome.cause);
}

bool CopyQueue::waitsForItsCopy(qint64 fid, const QString& storedSource) {
    return m_voiceDb
               .scalar(QStringLiteral("Select count(*) from FilesToCopy where FID<? and WhatAction=? and "
                                      "lower(Destination)=lower(?)"),
                       {fid, CopyActionWord(CopyAction::Copy), storedSource})
               .toInt() > 0;
}

bool CopyQueue::settle(qint64 fid, std::optional<CopyAction> action, const QString& storedDestination,
                       const QString& made) {
    if (!m_voiceDb.transaction())
        return false;
    bool ok = true;
    if (action == CopyAction::Copy) {
        // The copy's own e-mail is the first after it that names the copy's destination.
        const QVariant mail = m_voiceDb.scalar(
            QStringLiteral("Select min(FID) from FilesToCopy where FID>? and WhatAction=? and "
                           "lower(Source)=lower(?)"),
            {fid, CopyActionWord(CopyAction::Email), storedDestination});
        if (!mail.isNull())
            ok = made.isEmpty()
                     ? m_voiceDb.exec(QStringLiteral("Delete from FilesToCopy where FID=?"), {mail})
                     : m_voiceDb.exec(QStringLiteral("Update FilesToCopy set Source=? where FID=?"),
                                      {ToStoredPath(made), mail});
    }
    ok = ok && m_voiceDb.exec(QStringLiteral("Delete from FilesToCopy where FID=?"), {fid}) &&
         m_voiceDb.commit();
    if (!ok)
        m_voiceDb.rollback();
    return ok;
}

void CopyQueue::CopyTimer_Timer() {
    CopyTimer.setEnabled(false);
    // Mail files of earlier passes may still wait for the server: new ones are numbered after them,
    // and a number is not used twice while the program runs.
    const QList<int> waiting = QueuedMailFiles(m_folders);
    if (!waiting.isEmpty())
        m_nextMail = std::max(m_nextMail, waiting.last() + 1);
    m_mailFiles = 0;
    // A move that failed stays queued for a later pass, but is not tried again in this one.
    QSet<qint64> keep;
    for (;;) {
        const Recordset rows = m_voiceDb.query(QStringLiteral("Select * from FilesToCopy order by FID"));
        int i = 0;
        while (i < rows.count() && keep.contains(rows.value(i, QStringLiteral("FID")).toLongLong()))
            ++i;
        if (i >= rows.count())
            break;
        const qint64 fid = rows.value(i, QStringLiteral("FID")).toLongLong();
        const QString storedSource = rows.text(i, QStringLiteral("Source"));
        const QString source = ToFsPath(storedSource);
        const QString destination = rows.text(i, QStringLiteral("Destination"));
        const QString word = rows.text(i, QStringLiteral("WhatAction"));
        const std::optional<CopyAction> action = CopyActionOfWord(word);
        Outcome outcome;
        if (action == CopyAction::Move)
            outcome = move(source, ToFsPath(destination));
        else if (action == CopyAction::Copy)
            outcome = copy(source, ToFsPath(destination));
        else if (action == CopyAction::Email)
            outcome =
                waitsForItsCopy(fid, storedSource) ? Outcome{false, {}, {}, {}} : email(source, destination);
        else
            outcome.error = QStringLiteral("Unknown queue action: ") + word;
        report(fid, outcome);
        if (outcome.done) {
            if (settle(fid, action, destination, outcome.made)) {
                m_told.forget(fid);
            } else {
                report(fid, Outcome::givenUp(QStringLiteral("Could not delete queue row: ") +
                                             m_voiceDb.lastError()));
                keep.insert(fid);
            }
        } else {
            keep.insert(fid);
        }
        Clock::processQueued();
    }
    if (m_mailFiles == 0 && waiting.isEmpty()) {
        CopyTimer.setEnabled(true);
        return;
    }
    MailSettingsMissing =
        !MailForwardingSettings::complete() || !IsMailAddress(MailForwardingSettings::read().emailAddress);
    if (MailSettingsMissing) {
        CopyTimer.setEnabled(true);
        return;
    }
    emit handOver();
}

CopyQueue::Outcome CopyQueue::move(const QString& source, const QString& destination) {
    QByteArray content;
    QString error;
    if (!ReadWhole(source, &content, &error))
        return Outcome::givenUp(FailureText(kMoveFailed.givenUp, source, error));
    // Replaces the target through a temporary name, so a crash never leaves half a greeting.
    MakeFolders(QFileInfo(destination).absolutePath());
    if (!WriteFileAtomically(destination, content, &error))
        return Failed(kMoveFailed, destination, error);
    QFile file(source);
    if (!file.remove())
        return Outcome::givenUp(QStringLiteral("Could not delete file: ") + source + QStringLiteral(": ") +
                                file.errorString());
    return {};
}

CopyQueue::Outcome CopyQueue::copy(const QString& source, const QString& destination) {
    const QFileInfo from(source);
    // Only a message whose content is a regular file is copied: the rest of a set is nothing
    // without it.
    if (!MessageStore::ContentInPlace(source))
        return Outcome::givenUp(QStringLiteral("Could not copy message, it is gone: ") + source);
    // The set is the files of the source's name up to its last three characters ("v11."); the
    // copy takes a name of the target's that nothing carries, so no message there is replaced.
    const QString name = from.fileName();
    const QString stem = name.left(name.size() - 3);
    const QString base = stem.endsWith(u'.') ? stem.chopped(1) : stem;
    QStringList matches = MessageStore::FolderListing(from.absolutePath()).match(stem + u'*');
    // The content goes first and the new-marker last: the caller information is never in the
    // target without the message, and the target mailbox shows it as new only once the whole set
    // is there.
    const auto rank = [&name](const QString& match) {
        return match.compare(name, Qt::CaseInsensitive) == 0                ? 0
               : match.endsWith(QLatin1String(".new"), Qt::CaseInsensitive) ? 2
                                                                            : 1;
    };
    std::stable_sort(matches.begin(), matches.end(),
                     [&rank](const QString& a, const QString& b) { return rank(a) < rank(b); });
    const QString targetFolder = QFileInfo(destination).absolutePath();
    MakeFolders(targetFolder);
    RemoveInterruptedCopies(targetFolder);
    const QString copyBase = TakenNames(targetFolder).freeCopyName(base);
    if (copyBase.isEmpty())
        return Outcome::givenUp(
            FailureText(kCopyFailed.givenUp, targetFolder, QStringLiteral("no free name left")));
    const auto targetOf = [&](const QString& file) {
        return targetFolder + u'/' + copyBase + file.mid(base.size()).toLower();
    };
    // The marker holds the name while the set is incomplete, through a kill too.
    const QString marker = CopyMarker(targetFolder, copyBase);
    QString error;
    QFile markerFile;
    if (CreateNewFile(markerFile, marker, &error) != NewName::Made)
        return Failed(kCopyFailed, marker, error.isEmpty() ? QStringLiteral("the name is taken") : error);
    markerFile.close();
    SyncFolderOf(marker);
    QStringList written;
    for (const QString& match : std::as_const(matches)) {
        const QString target = targetOf(match);
        QByteArray content;
        const bool read = ReadWhole(from.absolutePath() + u'/' + match, &content, &error);
        if (read && WriteNewFileAtomically(target, content, &error)) {
            written << target;
            continue;
        }
        // Nothing of half a message stays: a later pass copies the whole set again.
        for (const QString& file : std::as_const(written))
            QFile::remove(file);
        QFile::remove(marker);
        SyncFolderOf(target);
        return read ? Failed(kCopyFailed, target, error)
                    : Outcome::givenUp(FailureText(kCopyFailed.givenUp, source, error));
    }
    QFile::remove(marker);
    SyncFolderOf(marker);
    return {true, {}, targetOf(name), {}};
}

CopyQueue::Outcome CopyQueue::email(const QString& source, const QString& destination) {
    // Only a plain single-line address may reach a mail header or RCPT TO.
    if (!IsMailAddress(destination))
        return Outcome::givenUp(QStringLiteral("Not an e-mail address: ") + destination);
    if (!FileExistsB(source)) {
        const QString unreadable = UnreadableText(source);
        return Outcome::givenUp(
            QStringLiteral("Could not mail message: ") +
            (unreadable.isEmpty() ? QStringLiteral("it is gone: ") + source : unreadable));
    }
    QString error;
    if (!WriteMailFile(m_folders, &m_nextMail, destination, source, &error))
        return Failed(kMailFailed, MailFilePath(m_folders, m_nextMail), error);
    ++m_nextMail;
    ++m_mailFiles;
    return {};
}

} // namespace calvora
