#include "base/ProgramFolderCheck.h"

#include "base/FolderLock.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace calvora {

namespace {

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// The superuser could change any folder anyway; any other user's link is not trusted.
bool TrustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// The first link on the way to `path` that belongs to another user, with that user; "" when none.
// Links are followed as the system follows them, so a link inside a link's target counts too.
QString ForeignLinkOnTheWay(const QString& path, uid_t* owner) {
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
            return QString();
        if (!S_ISLNK(st.st_mode)) {
            reached = next;
            continue;
        }
        if (!TrustedOwner(st.st_uid)) {
            *owner = st.st_uid;
            return next;
        }
        std::array<char, PATH_MAX> target{};
        const ssize_t size = ::readlink(encoded.constData(), target.data(), target.size() - 1);
        // A loop or an unreadable link: opening the folder names it.
        if (size < 0 || ++links > 40)
            return QString();
        const QString leadsTo = QFile::decodeName(QByteArray(target.data(), size));
        if (leadsTo.startsWith(u'/'))
            reached.clear();
        rest = leadsTo.split(u'/', Qt::SkipEmptyParts) + rest;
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

bool OpenToOthers(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFileInfo(path).permissions() & others).toInt() != 0;
}

QString RefusedProgramFolder(const QString& appFolder) {
    uid_t owner = 0;
    if (const QString link = ForeignLinkOnTheWay(appFolder, &owner); !link.isEmpty())
        return QStringLiteral("The program folder %1 is reached through the link %2, which belongs to "
                              "the user %3, who could lead it to any folder. Start the program with a "
                              "folder of your own (CALVORA_HOME), or have that link removed.")
            .arg(appFolder, link, UserName(owner));
    if (const QString entry = ForeignEntry(appFolder); !entry.isEmpty())
        return QStringLiteral("The folder %1 is not a program folder and holds other files (%2 among "
                              "them), which the program would make private. Start the program with a "
                              "new or empty folder (CALVORA_HOME).")
            .arg(appFolder, entry);
    return QString();
}

QString RefusedOpenProgramFolder(const QString& appFolder) {
    if (!OpenToOthers(appFolder))
        return QString();
    const QString inside = QFileInfo(appFolder).canonicalFilePath() + u'/';
    QDirIterator it(appFolder, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (st.st_uid != ::geteuid())
            return QStringLiteral("The program folder %1 was open to other users, and %2 in it belongs "
                                  "to the user %3, who could change or remove the program's files "
                                  "through it. Remove it, or start the program with a folder of your "
                                  "own (CALVORA_HOME).")
                .arg(appFolder, path, UserName(st.st_uid));
        if (!S_ISLNK(st.st_mode))
            continue;
        const QFileInfo link(path);
        // A link that leads nowhere yet leads where its target would be.
        const QString target = link.exists() ? link.canonicalFilePath() : link.symLinkTarget();
        if (!(target + u'/').startsWith(inside))
            return QStringLiteral("The program folder %1 was open to other users, and the link %2 in "
                                  "it leads out of it, to %3. Remove that link, or start the program "
                                  "with a folder of your own (CALVORA_HOME).")
                .arg(appFolder, path, target);
    }
    return QString();
}

} // namespace calvora
