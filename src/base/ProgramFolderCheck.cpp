#include "base/ProgramFolderCheck.h"

#include "base/FolderLock.h"
#include "base/FoldersJudgedClean.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "base/TrustedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

enum class Fault { None, ForeignLink, ForeignFolder, OpenFolder };

struct WayFinding {
    Fault fault = Fault::None;
    QString path;
    uid_t owner = 0;
};

// `holding` for the folder that holds the trusted files themselves: whoever may write to it, even
// when it is sticky, may put a file of his own at a name the program has yet to make.
WayFinding FolderFinding(const QString& path, const struct stat& st, bool holding = false) {
    if (!TrustedOwner(st.st_uid))
        return {Fault::ForeignFolder, path, st.st_uid};
    if (holding ? OthersMayWrite(QFile::encodeName(path), st) : OthersMayChange(st))
        return {Fault::OpenFolder, path, st.st_uid};
    return {};
}

// The first thing on the way to `path` that another user could change: a link of another user, or
// a folder on the way (and, with `lastToo`, the folder at its end, to which nobody else may write)
// that is another user's or that others may change. Links are followed as the system follows them,
// so a link inside a link's target counts too.
WayFinding UntrustedOnTheWay(const QString& path, bool lastToo) {
    struct stat root {};
    if (::lstat("/", &root) == 0)
        if (WayFinding found = FolderFinding(QStringLiteral("/"), root); found.fault != Fault::None)
            return found;
    QStringList rest = QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString reached; // "" is the root folder
    for (int links = 0; !rest.isEmpty();) {
        const QString part = rest.takeFirst();
        if (part == QStringLiteral("."))
            continue;
        if (part == QStringLiteral("..")) {
            reached.truncate(std::max<qsizetype>(0, reached.lastIndexOf(u'/')));
            continue;
        }
        const QString next = reached + u'/' + part;
        const QByteArray encoded = QFile::encodeName(next);
        struct stat st {};
        // What does not exist yet is made by the start, as the user.
        if (::lstat(encoded.constData(), &st) != 0)
            return {};
        if (S_ISDIR(st.st_mode) && (!rest.isEmpty() || lastToo))
            if (WayFinding found = FolderFinding(next, st, rest.isEmpty()); found.fault != Fault::None)
                return found;
        if (!S_ISLNK(st.st_mode)) {
            reached = next;
            continue;
        }
        if (!TrustedOwner(st.st_uid))
            return {Fault::ForeignLink, next, st.st_uid};
        std::array<char, PATH_MAX> target{};
        const ssize_t size = ::readlink(encoded.constData(), target.data(), target.size() - 1);
        // A loop or an unreadable link: opening the folder names it.
        if (size < 0 || ++links > 40)
            return {};
        const QString leadsTo = QFile::decodeName(QByteArray(target.data(), size));
        if (leadsTo.startsWith(u'/'))
            reached.clear();
        rest = leadsTo.split(u'/', Qt::SkipEmptyParts) + rest;
    }
    return {};
}

// What the start trusts: "program folder" with CALVORA_HOME, "settings folder" with
// XDG_CONFIG_HOME, and what a foreign hand could do through an entry of it.
struct Trusted {
    QString folder;
    const char* what;
    const char* variable;
    const char* reach;
};

Trusted TrustedOf(const QString& folder, TrustedFolder kind) {
    const TrustedFolderNames names = NamesOf(kind);
    return {folder, names.what, names.variable,
            kind == TrustedFolder::Settings ? "change the program's settings"
                                            : "change or remove the program's files"};
}

