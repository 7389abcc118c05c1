/*
 * Names and fills the files a recording by phone leaves in the message store. Free names are found
 * by counting up and are held through a NameReservation. Sibling files (".txt", ".wav", markers)
 * come from swapping the last three characters of a path. Caller information and markers are
 * written with WriteFileAtomically, and a message-waiting call-out becomes a row in the voice
 * database.
 */
#include "runtime/MessageRecording.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "platform/db/Database.h"
#include "voicemail/MessageStore.h"

#include <QFile>

namespace calvora {

namespace {

// Upper bound for both name searches; running past it yields "".
constexpr int kMaxNumber = 1'000'000;

} // namespace

QString WindowNumber(const QString& tag) {
    // Skips the first five characters and trims: "Index 3" gives "3".
    return Trim(tag.mid(5));
}

QString WithExtension3(const QString& path, const QString& extension) {
    // Assumes a three-character extension: "box/v31.txt" with "wav" gives "box/v31.wav".
    return path.left(path.size() - 3) + extension;
}

QString ChooseMessageFile(const QString& mailboxFolder, const QString& windowNumber,
                          NameReservation& reservation) {
    // The folder's taken names are read once, before the search.
    const TakenNames taken(mailboxFolder);
    for (int n = 1; n <= kMaxNumber; ++n) {
        const QString base = QStringLiteral("v") + windowNumber + QString::number(n);
        const QString file = mailboxFolder + u'/' + base + QStringLiteral(".txt");
        // A number is used only when the folder does not hold it and the reservation accepts the
        // file; otherwise the search goes on with N + 1.
        if (taken.isFree(base) && reservation.take(file))
            return file;
    }
    return QString();
}

QString ChooseGreetingWorkFile(const ProgramFolders& folders, const QString& windowNumber,
                               NameReservation& reservation) {
    const QString stem = folders.temp(windowNumber);
    for (int i = 1; i <= kMaxNumber; ++i) {
        // For window "3" the first candidate is the temp folder's "31temp.wav".
        const QString file = stem + QString::number(i) + QStringLiteral("temp.wav");
        if (NothingStandsAt(file) && reservation.take(file))
            return file;
    }
    return QString();
}

QString RecordGreetingTarget(const ProgramFolders& folders, bool fromFile, const QString& name) {
    // A script file name counts as refused once trimmed to two characters or fewer; a variable's
    // value is refused only when empty.
    if (fromFile ? Trim(name).size() <= 2 : name.isEmpty())
        return QString();
    if (name.contains(QStringLiteral("..")) || name.startsWith(u'/') || name.startsWith(u'\\'))
        return QString();
    // A variable's value may not hold any separator, while a script file name may name subfolders
    // under "uservox".
    if (!fromFile && (name.contains(u'/') || name.contains(u'\\')))
        return QString();
    return folders.uservox(fromFile ? name : name + QStringLiteral(".wav"));
}

QByteArray MessageInfoText(const CallerInfo& info, const QString& calledLabel) {
    QString text;
    // Empty values write no line, and control characters are stripped so that a value cannot break
    // into further lines.
    const auto line = [&text](const QString& label, const QString& value) {
        if (!value.isEmpty())
            text += label + WithoutControlCharacters(value) + QStringLiteral("\r\n"); // one line each
    };
    line(calledLabel, info.calledId);
    line(QStringLiteral("Caller ID: "), info.callerId);
    line(QStringLiteral("Caller Name: "), info.callerName);
    line(QStringLiteral("Caller Company: "), info.callerCompany);
    return ToCp1252(text);
}

bool WriteMessageInfo(const QString& messageFile, const CallerInfo& info, const QString& calledLabel) {
    return WriteFileAtomically(messageFile, MessageInfoText(info, calledLabel));
}

bool CreateMarker(const QString& messageFile, const QString& extension) {
    return WriteFileAtomically(WithExtension3(messageFile, extension), QByteArray());
}

QString LastMessageValue(const QString& messageFile) {
    const QString stored = ToStoredPath(MessageStore::ContentFile(messageFile));
    // Case-insensitive; with no "\box" in the stored path the value is "".
    const qsizetype at = stored.indexOf(QStringLiteral("\\box"), 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : stored.mid(at);
}

bool QueueMessageWaiting(Database& voiceDb, const QString& number) {
    return voiceDb.exec(QStringLiteral("insert into msgwaiting(todial)values(?)"), {number});
}

} // namespace calvora
