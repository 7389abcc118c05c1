/*
 * Builds outgoing mail files in the temp folder, lists and reads them back, keeps a count of
 * failed tries beside each one, and moves a mail that was given up into the failed-mail folder.
 * ComposeMailFile turns a content file and its caller-information file into CR LF lines: the
 * recipient and subject lines, then a two-part MIME message. WriteMailFile stores that text under
 * the first free number, and QueuedMailFiles returns the numbers waiting, lowest first, for
 * MailFileLines to read. A tries file with the same number holds the failed count and the next due
 * time; SaveMailTries writes it, ForgetMailTries removes it, and KeepFailedMail removes it only
 * after the mail itself has moved. Reads go through OpenRegularFile, and moves or removals first
 * check RegularFileAt.
 */
#include "network/MailFile.h"

#include "base/FileWriters.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/RegularFile.h"
#include "base/Text.h"
#include "base/Timer.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace calvora {

namespace {

// The boundary between the MIME parts: each part begins with "--" plus this text, and the message
// ends with "--" plus this text plus "--".
const QString kBoundary = QStringLiteral("----=_Nextpart_000_111_222_333.B01");

// The caller-information file beside a content file: its last three characters become "txt".
QString InfoFileOf(const QString& source) {
    // This assumes a three-character extension: "a.tif" gives "a.txt".
    return source.left(source.size() - 3) + QStringLiteral("txt");
}

// Gives an empty list when the file cannot be opened, which MailSubject takes as no caller line
// and ComposeMailFile as no information lines.
QStringList InfoLines(const QString& infoFile) {
    QFile file;
    if (!OpenRegularFile(file, infoFile, QIODevice::ReadOnly))
        return {};
    QString text = FromCp1252(file.readAll());
    // CR LF is replaced before lone CR; in the other order each CR LF would become two breaks and
    // add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // Only the one empty entry left by a final line break is dropped; blank lines inside the text
    // stay.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// For example, n = 7 gives "email7.tme" in the temp folder.
QString MailFilePath(const ProgramFolders& folders, int n) {
    return folders.temp(QStringLiteral("email") + QString::number(n) + QStringLiteral(".tme"));
}

QList<int> QueuedMailFiles(const ProgramFolders& folders, QStringList* passedOver) {
    QList<int> numbers;
    // System and AllEntries also list links, folders and FIFOs, so they can be reported through
    // passedOver instead of simply not appearing.
    const QStringList names = QDir(folders.temp())
                                  .entryList({QStringLiteral("email*.tme")},
                                             QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        // "email" has 5 characters and ".tme" has 4, so the middle is the number: "email12.tme"
        // (11 characters) gives mid(5, 2) = "12".
        const int n = name.mid(5, name.size() - 9).toInt(&ok);
        // A number that parses but is not written in its plain form fails the endsWith test:
        // "email007.tme" gives 7, but mail 7's path ends in "email7.tme", so it is skipped. Zero
        // and negative numbers are skipped too.
        if (!ok || n <= 0 || !MailFilePath(folders, n).endsWith(name))
            continue;
        // A link would mail whatever it leads to.
        if (RegularFileAt(MailFilePath(folders, n)))
            numbers.append(n);
        else if (passedOver)
            passedOver->append(MailFilePath(folders, n));
    }
    // The directory listing does not come in numeric order, so the numbers are sorted here.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The text is split on CR LF only, the line ending ComposeMailFile writes; an unreadable file
// gives no lines.
QStringList MailFileLines(const QString& path) {
    QFile file;
    if (!OpenRegularFile(file, path, QIODevice::ReadOnly))
        return {};
    QStringList lines = FromCp1252(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {
// For example, n = 7 gives "email7.try" in the temp folder.
QString MailTriesPath(const ProgramFolders& folders, int n) {
    return folders.temp(QStringLiteral("email") + QString::number(n) + QStringLiteral(".try"));
}
} // namespace

namespace {
// The lines of the tries file: the count, and the due time in UTC.
QList<QByteArray> MailTriesLines(const ProgramFolders& folders, int n, QString* refused) {
    // A missing file means no tries kept; the callers then read 0 and an invalid due time.
    QFile file;
    QString reason;
    // A reason is passed back only when something stands at the name and could not be opened, so a
    // mail that was never tried reports nothing.
    if (!OpenRegularFile(file, MailTriesPath(folders, n), QIODevice::ReadOnly, &reason)) {
        if (refused && !NothingStandsAt(MailTriesPath(folders, n)))
            *refused = reason;
        return {};
    }
    // At most 128 bytes are read. Splitting on LF leaves the CR written by SaveMailTries on each
    // line, which the callers trim away.
    return file.read(128).split('\n');
}
} // namespace

// A missing or unreadable first line gives 0, and a negative count is raised to 0.
int MailTries(const ProgramFolders& folders, int n, QString* refused) {
    return std::max(0, MailTriesLines(folders, n, refused).value(0).trimmed().toInt());
}

// A missing second line gives an invalid QDateTime, which means the mail is due now.
QDateTime MailDue(const ProgramFolders& folders, int n, QString* refused) {
    return QDateTime::fromString(QString::fromLatin1(MailTriesLines(folders, n, refused).value(1).trimmed()),
                                 Qt::ISODateWithMs);
}

// Writes the count and the due time in UTC ISO format with milliseconds, each followed by CR LF:
// the form MailTries and MailDue read back.
bool SaveMailTries(const ProgramFolders& folders, int n, int tries, const QDateTime& due, QString* error) {
    // Something else at the name is left where it is; the count then lives until the program ends.
    return WriteRecord(MailTriesPath(folders, n),
                       QByteArray::number(tries) + "\r\n" +
                           due.toUTC().toString(Qt::ISODateWithMs).toLatin1() + "\r\n",
                       FileReplacement::Sync::Yes, error);
}

// Only a regular file is removed; a link or folder at the name stays.
void ForgetMailTries(const ProgramFolders& folders, int n) {
    if (RegularFileAt(MailTriesPath(folders, n)))
        QFile::remove(MailTriesPath(folders, n));
}

// The trailing slash lets KeepFailedMail append a file name directly.
QString FailedMailFolder(const ProgramFolders& folders) {
    return folders.file(QStringLiteral("failedmail/"));
}

QString KeepFailedMail(const ProgramFolders& folders, int n) {
    const QString folder = FailedMailFolder(folders);
    if (!MakeFolders(folder))
        return {};
    // Only the mail file itself: something else put at its name meanwhile stays where it is.
    if (!RegularFileAt(MailFilePath(folders, n)))
        return {};
    // The stamp goes down to the second; the index i keeps apart mails that fail within the same
    // second: stamp-0, then stamp-1, and so on.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int i = 0; i < 1000; ++i) {
        const QString target = folder + QStringLiteral("email%1-%2.tme").arg(stamp).arg(i);
        const NewName moved = RenameToNewName(MailFilePath(folders, n), target);
        // Taken tries the next index, while Failed gives up at once and the mail stays in the
        // queue.
        if (moved == NewName::Taken)
            continue;
        if (moved == NewName::Failed)
            return {};
        // The tries file is removed only after the move succeeds, so a mail that could not be
        // moved keeps its count.
        SyncFolderOf(target);
        ForgetMailTries(folders, n);
        return target;
    }
    // All 1000 names for this second were taken.
    return {};
}

// Counts the entries in the folder that end in ".tme".
int FailedMailCount(const ProgramFolders& folders) {
    return int(QDir(FailedMailFolder(folders)).entryList({QStringLiteral("*.tme")}, QDir::Files).size());
}

QString FailedMailNotice(const ProgramFolders& folders) {
    const int count = FailedMailCount(folders);
    if (count == 0)
        return {};
    // A count of 1 gives "1 e-mail ... and is kept"; 3 gives "3 e-mails ... and are kept".
    return QStringLiteral("%1 e-mail%2 could not be delivered and %3 kept in %4. The error log %5 says why.")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"))
        .arg(count == 1 ? QStringLiteral("is") : QStringLiteral("are"))
        .arg(QDir::toNativeSeparators(FailedMailFolder(folders)),
             folders.debug(QStringLiteral("debugerrmail.txt")));
}

// ".x" becomes "..x" and "." becomes ".."; the receiver removes the added dot.
QString SmtpDotStuff(const QString& line) {
    return line.startsWith(u'.') ? u'.' + line : line;
}

// A first line "Caller ID:123" appends " from 123" to the fixed subject. Control characters are
// removed, so caller text cannot break the header line.
QString MailSubject(const QString& infoFile) {
    const QString subject = QStringLiteral("A message received by Network Brenlo");
    const QStringList lines = InfoLines(infoFile);
    if (lines.isEmpty() || !lines.first().startsWith(QLatin1String("Caller ID:")))
        return subject;
    return WithoutControlCharacters(subject + QStringLiteral(" from ") + lines.first().mid(10));
}

QByteArray ComposeMailFile(const QString& recipient, const QString& source, const QByteArray& content) {
    const QString name = FileNameOfPath(ToStoredPath(source));
    QStringList lines = {
        recipient,
        MailSubject(InfoFileOf(source)),
        QStringLiteral("X-Mailer: TMQR %1.%2.%3")
            .arg(CALVORA_VERSION_MAJOR)
            .arg(CALVORA_VERSION_MINOR)
            .arg(CALVORA_VERSION_PATCH),
        QStringLiteral("Mime-Version: 1.0"),
        QStringLiteral("Content-Type: multipart/mixed; boundary=\"") + kBoundary + u'"',
        QStringLiteral("Content-Transfer-Encoding: 7bit"),
        QString(),
        QStringLiteral("This is a multipart message in MIME-format"),
        QString(),
        QStringLiteral("--") + kBoundary,
        QStringLiteral("Content-Type: text/plain; charset=\"iso-8859-1\""),
        QStringLiteral("Content-Transfer-Encoding: 7bit"),
        QString(),
        QStringLiteral("You received a message by Network Brenlo"),
        QString(),
    };
    // Made transparent when sent, like every other line of the message.
    lines += InfoLines(InfoFileOf(source));
    // Ends the text part; the attachment part follows.
    lines += QStringLiteral("--") + kBoundary;
    // Only a source ending in "tif" is labelled as an image; everything else is labelled as
    // generic binary.
    lines += (source.endsWith(QLatin1String("tif"))
                  ? QStringLiteral("Content-Type: image/tif; name=\"")
                  : QStringLiteral("Content-Type: application/octet-stream; name=\"")) +
             WithoutControlCharacters(name) + u'"';
    lines += QStringLiteral("Content-Transfer-Encoding: base64");
    lines += QStringLiteral("Content-Disposition: attachment; filename=\"") + WithoutControlCharacters(name) +
             u'"';
    lines += QString();
    // 200 content bytes give 268 base64 characters, written as lines of 76, 76, 76 and 40.
    const QByteArray encoded = content.toBase64();
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += QString::fromLatin1(encoded.mid(at, 76));
    lines += QString();
    lines += QStringLiteral("--") + kBoundary + QStringLiteral("--");
    // The final CR LF leaves one empty entry after MailFileLines splits the text, and
    // MailFileLines removes it.
    return ToCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool WriteMailFile(const ProgramFolders& folders, int* n, const QString& recipient, const QString& source,
                   QString* error) {
    QFile in;
    // The source is read only when it is a regular file; otherwise error explains why.
    if (!OpenRegularFile(in, source, QIODevice::ReadOnly, error))
        return false;
    const QByteArray mail = ComposeMailFile(recipient, source, in.readAll());
    // tries and *n advance together, so after 1000 occupied or lost numbers the search stops; on
    // success *n is the number that was written.
    for (int tries = 0; tries < 1000; ++tries, ++*n) {
        // Anything at the name, even a link or folder, makes this number taken.
        if (!NothingStandsAt(MailFilePath(folders, *n)))
            continue;
        // A count left by an earlier mail of this number (one delivered just before the program
        // ended) is not this mail's.
        ForgetMailTries(folders, *n);
        // The tries file was cleared first, so a new mail starts with no count.
        if (WriteNewFileAtomically(MailFilePath(folders, *n), mail, error))
            return true;
        // Taken meanwhile: the next number; any other failure is this mail's.
        if (NothingStandsAt(MailFilePath(folders, *n)))
            return false;
    }
    // 1000 numbers in a row were taken.
    if (error)
        *error = QStringLiteral("no free name left");
    return false;
}

} // namespace calvora
