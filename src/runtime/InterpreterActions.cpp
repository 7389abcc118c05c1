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

// Every prompt file of these actions is resolved through the line's uservox folder here, except a
// Play Greeting variable whose type is neither Mailbox nor Normal, which is taken as a path of its
// own.
QString Interpreter::userVoxPath(const QString& stored) const {
    return m_context.folders.uservox(stored);
}

// The checks run in order. A pending incoming fax is answered instead of running any action. A
// pending dialer talk flag is cleared before the hand-over is signalled, so the next DoAction does
// not hand the call over again. Only after both does a missing key or call stop the run.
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
    // The step is given a copy of the action, not the pointer into the document.
    const ScriptAction a = *found;
    // Marks the node as running in the tree view; GoToLabel's RestoreNodeColours resets such marks
    // before it jumps.
    m_view.nodeBackground[a.Key] = LineView::kRunning;
    m_view.notify();
    // The outcome nodes and the types 1 and 6 have no step: the call waits for its end.
    if (const Step* step = stepOf(a.ActionType))
        step->run(*this, a);
}

// An action type that is missing from stepOf's table has no step, whatever DoAction is asked to do
// with it.
bool Interpreter::HasStep(int16_t actionType) {
    return stepOf(actionType) != nullptr;
}

// The table is built once, on the first call, and searched in row order. The first row with the
// type wins, and a type with no row gives nullptr.
const Interpreter::Step* Interpreter::stepOf(int16_t actionType) {
    using I = Interpreter;
    using A = const ScriptAction&;
    static const Step kSteps[] = {
        // The root: a call starts at the first action under it, so it is never run.
        {AnswerPhone, [](I&, A) {}},
        {HangupNode,
         [](I& i, A) {
             // The status is set before the disconnect is asked for, so it already reads
             // hanging-up while the line tears the call down.
             i.setStatus(Status_HangingUp);
             i.m_line->TapiDisconnect(0);
         }},
        {ActionCode::PlayGreeting, [](I& i, A a) { i.PlayGreeting(a); }},
        {ActionCode::Get1Digit, [](I& i, A a) { i.Get1Digit(a); }},
        {DialNumber,
         [](I& i, A a) {
             // There is no DoNext here: the call stays at this action until an event reported by
             // the line moves it on.
             i.setStatus(Status_DialNumber);
             i.DisplayStatus();
             i.m_line->TapiGenerateDigits(
                 ActionOf<DialNumberSetting>(a).setting(DialNumberSetting::NumberToDial));
         }},
        {ActionCode::Delay, [](I& i, A a) { i.Delay(a); }},
        {ActionCode::GetDigits, [](I& i, A a) { i.GetDigits(a); }},
        {ActionCode::DateTimeSelect, [](I& i, A a) { i.DateTimeSelect(a); }},
        {ActionCode::TimeStamp, [](I& i, A a) { i.TimeStamp(a); }},
        {ActionCode::SetVariableValue,
         [](I& i, A a) {
             // The value is stored as written in the setting, and the call moves to the next
             // sibling at once.
             const ActionOf<SetVariableValueSetting> set(a);
             i.SetVariableValue(set.setting(SetVariableValueSetting::VariableName),
                                set.setting(SetVariableValueSetting::SetToValue));
             i.DoNext();
         }},
        {ActionCode::ChangeVariableValue, [](I& i, A a) { i.ChangeVariableValue(a); }},
        {ActionCode::VariableSelect, [](I& i, A a) { i.VariableSelect(a); }},
        {Label, [](I& i, A) { i.DoNext(); }},
        {ActionCode::GoToLabel, [](I& i, A a) { i.GoToLabel(a); }},
        {ActionCode::LeaveMessage, [](I& i, A a) { i.LeaveMessage(a); }},
        {ActionCode::ProcessMailbox, [](I& i, A a) { i.ProcessMailbox(a); }},
        {AskCheckMailbox, [](I& i, A a) { i.AskAndCheck(a); }},
        {AskCheckPassword, [](I& i, A a) { i.AskAndCheck(a); }},
        {ActionCode::RecordGreeting, [](I& i, A a) { i.RecordGreeting(a); }},
        {ActionCode::PlayDigits, [](I& i, A a) { i.PlayDigits(a); }},
        {ActionCode::SupervisedTransfer, [](I& i, A a) { i.SupervisedTransfer(a); }},
        {ActionCode::ModemTransfer, [](I& i, A a) { i.ModemTransfer(a); }},
        {ActionCode::SqlQuery, [](I& i, A a) { i.SqlQuery(a); }},
        {ActionCode::RecognizeSpeech, [](I& i, A a) { i.RecognizeSpeech(a); }},
        {ActionCode::ReceiveFax, [](I& i, A a) { i.ReceiveFax(a); }},
    };
    for (const Step& step : kSteps)
        if (step.type == actionType)
            return &step;
    return nullptr;
}

