// The end of a recording by phone, the option menus after it (listen, record again, save, discard)
// and what saving a message or a greeting leaves in the store; the messages a hang-up saves.
#include "base/Paths.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "runtime/Interpreter.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"
#include "voicemail/AviWave.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/MessageStore.h"

#include <QFile>
#include <utility>

namespace calvora {

namespace {

QString sysvox(const ProgramFolders& folders, const char* name) {
    return folders.sysvox(QLatin1String(name));
}

bool concatenates(const ScriptAction* a) {
    return a && a->ActionType == ActionCode::LeaveMessage &&
           ActionOf<LeaveMessageSetting>(*a).setting(LeaveMessageSetting::ConcatenateMessages) ==
               SettingValue::Yes;
}

} // namespace

void Interpreter::VoiceEventVoiceRecordFinished(bool written) {
    trace(QStringLiteral("Voice Event Voice Record Finished"));
    if (!hasCall()) {
        // The recording a hang-up cut short is complete now.
        if (m_finishAfterRecording) {
            m_recordingLost = !written;
            FinishCallMessages();
        }
        if (m_discardGreetingAfterRecording) {
            m_discardGreetingAfterRecording = false;
            QFile::remove(m_state.WorkFile);
        }
        return;
    }
    if (!written) {
        // Nothing of the recording is on disk: it is dropped as if the caller had cancelled it,
        // so no message without its sound is left (the line has told the user why).
        const int32_t recording = status();
        if (recording == Status_LeaveMessageRecording)
            CancelRecording(Status_LeaveMessageOptions, false);
        else if (recording == Status_RecordGreetingRecording)
            CancelRecording(Status_RecordGreetingOptions);
        else if (recording == Status_MailboxGreetingRecording)
            CancelRecording(Status_MailboxGreetingOptions);
        return;
    }
    const ScriptAction* a = currentAction();
    switch (status()) {
    case Status_LeaveMessageRecording:
        // The empty caller information reserves the message's name on disk.
        if (!WriteFileAtomically(m_state.CurrentMessageFile, QByteArray()))
            TraceError(m_tag, 0, QStringLiteral("Cannot write ") + m_state.CurrentMessageFile,
                       QStringLiteral("ScriptForm:VoiceEventRecordFinished"));
        if (a && ActionOf<LeaveMessageSetting>(*a).setting(LeaveMessageSetting::PlayOptions) ==
                     SettingValue::Yes) {
            m_state.CollectedDigits.clear();
            DoPlayFileOrHangup(sysvox(m_context.folders, "rec_opt.wav"), Status_LeaveMessageOptions, 4);
        } else {
            setStatus(Status_LeaveMessageOptions);
            m_state.CollectedDigits = QStringLiteral("8"); // a key this menu takes as "save"
            VoiceEventVoicePlayFinished();
        }
        break;
    case Status_RecordGreetingRecording:
        m_state.CollectedDigits.clear();
        DoPlayFileOrHangup(sysvox(m_context.folders, "grt_opt.wav"), Status_RecordGreetingOptions, 4);
        break;
    case Status_MailboxGreetingRecording:
        m_state.CollectedDigits.clear();
        DoPlayFileOrHangup(sysvox(m_context.folders, "pm_grtsuboptions.wav"), Status_MailboxGreetingOptions,
                           4);
        break;
    default:
        break;
    }
}

QString Interpreter::recordingOfMenu(int32_t optionsStatus) const {
    return optionsStatus == Status_LeaveMessageOptions ? m_state.CurrentMessageFile : m_state.WorkFile;
}

void Interpreter::OptionMenu(int32_t optionsStatus, const ScriptAction* a) {
    const QString digits = Trim(m_state.CollectedDigits);
    QString k = digits.right(1);
    m_state.CollectedDigits = k;
    const bool greeting = optionsStatus != Status_LeaveMessageOptions;
    if (greeting) {
        // A greeting is kept only when the caller asks for it; silence throws it away.
        if (k == QLatin1String("3"))
            k = QStringLiteral("4");
        else if (k != QLatin1String("1") && k != QLatin1String("2"))
            k = QStringLiteral("3");
    }
    if (k == QLatin1String("1")) {
        m_state.CollectedDigits.clear();
        const int32_t playBack = optionsStatus == Status_LeaveMessageOptions ? Status_LeaveMessagePlayBack
                                 : optionsStatus == Status_RecordGreetingOptions
                                     ? Status_RecordGreetingPlayBack
                                     : Status_MailboxGreetingPlayBack;
        DoPlayFileOrHangup(recordingOfMenu(optionsStatus), playBack, 0);
    } else if (k == QLatin1String("2")) {
        RecordAgain(optionsStatus, a);
    } else if (k == QLatin1String("3")) {
        CancelRecording(optionsStatus);
    } else if (optionsStatus == Status_LeaveMessageOptions) {
        if (!a)
            return;
        const ActionOf<LeaveMessageSetting> message(*a);
        const bool saved = SaveMessage(message);
        if (message.setting(LeaveMessageSetting::PlayOptions) != SettingValue::Yes)
            DoNext();
        else if (saved)
            DoPlayFileOrHangup(sysvox(m_context.folders, "rec_saved.wav"), Status_LeaveMessageSaved, 0);
        else
            DoPlayFileOrHangup(sysvox(m_context.folders, "rec_canc.wav"), Status_LeaveMessageCancelled, 0);
    } else {
        SaveGreeting(optionsStatus, a);
        if (optionsStatus == Status_RecordGreetingOptions)
            DoPlayFileOrHangup(sysvox(m_context.folders, "grt_saved.wav"), Status_RecordGreetingSaved, 0);
        else
            DoPlayFileOrHangup(sysvox(m_context.folders, "pm_saved.wav"), Status_MailboxGreetingSaved, 0);
    }
}

void Interpreter::CancelRecording(int32_t optionsStatus, bool recorded) {
    m_state.CollectedDigits.clear();
    if (optionsStatus == Status_LeaveMessageOptions) {
        if (recorded)
            DeleteMessageSet(m_state.CurrentMessageFile);
        DoPlayFileOrHangup(sysvox(m_context.folders, "rec_canc.wav"), Status_LeaveMessageCancelled, 0);
        return;
    }
    QFile::remove(m_state.WorkFile);
    if (optionsStatus == Status_RecordGreetingOptions)
        DoPlayFileOrHangup(sysvox(m_context.folders, "grt_canc.wav"), Status_RecordGreetingCancelled, 0);
    else
        DoPlayFileOrHangup(sysvox(m_context.folders, "pm_cancel.wav"), Status_MailboxGreetingCancelled, 0);
}

void Interpreter::RecordAgain(int32_t optionsStatus, const ScriptAction* a) {
    m_state.CollectedDigits.clear();
    const QString file = recordingOfMenu(optionsStatus);
    DeleteMessageSet(file);
    int32_t seconds = 300;
    int32_t recording = optionsStatus == Status_RecordGreetingOptions ? Status_RecordGreetingRecording
                                                                      : Status_MailboxGreetingRecording;
    if (optionsStatus == Status_LeaveMessageOptions) {
        seconds = a ? int32_t(RoundHalfEven(
                          Val(ActionOf<LeaveMessageSetting>(*a).setting(LeaveMessageSetting::MessageLength))))
                    : 0;
        recording = Status_LeaveMessageRecording;
    }
    // Recorded again: the recording replaces its own file.
    if (!m_line->TapiRecordWaveStart(file, seconds, media::CommittedFile::Replace::Yes)) {
        DoHangup();
        return;
    }
    setStatus(recording);
    DisplayStatus();
}

CallerInfo Interpreter::callerInfo() const {
    CallerInfo info;
    if (m_line && m_line->LineDevice().ServiceProvider == QLatin1String("avmtapi.tsp"))
        info.calledId = m_state.cCalledID;
    info.callerId = m_state.cCallerID;
    info.callerName = m_state.cCallerName;
    info.callerCompany = m_state.cCallerCompany;
    return info;
}

bool Interpreter::keepOnlyWhole(const QString& messageFile, const QString& context) {
    if (MessageStore::ContentInPlace(messageFile))
        return true;
    LogError(m_tag, 0,
             QStringLiteral("No message is kept of %1: its recording is not in place")
                 .arg(MessageStore::ContentFile(messageFile)),
             context);
    DeleteMessageSet(messageFile);
    return false;
}

void Interpreter::MessageSaved(const QString& messageFile, const QString& waitingNumber) {
    // The marker comes last: with it the message is whole, content and caller information included.
    const QString context = QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished");
    if (!keepOnlyWhole(messageFile, context))
        return;
    if (!CreateMarker(messageFile, QStringLiteral("new"))) {
        LogError(m_tag, 0, QStringLiteral("Cannot mark the message as new: ") + messageFile, context);
        return;
    }
    emit voiceMessageStored();
    if (!waitingNumber.isEmpty() && !QueueMessageWaiting(m_context.voiceDb(), waitingNumber))
        TraceError(m_tag, 0, m_context.voiceDb().lastError(), context);
}

bool Interpreter::SaveMessage(ActionOf<LeaveMessageSetting> a) {
    const QString file = m_state.CurrentMessageFile;
    // Nothing is written beside a recording that is not in place: a held message stays as it is.
    if (!keepOnlyWhole(file, QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"))) {
        if (!m_state.PreviousMessageFile.isEmpty())
            m_state.CurrentMessageFile = m_state.PreviousMessageFile;
        return false;
    }
    if (m_state.PreviousMessageFile.isEmpty()) {
        if (!WriteMessageInfo(file, callerInfo(), QStringLiteral("Called ID: ")))
            LogError(m_tag, 0, QStringLiteral("Cannot write ") + file,
                     QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
        SetVariableValue(QStringLiteral("LastMessage"), LastMessageValue(file));
    }
    if (!concatenates(&a.action())) {
        MessageSaved(file, m_state.MessageWaitingNumber);
    } else if (!m_state.PreviousMessageFile.isEmpty()) {
        // The held message takes this recording at its end; the join replaces it only when whole.
        const QString held = MessageStore::ContentFile(m_state.PreviousMessageFile);
        // Marked once joined: a program ended before that lists the part as a message of its own
        // at the next start rather than lose it.
        if (!JoinWaves(held + u',' + MessageStore::ContentFile(file) + u',', held, FileUse::Kept))
            TraceError(m_tag, 0, QStringLiteral("Cannot append to ") + held,
                       QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
        else if (!MessageStore::MarkJoinedPart(file))
            TraceError(m_tag, 0, QStringLiteral("Cannot mark the joined part ") + file,
                       QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
        m_state.CurrentMessageFile = m_state.PreviousMessageFile;
    } else {
        m_state.PreviousMessageFile = file;
        if (!m_state.MessageWaitingNumber.isEmpty())
            m_state.HeldMessageWaitingNumber = m_state.MessageWaitingNumber;
    }
    return true;
}

void Interpreter::SaveGreeting(int32_t optionsStatus, const ScriptAction* a) {
    QString target;
    if (optionsStatus == Status_MailboxGreetingOptions) {
        target = MessageStore::GreetingFile(m_context.folders, Trim(m_state.CurrentMailbox));
    } else if (a) {
        QString name;
        target = greetingToRecord(*a, &name);
    }
    if (target.isEmpty() || !QueueFileCopy(m_context.voiceDb(), m_state.WorkFile, target, CopyAction::Move))
        LogError(m_tag, 0, QStringLiteral("The greeting was not queued: ") + m_state.WorkFile,
                 QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
}

void Interpreter::HangupSave(int32_t status) {
    // Set before the recording stops: the line trims the end of a recording a hang-up cut short.
    m_state.HangupDuringRecording = true;
    m_saveInterrupted = m_state.PreviousMessageFile.isEmpty();
    if (concatenates(currentAction()) && !m_state.PreviousMessageFile.isEmpty())
        m_state.HeldMessageWaitingNumber = m_state.MessageWaitingNumber;
    // With a message held, the recording the caller had not yet saved at its options stays in its
    // own files; marked, so that the next start does not list it as a message.
    if (status == Status_LeaveMessageOptions && !m_saveInterrupted &&
        m_state.CurrentMessageFile != m_state.PreviousMessageFile &&
        !MessageStore::MarkUnsavedRecording(m_state.CurrentMessageFile))
        TraceError(m_tag, 0,
                   QStringLiteral("Cannot mark the unsaved recording ") + m_state.CurrentMessageFile,
                   QStringLiteral("Scriptform:VoiceEventHangup"));
    if (status == Status_LeaveMessageRecording) {
        m_finishAfterRecording = true;
        m_recordEndFallback.setEnabled(true);
        m_line->TapiRecordWaveStop();
    } else {
        m_line->TapiPlayWavestop();
    }
}

void Interpreter::FinishCallMessages() {
    m_finishAfterRecording = false;
    const bool lost = std::exchange(m_recordingLost, false);
    m_recordEndFallback.setEnabled(false);
    if (m_saveInterrupted) {
        m_saveInterrupted = false;
        const QString file = m_state.CurrentMessageFile;
        // Nothing recorded, or the recording gone: no message, and no part of one, is left. A
        // recording that was lost put nothing under the name: what stands there is not the line's.
        if (!lost && keepOnlyWhole(file, QStringLiteral("Scriptform:VoiceEventHangup"))) {
            if (!WriteMessageInfo(file, callerInfo(), QStringLiteral("Called ID:")))
                LogError(m_tag, 0, QStringLiteral("Cannot write ") + file,
                         QStringLiteral("Scriptform:VoiceEventHangup"));
            SetVariableValue(QStringLiteral("LastMessage"), LastMessageValue(file));
            MessageSaved(file, m_state.MessageWaitingNumber);
        }
    }
    if (!m_state.PreviousMessageFile.isEmpty()) {
        MessageSaved(m_state.PreviousMessageFile, m_state.HeldMessageWaitingNumber);
        // Completed once: a later end of a recording of this call does not complete it again.
        m_state.PreviousMessageFile.clear();
    }
    m_messageName.release();
}

} // namespace calvora
