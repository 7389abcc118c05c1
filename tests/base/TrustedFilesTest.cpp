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
