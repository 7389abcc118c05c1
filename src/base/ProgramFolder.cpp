#include "base/ProgramFolder.h"

#include "base/Paths.h"
#include "base/ProgramFolderCheck.h"
#include "base/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace calvora {

namespace {

QString withSlash(QString path) {
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return path;
}

// The working folders of the program folder, as the system names them.
const char* const kFolders[] = {"messages", "uservox", "sysvox", "scripts", "scripts/samples",
                                "temp",     "logs",    "debug",  "faxout",  "coverdata"};

// Voice messages and the databases (with the password hashes) are for the user's eyes only: a
// folder made by an earlier, looser version is closed too. What the program writes is private by
// the folders it lies in (MakeFolders), so once the folder itself is closed the walk through every
// message is not repeated.
// The start has refused a folder that is not the program's, or that holds what another user put
// there, so all the walk closes is the program's own.
constexpr auto kFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// "" when done; else which could not be closed, and why. Others could still read or change it.
QString makePrivate(const QString& appFolder) {
    if (!OpenToOthers(appFolder))
        return QString();
    const auto close = [](const QString& path, mode_t mode) {
        if (::chmod(QFile::encodeName(path).constData(), mode) == 0)
            return QString();
        return QStringLiteral("%1 cannot be made private: %2. Other users may read or change it; make it "
                              "yours alone (chmod go-rwx) and start again.")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    };
    QDirIterator it(appFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isSymLink() || !(info.isDir() || info.isFile()))
            continue;
        if (QString failed = close(info.filePath(), info.isDir() ? 0700 : 0600); !failed.isEmpty())
            return failed;
    }
    // Last: a walk that failed is taken up again at the next start.
    return close(appFolder, 0700);
}

} // namespace

bool MakeFolders(const QString& fsPath) {
    const QString path = QDir::cleanPath(QDir(fsPath).absolutePath());
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = QFileInfo(path).path();
    if (parent == path || !MakeFolders(parent))
        return false;
    // Another start may make it at the same moment.
    return ::mkdir(QFile::encodeName(path).constData(), S_IRWXU) == 0 || errno == EEXIST;
}

QString ProgramFolderPath() {
    const QString env = qEnvironmentVariable("CALVORA_HOME");
    if (!env.isEmpty())
        return withSlash(QDir::cleanPath(QDir(env).absolutePath()));
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString ShippedDataPath() {
    const QString env = qEnvironmentVariable("CALVORA_DATA");
    if (!env.isEmpty())
        return withSlash(env);
    return withSlash(QCoreApplication::applicationDirPath() + QStringLiteral("/data"));
}

QStringList NamesMadeAtStart() {
    QStringList names;
    for (const char* folder : kFolders)
        names.append(QString::fromLatin1(folder).section(u'/', 0, 0));
    names.append(QDir(ShippedDataPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    names.removeDuplicates();
    return names;
}

bool PrepareProgramFolder(const QString& appFolder, QString* error) {
    for (const char* folder : kFolders) {
        const QString path = appFolder + QString::fromLatin1(folder);
        if (!MakeFolders(path)) {
            if (error)
                *error = NamingAFullDisk(path, QStringLiteral("The folder %1 cannot be created.").arg(path));
            return false;
        }
    }
    const QString data = ShippedDataPath();
    // A shipped folder or file shut to the user would be passed over as if it held nothing: the
    // start names it instead, and whoever installed the program can open it.
    const auto unreadable = [&](const QString& path, const QString& why) {
        if (error)
            *error = QStringLiteral("The shipped %1 %2 cannot be read: %3. Every user who starts the program "
                                    "must be able to read what ships with it (chmod -R a+rX %4).")
                         .arg(QFileInfo(path).isDir() ? QStringLiteral("folder") : QStringLiteral("file"),
                              QDir::cleanPath(path), why, QDir::cleanPath(data));
        return false;
    };
    if (const QString why = WhyUnreadable(data); !why.isEmpty())
        return unreadable(data, why);
    QDirIterator it(data, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (it.fileInfo().isDir()) {
            if (const QString why = WhyUnreadable(source); !why.isEmpty())
                return unreadable(source, why);
            continue;
        }
        const QString target = appFolder + source.mid(data.size());
        // What stands at a shipped file's name instead of a file (a link, a pipe, a folder) is told
        // here, where every edition looks at it, and left where it is.
        if (!RegularFileOrNothingTold(target, QStringLiteral("main")) || QFileInfo::exists(target))
            continue;
        if (const QString why = WhyUnreadable(source); !why.isEmpty())
            return unreadable(source, why);
        MakeFolders(QFileInfo(target).absolutePath());
        if (!QFile::copy(source, target)) {
            if (error)
                *error = NamingAFullDisk(
                    target, QStringLiteral("The file %1 cannot be copied to %2.").arg(source, target));
            return false;
        }
        // A copy keeps the shipped file's mode; the program's own files are private.
        QFile::setPermissions(target, kFileMode);
    }
    if (const QString failed = makePrivate(appFolder); !failed.isEmpty()) {
        if (error)
            *error = failed;
        return false;
    }
    return true;
}

} // namespace calvora
