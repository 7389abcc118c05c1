#include "network/CopyQueue.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "network/MailFile.h"
#include "network/MailSettings.h"
#include "platform/db/Database.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace calvora {

namespace {

const QString kLog = QStringLiteral("ctimer");

// Copies a whole file, replacing the target through a temporary name, so a crash never leaves
// half a greeting or message behind.
bool CopyReplacing(const QString& from, const QString& to, QString* error) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = from + QStringLiteral(": ") + in.errorString();
        return false;
    }
    QDir().mkpath(QFileInfo(to).absolutePath());
    return WriteFileAtomically(to, in.readAll(), error);
}

} // namespace

CopyQueue::CopyQueue(Database& voiceDb, const ProgramFolders& folders, QObject* parent)
    : QObject(parent), m_voiceDb(voiceDb), m_folders(folders) {
    connect(&CopyTimer, &Timer::timeout, this, &CopyQueue::CopyTimer_Timer);
}

void CopyQueue::report(qint64 fid, const QString& error) {
    if (error.isEmpty())
        return;
    Trace(kLog, error);
    // A row that stays queued is tried every pass: a full disk would otherwise fill the log too.
    if (m_reported.value(fid) == error)
        return;
    m_reported.insert(fid, error);
    LogError(QStringLiteral("main"), 0, error, QStringLiteral("MainForm:CopyTimer_Timer"));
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
        const QString source = ToFsPath(rows.text(i, QStringLiteral("Source")));
        const QString destination = rows.text(i, QStringLiteral("Destination"));
        const QString action = rows.text(i, QStringLiteral("WhatAction"));
        Outcome outcome;
        if (action == QLatin1String("move"))
            outcome = move(source, ToFsPath(destination));
        else if (action == QLatin1String("copy"))
            outcome = copy(source, ToFsPath(destination));
        else if (action == QLatin1String("email"))
            outcome = email(source, destination);
        else
            outcome.error = QStringLiteral("Unknown queue action: ") + action;
        report(fid, outcome.error);
        if (outcome.done) {
            if (m_voiceDb.exec(QStringLiteral("Delete from FilesToCopy where FID=?"), {fid})) {
                m_reported.remove(fid);
            } else {
                report(fid, QStringLiteral("Could not delete queue row: ") + m_voiceDb.lastError());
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
    QString error;
    if (!CopyReplacing(source, destination, &error))
        return {false, QStringLiteral("Could not move file, it stays queued: ") +
                           NamingAFullDisk(destination, error)};
    QFile file(source);
    if (!file.remove())
        return {true, QStringLiteral("Could not delete file: ") + source + QStringLiteral(": ") +
                          file.errorString()};
    return {};
}

CopyQueue::Outcome CopyQueue::copy(const QString& source, const QString& destination) {
    const QFileInfo from(source);
    if (!from.exists())
        return {true, QStringLiteral("Could not copy message, it is gone: ") + source};
    const QString name = from.fileName();
    const QString pattern = name.left(name.size() - 3) + u'*';
    const QString targetFolder = QFileInfo(destination).absolutePath();
    QStringList matches = MessageStore::FolderListing(from.absolutePath()).match(pattern);
    // The new-marker goes last: the target mailbox shows the message as new only once the whole
    // set is there. A file that fails stops the set, so a later pass writes it again from the start.
    std::stable_partition(matches.begin(), matches.end(), [](const QString& match) {
        return !match.endsWith(QLatin1String(".new"), Qt::CaseInsensitive);
    });
    for (const QString& match : std::as_const(matches)) {
        const QString target = targetFolder + u'/' + match;
        QString error;
        if (!CopyReplacing(from.absolutePath() + u'/' + match, target, &error))
            return {false, QStringLiteral("Could not copy message, it stays queued: ") +
                               NamingAFullDisk(target, error)};
    }
    return {};
}

CopyQueue::Outcome CopyQueue::email(const QString& source, const QString& destination) {
    // Only a plain single-line address may reach a mail header or RCPT TO.
    if (!IsMailAddress(destination))
        return {true, QStringLiteral("Not an e-mail address: ") + destination};
    if (!FileExistsB(source))
        return {true, QStringLiteral("Could not mail message, it is gone: ") + source};
    QString error;
    if (!WriteMailFile(m_folders, m_nextMail, destination, source, &error))
        return {false, QStringLiteral("Could not write mail file, the mail stays queued: ") +
                           NamingAFullDisk(MailFilePath(m_folders, m_nextMail), error)};
    ++m_nextMail;
    ++m_mailFiles;
    return {};
}

} // namespace calvora
