#pragma once
// Mail files: one complete MIME message per queued e-mail, "temp/email" + N + ".tme", preceded by
// two lines with the recipient and the subject and one control line that is never transmitted.
#include "base/ProgramFolders.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace calvora {

// Mail file N (file-system path). A mail file stays in the temp folder until the mail server has
// taken the mail or refused it for good.
QString MailFilePath(const ProgramFolders& folders, int n);
// The numbers of the mail files waiting to be sent, lowest first: regular files only. What else
// stands at a mail file's name (a link, wherever it leads; a folder, a FIFO) is no mail: its path
// goes to `passedOver`, and it stays where it is.
QList<int> QueuedMailFiles(const ProgramFolders& folders, QStringList* passedOver = nullptr);
// The lines of mail file N (its path), read never through a link; none when it cannot be read.
QStringList MailFileLines(const QString& path);

// The failed tries of mail file N so far and when it is due again, kept beside it ("temp/email" +
// N + ".try": the count, then the due time) so that a restart neither starts them again nor tries
// at once; 0 for a mail never tried (or queued before they were kept). Something other than a
// regular file at the name (a link, a FIFO) is not opened: it counts as no tries kept, and
// `refused` says why.
int MailTries(const ProgramFolders& folders, int n, QString* refused = nullptr);
// Invalid when no due time is kept (a file of an earlier version holds the count alone): due now.
QDateTime MailDue(const ProgramFolders& folders, int n, QString* refused = nullptr);
// false with the reason when they cannot be written (the next start then goes by the last ones
// kept), also when something other than a regular file of one name stands at the name: it is
// neither replaced nor removed.
bool SaveMailTries(const ProgramFolders& folders, int n, int tries, const QDateTime& due,
                   QString* error = nullptr);
void ForgetMailTries(const ProgramFolders& folders, int n);

// Where the mail the server refused for good, or that was given up after many tries, is kept.
QString FailedMailFolder(const ProgramFolders& folders);
// Moves mail file N into the failed-mail folder under a name no earlier failed mail has; the path
// it now has, or "" when it could not be moved.
QString KeepFailedMail(const ProgramFolders& folders, int n);
// The mails kept in the failed-mail folder.
int FailedMailCount(const ProgramFolders& folders);
// What the settings windows tell the user about them; "" when there are none.
QString FailedMailNotice(const ProgramFolders& folders);

// SMTP transparency: a message line that starts with "." is sent with one more "." in front.
QString SmtpDotStuff(const QString& line);

// The subject line for a message whose caller-information file is `infoFile` (fs path).
QString MailSubject(const QString& infoFile);

// The whole mail file for the message content file `source` (fs path) sent to `recipient`.
// Lines end with CR LF; the attachment is base64 in lines of 76 characters.
QByteArray ComposeMailFile(const QString& recipient, const QString& source, const QByteArray& content);

// Writes a new mail file under the first number from `*n` up at whose name nothing stands, and
// sets `*n` to it; false with a reason when the source cannot be read or the file not written
// (`*n` then names the file that failed).
bool WriteMailFile(const ProgramFolders& folders, int* n, const QString& recipient, const QString& source,
                   QString* error);

} // namespace calvora
