#include "base/TrustedFiles.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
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

TrustedFiles::TrustedFiles(QString folder, TrustedFolder kind) : m_folder(std::move(folder)), m_kind(kind) {}

QString TrustedFiles::judge(const QString& path) const {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    const TrustedFolderNames names = NamesOf(m_kind);
    // The superuser could change it anyway.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral(
                   "The file %1 in the %2 %3 belongs to the user %4, who could change it. Start the "
                   "program with a folder of your own (%5).")
            .arg(path, QLatin1String(names.what), m_folder, UserName(st.st_uid),
                 QLatin1String(names.variable));
    if (!OthersMayWrite(encoded, st))
        return QString();
    return QStringLiteral(
               "The file %1 in the %2 %3 (of the user %4) can be changed by other users. Start the "
               "program with a folder of your own (%5), or have it closed to them (chmod go-w).")
        .arg(path, QLatin1String(names.what), m_folder, UserName(st.st_uid), QLatin1String(names.variable));
}

QString TrustedFiles::judgeFolder(const QString& folder, const QStringList& nameFilters,
                                  const QStringList& whole) const {
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(nameFilters, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (const QString found = judge(dir.filePath(name)); !found.isEmpty())
            return found;
    for (const QString& inside : whole) {
        // Links are not followed: where they lead is the folder check's to judge.
        QDirIterator it(dir.filePath(inside), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (const QString found = judge(it.next()); !found.isEmpty())
                return found;
    }
    return QString();
}

QString UntrustedProgramFile(const QString& appFolder) {
    QStringList whole{QStringLiteral("sysvox"), QStringLiteral("uservox"), QStringLiteral("scripts")};
    whole += QDir(ShippedDataPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    whole.removeDuplicates();
    return TrustedFiles(appFolder, TrustedFolder::Program).judgeFolder(appFolder, {}, whole);
}

QString UntrustedShippedFile(const QString& appFolder) {
    const QString data = ShippedDataPath();
    const TrustedFiles shipped(data, TrustedFolder::ShippedData);
    QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // What the program folder holds already is not copied again.
        if (QFileInfo::exists(appFolder + source.mid(data.size())))
            continue;
        if (const QString found = shipped.judge(source); !found.isEmpty())
            return found;
    }
    return QString();
}

QString UntrustedSettingsFile(const QString& settingsFolder) {
    return TrustedFiles(settingsFolder, TrustedFolder::Settings)
        .judgeFolder(settingsFolder, {QStringLiteral("*.ini")});
}

} // namespace calvora
