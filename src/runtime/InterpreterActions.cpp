// The execution of one action: DoAction's entry and the actions of a call's flow.
#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "runtime/CallLog.h"
#include "runtime/Interpreter.h"
#include "runtime/RunVariables.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"

#include <limits>

namespace calvora {

using namespace ActionCode;

QString Interpreter::userVoxPath(const QString& stored) const {
    return m_context.folders.uservox(stored);
}

void Interpreter::DoAction() {
    if (m_state.IncomingFax) {
        m_line->StartFaxAnswer();
        return;
    }
    if (m_state.DialerTalk) {
        m_state.DialerTalk = false;
        emit dialerTakesCall();
        return;
    }
    if (m_state.CurrentActionKey.isEmpty() || !hasCall())
        return;
    const ScriptAction* found = currentAction();
    if (!found)
        return;
    const ScriptAction a = *found;
    m_view.nodeBackground[a.Key] = LineView::kRunning;
    m_view.notify();
    switch (a.ActionType) {
    case HangupNode:
        setStatus(Status_HangingUp);
        m_line->TapiDisconnect(0);
        break;
    case ActionCode::PlayGreeting:
        PlayGreeting(a);
        break;
    case ActionCode::Get1Digit:
        Get1Digit(a);
        break;
    case DialNumber:
        setStatus(Status_DialNumber);
        DisplayStatus();
        m_line->TapiGenerateDigits(a.setting(1));
        break;
    case ActionCode::Delay:
        Delay(a);
        break;
    case ActionCode::GetDigits:
        GetDigits(a);
        break;
    case ActionCode::DateTimeSelect:
        DateTimeSelect(a);
        break;
    case ActionCode::TimeStamp:
        TimeStamp(a);
        break;
    case ActionCode::SetVariableValue:
        SetVariableValue(a.setting(2), a.setting(1));
        DoNext();
        break;
    case ActionCode::ChangeVariableValue:
        ChangeVariableValue(a);
        break;
    case ActionCode::VariableSelect:
        VariableSelect(a);
        break;
    case Label:
        DoNext();
        break;
    case ActionCode::GoToLabel:
        GoToLabel(a);
        break;
    case ActionCode::LeaveMessage:
        LeaveMessage(a);
        break;
    case ActionCode::ProcessMailbox:
        ProcessMailbox(a);
        break;
    case AskCheckMailbox:
    case AskCheckPassword:
        AskAndCheck(a);
        break;
    case ActionCode::RecordGreeting:
        RecordGreeting(a);
        break;
    case ActionCode::PlayDigits:
        PlayDigits(a);
        break;
    case ActionCode::ReceiveFax:
        ReceiveFax(a);
        break;
    case SupervisedTransfer:
    case SqlQuery:
    case ModemTransfer:
    case RecognizeSpeech:
        EndCallForUnavailableAction(a);
        break;
    default:
        // The root, type 1 and 6 and outcome nodes do nothing: the call waits for its end.
        break;
    }
}

void Interpreter::EndCallForUnavailableAction(const ScriptAction& a) {
    const QString why = GetActionCaption(a.ActionType) + QStringLiteral(" (") + a.Key +
                        QStringLiteral(") cannot run on this line yet; the call ends");
    trace(why);
    LogError(m_tag, 0, why, QStringLiteral("Scriptform:DoAction"));
    DoHangup();
}

void Interpreter::PlayGreeting(const ScriptAction& a) {
    const QString type = a.setting(1);
    QString file;
    if (type == QLatin1String("variable")) {
        const QString value = GetVariableValue(a.setting(2));
        if (a.setting(3) == QLatin1String("mailbox"))
            file = userVoxPath(QStringLiteral("grt") + value + QStringLiteral(".wav"));
        else if (a.setting(3) == QLatin1String("normal"))
            file = userVoxPath(value + QStringLiteral(".wav"));
        else
            file = ToFsPath(value);
        if (!FileExistsB(file))
            file = userVoxPath(a.setting(9));
    } else if (type == QLatin1String("file")) {
        file = userVoxPath(a.setting(2));
    } else if (type == QLatin1String("mailbox")) {
        file = userVoxPath(QStringLiteral("grt") + a.setting(2) + QStringLiteral(".wav"));
    }
    // Any other type is text to speech: the line speaks the action's text itself.
    if (StartPrompt(file, a.setting(4) == QLatin1String("no") ? 0 : 1, 0)) {
        setStatus(Status_PlayGreeting);
        DisplayStatus();
    } else {
        DoNext();
    }
}

void Interpreter::Get1Digit(const ScriptAction& a) {
    m_state.NrOfRetries = 0;
    DoPlayFileOrHangup(userVoxPath(a.setting(1)), Status_Get1Digit, ValInt(a.setting(5)));
}

void Interpreter::EvaluateGet1Digit(const ScriptAction& a) {
    const QString digits = Trim(m_state.CollectedDigits);
    const QString accepted = a.setting(4);
    const QString key = digits.isEmpty() ? QString() : digits.right(1);
    const bool valid = digits.isEmpty() ? accepted.contains(u'N') : accepted.contains(key);
    m_state.CollectedDigits.clear();
    if (valid) {
        int16_t outcome = 300;
        if (key == QLatin1String("0"))
            outcome = 310;
        else if (key == QLatin1String("*"))
            outcome = 311;
        else if (key == QLatin1String("#"))
            outcome = 312;
        else if (!key.isEmpty())
            outcome = int16_t(300 + key.toInt());
        OutcomeSelection(outcome);
        return;
    }
    ++m_state.NrOfRetries;
    if (Val(a.setting(3)) < m_state.NrOfRetries) {
        OutcomeSelection(313);
        return;
    }
    if (StartPrompt(userVoxPath(a.setting(2)), 1, 0)) {
        setStatus(Status_Get1DigitRetry);
        DisplayStatus();
    } else {
        DoPlayFileOrHangup(userVoxPath(a.setting(1)), Status_Get1Digit, 4);
    }
}

void Interpreter::Delay(const ScriptAction& a) {
    const qint64 ms = RoundHalfEven(Val(a.setting(1)) * 1000);
    setStatus(Status_Delay);
    if (ms < 1) {
        // A delay of no time ends at once instead of never.
        DelayTimer_Timer();
        return;
    }
    m_delayTimer.setEnabled(false);
    m_delayTimer.setInterval(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
    m_delayTimer.setEnabled(true);
}

void Interpreter::GetDigits(const ScriptAction& a) {
    SetVariableValue(a.setting(2), QString());
    m_state.CollectedDigits.clear();
    if (a.setting(4) == QLatin1String("yes"))
        m_line->TapiEnableDetectDigits();
    if (a.setting(3) == QLatin1String("yes"))
        trace(QStringLiteral("Get Digits: spoken answers are not recognized on this line; keys only"));
    setStatus(Status_GetDigits);
    DisplayStatus();
    // Once the caller has started typing, 4 seconds without a key end the entry with the keys so far
    // (the same wait as a mailbox number's).
    m_delayTimer.setEnabled(false);
    m_delayTimer.setInterval(4000);
    if (!StartPrompt(userVoxPath(a.setting(6)), 0, ValInt(a.setting(7))))
        DoHangup();
}

void Interpreter::DateTimeSelect(const ScriptAction& a) {
    const QDateTime now = Clock::now();
    const int weekday = now.date().dayOfWeek() % 7 + 1; // 1 = Sunday
    bool taken = a.setting(1).contains(QString::number(weekday));
    if (taken) {
        const QTime minute(now.time().hour(), now.time().minute());
        const QTime from = QTime::fromString(a.setting(2), QStringLiteral("HH:mm"));
        const QTime to = QTime::fromString(a.setting(3), QStringLiteral("HH:mm"));
        taken = from.isValid() && to.isValid() && from <= minute && minute <= to;
    }
    setStatus(Status_Idle);
    takeBranch(a, taken);
}

void Interpreter::TimeStamp(const ScriptAction& a) {
    QString target;
    if (a.setting(2) == QLatin1String("write to log")) {
        target = m_context.folders.logs(CallLogFileName(m_tag, Clock::now().date()));
    } else if (FileExistsB(m_state.CurrentMessageFile)) {
        target =
            m_state.CurrentMessageFile.left(m_state.CurrentMessageFile.size() - 3) + QStringLiteral("txt");
    }
    if (!target.isEmpty() && !AppendCallLogLine(target, CallLogLine(Clock::now(), a.Description, a.setting(1),
                                                                    GetVariableValue(a.setting(1)))))
        TraceError(m_tag, 0, QStringLiteral("Cannot write ") + target, QStringLiteral("Scriptform:DoAction"));
    DoNext();
}

void Interpreter::ChangeVariableValue(const ScriptAction& a) {
    const double sum = Val(GetVariableValue(a.setting(2))) + Val(a.setting(1));
    SetVariableValue(a.setting(2), VariableNumberText(sum));
    DoNext();
}

void Interpreter::VariableSelect(const ScriptAction& a) {
    const QString value = GetVariableValue(a.setting(3));
    bool taken;
    if (a.setting(1) == a.setting(2)) {
        taken = value == a.setting(1);
    } else {
        const double v = Val(value);
        taken = Val(a.setting(1)) <= v && v <= Val(a.setting(2));
    }
    takeBranch(a, taken);
}

void Interpreter::GoToLabel(const ScriptAction& a) {
    RestoreNodeColours();
    // The first Label of that name still in the script; a deleted one is no target.
    for (int i = 1; i <= m_doc.actionCount(); ++i) {
        const ScriptAction& label = m_doc.action(i);
        if (label.ActionType == Label && label.setting(1) == a.setting(1) &&
            m_doc.tree().contains(label.Key)) {
            stepOrEndCall(nextSiblingKey(label.Key), QStringLiteral("Scriptform:DoAction"));
            return;
        }
    }
    LogError(m_tag, 0,
             QStringLiteral("Could not find label : ") + a.setting(1) + QStringLiteral("; the call ends"),
             QStringLiteral("Scriptform:DoAction"));
    DoHangup();
}

} // namespace calvora
