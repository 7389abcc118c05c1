// The menus of Process Mailbox after its summary: the main menu, the play-back of new and old
// messages with the menu after each, deleting, and the greeting menu with its recording.
#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "runtime/Interpreter.h"
#include "voicemail/MessageStore.h"

namespace calvora {

namespace {

// Resolves a prompt name through the program folders' sysvox lookup.
QString sysvox(const ProgramFolders& folders, const char* name) {
    return folders.sysvox(QLatin1String(name));
}

// Only the first collected key picks a menu choice; with nothing collected it returns "", which
// falls through to the retry branches.
QString firstKey(const QString& digits) {
    return digits.left(1);
}

} // namespace

// The mailbox name is trimmed before the message store turns it into a folder path.
QString Interpreter::mailboxFolder() const {
    return MessageStore::MailboxFolder(m_context.folders, Trim(m_state.CurrentMailbox));
}

// An invalid key, or a choice of new or old messages when there are none, adds one to NrOfRetries
// here, and MainMenuRetry adds another; silence adds only MainMenuRetry's one.
void Interpreter::MailboxMainMenu() {
    const QString k = firstKey(m_state.CollectedDigits);
    if (k == QLatin1String("1") || k == QLatin1String("2")) {
        const bool newOnes = k == QLatin1String("1");
        if ((newOnes ? m_state.NewMessageCount : m_state.OldMessageCount) != 0) {
            ListMessages(newOnes ? QStringLiteral("v*.new") : QStringLiteral("v*.old"));
            NextMessageStep();
            return;
        }
        ++m_state.NrOfRetries;
    } else if (k == QLatin1String("3")) {
        // Cleared before the greeting menu prompt, so that menu reads only keys pressed after it
        // starts.
        m_state.CollectedDigits.clear();
        DoPlayFileOrHangup(sysvox(m_context.folders, "pm_grtmainoptions.wav"), Status_MailboxGreetingMenu, 4);
        return;
    } else if (k == QLatin1String("8")) {
        DoNext();
        return;
    } else if (!k.isEmpty()) {
        ++m_state.NrOfRetries;
    }
    MainMenuRetry();
}

void Interpreter::MainMenuRetry() {
    // The check comes before the increment: starting from 0 with silence each time, the prompt
    // plays at counts 0, 1, 2 and 3, and the pass that finds 4 hangs up.
    if (m_state.NrOfRetries > 3) {
        DoHangup();
        return;
    }
    ++m_state.NrOfRetries;
    m_state.CollectedDigits.clear();
    // Replays the temp folder's "combin" + tag + ".wav" for this line and returns to the main menu
    // state.
    DoPlayFileOrHangup(m_context.folders.temp(QStringLiteral("combin") + m_tag + QStringLiteral(".wav")),
                       Status_MailboxMainMenu, 3);
}

void Interpreter::ListMessages(const QString& pattern) {
    m_messageList = MessageStore::FolderListing(mailboxFolder()).match(pattern);
    // -1 makes the first NextMessageStep land on entry 0.
    m_listIndex = -1;
}

void Interpreter::NextMessageStep() {
    const QString folder = mailboxFolder() + u'/';
    for (;;) {
        // Equivalent to m_listIndex + 1 >= size: with an empty list, 0 > -1 holds, so the mailbox
        // goes straight to the next action.
        if (m_listIndex + 1 > m_messageList.size() - 1) {
            DoAction();
            return;
        }
        ++m_listIndex;
        m_state.WorkFile = folder + m_messageList.at(m_listIndex);
        // Entries whose content is not in place are skipped, and the loop tries the next one.
        if (MessageStore::ContentInPlace(m_state.WorkFile))
            break;
    }
    // A message heard is no longer new.
    if (m_state.WorkFile.endsWith(QStringLiteral(".new"), Qt::CaseInsensitive) &&
        RenameToNewName(m_state.WorkFile, WithExtension3(m_state.WorkFile, QStringLiteral("old"))) !=
            NewName::Made)
        TraceError(m_tag, 0, QStringLiteral("Cannot mark as old: ") + m_state.WorkFile,
                   QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
    // Cleared so the menu after the play-back sees only keys pressed from now on.
    m_state.CollectedDigits.clear();
    DoPlayFileOrHangup(m_state.WorkFile, Status_MailboxPlayMessage, 0);
}

void Interpreter::MessageMenu() {
    const QString k = firstKey(m_state.CollectedDigits);
    if (k == QLatin1String("1")) {
        m_state.CollectedDigits.clear();
        DoPlayFileOrHangup(m_state.WorkFile, Status_MailboxPlayMessage, 0);
    } else if (k == QLatin1String("2")) {
        NextMessageStep();
    } else if (k == QLatin1String("3")) {
        // Deleting renames the message's marker to ".del".
        const QString deleted = WithExtension3(m_state.WorkFile, QStringLiteral("del"));
        // ".new" is tried before ".old" because a failed rename in NextMessageStep leaves the
        // marker new; the loop stops at the first marker found.
        for (const char* marker : {"new", "old"}) {
            const QString from = WithExtension3(m_state.WorkFile, QLatin1String(marker));
            // The marker of the message the listing found, never what a link leads to.
            if (RegularFileAt(from)) {
                // A failed rename is only traced; the menu still moves on to the next message.
                if (RenameToNewName(from, deleted) != NewName::Made)
                    TraceError(m_tag, 0, QStringLiteral("Cannot mark as deleted: ") + from,
                               QStringLiteral("ScriptForm:VoiceEventVoicePlayFinished"));
                break;
            }
        }
        NextMessageStep();
    } else if (k == QLatin1String("8")) {
        DoAction();
    } else {
        // Any other key, silence included, counts as an invalid choice.
        MenuRetry(sysvox(m_context.folders, "pm_msgsmenu.wav"), Status_MailboxMessageMenu);
    }
}

void Interpreter::MenuRetry(const QString& prompt, int32_t menuStatus) {
    // Invalid choices count from the (re)start of the mailbox, across its menus.
    if (++m_state.NrOfRetries >= 4) {
        DoHangup();
        return;
    }
    m_state.CollectedDigits.clear();
    DoPlayFileOrHangup(prompt, menuStatus, 4);
}

void Interpreter::GreetingMenu() {
    const QString k = firstKey(m_state.CollectedDigits);
    if (k == QLatin1String("1")) {
        // Key 1 plays this mailbox's current greeting file.
        DoPlayFileOrHangup(MessageStore::GreetingFile(m_context.folders, Trim(m_state.CurrentMailbox)),
                           Status_MailboxGreetingPlay, 0);
    } else if (k == QLatin1String("2")) {
        // Key 2 plays the recording instructions before any recording starts.
        DoPlayFileOrHangup(sysvox(m_context.folders, "pm_recinfo.wav"), Status_MailboxGreetingRecordInfo, 0);
    } else if (k == QLatin1String("8")) {
        DoAction();
    } else {
        MenuRetry(sysvox(m_context.folders, "pm_grtmainoptions.wav"), Status_MailboxGreetingMenu);
    }
}

void Interpreter::StartGreetingRecording(int32_t recordingStatus) {
    m_state.WorkFile = ChooseGreetingWorkFile(m_context.folders, WindowNumber(m_tag), m_greetingName);
    // An empty name means every work file number was taken; like a recording that does not start,
    // it ends the call.
    if (m_state.WorkFile.isEmpty() ||
        !m_line->TapiRecordWaveStart(m_state.WorkFile, 300, media::CommittedFile::Replace::No)) {
        DoHangup();
        return;
    }
    // The status is set only once recording has started, so the end of the recording is handled as
    // a mailbox greeting recording.
    setStatus(recordingStatus);
    DisplayStatus();
}

} // namespace calvora
