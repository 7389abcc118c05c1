// Who may write a file, told by its mode and, where it has one, its access list.
#include "base/TrustedFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace calvora;

namespace {

struct AclEntry {
    std::uint16_t tag;
    std::uint16_t rights;
    std::uint32_t id;
};

constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kGroup = 0x08, kMask = 0x10,
                        kOther = 0x20;
constexpr std::uint16_t R = 4, RW = 6;
constexpr std::uint32_t kNone = 0xffffffff;

// Gives the file the access list, as setfacl would; false where the file system keeps none.
bool SetAcl(const QByteArray& path, const std::vector<AclEntry>& entries) {
    std::vector<char> list(4 + 8 * entries.size());
    const std::uint32_t version = 2;
    std::memcpy(list.data(), &version, 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::memcpy(list.data() + 4 + 8 * i, &entries[i].tag, 2);
        std::memcpy(list.data() + 6 + 8 * i, &entries[i].rights, 2);
        std::memcpy(list.data() + 8 + 8 * i, &entries[i].id, 4);
    }
    return ::setxattr(path.constData(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}

} // namespace

// The rule for what the program reads and trusts reads the access list; the stricter one for its own
// records and modules takes any group or other write bit for a write by another.
TEST(TrustedFiles, OthersMayWriteByTheModeAndByTheAccessListItsMaskLets) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.path() + "/qeltmodem.ini");
    const std::uint32_t me = ::geteuid();
    const struct {
        const char* what;
        mode_t mode;
        std::vector<AclEntry> acl; // none: the mode alone
        bool othersMayWrite;
        bool ownerAloneMayWrite;
    } cases[] = {
        {"open to all", 0666, {}, true, false},
        {"written by the group", 0664, {}, true, false},
        {"written by others, not the group", 0646, {}, true, false},
        {"read by all", 0644, {}, false, true},
        {"another user named with a write right",
         0644,
         {{kUserObj, RW, kNone},
          {kUser, RW, 65534},
          {kGroupObj, R, kNone},
          {kMask, RW, kNone},
          {kOther, R, kNone}},
         true,
         false},
        {"another group named with a write right",
         0644,
         {{kUserObj, RW, kNone},
          {kGroupObj, R, kNone},
          {kGroup, RW, 65534},
          {kMask, RW, kNone},
          {kOther, R, kNone}},
         true,
         false},
        {"a write right the mask withholds",
         0644,
         {{kUserObj, RW, kNone},
          {kUser, RW, 65534},
          {kGroupObj, R, kNone},
          {kMask, R, kNone},
          {kOther, R, kNone}},
         false,
         true},
        {"a mask that would let write, but no entry that writes",
         0644,
         {{kUserObj, RW, kNone},
          {kUser, R, 65534},
          {kGroupObj, R, kNone},
          {kMask, RW, kNone},
          {kOther, R, kNone}},
         false,
         false},
        {"the owner named again",
         0644,
         {{kUserObj, RW, kNone},
          {kUser, RW, me},
          {kGroupObj, R, kNone},
          {kMask, RW, kNone},
          {kOther, R, kNone}},
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QFile::decodeName(path));
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        if (!c.acl.empty() && !SetAcl(path, c.acl)) {
            ASSERT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << std::strerror(errno);
            continue;
        }
        struct stat st {};
        ASSERT_EQ(::lstat(path.constData(), &st), 0);
        EXPECT_EQ(OthersMayWrite(path, st), c.othersMayWrite);
        EXPECT_EQ(OwnerAloneMayWrite(st), c.ownerAloneMayWrite);
    }
}

// A notice that asks for something to be removed says who can, where the user cannot: in a sticky
// folder only the entry's owner, the folder's owner and an administrator may remove it, and another
// user's folder that the user may not write into is emptied only by its owner.
TEST(TrustedFiles, WhoElseMayRemoveAnEntryIsNamedWhereTheUserCannot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "entries of other users, and a user to act as, need the superuser here";
    constexpr uid_t kUser = 65533;
    constexpr uid_t kOther = 65534; // "nobody"
    QTemporaryDir place;
    ASSERT_EQ(::chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    // A folder of `mode` and `owner` holding a link of `linkOwner` and a folder of `folderOwner`
    // (0700, with a file in it unless `empty`).
    const auto folderWith = [&](const QString& name, mode_t mode, uid_t owner, uid_t linkOwner,
                                uid_t folderOwner, bool empty) {
        const QString folder = place.path() + "/" + name;
        const QByteArray path = QFile::encodeName(folder);
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0);
        EXPECT_EQ(::symlink("/etc", (path + "/link").constData()), 0);
        EXPECT_EQ(::lchown((path + "/link").constData(), linkOwner, linkOwner), 0);
        EXPECT_EQ(::mkdir((path + "/folder").constData(), 0700), 0);
        if (!empty) {
            EXPECT_EQ(::mkdir((path + "/folder/inside").constData(), 0700), 0);
        }
        EXPECT_EQ(::chown((path + "/folder").constData(), folderOwner, folderOwner), 0);
        EXPECT_EQ(::chown(path.constData(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.constData(), mode), 0);
        return folder;
    };
    const QString shared = folderWith("shared", 01733, 0, kOther, kOther, false);
    const QString sharedOwn = folderWith("shared-own", 01733, 0, kUser, kUser, false);
    const QString open = folderWith("open", 0777, 0, kOther, kOther, true);
    const QString own = folderWith("own", 0700, kUser, kOther, kOther, false);
    const QString ownEmpty = folderWith("own-empty", 0700, kUser, kOther, kOther, true);
    const QString closed = folderWith("closed", 0755, 0, kUser, kUser, true);
    // An empty folder the user may list is his to remove where he may remove entries.
    for (const QString& folder : {ownEmpty + "/folder", open + "/folder"})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    const struct {
        QString entry;
        QString said;
    } cases[] = {
        {shared + "/link",
         "Only nobody or an administrator can remove it (as root: rm -r " + shared + "/link)"},
        {shared + "/folder",
         "Only nobody or an administrator can remove it (as root: rm -r " + shared + "/folder)"},
        {sharedOwn + "/link", ""},
        {sharedOwn + "/folder", ""},
        {open + "/link", ""},
        {open + "/folder", ""},
        {own + "/link", ""},
        {own + "/folder",
         "Only nobody or an administrator can remove it (as root: rm -r " + own + "/folder)"},
        {ownEmpty + "/folder", ""},
        {closed + "/link", "Only an administrator can remove it (as root: rm -r " + closed + "/link)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        QString said;
        {
            const struct Acting {
                bool acting = ::seteuid(kUser) == 0;
                ~Acting() {
                    if (acting) {
                        EXPECT_EQ(::seteuid(0), 0);
                    }
                }
            } user;
            ASSERT_TRUE(user.acting);
            said = WhoElseMayRemove(c.entry);
        }
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(WhoElseMayRemove(c.entry), "") << "the superuser may remove anything";
    }
}
