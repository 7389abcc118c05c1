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

void CopyQueue::trace(const QString& text, const QString& error) {
    if (!TracingOn())
        return;
    DebugLog(kLog, text);
    DebugLog(kLog, error);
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
        bool remove = true;
        if (action == QLatin1String("move"))
            remove = move(source, ToFsPath(destination));
        else if (action == QLatin1String("copy"))
            copy(source, ToFsPath(destination));
        else if (action == QLatin1String("email"))
            remove = email(source, destination);
        else
            trace(QStringLiteral("Unknown queue action"), action);
        if (remove) {
            if (!m_voiceDb.exec(QStringLiteral("Delete from FilesToCopy where FID=?"), {fid})) {
                trace(QStringLiteral("Could not delete queue row"), m_voiceDb.lastError());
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

bool CopyQueue::move(const QString& source, const QString& destination) {
    QString error;
    if (!CopyReplacing(source, destination, &error)) {
        trace(QStringLiteral("Could not copy file"), error);
        return false;
    }
    QFile file(source);
    if (!file.remove())
        trace(QStringLiteral("Could not delete file"), source + QStringLiteral(": ") + file.errorString());
    return true;
}

void CopyQueue::copy(const QString& source, const QString& destination) {
    const QFileInfo from(source);
    const QString name = from.fileName();
    const QString pattern = name.left(name.size() - 3) + u'*';
    const QString targetFolder = QFileInfo(destination).absolutePath();
    const MessageStore::FolderListing listing(from.absolutePath());
    for (const QString& match : listing.match(pattern)) {
        QString error;
        if (!CopyReplacing(from.absolutePath() + u'/' + match, targetFolder + u'/' + match, &error))
            trace(QStringLiteral("Could not copy file"), error);
    }
}

bool CopyQueue::email(const QString& source, const QString& destination) {
    // Only a plain single-line address may reach a mail header or RCPT TO.
    if (!IsMailAddress(destination)) {
        trace(QStringLiteral("Not an e-mail address"), destination);
        return true;
    }
    if (!FileExistsB(source))
        return true;
    QString error;
    if (!WriteMailFile(m_folders, m_nextMail, destination, source, &error)) {
        // The row stays for a later pass (a full disk, say), so the mail is not lost.
        trace(QStringLiteral("Could not write mail file"), error);
        return false;
    }
    ++m_nextMail;
    ++m_mailFiles;
    return true;
}

} // namespace calvora
