#pragma once
// Shows a line's status code: the script window's status panel and toolbar (LineView), the
// receive-fax commands, and, through signals, the line status window, the dialer and the fax timers
// of the line. Also the caller display of a ringing or connected call.
#include "core/ProgramContext.h"
#include "line/CallData.h"
#include "line/LineView.h"
#include "line/PortRecord.h"

#include <QObject>

namespace calvora {

class StatusDisplay : public QObject {
    Q_OBJECT
public:
    StatusDisplay(LineView& view, const LineContext& context, QObject* parent = nullptr);

    // Shows `code`; a code without a text changes nothing.
    void DisplayStatus(int32_t code, const CallData& state, const PortRecord& device);
    // "CID: number, name, company" on the panel and the status window, or nothing without a number.
    void ShowCaller(const CallData& state, const PortRecord& device);

signals:
    // The line status window's ChangeStatus and ChangeCallerID.
    void statusWindowStatus(const QString& text, const QString& icon, int32_t port);
    void statusWindowCaller(const QString& text, int32_t port);
    // The dialer's status line (one-line configurations with the dialer).
    void dialerStatus(const QString& text, const QString& icon, int32_t port, const QString& callerId,
                      const QString& callerName, const QString& directoryId);
    // The fax queue poll of the line may run (waiting line, no fax being sent).
    void faxSendPollEnabled();
    // A fax call began: the fax activity bar runs.
    void faxActivityStarted();

private:
    bool isFaxLine(const PortRecord& device) const;
    void setPicture(const QString& name);
    void tell(const QString& text, const QString& icon, int32_t port, bool statusWindow, bool dialer);

    LineView& m_view;
    const LineContext& m_context;
};

} // namespace calvora
