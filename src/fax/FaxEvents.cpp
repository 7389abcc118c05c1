/*
 * Turns the fax engine's events into what the user sees and what is kept. FaxSendEvents and
 * FaxReceiveEvents trace debug messages and show the remote ID and progress on the shared
 * LineView, and on the dialer whenever the FaxDialer callable yields one. Their completion
 * handlers end the running display and emit completed. A finished send is recorded as an attempt
 * of the current job. A received fax whose file name was reported before completion is filed
 * beside that file with side files, may be printed, and is queued to a mailbox.
 */
#include "fax/FaxEvents.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/FaxSettings.h"
#include "fax/FaxJobs.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/MessageStore.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace calvora {

using namespace faxengine;

namespace {

const QString kMain = QStringLiteral("main");

// The result text of a completion code.
QString ResultText(const FaxEngineStatus& s) {
    // The codes listed have fixed texts; any other code shows the engine's own text.
    switch (s.ResultCode) {
    case FaxResultOk:
        return QStringLiteral("Send Ok");
    case 1:
        return QStringLiteral("Command was not acknowledged with OK");
    case FaxResultNoConnection:
        return QStringLiteral("Could not connect to remote fax machine");
    case FaxResultImageError:
        return QStringLiteral("Could not Load Import Library for image");
    default:
        return s.ResultText;
    }
}

// A code as the traces write it: a blank before a number that is not negative.
QString Code(qint32 code) {
    return Str(qint64(code));
}

void TraceText(const QString& log, const QString& text, bool lineEnd) {
    // Nothing is written while tracing is off; lineEnd adds CRLF.
    if (TracingOn())
        DebugLog(log, lineEnd ? text + QStringLiteral("\r\n") : text);
}

// Lines ended by carriage return and line feed, in the code page of the system's text files.
QByteArray Lines(const QStringList& lines) {
    QByteArray out;
    // Each line ends with CRLF, the last one too.
    for (const QString& line : lines)
        out += ToCp1252(line) + "\r\n";
    return out;
}

} // namespace

void ShowFaxRunning(LineView& view) {
    view.showFaxRunning();
}

void ShowFaxFinished(LineView& view) {
    view.showFaxFinished();
}

// ---- Sending ----

FaxSendEvents::FaxSendEvents(LineView& view, Database* faxDb, std::function<qint64()> currentJob,
                             FaxDialer dialer, QObject* parent)
    : QObject(parent), m_view(view), m_faxDb(faxDb), m_currentJob(std::move(currentJob)),
      m_dialer(std::move(dialer)) {}

// Sending traces go to log "sendfax"; receiving ones go to "receivefax".
void FaxSendEvents::SenditMan_DebugMessage(const QString& text, bool lineEnd) {
    TraceText(QStringLiteral("sendfax"), text, lineEnd);
}

void FaxSendEvents::SenditMan_RemoteId(const FaxEngineStatus& status) {
    if (status.RemoteStationId.isEmpty())
        return;
    // An empty ID is ignored, so one shown earlier stays. The view gets the ID trimmed, the dialer
    // gets it as received.
    m_view.callerIdText = QStringLiteral("Remote ID: ") + Trim(status.RemoteStationId);
    m_view.notify();
    if (DialerLink* dialer = m_dialer())
        dialer->showRemoteId(status.RemoteStationId);
}

void FaxSendEvents::SenditMan_Status(const FaxEngineStatus& status, const QString& dialString) {
    Trace(kMain, QStringLiteral("sendfaxman status : ") + QString::number(status.StatusCode) + u' ' +
                     status.StatusText);
    // The shown page is the counter plus one: counter 0 with total 3 reads "1 of 3".
    const QString page = QString::number(status.PageCounter + 1);
    const QString total = QString::number(status.PageTotal);
    const QString lower = status.StatusText.toLower();
    // Only the dialing status code starts the running display. The other statuses are matched on
    // the start of their text in lower case.
    if (status.StatusCode == FaxStatusDialing) {
        m_view.showStatus(QStringLiteral("Status: Dialing ") + dialString, StatusKind::Other);
        ShowFaxRunning(m_view);
        if (DialerLink* dialer = m_dialer())
            dialer->showFaxRunning(QStringLiteral("sendfax"), m_dialer.cancel);
    } else if (lower.startsWith(QLatin1String("sending fax page.."))) {
        m_view.showStatus(QStringLiteral("Status: Sending Fax Page ") + page + QStringLiteral(" of ") + total,
                          StatusKind::FaxUnderWay);
    } else if (lower.startsWith(QLatin1String("sending page,"))) {
        // The status text from its first comma on is kept, so "Sending page, x" at counter 1 of 3
        // shows "Status: Sending Page 2 of 3, x".
        m_view.showStatus(QStringLiteral("Status: Sending Page ") + page + QStringLiteral(" of ") + total +
                              status.StatusText.mid(status.StatusText.indexOf(u',')),
                          StatusKind::Other);
    } else if (lower.startsWith(QLatin1String("end of page"))) {
        m_view.showStatus(QStringLiteral("Status: End Of Page ") + page + QStringLiteral(" of ") + total,
                          StatusKind::Other);
    } else if (lower.startsWith(QLatin1String("waiting to connect"))) {
        m_view.showStatus(QStringLiteral("Status: Dialing ") + dialString, StatusKind::Other);
    } else {
        m_view.showStatus(QStringLiteral("Status: ") + status.StatusText, StatusKind::Other);
    }
    m_view.notify();
    // The 8 characters cut off are the "Status: " that every branch puts in front.
    if (DialerLink* dialer = m_dialer())
        dialer->setDialStatus(m_view.statusText.mid(8));
}

