// The mailbox actions: Leave Message, Process Mailbox, Ask & Check Mailbox Number and Password,
// with the digit entry of the two checks; and the two media actions Record Greeting and Play
// Digits.
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "runtime/Interpreter.h"
#include "runtime/PromptLists.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"
#include "voicemail/AviWave.h"
#include "voicemail/MailboxTable.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/MessageStore.h"

#include <QDir>
#include <cmath>

namespace calvora {

namespace {

// The mailbox row when the number may name a folder and the table has it; a number that is not a
// mailbox number is refused before any query or path is made from it.
std::optional<Mailbox> readMailbox(const LineContext& context, const QString& number, const QString& tag) {
    // This check comes before any table query or path is built from the number.
    if (!MessageStore::IsMailboxNumber(number))
        return std::nullopt;
    MailboxTable table(context.voiceDb(), context.folders);
    std::optional<Mailbox> row = table.read(number);
    // A missing row without a table error is not traced; only a failed read is.
    if (!row && !table.lastError().isEmpty())
        TraceError(tag, 0, table.lastError(), QStringLiteral("Scriptform:DoAction"));
    return row;
}

void createMailboxFolder(const ProgramFolders& folders, const QString& number) {
    // A folder is made only for a number that passed the mailbox-number check.
    if (MessageStore::IsMailboxNumber(number))
        MakeFolders(MessageStore::MailboxFolder(folders, number));
}

int32_t wholeSeconds(const QString& setting) {
    return int32_t(RoundHalfEven(Val(setting)));
}

} // namespace

template <class Table> QString Interpreter::mailboxOfAction(ActionOf<Table> a) const {
    const QString& setting = a.setting(Table::Mailbox);
    // With MailboxType Variable, the setting names a variable whose value is the mailbox;
    // otherwise the setting is the mailbox itself. Both are trimmed.
    return Trim(a.setting(Table::MailboxType) == SettingValue::Variable ? GetVariableValue(setting)
                                                                        : setting);
}

// The name goes out through `name` so a caller can report it. An empty returned target means no
// usable greeting, as RecordGreeting treats it.
QString Interpreter::greetingToRecord(ActionOf<RecordGreetingSetting> a, QString* name) const {
    const bool fromFile = a.setting(RecordGreetingSetting::FileType) == SettingValue::File;
    const QString& greeting = a.setting(RecordGreetingSetting::Greeting);
    *name = fromFile ? greeting : GetVariableValue(greeting);
    return RecordGreetingTarget(m_context.folders, fromFile, *name);
}

void Interpreter::RefuseMailbox(const ScriptAction& a) {
    trace(QStringLiteral("Mailbox refused: ") + m_state.CurrentMailbox);
    RestoreNodeColours();
    setStatus(Status_Idle);
    // A refusal continues at the first child of the action's first child; stepOrEndCall decides
    // what happens when that key is empty.
    stepOrEndCall(firstChildKey(firstChildKey(a.Key)), QStringLiteral("Scriptform:DoAction"));
}

void Interpreter::ReceiveFax(ActionOf<ReceiveFaxSetting> a) {
    m_state.CurrentMailbox = mailboxOfAction(a);
    const std::optional<Mailbox> row = readMailbox(m_context, m_state.CurrentMailbox, m_tag);
    // The folder is made before the usable check, so even a refused but valid number gets its
    // folder.
    createMailboxFolder(m_context.folders, m_state.CurrentMailbox);
    if (!row || !row->leaveMessageEnabled()) {
        RefuseMailbox(a);
        return;
    }
    setStatus(Status_FaxReceiveHandshake);
    DisplayStatus();
    // The fax engine's events take the call from here.
    m_line->StartFaxAnswer();
}

void Interpreter::LeaveMessage(ActionOf<LeaveMessageSetting> a) {
    m_state.CurrentMailbox = mailboxOfAction(a);
    const std::optional<Mailbox> row = readMailbox(m_context, m_state.CurrentMailbox, m_tag);
    const bool usable = row && row->leaveMessageEnabled();
    // The message-waiting number is only replaced from a usable row with a non-empty value;
    // otherwise the earlier value stays.
    if (usable && !row->msgwaiting.isEmpty())
        m_state.MessageWaitingNumber = Trim(row->msgwaiting);
    createMailboxFolder(m_context.folders, m_state.CurrentMailbox);
    if (!usable) {
        RefuseMailbox(a);
        return;
    }
    const QString chosen =
        ChooseMessageFile(MessageStore::MailboxFolder(m_context.folders, m_state.CurrentMailbox),
                          WindowNumber(m_tag), m_messageName);
    // An empty choice leaves the previous message name in place. The call is hung up only when no
    // name is held at all.
    if (!chosen.isEmpty())
        m_state.CurrentMessageFile = chosen;
    if (m_state.CurrentMessageFile.isEmpty()) {
        LogError(m_tag, 0, QStringLiteral("No free message name in mailbox ") + m_state.CurrentMailbox,
                 QStringLiteral("Scriptform:DoAction"));
        DoHangup();
        return;
    }
    // The absolute value is taken before rounding, so "-3" and "3" both give 3 seconds of silence.
    m_state.SilenceSeconds =
        int32_t(RoundHalfEven(std::fabs(Val(a.setting(LeaveMessageSetting::SilenceDetection)))));
    const QString greeting = MessageStore::GreetingFile(m_context.folders, m_state.CurrentMailbox);
    // Unless the setting is Yes and the greeting file exists, recording starts at once without a
    // greeting.
    if (a.setting(LeaveMessageSetting::PlayMailboxGreeting) != SettingValue::Yes || !FileExistsB(greeting)) {
        StartMessageRecording(a);
        return;
    }
    if (!StartPrompt(greeting, 0, 0)) {
        DoHangup();
        return;
    }
    // The status is set only once the greeting prompt has started; recording follows later through
    // StartMessageRecording.
    setStatus(Status_LeaveMessagePlayGreeting);
    DisplayStatus();
}

void Interpreter::StartMessageRecording(ActionOf<LeaveMessageSetting> a) {
    trace(QStringLiteral("VoiceEventVoicePlayFinished, Status_LeaveMessagePlayGreeting ") +
          m_state.CurrentMessageFile);
    // A new message: its reserved name is taken only while nothing stands there.
    if (!m_line->TapiRecordWaveStart(MessageStore::ContentFile(m_state.CurrentMessageFile),
                                     wholeSeconds(a.setting(LeaveMessageSetting::MessageLength)),
                                     media::CommittedFile::Replace::No)) {
        // If the recording cannot start, for example because a file already stands at the reserved
        // name, the call is hung up.
        DoHangup();
        return;
    }
    setStatus(Status_LeaveMessageRecording);
    DisplayStatus();
}

void Interpreter::ProcessMailbox(ActionOf<ProcessMailboxSetting> a) {
    m_state.CurrentMailbox = mailboxOfAction(a);
    const std::optional<Mailbox> row = readMailbox(m_context, m_state.CurrentMailbox, m_tag);
    createMailboxFolder(m_context.folders, m_state.CurrentMailbox);
    if (!row || !row->retrieveMessageEnabled()) {
        RefuseMailbox(a);
        return;
    }
    const MessageStore::FolderListing listing(mailboxFolder());
    // A .new or .old marker counts only when its content file sits next to it; markers without
    // content are left out of both counts.
    const auto countWithContent = [&listing](const QString& pattern) {
        int32_t n = 0;
        for (const QString& marker : listing.match(pattern))
            n += listing.hasSibling(marker, MessageStore::ContentExtension(marker)) ? 1 : 0;
        return n;
    };
    m_state.NewMessageCount = countWithContent(QStringLiteral("v*.new"));
    m_state.OldMessageCount = countWithContent(QStringLiteral("v*.old"));
    m_state.CollectedDigits.clear();
    m_state.NrOfRetries = 0;
    // The summary file name carries the line's tag, so lines do not write over each other's
    // summary.
    const QString summary = m_context.folders.temp(QStringLiteral("combin") + m_tag + QStringLiteral(".wav"));
    // A failed join is only traced; play still starts on the summary path.
    if (!JoinWaves(
            MailboxSummaryList(m_context.folders.sysvox(), m_state.NewMessageCount, m_state.OldMessageCount),
            summary, FileUse::Scratch))
        TraceError(m_tag, 0, QStringLiteral("Cannot join the mailbox summary"),
                   QStringLiteral("Scriptform:DoAction"));
    DoPlayFileOrHangup(summary, Status_MailboxMainMenu, 3);
}

void Interpreter::AskAndCheck(const ScriptAction& a) {
    // Digits are cleared before the prompt, so keys pressed during it start a fresh entry.
    m_state.CollectedDigits.clear();
    const bool mailbox = a.ActionType == ActionCode::AskCheckMailbox;
    const QString& greeting =
        mailbox ? ActionOf<AskCheckMailboxSetting>(a).setting(AskCheckMailboxSetting::GreetingName)
                : ActionOf<AskCheckPasswordSetting>(a).setting(AskCheckPasswordSetting::GreetingName);
    if (!StartPrompt(userVoxPath(greeting), 1, 0)) {
        DoHangup();
        return;
    }
    setStatus(mailbox ? Status_AskMailbox : Status_AskPassword);
    DisplayStatus();
}

void Interpreter::StartNumberEntry(int32_t entryStatus) {
    setStatus(entryStatus);
    QString& digits = m_state.CollectedDigits;
    // Keys pressed while the prompt was stopping may already be in the digits. A lone "*" or "#"
    // ends the entry as it stands, without being removed.
    bool ended = digits == QLatin1String("*") || digits == QLatin1String("#");
    // For example, "123#" becomes "123" and ends the entry.
    if (digits.size() > 1 && (digits.endsWith(u'#') || digits.endsWith(u'*'))) {
        // The end key came while the prompt was being stopped.
        digits.chop(1);
        ended = true;
    }
    // The timer is disabled before the interval change and enabled again, so the wait starts
    // afresh.
    m_delayTimer.setEnabled(false);
    // An ended entry fires the delay timer after 1 ms. Otherwise the caller has 4000 ms for the
    // next key.
    m_delayTimer.setInterval(ended ? 1 : 4000);
    m_line->TapiEnableDetectDigits();
    m_delayTimer.setEnabled(true);
}

void Interpreter::NumberEntryKey(const QString& key, int limit) {
    m_delayTimer.setEnabled(false);
    // End keys finish the entry at once and are not added to the digits.
    if (key == QLatin1String("#") || key == QLatin1String("*")) {
        DelayTimer_Timer();
        return;
    }
    m_state.CollectedDigits += key;
    // With a limit of 4, the fourth digit finishes the entry without waiting; each earlier digit
    // restarts the wait.
    if (m_state.CollectedDigits.size() < limit)
        m_delayTimer.setEnabled(true);
    else
        DelayTimer_Timer();
}

void Interpreter::CheckMailboxNumber(ActionOf<AskCheckMailboxSetting> a) {
    const QString number = m_state.CollectedDigits;
    // The variable gets the digits even when they are not a valid mailbox number.
    SetVariableValue(a.setting(AskCheckMailboxSetting::VariableName), number);
    bool exists = false;
    if (MessageStore::IsMailboxNumber(number)) {
        MailboxTable table(m_context.voiceDb(), m_context.folders);
        const std::optional<bool> found = table.lookup(number, true);
        if (!found)
            TraceError(m_tag, 0, table.lastError(), QStringLiteral("ScriptForm:DelayTimer"));
        // A failed lookup is traced and counts as a mailbox that does not exist.
        exists = found.value_or(false);
    }
    OutcomeSelection(exists ? OutcomeCode::MailboxExists : OutcomeCode::MailboxDoesNotExist);
    m_doActionTimer.setEnabled(true);
}

void Interpreter::CheckPassword(ActionOf<AskCheckPasswordSetting> a) {
    const QString& setting = a.setting(AskCheckPasswordSetting::Mailbox);
    // Only Fixed takes the setting as the mailbox; any other MailboxType reads it as a variable
    // name, unlike mailboxOfAction, which tests for Variable.
    const QString mailbox = Trim(a.setting(AskCheckPasswordSetting::MailboxType) == SettingValue::Fixed
                                     ? setting
                                     : GetVariableValue(setting));
    bool correct = false;
    // An invalid mailbox number is never checked against the table and counts as an incorrect
    // password.
    if (MessageStore::IsMailboxNumber(mailbox))
        correct = MailboxTable(m_context.voiceDb(), m_context.folders)
                      .checkPassword(mailbox, m_state.CollectedDigits);
    // The password is not kept once checked.
    m_state.CollectedDigits.clear();
    OutcomeSelection(correct ? OutcomeCode::PasswordCorrect : OutcomeCode::PasswordIncorrect);
    m_doActionTimer.setEnabled(true);
}

void Interpreter::RecordGreeting(ActionOf<RecordGreetingSetting> a) {
    QString name;
    // An empty target means the file or variable gave no usable greeting name, and the call is
    // hung up.
    if (greetingToRecord(a, &name).isEmpty()) {
        LogError(m_tag, 0, QStringLiteral("Record Greeting: no usable greeting name \"") + name + u'"',
                 QStringLiteral("Scriptform:DoAction"));
        DoHangup();
        return;
    }
    StartGreetingRecording(Status_RecordGreetingRecording);
}

void Interpreter::PlayDigits(ActionOf<PlayDigitsSetting> a) {
    using P = PlayDigitsSetting;
    const QString value = GetVariableValue(a.setting(P::VariableName));
    // An empty value plays the no-digits greeting. If that prompt cannot start, the script goes
    // straight on to the next action.
    if (value.isEmpty()) {
        if (StartPrompt(userVoxPath(a.setting(P::NoDigitsGreetingName)), 0, 0)) {
            setStatus(Status_PlayDigitsEmpty);
            DisplayStatus();
        } else {
            DoNext();
        }
        return;
    }
    // The joined file's name carries the line's tag, so each line has its own scratch file.
    const QString joined = m_context.folders.temp(QStringLiteral("comb") + m_tag + QStringLiteral(".wav"));
    // Nothing joined (no character has a prompt): the file left by an earlier run holds another
    // call's value and is not played.
    if (!JoinWaves(PlayDigitsList(m_context.folders.sysvox(), value,
                                  wholeSeconds(a.setting(P::PauseAfterEachChars)),
                                  wholeSeconds(a.setting(P::SecondsPause))),
                   joined, FileUse::Scratch)) {
        DoNext();
        return;
    }
    // A prompt that cannot start skips to the next action instead of hanging up.
    if (StartPrompt(joined, 0, 0)) {
        setStatus(Status_PlayDigits);
        DisplayStatus();
    } else {
        DoNext();
    }
}

} // namespace calvora