// For the Variable type, the named variable's value picks the file: Mailbox gives
// "grt"+value+".wav" and Normal gives value+".wav". For example, value "12" as Mailbox gives
// grt12.wav under uservox. If that file does not exist, DefaultGreeting is used instead. A type
// matching no branch leaves the file empty.
void Interpreter::PlayGreeting(ActionOf<PlayGreetingSetting> a) {
    using G = PlayGreetingSetting;
    const QString type = a.setting(G::GreetingType);
    QString file;
    if (type == SettingValue::Variable) {
        const QString value = GetVariableValue(a.setting(G::Greeting));
        if (a.setting(G::VariableType) == SettingValue::Mailbox)
            file = userVoxPath(QStringLiteral("grt") + value + QStringLiteral(".wav"));
        else if (a.setting(G::VariableType) == SettingValue::Normal)
            file = userVoxPath(value + QStringLiteral(".wav"));
        else
            file = ToFsPath(value);
        if (!FileExistsB(file))
            file = userVoxPath(a.setting(G::DefaultGreeting));
    } else if (type == SettingValue::File) {
        file = userVoxPath(a.setting(G::Greeting));
    } else if (type == SettingValue::Mailbox) {
        file = userVoxPath(QStringLiteral("grt") + a.setting(G::Greeting) + QStringLiteral(".wav"));
    }
    // Only the setting "No" stops a key from ending the greeting; any other value allows keys.
    const int16_t allowDigits = a.setting(G::TerminateOnDigit) == SettingValue::No ? 0 : 1;
    // Text to speech ignores the file and converts voice, rate and volume with Val before casting
    // them to int.
    const bool started =
        type == SettingValue::TextToSpeech
            ? StartSpokenPrompt({a.setting(G::TextToSpeak), int(Val(a.setting(G::Voice))),
                                 int(Val(a.setting(G::Rate))), int(Val(a.setting(G::Volume)))},
                                allowDigits)
            : StartPrompt(file, allowDigits, 0);
    // A greeting that cannot start is skipped to the next sibling, not hung up on as Get1Digit
    // does.
    if (started) {
        setStatus(Status_PlayGreeting);
        DisplayStatus();
    } else {
        DoNext();
    }
}

// The retry count starts again at zero each time the action is entered, not only after an invalid
// key.
void Interpreter::Get1Digit(ActionOf<Get1DigitSetting> a) {
    m_state.NrOfRetries = 0;
    DoPlayFileOrHangup(userVoxPath(a.setting(Get1DigitSetting::GreetingName)), Status_Get1Digit,
                       ValInt(a.setting(Get1DigitSetting::WaitAfterGreeting)));
}

