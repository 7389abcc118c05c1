#pragma once
// The fax work of one line: the send queue that polls the job table while this line is the fax
// line, opens the line's data call for a due job (or for a fax the user wants to receive now) and
// hands it to the send engine; the handlers of both engines' events; and the hand-back of the
// line a second after a fax. Jobs being sent are held by their line, so no two lines send one job.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "fax/FaxEvents.h"
#include "fax/FaxJobs.h"

#include <QObject>

namespace calvora {

class LineControl;
class LineEvents;

class LineFax : public QObject {
    Q_OBJECT
public:
    // `defaultFaxMailbox` is the mailbox whose folder the send engine is given.
    LineFax(LineControl& line, LineEvents& events, CallData& run, LineView& view, const LineContext& context,
            QString defaultFaxMailbox, FaxPrinter printer, QObject* parent = nullptr);
    ~LineFax() override;

    // The queue's timers and their handlers.
    void FaxSendTimer_Timer();
    void FaxDelayTimer_Timer();
    void DotTimer_Timer();
    void RestartTimer_Timer();
    // The line waits for calls with no fax call of its own: polling may go on.
    void resumePolling();
    // The line started: polling begins (soon when it was started to receive a fax now).
    void lineStarted();
    // A fax call began: the progress dots run while the status tells of a fax.
    void startDots() { m_dotTimer.setEnabled(true); }
    // Receive a fax now on this waiting line.
    void ReceiveNow();
    // Receive a fax now once the line is started: its first poll opens the call.
    void ReceiveOnStart();
    // Cancel Fax: the sending or receiving engine stops; a fax asked for now that the receiver
    // has not taken yet ends with its call.
    void CancelFax(bool sending);
    // The user deleted job `faxid`: a send of it on this line stops and the line hangs up.
    void jobDeleted(qint64 faxid);
    int faxSendInterval() const { return m_faxSendTimer.interval(); }

signals:
    // A received fax is filed as a new message of `mailbox`.
    void faxFiled(const QString& mailbox);

private:
    // This line is the one that sends faxes; when it is not, the queue polls once a minute.
    bool isFaxLine();
    // The first due job with its page files in place; jobs that cannot be sent are closed.
    std::optional<FaxJob> nextJob();
    void startSending();
    void release();
    // The hand-back after a fax that ran on the call with modem handle `call`: a second later, or
    // at once.
    void handBackLater(uint32_t call);
    void handBackNow(uint32_t call);

    LineControl& m_line;
    LineEvents& m_events;
    CallData& m_run;
    LineView& m_view;
    const LineContext& m_context;
    QString m_defaultFaxMailbox;
    FaxSendEvents m_sendEvents;
    FaxReceiveEvents m_receiveEvents;
    qint64 m_currentFaxId = 0;
    bool m_holdsJob = false;
    bool m_receptionCancelled = false;
    // The modem handle of the call the next hand-back ends: only the call the fax ran on.
    uint32_t m_handBackCall = 0;
    Timer m_faxSendTimer{this, 10000};
    Timer m_faxDelayTimer{this, 1500};
    Timer m_dotTimer{this, 1000};
    Timer m_restartTimer{this, 1000};
};

} // namespace calvora
