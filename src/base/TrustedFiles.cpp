#include "base/TrustedFiles.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace calvora {

namespace {

// The access list as the kernel hands it over: a version, then entries of a tag, the rights and
// the user or group the entry names.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObj = 0x04;
constexpr std::uint16_t kAclGroup = 0x08;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclWrite = 0x02;
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;

// Whether the extended access list of `path` lets another user write it; none when it has none or
// cannot be read.
std::optional<bool> AclLetsOthersWrite(const QByteArray& path, uid_t owner) {
    std::vector<char> list(kAclHeader + 32 * kAclEntry);
    ssize_t size = ::lgetxattr(path.constData(), "system.posix_acl_access", list.data(), list.size());
    if (size < 0 && errno == ERANGE) {
        size = ::lgetxattr(path.constData(), "system.posix_acl_access", nullptr, 0);
        if (size > 0) {
            list.resize(std::size_t(size));
            size = ::lgetxattr(path.constData(), "system.posix_acl_access", list.data(), list.size());
        }
    }
    std::uint32_t version = 0;
    if (size < std::ptrdiff_t(kAclHeader) || (std::size_t(size) - kAclHeader) % kAclEntry != 0)
        return std::nullopt;
    std::memcpy(&version, list.data(), sizeof version);
    if (version != kAclVersion)
        return std::nullopt;
    bool someoneWrites = false;
    bool maskWrites = false;
    bool masked = false;
    for (std::size_t at = kAclHeader; at < std::size_t(size); at += kAclEntry) {
        std::uint16_t tag = 0;
        std::uint16_t rights = 0;
        std::uint32_t id = 0;
        std::memcpy(&tag, list.data() + at, sizeof tag);
        std::memcpy(&rights, list.data() + at + 2, sizeof rights);
        std::memcpy(&id, list.data() + at + 4, sizeof id);
        const bool writes = (rights & kAclWrite) != 0;
        if (tag == kAclMask) {
            masked = true;
            maskWrites = writes;
        } else if ((tag == kAclUser && id != owner) || tag == kAclGroupObj || tag == kAclGroup) {
            // A named entry for the owner never applies: the owner's own entry decides for the owner.
            someoneWrites = someoneWrites || writes;
        }
    }
    // Without a mask the list is no more than the mode.
    if (!masked)
        return std::nullopt;
    return someoneWrites && maskWrites;
}

} // namespace

bool OthersMayWrite(const QByteArray& path, const struct stat& st) {
    if (st.st_mode & S_IWOTH)
        return true;
    if (!(st.st_mode & S_IWGRP))
        return false;
    // With an access list the group bits are its mask, the most any entry but the owner's may have.
    return AclLetsOthersWrite(path, st.st_uid).value_or(true);
}

Trust TrustOf(const QByteArray& path, const struct stat& st) {
    if (!TrustedOwner(st.st_uid))
        return Trust::AnotherUsers;
    return OthersMayWrite(path, st) ? Trust::OthersMayWrite : Trust::Trusted;
}

namespace {

// The finding for a regular file at `path` (in `folder`, a trusted folder of the kind `kind`)
// that breaks the rule; "" for one that keeps it.
QString Finding(const QByteArray& path, const struct stat& st, const QString& folder, TrustedFolder kind) {
    const TrustedFolderNames names = NamesOf(kind);
    const QString file = QFile::decodeName(path);
    switch (TrustOf(path, st)) {
    case Trust::Trusted:
        break;
    case Trust::AnotherUsers:
        return QStringLiteral(
                   "The file %1 in the %2 %3 belongs to the user %4, who could change it. Start the "
                   "program with a folder of your own (%5).")
            .arg(file, QLatin1String(names.what), folder, UserName(st.st_uid), QLatin1String(names.variable));
    case Trust::OthersMayWrite:
        return QStringLiteral(
                   "The file %1 in the %2 %3 (of the user %4) can be changed by other users. Start the "
                   "program with a folder of your own (%5), or have it closed to them (chmod go-w).")
            .arg(file, QLatin1String(names.what), folder, UserName(st.st_uid), QLatin1String(names.variable));
    }
    return QString();
}

// What a walk asks of each regular file it finds: "" to go on, or the finding that ends it.
using FileJudge = std::function<QString(const QByteArray& path, const struct stat& st)>;

// The folder at `path` as a walk begins it: open (following a link there, as its name is given),
// its path ending in "/"; -1 when it cannot be listed.
int OpenFolder(const QString& path, QByteArray& folderPath) {
    folderPath = QFile::encodeName(path);
    if (!folderPath.endsWith('/'))
        folderPath.append('/');
    return ::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// `judge` for each regular file directly in the folder open as `folderFd` (which it closes, its
// path `folderPath` ending in "/") whose name `wanted` takes, in the order of their names; with
// `below`, for each file of the folders it holds too, in the order they are listed. Each entry is
// looked at once, a link neither judged nor followed (where it leads is ProgramFolderContent's to
// judge). The first finding.
QString FirstFinding(int folderFd, const QByteArray& folderPath, bool below,
                     const std::function<bool(const char*)>& wanted, const FileJudge& judge) {
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return QString();
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    if (!below)
        std::sort(names.begin(), names.end());
    QString found;
    for (const std::string& name : names) {
        struct stat st {};
        // What is gone meanwhile holds nothing.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && (!wanted || wanted(name.c_str()))) {
            found = judge(folderPath + QByteArray::fromStdString(name), st);
        } else if (S_ISDIR(st.st_mode) && below) {
            // Opened as it was looked at: a link put in its place meanwhile is not followed.
            const int fd =
                ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0)
                found = FirstFinding(fd, folderPath + QByteArray::fromStdString(name) + '/', true, {}, judge);
        }
        if (!found.isEmpty())
            break;
    }
    ::closedir(dir);
    return found;
}