void FaxSendEvents::SenditMan_CompletionStatus(const FaxEngineStatus& status) {
    ShowFaxFinished(m_view);
    if (DialerLink* dialer = m_dialer())
        dialer->showFaxFinished();
    const QString result = ResultText(status);
    Trace(QStringLiteral("sendfax"),
          QStringLiteral("faxitman error: ") + Code(status.ResultCode) + u' ' + status.ResultText);
    // m_currentJob is asked for the job id at completion time.
    const qint64 id = m_currentJob();
    // Success records Sent, a cancel records Final, and every other result records Failed.
    const FaxJobs::Attempt attempt = status.ResultCode == FaxResultOk          ? FaxJobs::Attempt::Sent
                                     : status.ResultCode == FaxResultCancelled ? FaxJobs::Attempt::Final
                                                                               : FaxJobs::Attempt::Failed;
    if (m_faxDb) {
        FaxJobs jobs(*m_faxDb);
        // A failed record is traced only while the job can still be found, so a job removed during
        // the send is passed over.
        if (!jobs.recordAttempt(id, attempt, result, status.PageTotal, Clock::now()) && jobs.job(id))
            TraceError(kMain, 3000, jobs.lastError(),
                       QStringLiteral("ScriptForm:senditman:CompletionStatus") + Code(status.ResultCode) +
                           u' ' + status.ResultText);
    }
    m_view.showStatus(QStringLiteral("Status: ") + result, StatusKind::Other);
    m_view.notify();
    // completed is emitted after the view shows the result, whether or not anything was recorded.
    emit completed();
}

// ---- Receiving ----

FaxReceiveEvents::FaxReceiveEvents(LineView& view, const CallData& run, Database& voiceDb, FaxPrinter printer,
                                   FaxDialer dialer, QObject* parent)
    : QObject(parent), m_view(view), m_run(run), m_voiceDb(voiceDb), m_printer(std::move(printer)),
      m_dialer(std::move(dialer)) {}

void FaxReceiveEvents::ReceiveItMan_DebugMessage(const QString& text, bool lineEnd) {
    TraceText(QStringLiteral("receivefax"), text, lineEnd);
}

void FaxReceiveEvents::ReceiveItMan_RemoteId(const FaxEngineStatus& status) {
    if (status.RemoteStationId.isEmpty())
        return;
    // Unlike when sending, the ID is shown untrimmed.
    m_view.callerIdText = QStringLiteral("Remote ID: ") + status.RemoteStationId;
    m_view.notify();
    if (DialerLink* dialer = m_dialer())
        dialer->showRemoteId(status.RemoteStationId);
}

void FaxReceiveEvents::ReceiveItMan_ReceivedFile(const FaxEngineStatus& status) {
    // The name is held until completion, which files the fax under it.
    m_receivedFaxFile = status.ReceivedFileName;
    Trace(kMain, m_receivedFaxFile);
}

void FaxReceiveEvents::ReceiveItMan_Status(const FaxEngineStatus& status, const QString& folder) {
    Trace(kMain,
          QStringLiteral("faxman status : ") + QString::number(status.StatusCode) + u' ' + status.StatusText);
    // Only the start and page codes change the display; every other status is only traced and
    // returns before notify.
    if (status.StatusCode == FaxStatusReceiveStarted) {
        Trace(kMain, folder);
        ShowFaxRunning(m_view);
        m_view.showStatus(QStringLiteral("Status: Receiving Fax, handshaking"), StatusKind::FaxUnderWay);
        if (DialerLink* dialer = m_dialer()) {
            dialer->setDialStatus(QStringLiteral("Rec. Fax, Handshaking"));
            dialer->showFaxRunning(QStringLiteral("receivefax"), m_dialer.cancel);
        }
    } else if (status.StatusCode == FaxStatusReceivingPage) {
        const QString page = QString::number(status.PageCounter + 1);
        m_view.showStatus(QStringLiteral("Status: Receiving Fax, page ") + page, StatusKind::FaxUnderWay);
        if (DialerLink* dialer = m_dialer())
            dialer->setDialStatus(QStringLiteral("Rec. fax, page ") + page);
    } else {
        return;
    }
    m_view.notify();
}

