#pragma once
// Mail files: one complete MIME message per queued e-mail, "temp/email" + N + ".tme", preceded by
// two lines with the recipient and the subject and one control line that is never transmitted.
#include "base/ProgramFolders.h"

#include <QString>

namespace calvora {

// Mail file N of the current pass (file-system path).
QString MailFilePath(const ProgramFolders& folders, int n);

// SMTP transparency: a message line that starts with "." is sent with one more "." in front.
QString SmtpDotStuff(const QString& line);

// The subject line for a message whose caller-information file is `infoFile` (fs path).
QString MailSubject(const QString& infoFile);

// The whole mail file for the message content file `source` (fs path) sent to `recipient`.
// Lines end with CR LF; the attachment is base64 in lines of 76 characters.
QByteArray ComposeMailFile(const QString& recipient, const QString& source, const QByteArray& content);

// Writes mail file N; false with a reason when the source cannot be read or the file not written.
bool WriteMailFile(const ProgramFolders& folders, int n, const QString& recipient, const QString& source,
                   QString* error);

} // namespace calvora
