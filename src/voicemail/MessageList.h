#pragma once
// The rows of the message overview: every stored message of every mailbox, one row per marker
// (".new" or ".old") whose content file exists, with the columns the overview shows and sorts.
#include "base/ProgramFolders.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace calvora {

class Database;

struct MessageListRow {
    // Column indexes as the overview numbers them; 5 is unused, 6 the hidden sort date.
    enum Column { MailboxNumber = 0, Name = 1, DateTime = 2, Length = 3, NewOld = 4, SortDate = 6 };

    QString key;       // "M " + the row counter, unique within one fill
    QString mailboxnr; // as stored
    QString name;      // initial of the first name, a blank, the last name
    QString dateTime;  // "mmm-dd-yyyy hh:nn:ss" of the content file's last change
    QString length;    // seconds of a voice message or pages of a fax, two digits at least; "?"
    QString newOld;    // "New" or "Old"
    QString sortDate;  // "yyyy/mm/dd hh:nn:ss"
    bool isFax = false;
    // The message's content file (".wav" or ".tif") in file-system form; its other files are
    // found by replacing the last three characters.
    QString tag;

    QString column(int index) const;
    bool isNew() const { return newOld == QStringLiteral("New"); }
};

struct MessageListing {
    QList<MessageListRow> rows; // in scan order: mailbox by mailbox, file names in order
    int newCount = 0;
    int oldCount = 0;
};

// Which kinds of message the edition lists.
struct MessageKinds {
    bool voice = true;
    bool fax = true;
};

// Scans the folder of every mailbox in `Userinfo` (creating a missing folder). `rowAdded` is
// called after each row. nullopt when the mailbox table cannot be read.
std::optional<MessageListing> BuildMessageList(Database& voiceDb, const ProgramFolders& folders,
                                               MessageKinds kinds,
                                               const std::function<void(int rows)>& rowAdded = {});

// The sort of the overview's list: a column compared as text, ascending (0) or descending (1).
struct MessageSort {
    int column = 0;
    int order = 0;
    // A click on the header of column `clicked`: the date column sorts by the hidden sort date; a
    // new column starts ascending, the same column again toggles the order.
    void columnClicked(int clicked);
    // Sorts the rows; equal keys keep their order.
    void apply(QList<MessageListRow>& rows) const;
};

// A content file's path with its last three characters replaced ("wav" → "txt", "new", "old").
QString MessageFile(const QString& tag, const QString& extension);

} // namespace calvora