void FaxReceiveEvents::ReceiveItMan_CompletionStatus(const FaxEngineStatus& status, const QString& mailbox) {
    ShowFaxFinished(m_view);
    m_view.notify();
    if (DialerLink* dialer = m_dialer())
        dialer->showFaxFinished();
    Trace(kMain, QStringLiteral("receiveitman error: ") + Code(status.ResultCode) + u' ' + status.ResultText);
    // Taking the name clears it, so a later reception that reports none does not file this fax
    // again.
    const QString tiff = Trim(std::exchange(m_receivedFaxFile, QString()));
    // A reception that reported a file is filed whatever its result.
    if (!tiff.isEmpty())
        fileFax(tiff, status, mailbox);
    else if (status.ResultCode == FaxResultImageError)
        // A fax that could not be written where it belongs: its name goes where a person looks.
        LogError(kMain, FaxResultImageError, status.ResultText,
                 QStringLiteral("ScriptForm:receiveitman:CompletionStatus"));
    emit completed();
}

QString FaxReceiveEvents::printFax(const QString& tiff, const QString& printer) {
    // Without a printer callable the fax is not printed, and the returned message says so.
    if (!m_printer)
        return QStringLiteral("Printing is not available to print ") + tiff;
    QString error;
    // The callable returns true when printed; an empty string then tells the caller the print
    // succeeded.
    if (m_printer(tiff, printer, &error))
        return {};
    // The reason may carry a name from the settings: it stays one line of the fax's information.
    return error.isEmpty() ? QStringLiteral("The printer did not take ") + tiff
                           : WithoutControlCharacters(error);
}

void FaxReceiveEvents::fileFax(const QString& tiff, const FaxEngineStatus& status, const QString& mailbox) {
    // Its information and marker are written only beside the fax in place under its name.
    if (!MessageStore::ContentInPlace(tiff)) {
        // Nothing is filed or queued for such a fax, though completion still emits completed.
        LogError(kMain, FaxResultImageError,
                 QStringLiteral("The received fax %1 is not in place: nothing is filed for it").arg(tiff),
                 QStringLiteral("ScriptForm:receiveitman:CompletionStatus"));
        return;
    }
    // The side files differ from the fax only in their extension, however long it is.
    const QString base = tiff.left(tiff.lastIndexOf(u'.') + 1);
    const QString caller = m_run.cCallerID;
    const QString pages = QString::number(status.PageCounter);
    // The fax took a name nothing else carried: its side files replace nothing either.
    const auto write = [&](const QString& extension, const QByteArray& content) {
        QString error;
        // A side file that cannot be written is logged, and filing goes on with the next one.
        if (!WriteNewFileAtomically(base + extension, content, &error))
            LogError(kMain, FaxResultImageError,
                     QStringLiteral("The received fax %1 is filed without %2: %3")
                         .arg(tiff, base + extension, error),
                     QStringLiteral("ScriptForm:receiveitman:CompletionStatus"));
    };
    // The third line is the page counter as Str writes it, plus a trailing blank: 3 pages give " 3
    // ".
    write(QStringLiteral("vif"),
          Lines({caller, status.RemoteStationId, Str(qint64(status.PageCounter)) + u' '}));
    QStringList text;
    // The caller ID line appears only when the call carried one.
    if (!caller.isEmpty())
        text << QStringLiteral("Caller ID: ") + caller;
    text << QStringLiteral("Remote ID : ") + status.RemoteStationId;
    text << QStringLiteral("Number of Pages : ") + pages;
    const FaxSettings settings = FaxSettings::read();
    // Printing happens only with automatic printing on, to the default printer, stamped with the
    // current time in the system's short format.
    if (settings.autoPrint()) {
        text << QStringLiteral("Automatically sent to printer on : ") +
                    QLocale::system().toString(Clock::now(), QLocale::ShortFormat);
        // A fax that did not print says so where its reader looks, whether tracing is on or not.
        if (const QString failure = printFax(tiff, settings.defaultPrinter); !failure.isEmpty()) {
            // A failure goes both into the text file and into the error log.
            text << QStringLiteral("Printing failed: ") + failure;
            LogError(kMain, 999, failure, QStringLiteral("ScriptForm:receiveitman:CompletionStatus"));
        }
    }
    write(QStringLiteral("txt"), Lines(text));
    // The marker last: the message is new only once all of it is in place.
    write(QStringLiteral("new"), QByteArray());
    // A queue failure is traced, yet faxFiled is still emitted for the mailbox.
    if (!QueueMailToMailbox(m_voiceDb, mailbox, tiff))
        TraceError(kMain, 3000, m_voiceDb.lastError(),
                   QStringLiteral("ScriptForm:receiveitman:CompletionStatus"));
    emit faxFiled(mailbox);
}

} // namespace calvora
