#include "base/RegularFile.h"
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace calvora;

namespace {

mode_t TypeAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A socket bound at `path` and left there when its descriptor closes.
bool BindSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// Whatever stands at a name but a regular file is neither opened nor waited on (a FIFO without a
// writer would hold a read for good, one without a reader a write), nor written or read through
// (a link), by any way of opening; the reason names the file, and the thing stays as it was.
TEST(RegularFile, NothingButARegularFileIsOpenedAndWhatStandsThereStays) {
    QTemporaryDir dir;
    const QString at = dir.path() + "/email1.try";
    const QString target = dir.path() + "/private";
    const QString fifo = dir.path() + "/fifo";
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;
    } standing[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0); }, " is a pipe"},
        {"a link to a file", [&] { ASSERT_TRUE(QFile::link(target, at)); }, " is a link"},
        {"a link to a FIFO", [&] { ASSERT_TRUE(QFile::link(fifo, at)); }, " is a link"},
        {"a broken link", [&] { ASSERT_TRUE(QFile::link(dir.path() + "/gone", at)); }, " is a link"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(at)); }, " is a folder"},
        {"a socket", [&] { ASSERT_TRUE(BindSocket(at)); }, " is a socket"},
    };
    const struct {
        const char* how;
        std::function<bool(QString*)> open;
    } ways[] = {
        {"read",
         [&](QString* error) {
             QFile file;
             return OpenRegularFile(file, at, QIODevice::ReadOnly, error);
         }},
        {"written anew",
         [&](QString* error) {
             QFile file;
             return OpenRegularFile(file, at, QIODevice::WriteOnly, error);
         }},
        {"added to",
         [&](QString* error) {
             QFile file;
             return OpenRegularFile(file, at, QIODevice::WriteOnly | QIODevice::Append, error);
         }},
        {"by descriptor",
         [&](QString* error) {
             const int fd = OpenRegularDescriptor(at, O_RDWR | O_CREAT | O_TRUNC, error);
             if (fd >= 0)
                 ::close(fd);
             return fd >= 0;
         }},
        {"read whole", [&](QString* error) { return ReadRegularFile(at, error).has_value(); }},
        {"a scratch file", [&](QString* error) { return WriteScratchFile(at, "scratch", error); }},
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const auto& s : standing) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(s.what) + ", " + w.how);
            QFile(target).remove();
            QFile(target).open(QIODevice::WriteOnly);
            QFile::remove(at);
            QDir().rmdir(at);
            s.make();
            const mode_t before = TypeAt(at);
            QString error;
            EXPECT_FALSE(w.open(&error));
            EXPECT_EQ(error, at + s.said);
            EXPECT_EQ(TypeAt(at), before) << "left where it is";
            EXPECT_EQ(Content(target), QByteArray()) << "nothing written through a link";
            EXPECT_EQ(TypeAt(fifo), mode_t(S_IFIFO));
        }
    }
    QString error;
    EXPECT_FALSE(RegularFileOrNothingAt("/dev/null", &error));
    EXPECT_EQ(error, "/dev/null is a device");
}

TEST(RegularFile, ARegularFileIsReadWrittenAnewOrAddedTo) {
    QTemporaryDir dir;
    const QString at = dir.path() + "/debugerr.txt";
    QFile file;
    QString error;
    EXPECT_FALSE(OpenRegularFile(file, at, QIODevice::ReadOnly, &error)) << "nothing there yet";
    EXPECT_TRUE(error.startsWith(at + ": ")) << error.toStdString();

    ASSERT_TRUE(OpenRegularFile(file, at, QIODevice::WriteOnly | QIODevice::Append))
        << "made where nothing stands";
    file.write("one\n");
    file.close();
    ASSERT_TRUE(OpenRegularFile(file, at, QIODevice::WriteOnly | QIODevice::Append));
    file.write("two\n");
    file.close();
    EXPECT_EQ(ReadRegularFile(at), QByteArray("one\ntwo\n"));
    ASSERT_TRUE(OpenRegularFile(file, at, QIODevice::WriteOnly));
    file.write("new");
    file.close();
    EXPECT_EQ(ReadRegularFile(at), QByteArray("new")) << "written anew";
    ASSERT_TRUE(OpenRegularFile(file, at, QIODevice::ReadWrite));
    EXPECT_EQ(file.readAll(), QByteArray("new")) << "read and written in place";
}
