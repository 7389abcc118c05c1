/*
 * Turns a line's status code into changes to LineView fields, switches the receive-fax commands on
 * or off, and emits signals for the status window, the dialer and the fax timers. DisplayStatus
 * looks up the texts for the code and ring count, sets the panel and then branches per code. It
 * calls notify once at the end, after all field changes. ShowCaller fills the caller text the same
 * way. The object keeps references to the view and the context, so both must outlive it.
 */
#include "runtime/StatusDisplay.h"

#include "base/Paths.h"
#include "base/RegularFile.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "core/ReceiveFaxCommands.h"
#include "line/FaxDevice.h"
#include "line/LineStatus.h"
#include "telephony/DeviceCatalogue.h"

namespace calvora {

StatusDisplay::StatusDisplay(LineView& view, const LineContext& context, QObject* parent)
    : QObject(parent), m_view(view), m_context(context) {}

// A device without fax is never a fax line; otherwise it is one when the edition makes every line
// a fax line, or when it is the device that FaxDeviceInEffect picks from the catalogue's ports.
bool StatusDisplay::isFaxLine(const PortRecord& device) const {
    if (!device.HasFax)
        return false;
    if (m_context.edition.linesAreFaxLines())
        return true;
    return device.AddressName == FaxDeviceInEffect(DeviceCatalogue::instance().ports());
}

void StatusDisplay::setPicture(const QString& name) {
    // A missing picture file leaves the picture as it was.
    const QString picture = m_context.folders.file(name + QStringLiteral(".bmp"));
    // statusPicture receives the bare name such as "green", not the file path.
    if (RegularFileOrNothingTold(picture, QStringLiteral("status")) && FileExistsB(picture))
        m_view.statusPicture = name;
}

void StatusDisplay::tell(const QString& text, const QString& icon, int32_t port, bool statusWindow,
                         bool dialer) {
    // The dialer is told only when the edition has the dialer enabled, whatever the caller asks.
    if (statusWindow)
        emit statusWindowStatus(text, icon, port);
    if (dialer && m_context.edition.DialerEnabled)
        emit dialerStatus(text, icon, port, QString(), QString(), QString());
}

void StatusDisplay::DisplayStatus(int32_t code, const CallData& state, const PortRecord& device) {
    const auto texts = StatusTextsFor(code, state.RingCount);
    // A code without texts returns before anything changes, including the final notify.
    if (!texts)
        return;
    const int32_t port = device.AddressIndex;
    const Edition& edition = m_context.edition;
    m_view.showStatus(texts->panel, texts->state);
    // Codes of zero and below enable the receive-fax commands on fax lines and tell both the
    // status window and the dialer.
    if (code <= 0) {
        if (isFaxLine(device))
            ReceiveFaxCommands::instance().setEnabled(true);
        tell(texts->line, texts->icon, port, true, true);
    } else if (code == Status_WaitingForCall) {
        // While a fax is wanted now the commands stay as they are; otherwise a fax device on an
        // answer-phone edition or on a fax line enables them.
        if (device.HasFax && (edition.isAnswerPhone() || isFaxLine(device)) && !state.IWantAFaxNow)
            ReceiveFaxCommands::instance().setEnabled(true);
        m_view.showWaitingForCalls();
        m_view.dotBar = 0;
        m_view.callerIdText.clear();
        tell(texts->line, texts->icon, port, true, true);
        setPicture(QStringLiteral("green"));
        // The fax queue poll is released only while no fax is being sent.
        if (!state.SendFaxNow)
            emit faxSendPollEnabled();
        if (edition.isVoiceFaxModem() && edition.MaxPorts == 1 && !state.IWantAFaxNow)
            ReceiveFaxCommands::instance().setEnabled(true);
    } else if (code == Status_Ringing) {
        // A ringing fax line disables the receive-fax commands.
        if (isFaxLine(device))
            ReceiveFaxCommands::instance().setEnabled(false);
        // Ringing emits directly instead of through tell, so that the dialer also gets the
        // caller's number and name.
        emit statusWindowStatus(texts->line, texts->icon, port);
        if (edition.DialerEnabled)
            emit dialerStatus(texts->line, texts->icon, port, state.cCallerID, state.cCallerName, QString());
    } else if (code == Status_OffHook) {
        tell(texts->line, texts->icon, port, true, true);
        setPicture(QStringLiteral("red"));
    } else if (code == Status_FaxReceiveHandshake || code == Status_FaxSendOpenPort) {
        emit faxActivityStarted();
        setPicture(QStringLiteral("red"));
        // Fax calls skip the status window and tell only the dialer.
        tell(texts->line, texts->icon, port, false, true);
    } else {
        // Every other code takes its two flags from its own texts.
        tell(texts->line, texts->icon, port, texts->tellStatusWindow, texts->tellDialer);
    }
    m_view.notify();
}

void StatusDisplay::ShowCaller(const CallData& state, const PortRecord& device) {
    QString caller;
    // Without a number the caller text stays empty, and that empty text is still emitted; an empty
    // name or company gives text such as "555, , ".
    if (!state.cCallerID.isEmpty()) {
        caller = state.cCallerID + QStringLiteral(", ") + state.cCallerName + QStringLiteral(", ") +
                 state.cCallerCompany;
        m_view.callerIdText = QStringLiteral("CID: ") + caller;
    } else {
        m_view.callerIdText.clear();
    }
    emit statusWindowCaller(caller, device.AddressIndex);
    m_view.notify();
}

} // namespace calvora
