/*
 * Builds the message overview from the `Userinfo` rows and the files in each mailbox folder. For
 * each row with a usable number, it lists the "v*" and "f*" files and takes those whose names
 * contain ".new" or ".old" as markers. Each marker is paired with a content file of the same base,
 * and a marker without one is skipped. Each row gets a display date, a sortable date, and a length
 * in seconds or fax pages. MessageSort keeps the chosen column and direction between header clicks
 * and sorts the rows by case-insensitive text.
 */
#include "voicemail/MessageList.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "platform/db/Database.h"
#include "voicemail/AviWave.h"
#include "voicemail/MessageStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace calvora {

using namespace MessageStore;

namespace {

QString two(int n) {
    return ZeroPad(QString::number(n), 2);
}

// The page count at the start of a fax information file's third line; "?" without the file.
QString faxPages(const QString& vifPath) {
    QFile file;
    if (!OpenRegularFile(file, vifPath, QIODevice::ReadOnly))
        return QStringLiteral("?");
    QString third;
    for (int line = 0; line < 3 && !file.atEnd(); ++line)
        third = FromCp1252(file.readLine());
    return ZeroPad(QString::number(qint64(Val(third))), 2);
}

// Worked example: "John" and "Smith" give "J Smith"; an empty first name leaves " Smith", which
// the trim turns into "Smith".
QString ownerName(const QString& firstname, const QString& lastname) {
    return Trim(firstname.left(1) + u' ' + lastname);
}

} // namespace

// Replaces the last three characters, so it assumes a three-letter extension. Worked example:
// "…/v12.wav" with "new" gives "…/v12.new".
QString MessageFile(const QString& tag, const QString& extension) {
    return tag.left(tag.size() - 3) + extension;
}

// Any index outside the columns gives "", so sorting on it leaves every row equal.
QString MessageListRow::column(int index) const {
    switch (index) {
    case MailboxNumber:
        return mailboxnr;
    case Name:
        return name;
    case DateTime:
        return dateTime;
    case Length:
        return length;
    case NewOld:
        return newOld;
    case SortDate:
        return sortDate;
    default:
        return {};
    }
}

std::optional<MessageListing> BuildMessageList(Database& voiceDb, const ProgramFolders& folders,
                                               MessageKinds kinds, const std::function<void(int)>& rowAdded) {
    const Recordset mailboxes = voiceDb.query(QStringLiteral("SELECT * FROM Userinfo"));
    // Failure is judged by the error text and not by the row count, so an empty table yields an
    // empty listing and not nullopt.
    if (!voiceDb.lastError().isEmpty())
        return std::nullopt;
    MessageListing listing;
    int counter = 0;
    for (int i = 0; i < mailboxes.count(); ++i) {
        // The stored text is shown in the row, while the trimmed number names the folder.
        const QString stored = mailboxes.text(i, QStringLiteral("mailboxnr"));
        const QString number = Trim(stored);
        if (!IsMailboxNumber(number))
            continue; // not a usable folder name
        const QString folderPath = MailboxFolder(folders, number);
        // Creates a missing folder, so a mailbox without one simply lists nothing.
        MakeFolders(folderPath);
        const FolderListing folder(folderPath);
        QStringList names = folder.match(QStringLiteral("v*.*")) + folder.match(QStringLiteral("f*.*"));
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        const QString name = ownerName(mailboxes.text(i, QStringLiteral("firstname")),
                                       mailboxes.text(i, QStringLiteral("lastname")));
        for (const QString& marker : names) {
            const QString lower = marker.toLower();
            const bool isNew = lower.contains(QStringLiteral(".new"));
            if (!isNew && !lower.contains(QStringLiteral(".old")))
                continue;
            const bool isFax = IsFax(lower);
            if (isFax ? !kinds.fax : !kinds.voice)
                continue;
            // The base keeps its dot ("v12.new" gives "v12."), so the extension can be appended
            // directly.
            const QString base = marker.left(marker.size() - 3);
            const QString content = folder.find(base + ContentExtension(isFax));
            if (content.isEmpty())
                continue;
            MessageListRow row;
            // The counter runs across all mailboxes, so the keys "M 0", "M 1", … are unique within
            // one listing.
            row.key = QStringLiteral("M ") + QString::number(counter++);
            row.mailboxnr = stored;
            row.name = name;
            row.isFax = isFax;
            row.tag = folderPath + u'/' + content;
            const QDateTime changed = QFileInfo(row.tag).lastModified();
            const QDate d = changed.date();
            const QTime t = changed.time();
            // Year first with zero padding, so plain text order is time order. The displayed
            // dateTime starts with the month name and does not sort this way.
            row.sortDate = QStringLiteral("%1/%2/%3 %4:%5:%6")
                               .arg(ZeroPad(QString::number(d.year()), 4), two(d.month()), two(d.day()),
                                    two(t.hour()), two(t.minute()), two(t.second()));
            row.dateTime =
                QStringLiteral("%1-%2-%3 %4:%5:%6")
                    .arg(MonthName3(d.month()), two(d.day()), ZeroPad(QString::number(d.year()), 4),
                         two(t.hour()), two(t.minute()), two(t.second()));
            if (isFax) {
                const QString vif = folder.find(base + QStringLiteral("vif"));
                row.length = vif.isEmpty() ? QStringLiteral("?") : faxPages(folderPath + u'/' + vif);
            } else {
                row.length = ZeroPad(QString::number(WaveSeconds(row.tag)), 2);
            }
            row.newOld = isNew ? QStringLiteral("New") : QStringLiteral("Old");
            // Each row counts once, as either new or old, matching its newOld text.
            ++(isNew ? listing.newCount : listing.oldCount);
            listing.rows << row;
            // Reports the number of rows so far after each added row.
            if (rowAdded)
                rowAdded(int(listing.rows.size()));
        }
    }
    return listing;
}

// A click on the date column sorts by the sortable date. A different column starts ascending
// (order 0), and clicking the same column again reverses the direction.
void MessageSort::columnClicked(int clicked) {
    const int wanted = clicked == MessageListRow::DateTime ? int(MessageListRow::SortDate) : clicked;
    if (wanted != column) {
        column = wanted;
        order = 0;
    } else {
        order = order == 0 ? 1 : 0;
    }
}

// Stable, so rows that compare equal keep their previous order between clicks.
void MessageSort::apply(QList<MessageListRow>& rows) const {
    std::stable_sort(rows.begin(), rows.end(), [this](const MessageListRow& a, const MessageListRow& b) {
        const int c = QString::compare(a.column(column), b.column(column), Qt::CaseInsensitive);
        return order == 1 ? c > 0 : c < 0;
    });
}

} // namespace calvora