// The first file directly in `folder` whose name `wanted` takes (any with none), or below the
// folders of it named in `whole`, that breaks the rule, as its finding.
QString UntrustedIn(const QString& folder, TrustedFolder kind, const std::function<bool(const char*)>& wanted,
                    const QStringList& whole = {}) {
    // The user's own number is kept: asked for each of thousands of files, it would cost as much
    // as looking at them.
    const uid_t user = ::geteuid();
    const FileJudge judge = [&](const QByteArray& path, const struct stat& st) {
        // Nearly every file is the user's own and closed to others: judged without a string made.
        if (TrustedOwner(st.st_uid, user) && OwnerAloneMayWrite(st))
            return QString();
        return Finding(path, st, folder, kind);
    };
    QByteArray path;
    if (const int fd = OpenFolder(folder, path); fd >= 0)
        if (const QString found = FirstFinding(fd, path, false, wanted, judge); !found.isEmpty())
            return found;
    for (const QString& inside : whole) {
        QByteArray insidePath;
        if (const int fd = OpenFolder(QFile::decodeName(path) + inside, insidePath); fd >= 0)
            if (const QString found = FirstFinding(fd, insidePath, true, {}, judge); !found.isEmpty())
                return found;
    }
    return QString();
}

} // namespace

QString UntrustedProgramFile(const QString& appFolder) {
    QStringList whole{QStringLiteral("sysvox"), QStringLiteral("uservox"), QStringLiteral("scripts")};
    whole += QDir(ShippedDataPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    whole.removeDuplicates();
    return UntrustedIn(appFolder, TrustedFolder::Program, {}, whole);
}

QString UntrustedShippedFile(const QString& appFolder) {
    const QString data = ShippedDataPath();
    QByteArray path;
    const int fd = OpenFolder(data, path);
    if (fd < 0)
        return QString();
    const uid_t user = ::geteuid();
    const QDir program(appFolder);
    return FirstFinding(fd, path, true, {}, [&](const QByteArray& source, const struct stat& st) {
        if (TrustedOwner(st.st_uid, user) && OwnerAloneMayWrite(st))
            return QString();
        // What the program folder holds already is not copied again.
        if (QFileInfo::exists(program.filePath(QFile::decodeName(source.mid(path.size())))))
            return QString();
        return Finding(source, st, data, TrustedFolder::ShippedData);
    });
}

QString WhoElseMayRemove(const QString& fsPath) {
    const uid_t user = ::geteuid();
    const QByteArray path = QFile::encodeName(fsPath);
    const QByteArray folderPath = QFile::encodeName(QFileInfo(fsPath).absolutePath());
    struct stat entry {};
    struct stat folder {};
    if (user == 0 || ::lstat(path.constData(), &entry) != 0 || ::lstat(folderPath.constData(), &folder) != 0)
        return QString();
    // As the user the program runs as, not the one who started it.
    const auto mayWriteInto = [](const QByteArray& at) {
        return ::faccessat(AT_FDCWD, at.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    };
    const bool foreign = entry.st_uid != user;
    const bool heldBySticky = foreign && (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != user;
    const auto empty = [&path] {
        DIR* listing = ::opendir(path.constData());
        if (!listing)
            return false;
        int entries = 0;
        while (::readdir(listing) && entries <= 2)
            ++entries;
        ::closedir(listing);
        return entries == 2;
    };
    const bool cannotEmpty = foreign && S_ISDIR(entry.st_mode) && !mayWriteInto(path) && !empty();
    if (mayWriteInto(folderPath) && !heldBySticky && !cannotEmpty)
        return QString();
    // The entry's owner can: the sticky folder lets him, and his folder is his to empty.
    const bool ownerMay = entry.st_uid != 0 && (heldBySticky || cannotEmpty);
    const QString owner = ownerMay ? UserName(entry.st_uid) + QStringLiteral(" or ") : QString();
    return QStringLiteral("Only %1an administrator can remove it (as root: rm -r %2)").arg(owner, fsPath);
}

QString UntrustedSettingsFile(const QString& settingsFolder) {
    return UntrustedIn(settingsFolder, TrustedFolder::Settings, [](const char* name) {
        return QFile::decodeName(name).endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive);
    });
}

} // namespace calvora
