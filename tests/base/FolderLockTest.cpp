#include "base/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

namespace {
// The process acts as `uid` for the scope, as a user who is not the superuser would.
class ScopedUser {
public:
    explicit ScopedUser(uid_t uid) : m_acting(::seteuid(uid) == 0) {}
    ~ScopedUser() {
        if (m_acting) {
            EXPECT_EQ(::seteuid(0), 0);
        }
    }
    bool acting() const { return m_acting; }

private:
    bool m_acting;
};
} // namespace

// A user's own folder that holds another user's lock file: the file may not even open for the user,
// so its owner is looked at first and named with it.
TEST(FolderLockTest, AnotherUsersLockFileIsNamedWithItsOwnerThoughItCannotBeOpened) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user, and a user to start as, need the superuser here";
    constexpr uid_t kUser = 65533;
    QTemporaryDir place;
    ASSERT_EQ(::chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    const QString folder = place.path() + "/calvora";
    const QString lock = folder + "/instance.lock";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kUser, kUser), 0);
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);

    QString error;
    FolderLock::Result result = FolderLock::Result::Held;
    {
        const ScopedUser user(kUser);
        ASSERT_TRUE(user.acting());
        FolderLock held(folder);
        result = held.tryLock(&error);
    }
    EXPECT_EQ(result, FolderLock::Result::Failed);
    EXPECT_EQ(error, "The lock file " + lock +
                         " belongs to the user nobody, who could keep the program from starting. Remove "
                         "that file and start again.");
    EXPECT_TRUE(QFile::exists(lock));
}

// Whatever stands at the lock file's name but a regular file is not taken for it (nor waited on,
// nor followed): the lock fails naming the file and what it is, and it stays.
TEST(FolderLockTest, NothingButARegularFileAtTheLockFilesNameIsTakenForIt) {
    QTemporaryDir dir;
    const QString lock = dir.path() + "/instance.lock";
    const struct {
        const char* said;
        std::function<bool()> make;
        mode_t type;
    } cases[] = {
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; }, S_IFIFO},
        {"a link", [&] { return QFile::link(dir.path() + "/elsewhere", lock); }, S_IFLNK},
        {"a folder", [&] { return QDir().mkdir(lock); }, S_IFDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        QFile::remove(lock);
        QDir().rmdir(lock);
        ASSERT_TRUE(c.make());
        FolderLock held(dir.path());
        QString error;
        EXPECT_EQ(held.tryLock(&error), FolderLock::Result::Failed);
        EXPECT_EQ(error,
                  "The folder " + dir.path() + " cannot be locked: its lock file " + lock + " is " + c.said);
        struct stat st {};
        EXPECT_TRUE(::lstat(QFile::encodeName(lock).constData(), &st) == 0 &&
                    (st.st_mode & S_IFMT) == c.type);
    }
}
