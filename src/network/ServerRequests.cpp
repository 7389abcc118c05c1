// The workstation server's fax and message requests.
#include "base/ProgramFolder.h"
#include "fax/FaxJobs.h"
#include "fax/FaxTransmission.h"
#include "network/CopyQueue.h"
#include "network/FaxJobStatement.h"
#include "network/MailSettings.h"
#include "network/WorkstationServer.h"
#include "voicemail/MessageCommands.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/FaxSettings.h"
#include "platform/db/Database.h"
#include "platform/faxengine/FaxPages.h"
#include "voicemail/AviWave.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTemporaryFile>

namespace calvora {

using namespace WorkstationProtocol;
using faxengine::CheckFaxPageLimits;
using faxengine::JoinFaxPages;

namespace {

// The fields of each fax job in the fax log answer, in the order the workstation reads them: every
// value in a row goes out in this order, each preceded by Soh.
const QStringList kFaxLogColumns = {
    "faxid",           "tofax",          "toname",      "tocompany",    "resolution",     "send_type",
    "send_hour",       "send_minutes",   "send_day",    "send_month",   "send_year",      "subject",
    "coverpage",       "comments",       "fromfax",     "fromphone",    "fromname",       "fromcompany",
    "use_callingcard", "attachments",    "total_tries", "last_try",     "current_status", "pages",
    "a_send_hour",     "a_send_minutes", "a_send_day",  "a_send_month", "a_send_year",    "faxmailbox"};

// The month name from MonthName3, then the day, year and time given by the format.
QString DateText(const QDateTime& t) {
    return MonthName3(t.date().month()) + t.toString(QStringLiteral("-dd-yyyy hh:mm:ss"));
}

// Every field has a fixed width and they run from year down to second, so sorting these strings as
// text sorts them by time.
QString SortableDate(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

// The longest identity value a workstation may store, and the longest e-mail address.
constexpr qsizetype kMaxIdentityValue = 100;
constexpr qsizetype kMaxMailAddress = 254;

// Inserts the job for `mailbox` with the attachment list (each path followed by "+", then one
// blank), every value bound.
bool InsertFaxJob(Database& faxDb, const FaxJobValues& job, const QString& mailbox,
                  const QStringList& attachments) {
    // Two attachments "a.tif" and "b.tif" give "a.tif+b.tif+ "; no attachments give a single
    // blank. readFile trims the list, splits it on "+" and skips empty entries.
    QString list;
    for (const QString& path : attachments)
        list += path + u'+';
    list += u' ';
    // An empty schedule field is stored as NULL rather than 0; any other text goes through toInt,
    // which gives 0 for text that is not a number.
    const auto number = [](const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v.toInt()); };
    return FaxJobs(faxDb)
        .insertRow({mailbox.toInt(),
                    job.tofax,
                    job.toname,
                    job.tocompany,
                    job.resolution,
                    job.sendType,
                    number(job.schedule[0]),
                    number(job.schedule[1]),
                    number(job.schedule[2]),
                    number(job.schedule[3]),
                    number(job.schedule[4]),
                    number(job.schedule[5]),
                    number(job.schedule[6]),
                    number(job.schedule[7]),
                    number(job.schedule[8]),
                    number(job.schedule[9]),
                    job.subject,
                    job.coverpage,
                    job.comments,
                    job.fromfax,
                    job.fromphone,
                    job.fromname,
                    job.fromcompany,
                    job.useCallingCard,
                    job.totalTries,
                    0,
                    QStringLiteral("pending"),
                    QStringLiteral("?"),
                    list})
        .has_value();
}

} // namespace

// Accepts only "messages/box<own mailbox>/<name>", in any case; any other path, including another
// mailbox's, gives "". For mailbox 12, "messages/box12/V0001.NEW" gives MailboxFolder +
// "/v0001.new".
QString WorkstationServer::ownMessageFile(const Slot& slot, const QString& relative) const {
    const auto parts = RelativePathParts(relative);
    if (!parts || parts->size() != 3 ||
        parts->at(0).compare(QLatin1String("messages"), Qt::CaseInsensitive) != 0 ||
        parts->at(1).compare(QStringLiteral("box") + slot.mailbox, Qt::CaseInsensitive) != 0)
        return {};
    const QString name = parts->at(2);
    // A message file has a base name and a three-character extension.
    if (name.size() < 5 || name.at(name.size() - 4) != u'.')
        return {};
    // The name is lowercased, so the file is looked up under its lowercase name.
    return MessageStore::MailboxFolder(m_folders, slot.mailbox) + u'/' + name.toLower();
}

void WorkstationServer::storeSettings(Slot& slot, const QByteArray& message) {
    const QString m = slot.mailbox;
    // Each element has its control characters removed before it is checked and stored.
    const auto element = [&](const char* name) {
        return WithoutControlCharacters(
            Element(message, QByteArray("<") + name + '>', QByteArray("</") + name + '>'));
    };
    const QStringList values = {element("FAX_NAME"), element("FAX_COMPANY"), element("FAX_FAX"),
                                element("FAX_PHONE")};
    const QString email = element("FAX_EMAIL");
    // A value longer than any identity is refused whole; so is an address that could not go into
    // a mail header.
    bool ok = email.size() <= kMaxMailAddress && (email.isEmpty() || IsMailAddress(email));
    for (const QString& value : values)
        ok = ok && value.size() <= kMaxIdentityValue;
    // OK only when both the address and the identity were kept; when one of them was not, the
    // other is not changed either. The address goes first, in one statement the database keeps
    // whole or not at all; the identity, kept all or none, follows, and when it is refused the
    // address it would have joined is put back.
    if (ok) {
        FaxSenderIdentity identity;
        identity.name = values.at(0);
        identity.company = values.at(1);
        identity.fax = values.at(2);
        identity.phone = values.at(3);
        const QString update = QStringLiteral("update userinfo set email=? where mailboxnr=?");
        // The old address is read first so it can be put back if the identity is refused.
        const QVariant before =
            m_voiceDb.scalar(QStringLiteral("select email from userinfo where mailboxnr=?"), {m});
        // A failed read means no old value could be restored, so nothing is updated.
        ok = m_voiceDb.lastError().isEmpty() &&
             m_voiceDb.exec(update, {email.isEmpty() ? QVariant() : QVariant(email), m});
        if (ok && !SettingsWrite().all(identity, m).trySave(Refused::Dropped)) {
            ok = false;
            // If the old address cannot be put back, the error is only logged; the answer is still
            // FAILED.
            if (!m_voiceDb.exec(update, {before, m}))
                LogErrorOrStderr(QStringLiteral("main"), 0,
                                 QStringLiteral("The e-mail address of mailbox %1 could not be put back: %2")
                                     .arg(m, m_voiceDb.lastError()),
                                 QStringLiteral("MainForm:TalkSock_DataArrival"));
        }
    }
    send(slot, "<STORE SETTINGS RESPONSE>", ok ? "OK" : "FAILED");
}

void WorkstationServer::writeFax(int k, const QByteArray& message) {
    Slot& slot = m_slots[k];
    const QByteArray bytes = Body(message, 11);
    // The slot's upload count and byte limits are checked before any file is created, so a refused
    // upload leaves nothing behind.
    if (slot.uploads.size() >= MaxUploads || slot.uploadedBytes + bytes.size() > MaxJobBytes) {
        send(slot, "<WRITE FAX RESPONSE>", "FAILED");
        return;
    }
    const QString faxout = m_folders.file(QStringLiteral("faxout"));
    MakeFolders(faxout);
    // The name is held by an empty file at once, so that no other upload takes it meanwhile.
    QString path;
    QString error;
    // Names are "kxt<slot+1>_<n>.tif": slot 0 tries kxt1_1.tif, then kxt1_2.tif while a name is
    // taken. A failure other than a taken name stops the search, and its reason is logged below.
    for (int n = 1; n <= 999999 && path.isEmpty(); ++n) {
        const QString candidate = faxout + QStringLiteral("/kxt%1_%2.tif").arg(k + 1).arg(n);
        // The QFile closes when the loop step ends, leaving an empty file that holds the name.
        QFile reserve;
        const NewName made = CreateNewFile(reserve, candidate, &error);
        if (made == NewName::Made)
            path = candidate;
        else if (made == NewName::Failed)
            break;
    }
    if (path.isEmpty()) {
        LogErrorOrStderr(QStringLiteral("main"), 0,
                         QStringLiteral("A workstation's fax cannot be stored: ") + error,
                         QStringLiteral("MainForm:TalkSock_DataArrival"));
        send(slot, "<WRITE FAX RESPONSE>", "FAILED");
        return;
    }
    // The pages are checked and rewritten as fax pages on a worker thread; the answer, and the
    // slot's next request, wait for it while the lines and other workstations go on.
    slot.busy = true;
    // The connection number lets uploadDone tell whether the slot still belongs to the same
    // workstation when the work finishes.
    const quint64 connection = slot.connection;
    const QString temp = m_folders.temp();
    // The lambda takes its own copy of the rewrite function, so a later setPageRewrite does not
    // affect an upload already running.
    m_workers.start([this, rewrite = m_pageRewrite, k, connection, bytes, path, temp] {
        QString error;
        MakeFolders(temp);
        {
            // Removed before the answer goes out: nothing of the upload outlives its answer.
            QTemporaryFile received(temp + QStringLiteral("/upload-XXXXXX.tif"));
            // The data is flushed before the rewrite opens the file by its name.
            if (!received.open() || received.write(bytes) != bytes.size() || !received.flush())
                error = QStringLiteral("The upload cannot be stored");
            else if (!rewrite(received.fileName(), path, &error) && error.isEmpty())
                error = QStringLiteral("The upload is no fax");
        }
        // The result is queued to this object's thread, so only that thread changes the slots.
        QMetaObject::invokeMethod(
            this,
            [this, k, connection, path, size = bytes.size(), error] {
                uploadDone(k, connection, path, size, error);
            },
            Qt::QueuedConnection);
    });
}

// The file is joined into the reserved fax file only after the page-count and row limits pass;
// otherwise error says why.
bool WorkstationServer::RewriteUpload(const QString& received, const QString& reserved, QString* error) {
    return CheckFaxPageLimits(received, MaxUploadPages, MaxPageRows, error) &&
           JoinFaxPages({received}, reserved, error);
}

// Takes effect for the next upload, since each worker job keeps the copy it started with.
void WorkstationServer::setPageRewrite(PageRewrite rewrite) {
    m_pageRewrite = std::move(rewrite);
}

void WorkstationServer::uploadDone(int k, quint64 connection, const QString& path, qint64 bytes,
                                   const QString& error) {
    Slot& slot = m_slots[k];
    // The workstation went meanwhile: it cannot send the job that would name the file.
    if (slot.connection != connection || !slot.socket ||
        slot.socket->state() != QAbstractSocket::ConnectedState) {
        QFile::remove(path);
        return;
    }
    // The slot stays busy until this point, so requests that arrive during the work wait.
    slot.busy = false;
    if (!error.isEmpty()) {
        QFile::remove(path);
        send(slot, "<WRITE FAX RESPONSE>", "FAILED");
    } else {
        // The path stays with the slot until a SEND FAX request names it in a job, or until it is
        // dropped.
        slot.uploads.append(path);
        slot.uploadedBytes += bytes;
        send(slot, "<WRITE FAX RESPONSE>", "OK");
    }
    // Handles any requests that waited while the slot was busy.
    drain(k);
}

void WorkstationServer::sendFax(Slot& slot, const QByteArray& message) {
    const std::optional<FaxJobValues> job = FaxJobValues::parse(FromCp1252(Body(message, 10)));
    QStringList stored;
    for (const QString& path : slot.uploads)
        stored.append(ToStoredPath(path));
    // A job with neither a cover page nor a page would send nothing.
    if (!job || (CoverPageFile(job->coverpage).isEmpty() && stored.isEmpty()) ||
        !InsertFaxJob(m_faxDb, *job, slot.mailbox, stored)) {
        // A refused job leaves nothing behind, its uploads neither.
        dropUploads(slot);
        send(slot, "<SEND FAX RESPONSE>", "FAILED");
        return;
    }
    // The files now belong to the inserted job, and the limits start again at zero for the next
    // job.
    slot.uploads.clear();
    slot.uploadedBytes = 0;
    send(slot, "<SEND FAX RESPONSE>", "OK");
}

void WorkstationServer::faxLog(Slot& slot, const QByteArray& message) {
    const QString text = FromCp1252(Body(message, 9));
    // The request is "<mailbox>,<selector>". For mailbox 12, "12,*" lists all of its jobs by
    // faxid, "12,345" lists job 345 only if it belongs to mailbox 12, and anything else gets
    // "EOF".
    const qsizetype comma = text.indexOf(u',');
    Recordset rows;
    // Only the jobs of the logged-in mailbox are listed, whatever mailbox the request names.
    if (LeadingNumber(text) == slot.mailbox && comma >= 0) {
        const QString selector = text.mid(comma + 1);
        if (selector.startsWith(u'*'))
            rows = m_faxDb.query(QStringLiteral("Select * from faxes where faxmailbox=? order by faxid"),
                                 {slot.mailbox.toLongLong()});
        else
            rows = m_faxDb.query(QStringLiteral("Select * from faxes where faxid=? and faxmailbox=?"),
                                 {LeadingNumber(selector).toLongLong(), slot.mailbox.toLongLong()});
    }
    QByteArray body;
    // Every value is preceded by Soh, in the order of kFaxLogColumns.
    for (int i = 0; i < rows.count(); ++i)
        for (const QString& column : kFaxLogColumns)
            body += Soh + ToCp1252(rows.text(i, column));
    send(slot, "<FAX LOG RESPONSE>", body.isEmpty() ? QByteArray("EOF") : body);
}

void WorkstationServer::readFile(Slot& slot, const QByteArray& message) {
    const QString relative = FromCp1252(Body(message, 11));
    QString path = ownMessageFile(slot, relative);
    if (path.isEmpty()) {
        // Besides its messages, a workstation may fetch the attachments of its own fax jobs.
        const auto parts = RelativePathParts(relative);
        // Only "faxout/<name>" is accepted, and only when that file appears in the attachment list
        // of one of the mailbox's own jobs.
        if (parts && parts->size() == 2 &&
            parts->at(0).compare(QLatin1String("faxout"), Qt::CaseInsensitive) == 0) {
            const QString candidate = m_folders.file(QStringLiteral("faxout")) + u'/' + parts->at(1);
            const Recordset jobs =
                m_faxDb.query(QStringLiteral("Select attachments from faxes where faxmailbox=?"),
                              {slot.mailbox.toLongLong()});
            for (int i = 0; i < jobs.count() && path.isEmpty(); ++i)
                for (const QString& entry : Trim(jobs.text(i, QStringLiteral("attachments"))).split(u'+'))
                    if (!entry.isEmpty() && QFileInfo(ToFsPath(Trim(entry))) == QFileInfo(candidate))
                        path = candidate;
        }
    }
    QFile file;
    // A missing, non-regular or oversized file gets the same "FILE NOT FOUND" answer.
    if (path.isEmpty() || !OpenRegularFile(file, path, QIODevice::ReadOnly) || file.size() > MaxMessage) {
        send(slot, "<READ FILE RESPONSE>", "FILE NOT FOUND");
        return;
    }
    send(slot, "<READ FILE RESPONSE>", file.readAll());
}

void WorkstationServer::mailboxList(Slot& slot) {
    const Recordset rows =
        m_voiceDb.query(QStringLiteral("Select * from userinfo where not (mailboxnr=?)"), {slot.mailbox});
    QByteArray body;
    for (int i = 0; i < rows.count(); ++i)
        for (const char* field : {"mailboxnr", "firstname", "lastname"})
            body += ToCp1252(rows.text(i, QString::fromLatin1(field))) + Soh;
    send(slot, "<MAILBOXLIST RESPONSE>", body);
}

void WorkstationServer::forward(Slot& slot, const QByteArray& message) {
    const QByteArray body = Body(message, 9);
    const qsizetype first = body.indexOf(Soh);
    // The body is the message path, then Soh and the target mailboxes; with no Soh, the whole body
    // is the path and there are no targets.
    const QString file = ownMessageFile(slot, FromCp1252(first < 0 ? body : body.left(first)));
    QStringList targets;
    if (first >= 0)
        for (const QByteArray& target : FollowedFields(body.mid(first + 1)))
            targets.append(FromCp1252(target));
    // Duplicates are removed so each mailbox gets one copy.
    targets.removeDuplicates();
    bool valid = !file.isEmpty() && FileExistsB(file);
    // Only to mailboxes that exist: a made-up number would get a folder and a copy of its own.
    for (const QString& target : targets)
        valid = valid && MessageStore::IsMailboxNumber(target) &&
                m_voiceDb.scalar(QStringLiteral("Select count(*) from userinfo where mailboxnr=?"), {target})
                        .toInt() > 0;
    if (!valid || !ForwardMessage(m_voiceDb, m_folders, file, targets)) {
        send(slot, "<FORWARD RESPONSE>", "FAILED");
        return;
    }
    send(slot, "<FORWARD RESPONSE>", "OK");
}

void WorkstationServer::deleteMessage(Slot& slot, const QByteArray& message) {
    QByteArray body = Body(message, 8);
    // Anything from "[" on is not part of the path.
    const qsizetype bracket = body.indexOf('[');
    if (bracket >= 0)
        body.truncate(bracket);
    const QString file = ownMessageFile(slot, FromCp1252(body));
    QByteArray result = "OK";
    if (file.isEmpty()) {
        result = "FAILED";
    } else if (m_voiceDb
                   .scalar(QStringLiteral("Select count(*) from filestocopy where lower(source)=lower(?)"),
                           {ToStoredPath(file)})
                   .toInt() > 0) {
        result = "File in use by another user.\r\nTry again later.";
    } else {
        // The whole set of the message, by its exact base name; OK only when there was a message
        // and nothing of it is left.
        const QFileInfo info(file);
        // "v0001.new" gives base "v0001", so v0001.new and every other file named v0001 with a
        // three-character suffix is removed.
        const QString base = info.fileName().left(info.fileName().size() - 4);
        QDir folder(info.absolutePath());
        bool found = false;
        bool removed = true;
        for (const QString& name : folder.entryList(QDir::Files))
            if (QFileInfo(name).completeBaseName().compare(base, Qt::CaseInsensitive) == 0 &&
                QFileInfo(name).suffix().size() == 3) {
                found = true;
                // Removal goes on after a failure, so every file of the set is still tried.
                removed = folder.remove(name) && removed;
            }
        if (!found || !removed)
            result = "FAILED";
    }
    send(slot, "<DELETE RESPONSE>", result);
    // Runs whether the delete succeeded or not.
    UpdateWorkStation(slot.mailbox);
}

void WorkstationServer::messageLog(Slot& slot, const QByteArray& message) {
    QByteArray request = Body(message, 12);
    const qsizetype bracket = request.indexOf('[');
    if (bracket >= 0)
        request.truncate(bracket);
    QByteArray body;
    const QString m = slot.mailbox;
    const Recordset rows = m_voiceDb.query(QStringLiteral("Select * from userinfo where mailboxnr=?"), {m});
    // The request must name the logged-in mailbox, and that mailbox must exist in userinfo;
    // otherwise the answer is empty.
    if (LeadingNumber(FromCp1252(request)) == m && !rows.isEmpty()) {
        const QString folder = MessageStore::MailboxFolder(m_folders, m);
        // Creating the folder lets a new mailbox list as empty.
        MakeFolders(folder);
        // The owner is the first letter of the first name, then the last name when it is not NULL,
        // then trimmed.
        QString owner = rows.text(0, QStringLiteral("firstname")).left(1);
        if (!rows.value(0, QStringLiteral("lastname")).isNull())
            owner += u' ' + rows.text(0, QStringLiteral("lastname"));
        owner = Trim(owner);
        // Messages are regular files: a link is listed as none, wherever it leads.
        QStringList names = QDir(folder).entryList({QStringLiteral("v*.*"), QStringLiteral("f*.*")},
                                                   QDir::Files | QDir::NoSymLinks);
        // Sorted case-insensitively, so the "M n" numbers follow the lowercase order of the names.
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        int counter = 0;
        for (const QString& name : names) {
            const QString lower = name.toLower();
            // Only ".new" and ".old" files are listed; each stands for one message.
            if (!lower.endsWith(QLatin1String(".new")) && !lower.endsWith(QLatin1String(".old")))
                continue;
            const bool fax = MessageStore::IsFax(lower);
            // The base keeps its dot: "f0002.new" gives "f0002.", so base + "vif" is "f0002.vif".
            const QString base = lower.left(lower.size() - 3);
            const QString content = MessageStore::ContentFile(folder + u'/' + lower);
            if (!MessageStore::ContentInPlace(content))
                continue;
            const QDateTime changed = QFileInfo(content).lastModified();
            QString amount = QStringLiteral("?");
            if (fax) {
                QFile info;
                if (OpenRegularFile(info, folder + u'/' + base + QStringLiteral("vif"),
                                    QIODevice::ReadOnly)) {
                    const QStringList lines = FromCp1252(info.readAll()).split(u'\n');
                    // The number on the third line of the vif file, padded to two digits: 3 gives
                    // "03".
                    if (lines.size() >= 3)
                        amount = ZeroPad(QString::number(ValInt(lines.at(2))), 2);
                }
            } else {
                // A voice message's length in seconds, padded the same way.
                amount = ZeroPad(QString::number(WaveSeconds(content)), 2);
            }
            const QStringList fields = {
                QStringLiteral("M ") + QString::number(counter++),
                m,
                fax ? QStringLiteral("fax") : QStringLiteral("phone"),
                owner,
                DateText(changed),
                SortableDate(changed),
                amount,
                lower.endsWith(QLatin1String("new")) ? QStringLiteral("New") : QStringLiteral("Old"),
                QStringLiteral("messages\\box") + m + u'\\' + QFileInfo(content).fileName(),
            };
            for (const QString& field : fields)
                body += Soh + ToCp1252(field);
        }
    }
    send(slot, "<MESSAGELOG RESPONSE>", body);
}

} // namespace calvora
