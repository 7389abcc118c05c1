#pragma once
// Broadcast list files: one recipient a line, "number","name","company", each value written as it
// stands. The reader also takes the looser lines of hand-made lists (unquoted values, blanks
// around them, missing fields): the first comma ends the number, the next one the name, and the
// company is the rest of the line. Each value loses its outer blanks, is cut to 50 characters and
// then loses every double quote, so a comma or a quote inside a value does not come back as it was.
#include "fax/FaxSubmission.h"

#include <QList>
#include <QString>

namespace calvora {

QByteArray WriteBroadcastList(const QList<FaxRecipient>& recipients);
QList<FaxRecipient> ReadBroadcastList(const QByteArray& content);

} // namespace calvora
