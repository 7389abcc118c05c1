#include "platform/faxengine/FaxEngine.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Timer.h"
#include "platform/faxengine/FaxComposition.h"
#include "platform/faxengine/FaxModem.h"
#include "platform/tapi/Provider.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <QTemporaryFile>

namespace calvora::faxengine {

namespace {

tapi::CallPtr CallOfHandle(uint32_t handle) {
    return handle ? tapi::InstalledProvider().callByHandle(handle) : tapi::CallPtr();
}

// Creates the work file of a received fax in `folder` under the first name "f" + date and time +
// number of which nothing stands there yet, not the fax nor its side files, not a folder, link or
// FIFO: "~" + name + ".part", made new and never through a link. Returns the name, and which file
// it made in `made`, left open as `work`; "" with the reason when no file can be made.
QString NewFaxBase(const QString& folder, QFile& work, FileIdentity* made, QString* error) {
    const QString stamp = Clock::now().toString(QStringLiteral("yyMMddHHmmss"));
    const QDir dir(folder);
    for (int n = 0; n < 100; ++n) {
        const QString base = QStringLiteral("f") + stamp + QString::number(n).rightJustified(2, u'0');
        if (!dir.entryList({base + QStringLiteral(".*"), QStringLiteral("~") + base + QStringLiteral(".*")},
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .isEmpty())
            continue;
        switch (
            CreateNewFile(work, dir.filePath(QStringLiteral("~") + base + QStringLiteral(".part")), error)) {
        case NewName::Made:
            *made = IdentityOfOpen(work.handle()).value_or(FileIdentity());
            return base;
        case NewName::Taken:
            continue;
        case NewName::Failed:
            return QString();
        }
    }
    *error = QStringLiteral("No free name left in ") + folder;
    return QString();
}

// The name by which a library that opens its file by name reaches the file open as `file`: the
// system opens the very file behind the descriptor, wherever its name went and whatever now
// stands at it.
QString ByDescriptor(const QFile& file) {
    return QStringLiteral("/proc/self/fd/") + QString::number(file.handle());
}

} // namespace

FaxEngine::FaxEngine(QObject* parent) : QObject(parent) {
    qRegisterMetaType<FaxEngineStatus>();
}

FaxEngine::~FaxEngine() {
    if (m_modem)
        if (tapi::CallPtr call = CallOfHandle(m_call.modemHandle))
            call->DetachModem(m_modem.get());
    m_modem.reset();
    if (m_sending && !m_workFile.isEmpty())
        QFile::remove(m_workFile);
}

bool FaxEngine::begin(const FaxCallSetup& call, bool sending) {
    if (busy()) {
        emit DebugMessage(QStringLiteral("A fax is already in progress: the second start is ignored"), true);
        return false;
    }
    m_status = FaxEngineStatus();
    m_sending = sending;
    m_call = call;
    return true;
}

void FaxEngine::status(int32_t code, const QString& text) {
    m_status.StatusCode = code;
    m_status.StatusText = text;
    emit Status(m_status);
}

void FaxEngine::finishEarly(int32_t code, const QString& text) {
    emit DebugMessage(text, true);
    m_status.ResultCode = code;
    m_status.ResultText = text;
    const FaxEngineStatus done = m_status;
    QPointer<FaxEngine> self(this);
    // The method has returned before its completion arrives, as for any other outcome.
    QMetaObject::invokeMethod(
        this,
        [self, done] {
            if (self)
                emit self->CompletionStatus(done);
        },
        Qt::QueuedConnection);
}

void FaxEngine::StartSending(const FaxSendRequest& request) {
    if (!begin(request.call, true))
        return;
    m_dialString = request.dialString;
    FaxContent content;
    for (const QString& part : request.pageFiles)
        if (!part.trimmed().isEmpty())
            content.pageFiles.append(ToFsPath(part.trimmed()));
    const QString coverFile = request.coverPageFile.trimmed();
    content.cover = CoverKindOfFile(coverFile);
    if (!coverFile.isEmpty() && !content.cover)
        emit DebugMessage(QStringLiteral("There is no cover page ") + coverFile +
                              QStringLiteral("; the fax goes without one"),
                          true);
    if (!content.cover && content.pageFiles.isEmpty()) {
        finishEarly(FaxResultCancelled, QStringLiteral("No pages to send"));
        return;
    }
    content.coverData = request.cover;
    // An outside line or calling card dialled before the number has no place on the page.
    content.coverData.ToFax = request.dialString.section(u',', -1).trimmed();
    content.headerFormat = request.pageHeaderFormat;
    const CoverPageData& from = request.cover;
    content.header.senderName = from.FromName;
    content.header.senderCompany = from.FromCompany;
    content.header.senderFax = from.FromFax.trimmed().isEmpty() ? request.call.localStationId : from.FromFax;
    content.header.sentAt = Clock::now();
    content.lpi = request.fine ? kFineLpi : kStandardLpi;
    // The pages go beside the faxes of the mailbox, under a name that is no message, so the
    // start-up removes what a crash during sending leaves.
    const QString folder = ToFsPath(m_call.faxFolder);
    if (!folder.isEmpty())
        MakeFolders(folder);
    QTemporaryFile work(
        QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("~sending-XXXXXX.part")));
    work.setAutoRemove(false);
    if (!work.open()) {
        finishEarly(FaxResultImageError, QStringLiteral("Cannot create the page file of the fax"));
        return;
    }
    m_workFile = work.fileName();
    const std::optional<FileIdentity> made = IdentityOfOpen(work.handle());
    work.close();
    QString error;
    const int pages = ComposeFax(content, m_workFile, &error);
    // The pages are sent from the file made for them, whatever is put at its name meanwhile.
    if (pages > 0 && (!OpenRegularFile(m_work, m_workFile, QIODevice::ReadOnly, &error) || !made ||
                      IdentityOfOpen(m_work.handle()) != made)) {
        error = QStringLiteral("The page file of the fax was replaced: ") + m_workFile;
        m_work.close();
        // What stands at its name now is not ours to remove.
        m_workFile.clear();
        finishEarly(FaxResultImageError, error);
        return;
    }
    if (pages == 0) {
        m_workFile.clear();
        finishEarly(FaxResultImageError, error);
        return;
    }
    m_status.PageTotal = int16_t(pages);
    const tapi::CallPtr call = CallOfHandle(m_call.modemHandle);
    const QString dial = m_dialString.trimmed();
    status(FaxStatusDialing, QStringLiteral("Dialing ") + dial);
    emit DebugMessage(QStringLiteral("Dialing ") + dial, true);
    if (!call || dial.isEmpty() || call->ModemDial(dial) != tapi::S_OK) {
        m_work.close();
        QFile::remove(m_workFile);
        m_workFile.clear();
        finishEarly(FaxResultNoConnection, QStringLiteral("Could not dial ") + dial);
        return;
    }
    startModem(true, ByDescriptor(m_work));
}

void FaxEngine::StartReceiving(const FaxCallSetup& call) {
    if (!begin(call, false))
        return;
    const QString folder = ToFsPath(m_call.faxFolder);
    MakeFolders(folder);
    QString error;
    const QString base = NewFaxBase(folder, m_work, &m_workIdentity, &error);
    if (base.isEmpty()) {
        // Not answered at all: a sender must not hear that a fax arrived that is filed nowhere.
        finishEarly(FaxResultImageError, QStringLiteral("The received fax cannot be written: ") + error);
        return;
    }
    m_finalFile = QDir(folder).filePath(base + QStringLiteral(".tif"));
    // Written under a name that is no message until the reception is over.
    m_workFile = QDir(folder).filePath(QStringLiteral("~") + base + QStringLiteral(".part"));
    status(FaxStatusReceiveStarted, QStringLiteral("Receiving"));
    if (!CallOfHandle(m_call.modemHandle)) {
        m_work.close();
        QFile::remove(m_workFile);
        finishEarly(FaxResultNoConnection, QStringLiteral("No call to receive the fax on"));
        return;
    }
    startModem(false, ByDescriptor(m_work));
}

void FaxEngine::startModem(bool sending, const QString& file) {
    FaxSessionSettings settings;
    settings.sending = sending;
    settings.file = file;
    settings.localId = m_call.localStationId.trimmed().toLatin1();
    m_modem = std::make_unique<FaxModem>(settings);
    connect(m_modem.get(), &FaxModem::negotiated, this, &FaxEngine::onNegotiated);
    connect(m_modem.get(), &FaxModem::pageDone, this, &FaxEngine::onPageDone);
    connect(m_modem.get(), &FaxModem::finished, this, &FaxEngine::onFinished);
    const tapi::CallPtr call = CallOfHandle(m_call.modemHandle);
    if (!call || call->AttachModem(m_modem.get()) != tapi::S_OK) {
        // The call carries another transfer already, or is over.
        m_modem.reset();
        m_work.close();
        QFile::remove(m_workFile);
        finishEarly(FaxResultNoConnection, QStringLiteral("The call cannot carry a fax now"));
    }
}

void FaxEngine::onNegotiated(const QString& remoteId) {
    m_status.RemoteStationId = remoteId;
    emit DebugMessage(QStringLiteral("Connected to \"") + remoteId + u'"', true);
    emit RemoteId(m_status);
    m_status.PageCounter = 0;
    if (m_sending)
        status(FaxStatusSendingPage, QStringLiteral("Sending Fax Page.."));
    else
        status(FaxStatusReceivingPage, QStringLiteral("Receiving page"));
}

void FaxEngine::onPageDone(int pages) {
    emit DebugMessage(QStringLiteral("Page ") + QString::number(pages) +
                          (m_sending ? QStringLiteral(" sent") : QStringLiteral(" received")),
                      true);
    if (m_sending) {
        m_status.PageCounter = int16_t(pages - 1);
        status(FaxStatusEndOfPage, QStringLiteral("End of page"));
        if (pages < m_status.PageTotal) {
            m_status.PageCounter = int16_t(pages);
            status(FaxStatusSendingPage, QStringLiteral("Sending Fax Page.."));
        }
    } else {
        m_status.PageCounter = int16_t(pages);
        status(FaxStatusReceivingPage, QStringLiteral("Receiving page"));
    }
}

void FaxEngine::onFinished(FaxOutcome outcome, const QString& text) {
    if (!m_modem)
        return;
    const int pages = m_modem->session().pagesDone();
    if (const tapi::CallPtr call = CallOfHandle(m_call.modemHandle))
        call->DetachModem(m_modem.get());
    // Completes the file being received; the modem itself goes once its signal has returned.
    m_modem->session().close();
    m_modem.release()->deleteLater();
    m_work.close();
    switch (outcome) {
    case FaxOutcome::Sent:
        m_status.ResultCode = FaxResultOk;
        break;
    case FaxOutcome::NoConnection:
        m_status.ResultCode = FaxResultNoConnection;
        break;
    case FaxOutcome::FileError:
        m_status.ResultCode = FaxResultImageError;
        break;
    case FaxOutcome::Cancelled:
        m_status.ResultCode = FaxResultCancelled;
        break;
    case FaxOutcome::Failed:
        m_status.ResultCode = FaxResultTransferFailed;
        break;
    }
    m_status.ResultText = text;
    emit DebugMessage(QStringLiteral("Completed: ") + text, true);
    if (m_sending) {
        QFile::remove(m_workFile);
        m_workFile.clear();
        m_status.PageCounter = int16_t(pages);
    } else {
        m_status.PageCounter = int16_t(pages);
        m_status.PageTotal = int16_t(pages);
        // Pages that arrived are kept even when the call broke off later. They were written into
        // the file made for the fax; it is filed only while its name still stands for it, never
        // what was put at its name meanwhile.
        QString error;
        const bool ownWorkFile = RegularFileAt(m_workFile) == m_workIdentity;
        if (!ownWorkFile)
            error = m_workFile + QStringLiteral(" is no longer the file made for the fax");
        if (pages > 0 && ownWorkFile && RenameToNewName(m_workFile, m_finalFile, &error) == NewName::Made) {
            SyncFolderOf(m_finalFile);
            m_status.ReceivedFileName = m_finalFile;
            emit ReceivedFile(m_status);
        } else {
            // What stands at the name goes, a link without what it leads to.
            QFile::remove(m_workFile);
            if (pages > 0) {
                // Something took the name meanwhile: the fax is not received as far as anyone is told.
                m_status.ResultCode = FaxResultImageError;
                m_status.ResultText = QStringLiteral("The received fax could not be filed as ") +
                                      m_finalFile +
                                      (error.isEmpty() ? QString() : QStringLiteral(": ") + error);
                emit DebugMessage(m_status.ResultText, true);
            }
        }
        m_workFile.clear();
    }
    emit CompletionStatus(m_status);
}

void FaxEngine::Abort() {
    if (m_modem)
        m_modem->abort();
}

} // namespace calvora::faxengine
