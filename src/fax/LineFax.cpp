#include "fax/LineFax.h"

#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/FaxSettings.h"
#include "core/ReceiveFaxCommands.h"
#include "fax/FaxTransmission.h"
#include "line/FaxDevice.h"
#include "line/LineEvents.h"
#include "line/LineStatus.h"
#include "telephony/DeviceCatalogue.h"
#include "telephony/LineControl.h"
#include "voicemail/MessageStore.h"

#include <utility>

namespace calvora {

using namespace faxengine;

namespace {

// The mailbox of a receive folder ".../box" + number + "/".
QString MailboxOfFolder(const QString& folder) {
    QString name = folder;
    while (name.endsWith(u'/') || name.endsWith(u'\\'))
        name.chop(1);
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    return name.startsWith(QLatin1String("box")) ? name.mid(3) : QString();
}

} // namespace

LineFax::LineFax(LineControl& line, LineEvents& events, CallData& run, LineView& view,
                 const LineContext& context, QString defaultFaxMailbox, FaxPrinter printer, QObject* parent)
    : QObject(parent), m_line(line), m_events(events), m_run(run), m_view(view), m_context(context),
      m_defaultFaxMailbox(std::move(defaultFaxMailbox)),
      m_sendEvents(
          view, context.faxDb(), [this] { return m_currentFaxId; },
          FaxDialer{[&line] { return line.dialer(); }, [&line] { line.SenditMan().Abort(); }}),
      m_receiveEvents(view, run, context.voiceDb(), std::move(printer),
                      FaxDialer{[&line] { return line.dialer(); }, [this] { CancelFax(false); }}) {
    connect(&m_faxSendTimer, &Timer::timeout, this, &LineFax::FaxSendTimer_Timer);
    connect(&m_faxDelayTimer, &Timer::timeout, this, &LineFax::FaxDelayTimer_Timer);
    connect(&m_dotTimer, &Timer::timeout, this, &LineFax::DotTimer_Timer);
    connect(&m_restartTimer, &Timer::timeout, this, &LineFax::RestartTimer_Timer);
    connect(&line, &LineControl::faxCallConnected, this, [this] {
        // A fax asked for now goes to the receiver at once: its caller may be on the line already.
        if (m_run.IWantAFaxNow)
            FaxDelayTimer_Timer();
        else
            m_faxDelayTimer.setEnabled(true);
    });

    FaxEngine& sender = line.SenditMan();
    connect(&sender, &FaxEngine::Status, this, [this, &sender](const FaxEngineStatus& s) {
        m_sendEvents.SenditMan_Status(s, sender.dialString());
    });
    connect(&sender, &FaxEngine::DebugMessage, &m_sendEvents, &FaxSendEvents::SenditMan_DebugMessage);
    connect(&sender, &FaxEngine::RemoteId, &m_sendEvents, &FaxSendEvents::SenditMan_RemoteId);
    connect(&sender, &FaxEngine::CompletionStatus, &m_sendEvents, &FaxSendEvents::SenditMan_CompletionStatus);
    connect(&m_sendEvents, &FaxSendEvents::completed, this, [this, &sender] {
        release();
        handBackLater(sender.call().modemHandle);
    });

    FaxEngine& receiver = line.ReceiveItMan();
    connect(&receiver, &FaxEngine::Status, this, [this, &receiver](const FaxEngineStatus& s) {
        m_receiveEvents.ReceiveItMan_Status(s, receiver.call().faxFolder);
    });
    connect(&receiver, &FaxEngine::DebugMessage, &m_receiveEvents,
            &FaxReceiveEvents::ReceiveItMan_DebugMessage);
    connect(&receiver, &FaxEngine::RemoteId, &m_receiveEvents, &FaxReceiveEvents::ReceiveItMan_RemoteId);
    connect(&receiver, &FaxEngine::ReceivedFile, &m_receiveEvents,
            &FaxReceiveEvents::ReceiveItMan_ReceivedFile);
    connect(&receiver, &FaxEngine::CompletionStatus, this, [this, &receiver](const FaxEngineStatus& s) {
        // The fax is filed under the caller of the call it came on.
        m_line.TakeFaxCaller(receiver.call().modemHandle);
        m_receiveEvents.ReceiveItMan_CompletionStatus(s, MailboxOfFolder(receiver.call().faxFolder));
    });
    connect(&m_receiveEvents, &FaxReceiveEvents::completed, this, [this, &receiver] {
        // A reception the user cancelled gives the line back at once, not a second later.
        const uint32_t call = receiver.call().modemHandle;
        if (std::exchange(m_receptionCancelled, false))
            handBackNow(call);
        else
            handBackLater(call);
    });
    connect(&m_receiveEvents, &FaxReceiveEvents::faxFiled, this, &LineFax::faxFiled);
}

LineFax::~LineFax() {
    release();
}

void LineFax::release() {
    if (m_holdsJob)
        m_context.faxJobsSending.remove(m_currentFaxId);
    m_holdsJob = false;
}

bool LineFax::isFaxLine() {
    const Edition& edition = m_context.edition;
    const QString own = m_line.LineDevice().AddressName;
    const QString device =
        edition.linesAreFaxLines() ? own : FaxDeviceInEffect(DeviceCatalogue::instance().ports());
    if (device == QLatin1String(kNoDeviceName) || device.isEmpty() || device != own) {
        m_faxSendTimer.setInterval(60000);
        m_faxSendTimer.setEnabled(true);
        return false;
    }
    m_faxSendTimer.setInterval(10000);
    return true;
}

std::optional<FaxJob> LineFax::nextJob() {
    Database* db = m_context.faxDb();
    if (!db)
        return std::nullopt;
    FaxJobs jobs(*db);
    const QDateTime now = Clock::now();
    for (const FaxJob& job : jobs.waiting()) {
        if (m_context.faxJobsSending.contains(job.faxid) || !IsDue(job, now))
            continue;
        bool sendable = true;
        for (const QString& path : AttachmentPaths(job.attachments)) {
            const QString problem = AttachmentProblem(path);
            if (!problem.isEmpty()) {
                if (!jobs.closeUnsendable(job, path + problem))
                    TraceError(m_line.Tag(), 3000, jobs.lastError(),
                               QStringLiteral("ScriptForm:FaxSendTimer"));
                sendable = false;
                break;
            }
        }
        if (sendable)
            return job;
    }
    return std::nullopt;
}

void LineFax::FaxSendTimer_Timer() {
    m_faxSendTimer.setEnabled(false);
    if (!isFaxLine())
        return;
    std::optional<FaxJob> job;
    if (!m_run.IWantAFaxNow) {
        job = nextJob();
        if (!job) {
            m_faxSendTimer.setEnabled(true);
            return;
        }
    }
    // A line in a call holds the job until it waits for calls again.
    if (m_view.statusKind != StatusKind::WaitingForCall)
        return;
    if (job) {
        m_currentFaxId = job->faxid;
        m_context.faxJobsSending.insert(job->faxid);
        m_holdsJob = true;
    }
    ReceiveFaxCommands::instance().setEnabled(false);
    if (!m_line.OpenFaxCall()) {
        // The job keeps its tries; the next poll tries again.
        release();
        m_faxSendTimer.setEnabled(true);
        return;
    }
    // The line is off-hook for the fax from now on: its button offers to cancel it, as the status
    // tells of it.
    if (m_run.IWantAFaxNow)
        ShowFaxRunning(m_view);
    m_line.SetStatus(m_run.IWantAFaxNow ? Status_FaxReceiveHandshake : Status_FaxSendOpenPort);
    m_events.DisplayStatus();
}

void LineFax::FaxDelayTimer_Timer() {
    m_faxDelayTimer.setEnabled(false);
    // The call ended before its hand-over (a fax asked for and cancelled at once): nothing to hand.
    if (!m_line.faxCall())
        return;
    if (m_run.IWantAFaxNow)
        m_line.FAXStartReceiving();
    else
        startSending();
}

void LineFax::startSending() {
    m_view.showButtonWaitsForFax();
    m_view.notify();
    std::optional<FaxJob> job;
    if (Database* db = m_context.faxDb())
        job = FaxJobs(*db).job(m_currentFaxId);
    if (!job) {
        // The job went while its call was placed: the line goes back to waiting.
        release();
        m_line.EndFaxCall(LineControl::ModemHandleOf(m_line.faxCall()));
        return;
    }
    const QString folder = MessageStore::IsMailboxNumber(m_defaultFaxMailbox)
                               ? MessageStore::MailboxFolder(m_context.folders, m_defaultFaxMailbox) + u'/'
                               : m_context.folders.messages(QStringLiteral("box100/"));
    FaxStartSending(m_line.SenditMan(), *job, m_line.LineDevice(), folder,
                    LineControl::ModemHandleOf(m_line.faxCall()));
}

void LineFax::DotTimer_Timer() {
    m_dotTimer.setEnabled(false);
    if (m_view.statusKind == StatusKind::FaxUnderWay) {
        m_view.dotBar = m_view.dotBar >= 5 ? 0 : m_view.dotBar + 1;
        m_dotTimer.setEnabled(true);
    } else {
        m_view.dotBar = 0;
    }
    m_view.notify();
}

void LineFax::handBackLater(uint32_t call) {
    m_handBackCall = call;
    m_restartTimer.setEnabled(true);
}

void LineFax::handBackNow(uint32_t call) {
    m_handBackCall = call;
    RestartTimer_Timer();
}

void LineFax::RestartTimer_Timer() {
    m_restartTimer.setEnabled(false);
    m_run.IWantAFaxNow = false;
    // Only the call the fax ran on ends: a caller who rang once it had ended is served like any
    // other.
    if (m_line.EndFaxCall(std::exchange(m_handBackCall, 0)))
        return;
    // The other side ended the fax's call already: the line shows that it waits again, over the
    // fax's last words, and its queue goes on.
    if (m_line.GetStatus() == Status_WaitingForCall)
        m_events.DisplayStatus();
}

void LineFax::resumePolling() {
    m_faxSendTimer.setEnabled(true);
}

void LineFax::lineStarted() {
    if (m_run.IWantAFaxNow)
        m_faxSendTimer.setInterval(3000);
    m_faxSendTimer.setEnabled(true);
}

void LineFax::ReceiveOnStart() {
    m_run.IWantAFaxNow = true;
}

void LineFax::ReceiveNow() {
    m_run.IWantAFaxNow = true;
    // The user's request takes the line now, not at the next poll: a fax that rings right after it
    // reaches the modem instead of the script.
    FaxSendTimer_Timer();
}

void LineFax::jobDeleted(qint64 faxid) {
    // Before the engine runs, the hand-over finds the job gone and ends the call itself.
    if (m_holdsJob && m_currentFaxId == faxid && m_line.SenditMan().busy())
        CancelFax(true);
}

void LineFax::CancelFax(bool sending) {
    FaxEngine& engine = sending ? m_line.SenditMan() : m_line.ReceiveItMan();
    if (engine.busy()) {
        m_receptionCancelled = !sending;
        engine.Abort();
    } else if (!sending && m_run.IWantAFaxNow && m_line.faxCall()) {
        // The fax asked for has not reached the receiver yet: its call ends here.
        ShowFaxFinished(m_view);
        m_view.notify();
        handBackNow(LineControl::ModemHandleOf(m_line.faxCall()));
    }
}

} // namespace calvora