// Only the last collected key counts, after trimming. For example, " 12 " gives key "2", which is
// valid if AcceptedKeys contains "2". No key at all is valid only when AcceptedKeys holds "N", and
// it selects the N outcome.
void Interpreter::EvaluateGet1Digit(ActionOf<Get1DigitSetting> a) {
    const QString digits = Trim(m_state.CollectedDigits);
    const QString accepted = a.setting(Get1DigitSetting::AcceptedKeys);
    const QString key = digits.isEmpty() ? QString() : digits.right(1);
    const bool valid = digits.isEmpty() ? accepted.contains(u'N') : accepted.contains(key);
    // The keys are cleared whatever the result, so a replayed prompt collects afresh.
    m_state.CollectedDigits.clear();
    if (valid) {
        OutcomeSelection(DigitOutcome(key.isEmpty() ? QChar(u'N') : key.at(0)));
        return;
    }
    // The invalid outcome is taken only once the count exceeds Retries. With Retries 2, the first
    // two invalid entries replay the prompt and the third selects DigitInvalid.
    ++m_state.NrOfRetries;
    if (Val(a.setting(Get1DigitSetting::Retries)) < m_state.NrOfRetries) {
        OutcomeSelection(OutcomeCode::DigitInvalid);
        return;
    }
    // The invalid-key greeting plays with keys allowed and no wait. If it cannot play, the main
    // greeting plays again with a 4-second wait, or the line hangs up.
    if (StartPrompt(userVoxPath(a.setting(Get1DigitSetting::InvalidGreetingName)), 1, 0)) {
        setStatus(Status_Get1DigitRetry);
        DisplayStatus();
    } else {
        DoPlayFileOrHangup(userVoxPath(a.setting(Get1DigitSetting::GreetingName)), Status_Get1Digit, 4);
    }
}