// "" when nothing on the way to the folder can be changed by another user; else what was found.
QString RefusedWay(const Trusted& trusted, bool lastToo) {
    const WayFinding found = UntrustedOnTheWay(trusted.folder, lastToo);
    const QString what = QString::fromLatin1(trusted.what);
    const QString yourOwn = QStringLiteral("Start the program with a folder of your own (%1)")
                                .arg(QLatin1String(trusted.variable));
    const bool itself = QDir::cleanPath(found.path) == QDir::cleanPath(trusted.folder);
    switch (found.fault) {
    case Fault::None:
        return QString();
    case Fault::ForeignLink:
        return QStringLiteral("The %1 %2 is reached through the link %3, which belongs to the user %4, who "
                              "could lead it to any folder. %5, or have that link removed.")
            .arg(what, trusted.folder, found.path, UserName(found.owner), yourOwn);
    case Fault::ForeignFolder:
        if (itself)
            return QStringLiteral("The %1 %2 belongs to the user %3, who could change what it holds. %4.")
                .arg(what, trusted.folder, UserName(found.owner), yourOwn);
        return QStringLiteral("The %1 %2 lies in the folder %3, which belongs to the user %4, who could move "
                              "it aside and put a folder of their own in its place. %5.")
            .arg(what, trusted.folder, found.path, UserName(found.owner), yourOwn);
    case Fault::OpenFolder:
        if (itself)
            return QStringLiteral("The %1 %2 (of the user %3) can be changed by other users. %4, or have "
                                  "it closed to them (chmod go-w).")
                .arg(what, trusted.folder, UserName(found.owner), yourOwn);
        return QStringLiteral("The %1 %2 lies in the folder %3 of the user %4, in which other users may move "
                              "it aside and put a folder of their own in its place. %5, or have that "
                              "folder closed to them (chmod go-w) or made sticky (chmod +t).")
            .arg(what, trusted.folder, found.path, UserName(found.owner), yourOwn);
    }
    return QString();
}

// An entry of `appFolder` that shows it is not a program folder; "" when it is one, or empty. A
// program folder holds the databases (or one a first start was making, or their journals) or the
// lock of a start; one whose first start failed earlier holds only what a start makes.
QString ForeignEntry(const QString& appFolder) {
    const QStringList entries = QDir(appFolder).entryList(kEverything, QDir::Name);
    const auto programs = [](const QString& entry) {
        return entry.startsWith(QStringLiteral("voice.mdb")) || entry.startsWith(QStringLiteral("fax.mdb")) ||
               entry == FolderLock::fileName();
    };
    if (std::any_of(entries.begin(), entries.end(), programs))
        return QString();
    const QStringList made = NamesMadeAtStart();
    for (const QString& entry : entries)
        if (!made.contains(entry))
            return entry;
    return QString();
}

} // namespace

TrustedFolderNames NamesOf(TrustedFolder kind) {
    switch (kind) {
    case TrustedFolder::Program:
        break;
    case TrustedFolder::Settings:
        return {"settings folder", "XDG_CONFIG_HOME"};
    case TrustedFolder::ShippedData:
        return {"program's data folder", "CALVORA_DATA"};
    }
    return {"program folder", "CALVORA_HOME"};
}

bool OpenToOthers(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFileInfo(path).permissions() & others).toInt() != 0;
}

QString RefusedProgramFolder(const QString& appFolder) {
    // The program folder itself is the lock's to judge: it closes the folder to others' changes.
    if (const QString way = RefusedWay(TrustedOf(appFolder, TrustedFolder::Program), false); !way.isEmpty())
        return way;
    if (const QString entry = ForeignEntry(appFolder); !entry.isEmpty())
        return QStringLiteral("The folder %1 is not a program folder and holds other files (%2 among "
                              "them), which the program would make private. Start the program with a "
                              "new or empty folder (CALVORA_HOME).")
            .arg(appFolder, entry);
    return QString();
}

QString RefusedSettingsFolder(const QString& settingsFolder) {
    // Nothing closes the settings folder: it is held to the rule of the folders on its way. What it
    // holds may have been planted while it was open, before its user closed it by hand.
    if (const QString way = RefusedWay(TrustedOf(settingsFolder, TrustedFolder::Settings), true);
        !way.isEmpty())
        return way;
    return ProgramFolderContent(settingsFolder, TrustedFolder::Settings).judgeAll(settingsFolder);
}

