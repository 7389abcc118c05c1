#include "base/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

// A FIFO at the lock file's name is not taken for the lock file (nor waited on): the lock fails
// naming it, and it stays.
TEST(FolderLockTest, AFifoAtTheLockFilesNameIsNotTakenForIt) {
    QTemporaryDir dir;
    const QString lock = dir.path() + "/instance.lock";
    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    FolderLock held(dir.path());
    QString error;
    EXPECT_EQ(held.tryLock(&error), FolderLock::Result::Failed);
    EXPECT_TRUE(error.contains(lock + " is not a regular file")) << error.toStdString();
    struct stat st {};
    EXPECT_TRUE(::lstat(QFile::encodeName(lock).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}
