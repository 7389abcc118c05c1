#include "base/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace calvora;

// The program's folders are private by their own modes, whatever the umask the user runs it
// with; a name taken by a file is no folder.
TEST(ProgramFolder, FoldersAreMadeTheUsersAloneWhateverTheUmask) {
    QTemporaryDir dir;
    const mode_t before = ::umask(002);
    const bool made = MakeFolders(dir.path() + "/home/messages/box100");
    ::umask(before);
    ASSERT_TRUE(made);
    for (const char* folder : {"/home", "/home/messages", "/home/messages/box100"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(dir.path() + folder).constData(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_TRUE(MakeFolders(dir.path() + "/home/messages")) << "one that stands is kept";
    ASSERT_TRUE(QFile(dir.path() + "/home/temp").open(QIODevice::WriteOnly));
    EXPECT_FALSE(MakeFolders(dir.path() + "/home/temp/email"));
}