void Interpreter::Delay(ActionOf<DelaySetting> a) {
    // Seconds become milliseconds, rounded half to even: 2.5 s gives 2500 ms, while 0.0004 s gives
    // 0 and ends at once. Longer waits are capped at the int maximum.
    const qint64 ms = RoundHalfEven(Val(a.setting(DelaySetting::SecondsDelay)) * 1000);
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

void Interpreter::GetDigits(ActionOf<GetDigitsSetting> a) {
    using D = GetDigitsSetting;
    // The variable and the collected keys are emptied first, so an entry that gets no answer
    // leaves the variable empty.
    SetVariableValue(a.setting(D::VariableName), QString());
    m_state.CollectedDigits.clear();
    if (a.setting(D::AllowDigitKeyDetection) == SettingValue::Yes)
        m_line->TapiEnableDetectDigits();
    const bool speech = a.setting(D::AllowSpeechRecognition) == SettingValue::Yes;
    if (speech)
        m_line->TapiStartSpeechInput(Val(a.setting(D::ResponsesToIgnore)));
    setStatus(Status_GetDigits);
    DisplayStatus();
    m_state.IgnoredResponses = 0;
    // Once the caller has started typing, 4 seconds without a key end the entry with the keys so far
    // (the same wait as a mailbox number's).
    m_delayTimer.setEnabled(false);
    // The 4-second interval is set here but the timer stays off; the keys themselves have to
    // switch it on.
    m_delayTimer.setInterval(4000);
    if (!StartPrompt(userVoxPath(a.setting(D::GreetingName)), 0, ValInt(a.setting(D::WaitAfterGreeting)))) {
        // Speech input started above is stopped before hanging up, so it does not outlive the
        // failed prompt.
        if (speech)
            m_line->TapiStopSpeechInput();
        DoHangup();
    }
}

void Interpreter::RecognizeSpeech(ActionOf<RecognizeSpeechSetting> a) {
    using R = RecognizeSpeechSetting;
    // Like GetDigits, but speech input is always started and keys are not enabled.
    SetVariableValue(a.setting(R::VariableName), QString());
    m_line->TapiStartSpeechInput(Val(a.setting(R::ResponsesToIgnore)));
    setStatus(Status_RecognizeSpeech);
    DisplayStatus();
    m_state.IgnoredResponses = 0;
    if (!StartPrompt(userVoxPath(a.setting(R::GreetingName)), 0, ValInt(a.setting(R::WaitAfterGreeting)))) {
        m_line->TapiStopSpeechInput();
        DoHangup();
    }
}

void Interpreter::DateTimeSelect(ActionOf<DateTimeSelectSetting> a) {
    const QDateTime now = Clock::now();
    // Qt counts Monday as 1 and Sunday as 7. So % 7 + 1 maps Sunday to 1, Monday to 2 and Saturday
    // to 7, which are the digits looked for in OnDays.
    const int weekday = now.date().dayOfWeek() % 7 + 1; // 1 = Sunday
    bool taken = a.setting(DateTimeSelectSetting::OnDays).contains(QString::number(weekday));
    if (taken) {
        const QTime minute(now.time().hour(), now.time().minute());
        const QTime from =
            QTime::fromString(a.setting(DateTimeSelectSetting::Between), QStringLiteral("HH:mm"));
        const QTime to =
            QTime::fromString(a.setting(DateTimeSelectSetting::AndBetween), QStringLiteral("HH:mm"));
        // The check is to the minute and both ends are inclusive. An unreadable time, or a range
        // crossing midnight such as 22:00 to 06:00, is never taken.
        taken = from.isValid() && to.isValid() && from <= minute && minute <= to;
    }
    setStatus(Status_Idle);
    takeBranch(a, taken);
}

void Interpreter::TimeStamp(ActionOf<TimeStampSetting> a) {
    const QString& variable = a.setting(TimeStampSetting::VariableName);
    QString target;
    // The log target is the day's call log under this line's tag. Otherwise, if the current
    // message file exists, its last three characters are swapped: msg1.wav becomes msg1.txt. With
    // no message file, nothing is written.
    if (a.setting(TimeStampSetting::FileType) == SettingValue::WriteToLog) {
        target = m_context.folders.logs(CallLogFileName(m_tag, Clock::now().date()));
    } else if (FileExistsB(m_state.CurrentMessageFile)) {
        target =
            m_state.CurrentMessageFile.left(m_state.CurrentMessageFile.size() - 3) + QStringLiteral("txt");
    }
    // A failed write is only traced, and the call goes on to the next sibling either way.
    if (!target.isEmpty() &&
        !AppendCallLogLine(
            target, CallLogLine(Clock::now(), a.action().Description, variable, GetVariableValue(variable)),
            m_tag))
        TraceError(m_tag, 0, QStringLiteral("Cannot write ") + target, QStringLiteral("Scriptform:DoAction"));
    DoNext();
}

void Interpreter::ChangeVariableValue(ActionOf<ChangeVariableValueSetting> a) {
    const QString& variable = a.setting(ChangeVariableValueSetting::VariableName);
    // Both sides go through Val, so the value is added as a number: "5" changed by "-2" is stored
    // as the text VariableNumberText gives for 3.
    const double sum =
        Val(GetVariableValue(variable)) + Val(a.setting(ChangeVariableValueSetting::ChangeWithValue));
    SetVariableValue(variable, VariableNumberText(sum));
    DoNext();
}

void Interpreter::VariableSelect(ActionOf<VariableSelectSetting> a) {
    const QString value = GetVariableValue(a.setting(VariableSelectSetting::VariableName));
    const QString& from = a.setting(VariableSelectSetting::ValueBetween);
    const QString& to = a.setting(VariableSelectSetting::AndBetween);
    bool taken;
    // Equal bounds compare as text, so "A" to "A" matches only "A". Otherwise the value must lie
    // within the bounds numerically, inclusive: "7" between 1 and 10 is taken.
    if (from == to) {
        taken = value == from;
    } else {
        const double v = Val(value);
        taken = Val(from) <= v && v <= Val(to);
    }
    takeBranch(a, taken);
}

void Interpreter::GoToLabel(ActionOf<GoToLabelSetting> a) {
    RestoreNodeColours();
    const QString& name = a.setting(GoToLabelSetting::LabelName);
    // The first Label of that name still in the script; a deleted one is no target.
    for (int i = 1; i <= m_doc.actionCount(); ++i) {
        const ScriptAction& label = m_doc.action(i);
        if (label.ActionType == Label &&
            ActionOf<LabelSetting>(label).setting(LabelSetting::LabelName) == name &&
            m_doc.tree().contains(label.Key)) {
            stepOrEndCall(nextSiblingKey(label.Key), QStringLiteral("Scriptform:DoAction"));
            return;
        }
    }
    // An unknown label ends the call after logging the name, so the script does not stall at this
    // action.
    LogError(m_tag, 0, QStringLiteral("Could not find label : ") + name + QStringLiteral("; the call ends"),
             QStringLiteral("Scriptform:DoAction"));
    DoHangup();
}

} // namespace calvora