ProgramFolderContent::ProgramFolderContent(const QString& folder, TrustedFolder kind)
    : m_appFolder(folder), m_kind(kind), m_inside(QFileInfo(folder).canonicalFilePath() + u'/'),
      m_user(::geteuid()) {}

QString ProgramFolderContent::judgeAll(const QString& folder, const QSet<QString>& shallow,
                                       FoldersJudgedClean* clean) const {
    QByteArray path = QFile::encodeName(folder);
    if (!path.endsWith('/'))
        path.append('/');
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be listed is named by what lists it next.
    if (fd < 0)
        return QString();
    return judgeFolder(fd, path, shallow, clean);
}

QString ProgramFolderContent::judgeFolder(int folderFd, const QByteArray& folderPath,
                                          const QSet<QString>& shallow, FoldersJudgedClean* clean) const {
    // Looked at before its entries are listed: whatever changes after this look changes it again.
    struct stat folder {};
    const bool looked = clean && ::fstat(folderFd, &folder) == 0;
    if (looked && clean->unchanged(folder)) {
        ::close(folderFd);
        clean->judgedClean(folder);
        return QString();
    }
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return QString();
    }
    QString found;
    bool plain = true;
    qsizetype entries = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        ++entries;
        const bool into = shallow.isEmpty() || !shallow.contains(QFile::decodeName(entry->d_name));
        found = judgeEntry(::dirfd(dir), folderPath, entry->d_name, into, clean, plain);
        if (!found.isEmpty())
            break;
    }
    ::closedir(dir);
    if (clean)
        clean->entriesJudged(entries);
    if (looked && plain && found.isEmpty())
        clean->judgedClean(folder);
    return found;
}

QString ProgramFolderContent::judgeEntry(int folderFd, const QByteArray& folderPath, const char* name,
                                         bool into, FoldersJudgedClean* clean, bool& plain) const {
    struct stat st {};
    // What is gone meanwhile holds nothing.
    if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        plain = false;
        return QString();
    }
    // The user's own number is kept: asked for each of thousands of entries, it would cost as much
    // as looking at them.
    const bool trusted = TrustedOwner(st.st_uid, m_user);
    // Nearly every entry is a file of the user's own: judged without a string made for it.
    if (trusted && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))
        return QString();
    plain = false;
    const QString path = QFile::decodeName(folderPath + name);
    const Trusted folder = TrustedOf(m_appFolder, m_kind);
    if (!trusted) {
        // Another user's folder that the user may not empty is not his to remove.
        const QString others = WhoElseMayRemove(path);
        return QStringLiteral("The %1 %2 holds %3, which belongs to the user %4, who could %5 through it. "
                              "%6, or start the program with a folder of your own (%7).")
            .arg(QLatin1String(folder.what), m_appFolder, path, UserName(st.st_uid),
                 QLatin1String(folder.reach),
                 others.isEmpty() ? QStringLiteral("Remove it")
                                  : others + QStringLiteral(". Have it removed"),
                 QLatin1String(folder.variable));
    }
    if (S_ISDIR(st.st_mode)) {
        if (!into)
            return QString();
        // Opened as it was looked at: a link put in its place meanwhile is not followed.
        const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        return fd < 0 ? QString() : judgeFolder(fd, folderPath + name + '/', {}, clean);
    }
    const QFileInfo link(path);
    // A link that leads nowhere yet leads where its target would be.
    const QString target = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
    if ((target + u'/').startsWith(m_inside))
        return QString();
    return QStringLiteral("The %1 %2 holds the link %3, which leads out of it, to %4. Remove that link, or "
                          "start the program with a folder of your own (%5).")
        .arg(QLatin1String(folder.what), m_appFolder, path, target, QLatin1String(folder.variable));
}

} // namespace calvora
