#include "base/Paths.h"

#include "base/Prompts.h"
#include "base/RegularFile.h"
#include "base/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace calvora {

namespace {
int lastSeparator(const QString& path) {
    return int(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')));
}
} // namespace

QString ToFsPath(const QString& storedPath) {
    QString p = storedPath;
    return p.replace(u'\\', u'/');
}

QString ToStoredPath(const QString& fsPath) {
    QString p = fsPath;
    return p.replace(u'/', u'\\');
}

int FileExists(const QString& path) {
    const QString trimmed = Trim(path);
    if (trimmed.isEmpty())
        return 0;
    if (path.size() < 4 ? path.at(0) != u'.' : path.at(path.size() - 4) != u'.')
        return 0;
    // Any path, a user's chosen file among them: his own link to a file is that file.
    return RegularFileOpensThrough(ToFsPath(path)) ? -1 : 0;
}

bool FileExistsB(const QString& path) {
    return FileExists(path) == -1;
}

QString UnreadableText(const QString& path) {
    const QString fsPath = ToFsPath(Trim(path));
    const QString why = WhyUnreadable(fsPath);
    return why.isEmpty() ? QString() : QStringLiteral("The file %1 cannot be read: %2.").arg(fsPath, why);
}

QString NoFileText(const QString& path, const QString& missing) {
    const QString unreadable = UnreadableText(path);
    return unreadable.isEmpty() ? missing : missing + QStringLiteral("\r\n") + unreadable;
}

QString FileNameOfPath(const QString& path) {
    return path.mid(lastSeparator(path) + 1);
}

QString FileNameAfterLastBackslash(const QString& path) {
    return FileNameOfPath(path);
}

QString FolderOfPath(const QString& path) {
    return path.left(lastSeparator(path) + 1);
}

QString DriveOfPath(const QString& path) {
    const int colon = int(path.indexOf(u':'));
    return colon < 0 ? path : path.left(colon + 1);
}

QString SqlQuote(const QString& text) {
    QString s = text;
    return s.replace(u'\'', QStringLiteral("''"));
}

QString StripDoubleQuotes(const QString& text) {
    QString s = text;
    return s.remove(u'"');
}

QString ZeroPad(const QString& text, int width) {
    QString s = Trim(text);
    while (s.size() < width)
        s.prepend(u'0');
    return s;
}

QString NormalizeTimeHHMM(const QString& text) {
    const QString t = Trim(text);
    const int colon = int(t.indexOf(u':'));
    if (t.size() > 5 || colon < 0 || colon > 2)
        return QString();
    const double hour = Val(t.left(colon));
    const double minute = Val(t.mid(colon + 1));
    if (hour > 23 || hour < 0 || minute > 59 || minute < 0)
        return QString();
    auto two = [](double v) {
        QString s = QString::number(qint64(v));
        return s.size() == 1 ? u'0' + s : s;
    };
    return two(hour) + u':' + two(minute);
}

QString DayName(int day) {
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    return day >= 1 && day <= 7 ? QString::fromLatin1(names[day - 1]) : QString();
}

int DayNumber(const QString& name) {
    for (int d = 1; d <= 7; ++d)
        if (DayName(d) == name)
            return d;
    return 0;
}

QString SystemDirectory() {
    // The folder where the system's shared libraries live: optional engines are looked for here.
    return QStringLiteral("/usr/lib/");
}

int FileErrorPrompt(int errorNumber) {
    QString text;
    Buttons buttons = Buttons::Ok;
    switch (errorNumber) {
    case 52:
    case 64:
        text = QStringLiteral("That file name is illegal");
        break;
    case 54:
        text = QStringLiteral("Can't open your file for that type of access");
        break;
    case 55:
        text = QStringLiteral("This file is already open");
        break;
    case 57:
        text = QStringLiteral("Internal disk error");
        buttons = Buttons::YesNo;
        break;
    case 61:
        text = QStringLiteral("Disk is full. Continue?");
        buttons = Buttons::YesNoCancel;
        break;
    case 62:
        text =
            QStringLiteral("This file has a nonstandard end-of-file marker, or an attempt was made to read "
                           "beyond the end-of-file marker");
        break;
    case 68:
        text = QStringLiteral("That device appears unavailable");
        break;
    case 71:
        text = QStringLiteral("Insert a disk in the drive and close the door");
        break;
    case 76:
        text = QStringLiteral("That path does not exist");
        break;
    default:
        return 3;
    }
    const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    switch (Prompts().message(text, buttons, Icon::Exclamation, title, FirstButton(buttons))) {
    case Answer::Ok:
    case Answer::Retry:
        return 0;
    case Answer::Ignore:
        return 1;
    case Answer::Cancel:
    case Answer::Abort:
        return 2;
    default:
        return 3;
    }
}

QString UserName(unsigned uid) {
    // Asked from the threads that judge the program folder too: the answer is kept apart per call.
    passwd entry{};
    passwd* user = nullptr;
    std::array<char, 4096> strings{};
    ::getpwuid_r(uid_t(uid), &entry, strings.data(), strings.size(), &user);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

namespace {

// SQLite needs 32 KB for the shared index of a database in WAL mode before it can read it at all;
// a recording needs some more to be worth keeping.
constexpr qint64 kRoomNeeded = 1024 * 1024;

// The nearest folder of `fsPath` that exists: the file system a new file there would land on.
QString existingFolder(const QString& fsPath) {
    QFileInfo info(QDir::cleanPath(QDir(fsPath).absolutePath()));
    if (info.isDir())
        return info.absoluteFilePath();
    QDir folder = info.absoluteDir();
    while (!folder.exists() && folder.cdUp()) {
    }
    return folder.absolutePath();
}

// What is left on the file system that holds `folder`, from one look at it.
struct Room {
    bool known = false;
    qint64 bytesAvailable = 0;
    // No new file can be made: every entry the file system has for files is in use, whatever room
    // is left in bytes. A file system that counts no entries (0 in all) has no such limit.
    bool noFileLeft = false;

    bool noBytesLeft() const { return known && bytesAvailable < kRoomNeeded; }
    bool onlyFilesUsedUp() const { return !noBytesLeft() && noFileLeft; }
};

Room RoomOf(const QString& folder) {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return {};
    return {true, qint64(disk.f_bavail) * qint64(disk.f_frsize), disk.f_files > 0 && disk.f_favail == 0};
}

} // namespace

bool DiskIsFull(const QString& fsPath) {
    const Room room = RoomOf(existingFolder(fsPath));
    return room.noBytesLeft() || room.noFileLeft;
}

QString DiskFullText(const QString& fsPath) {
    const QString folder = existingFolder(fsPath);
    const Room room = RoomOf(folder);
    return QStringLiteral("The disk of the folder %1 is full (%2 KB free%3)")
        .arg(folder.endsWith(u'/') ? folder : folder + u'/')
        .arg(room.bytesAvailable / 1024)
        .arg(room.onlyFilesUsedUp() ? QStringLiteral(", but no new file can be made") : QString());
}

bool OnlyFilesUsedUp(const QString& fsPath) {
    return RoomOf(existingFolder(fsPath)).onlyFilesUsedUp();
}

QString NamingAFullDisk(const QString& fsPath, const QString& failure) {
    if (!DiskIsFull(fsPath) || failure.isEmpty())
        return failure;
    return DiskFullText(fsPath) + QStringLiteral(": ") + failure.front().toLower() + failure.mid(1);
}

} // namespace calvora
