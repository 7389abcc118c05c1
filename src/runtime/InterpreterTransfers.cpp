// The transfers of a call: Supervised Transfer, whose consultation call the line makes on its
// TAPI 2 line, and Modem Transfer, which dials by touch tones and asks the called party with the
// transfer messages whether to take the call.
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "runtime/Interpreter.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"

#include <QDateTime>

namespace calvora {

// The transfer is only started here; the status stays Status_SupervisedTransfer until
// TransferAnswered, VoiceEventNoAnswer or VoiceEventBusy picks a branch. The int cast drops any
// fraction of the no-answer time.
void Interpreter::SupervisedTransfer(ActionOf<SupervisedTransferSetting> a) {
    setStatus(Status_SupervisedTransfer);
    DisplayStatus();
    m_line->TapiSetupTransfer(a.setting(SupervisedTransferSetting::NumberToDial),
                              int(Val(a.setting(SupervisedTransferSetting::NoAnswerTime))));
}

void Interpreter::TransferAnswered() {
    // The called party answered: the caller is back and the script goes on at the answered branch.
    const QStringList children = m_doc.tree().childKeys(m_state.CurrentActionKey);
    // The loop stops one short of the end, so the last child is never tested. With three children,
    // only the first two are checked. If none is a TransferAnswered outcome, nothing changes.
    for (qsizetype i = 0; i + 1 < children.size(); ++i) {
        const ScriptAction* a = actionOfKey(children.at(i));
        if (!a || a->ActionType != OutcomeCode::TransferAnswered)
            continue;
        setStatus(Status_Idle);
        RestoreNodeColours();
        // The run goes on at the first action inside the answered branch, not at the outcome node
        // itself.
        m_state.CurrentActionKey = firstChildKey(children.at(i));
        DoAction();
        return;
    }
}

void Interpreter::VoiceEventNoAnswer() {
    trace(QStringLiteral("Voice Event No Answer"));
    // Without a call, the event is only traced and no branch is chosen.
    if (hasCall())
        OutcomeSelection(OutcomeCode::TransferNotAnswered);
}

void Interpreter::VoiceEventBusy() {
    trace(QStringLiteral("Voice Event Busy"));
    if (hasCall())
        OutcomeSelection(OutcomeCode::TransferBusy);
}

void Interpreter::ModemTransfer(ActionOf<ModemTransferSetting> a) {
    // The count starts at 1 because the first pass of the transfer messages counts as a play;
    // TransferMessageStep raises it after each full pass.
    m_state.NrOfRetries = 1;
    setStatus(Status_ModemTransferDial);
    DisplayStatus();
    m_line->TapiGenerateDigits(a.setting(ModemTransferSetting::NumberToDial));
}

QString Interpreter::transferCyclePrompt(ActionOf<ModemTransferSetting> a) const {
    // The b prompt opens each pass when no user message is set, and the a prompt when there is
    // one.
    return m_context.folders.sysvox(a.setting(ModemTransferSetting::MessageToPlay).isEmpty()
                                        ? QStringLiteral("transfer1b.wav")
                                        : QStringLiteral("transfer1a.wav"));
}

void Interpreter::TransferMessageStep(ActionOf<ModemTransferSetting> a) {
    using M = ModemTransferSetting;
    // Trimming makes keys that are only white space count as no key, so the messages go on.
    m_state.CollectedDigits = Trim(m_state.CollectedDigits);
    if (!m_state.CollectedDigits.isEmpty()) {
        // Only "9" rejects the call; any other key taken during the messages accepts it.
        if (m_state.CollectedDigits == QLatin1String("9")) {
            setStatus(Status_ModemTransferRejected);
            DisplayStatus();
            m_line->TapiGenerateDigits(a.setting(M::OnBusyDial));
        } else {
            OutcomeSelection(OutcomeCode::ModemTransferAnswered);
        }
        return;
    }
    switch (status()) {
    case Status_TransferMessage1:
        // The user message, when set, plays between the first and second system messages;
        // otherwise the second follows at once.
        if (a.setting(M::MessageToPlay).isEmpty())
            DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("transfer2.wav")),
                               Status_TransferMessage2, 0);
        else
            DoPlayFileOrHangup(userVoxPath(a.setting(M::MessageToPlay)), Status_TransferMessageUser, 0);
        break;
    case Status_TransferMessageUser:
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("transfer2.wav")), Status_TransferMessage2,
                           0);
        break;
    case Status_TransferMessage2:
        DoPlayFileOrHangup(m_context.folders.sysvox(QStringLiteral("transfer3.wav")), Status_TransferMessage3,
                           0);
        break;
    case Status_TransferMessage3:
        ++m_state.NrOfRetries;
        trace(QStringLiteral("Playing Transfer Message, nr ") + QString::number(m_state.NrOfRetries) +
              Clock::now().toString(QStringLiteral(" dd-MM-yyyy hh:mm:ss")));
        // With TimesToPlay "2", the count is 2 after the first pass and the messages play again.
        // It is 3 after the second pass, so the line gives up and dials OnBusyDial.
        if (Val(a.setting(M::TimesToPlay)) < m_state.NrOfRetries) {
            setStatus(Status_ModemTransferNoAnswer);
            DisplayStatus();
            m_line->TapiGenerateDigits(a.setting(M::OnBusyDial));
        } else {
            DoPlayFileOrHangup(transferCyclePrompt(a), Status_TransferMessage1, 0);
        }
        break;
    // Statuses outside the message cycle leave the call as it is.
    default:
        break;
    }
}

} // namespace calvora
