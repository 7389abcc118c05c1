#pragma once
// What a workstation's message overview reads from its server's answers: the rows of its
// mailbox's message log and the other mailboxes to forward to. Each row's tag is the message's
// path below the server's program folder ("messages\box100\v1.wav"), as the server's file, delete
// and forward requests take it.
#include "voicemail/MailboxList.h"
#include "voicemail/MessageList.h"

#include <QByteArray>

namespace calvora {

// The answer to "<MESSAGELOG>": nine fields a row, each preceded by SOH (key, mailbox, icon,
// owner, date, sort date, length, "New"/"Old", path). An incomplete last row is dropped.
MessageListing MessageLogRows(const QByteArray& body);
// The answer to "<MAILBOXLIST>": number, first name and last name, each followed by SOH.
QList<MailboxListEntry> MailboxListAnswer(const QByteArray& body);

} // namespace calvora
