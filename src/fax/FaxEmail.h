#pragma once
// A fax handed to the user's mail program: a MIME message file ("temp\n.eml") with the subject,
// the comments as its text and every page file as a base64 attachment.
#include "base/ProgramFolders.h"

#include <QString>
#include <QStringList>

namespace calvora {

struct FaxEmailResult {
    QString fsPath; // the message written, "" when none
    QString error;  // the message for the user, "" when none is due
};

// `entries` are the attachment entries ("Cover Page" is left out); `version` as "1.0.251".
FaxEmailResult WriteFaxEmail(const ProgramFolders& folders, const QString& subject, const QString& comments,
                             const QStringList& entries, const QString& version, const QString& product);

} // namespace calvora
