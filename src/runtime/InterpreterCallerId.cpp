// Caller numbers from the switchboard's serial call records. The switchboard sends the record of a
// call only once the call has ended, so after each call the line waits for it: the number goes
// into the script's CallerID, the information file of the message left in the call and the
// script's caller-ID statement. A ring in that time is queued and answered once the number is in.
#include "base/Paths.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "core/DebugLog.h"
#include "line/LineServices.h"
#include "line/LineStatus.h"
#include "platform/db/Database.h"
#include "platform/db/Odbc.h"
#include "runtime/Interpreter.h"
#include "runtime/MessageRecording.h"
#include "runtime/RunVariables.h"
#include "script/ScriptDocument.h"
#include "telephony/CoordinationTables.h"

#include <QFile>

namespace calvora {

namespace {

const QString kContext = QStringLiteral("ExternalCIDTimer");

} // namespace

void Interpreter::ArmExternalCallerIdWait() {
    m_state.ExternalCidTicks = 0;
    m_externalCidLimit = m_doc.actionCount() > 0 ? Val(ActionOf<AnswerPhoneSetting>(m_doc.action(1))
                                                           .setting(AnswerPhoneSetting::ExternalCallerIdWait))
                                                 : 0;
    m_state.ExternalCidWait = true;
    m_externalCidTimer.setEnabled(true);
}

bool Interpreter::lineStopped() {
    const std::optional<bool> free =
        CoordinationTables(m_tag, m_context.voiceDb()).TapiCheckStack(m_line->LineDevice().AddressName);
    if (!free)
        TraceError(m_tag, 3000, m_context.voiceDb().lastError(), kContext);
    return free.value_or(false);
}

void Interpreter::AnswerQueuedCall() {
    if (status() == Status_Ringing && hasCall()) {
        m_line->TapiAnswer();
        return;
    }
    // The queued caller hung up before the number was in: the next ring is queued afresh and
    // answered from here, instead of finding the line still marked as queued and never answering.
    CoordinationTables(m_tag, m_context.voiceDb()).ClearCallerIdAnswer();
    m_state.AnswerQueued = false;
    m_externalCidTimer.setEnabled(true);
}

void Interpreter::ExternalCIDTimer_Timer() {
    m_externalCidTimer.setEnabled(false);
    trace(QStringLiteral("external cid timer"));
    if (!m_line)
        return;
    CoordinationTables tables(m_tag, m_context.voiceDb());
    if (m_state.ExternalCidDone) {
        // The number is in; only a queued ring is waited for.
        if (lineStopped())
            m_state.ExternalCidWait = false;
        else if (tables.CallerIdAnswerQueued())
            AnswerQueuedCall();
        else
            m_externalCidTimer.setEnabled(true);
        return;
    }
    const bool queued = tables.CallerIdAnswerQueued();
    if (!queued && m_externalCidLimit >= m_state.ExternalCidTicks) {
        ++m_state.ExternalCidTicks;
        m_externalCidTimer.setEnabled(true);
        return;
    }
    m_state.ExternalCidDone = true;
    ProcessExternalCallerId();
    if (lineStopped())
        m_state.ExternalCidWait = false;
    else if (queued)
        AnswerQueuedCall();
    else
        m_externalCidTimer.setEnabled(true);
}

void Interpreter::ProcessExternalCallerId() {
    Database& voiceDb = m_context.voiceDb();
    const QVariant number =
        voiceDb.scalar(QStringLiteral("SELECT callerid FROM ext_cid WHERE extension=?"), {m_state.cCalledID});
    if (!voiceDb.lastError().isEmpty())
        TraceError(m_tag, 3000, voiceDb.lastError(), kContext);
    m_state.cCallerID = Trim(number.toString());
    if (m_state.cCallerID.isEmpty())
        m_state.cCallerID = QStringLiteral("Unavailable");
    SetVariableValue(QStringLiteral("CallerID"), m_state.cCallerID);

    const QString lastMessage = GetVariableValue(QStringLiteral("LastMessage"));
    const QString message = m_context.folders.messages(lastMessage);
    if (!lastMessage.isEmpty() && FileExistsB(message)) {
        const QString infoFile = WithExtension3(message, QStringLiteral("txt"));
        QByteArray info;
        // A link or a FIFO at the name is neither read nor waited on; the write below puts the
        // message's own file in its place.
        QFile existing;
        if (OpenRegularFile(existing, infoFile, QIODevice::ReadOnly))
            info = existing.readAll();
        info += ToCp1252(QStringLiteral("Caller ID:") + m_state.cCallerID + QStringLiteral("\r\n"));
        QString error;
        if (!WriteFileAtomically(infoFile, info, &error))
            TraceError(m_tag, 0, error, kContext);
    }

    using A = AnswerPhoneSetting;
    if (m_doc.actionCount() == 0)
        return;
    const ActionOf<A> root(m_doc.action(1));
    if (Trim(root.setting(A::ExternalCallerIdQuery)).isEmpty())
        return;
    OdbcDatabase db;
    if (!db.open(root.setting(A::ExternalCallerIdConnect), OdbcDatabase::Access::ReadWrite)) {
        TraceError(m_tag, 0, db.lastError(), kContext);
        return;
    }
    // The script's variables go into the statement as values, never as SQL text.
    const BoundStatement statement =
        BindVariableTokens(m_doc.Variables, root.setting(A::ExternalCallerIdQuery));
    if (!db.exec(statement.sql, statement.values))
        TraceError(m_tag, 0, db.lastError(), kContext);
}

} // namespace calvora
