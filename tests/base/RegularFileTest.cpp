#include "base/RegularFile.h"
#include "base/FileWriters.h"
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
#include <vector>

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

// Each way the program writes a file at a name of its own in place: false with the reason.
struct Way {
    const char* how;
    std::function<bool(QString*)> open;
};
std::vector<Way> WaysOfWriting(const QString& at) {
    return {
        {"written anew",
         [at](QString* error) {
             QFile file;
             return OpenRegularFile(file, at, QIODevice::WriteOnly, error);
         }},
        {"added to",
         [at](QString* error) {
             QFile file;
             return OpenRegularFile(file, at, QIODevice::WriteOnly | QIODevice::Append, error);
         }},
        {"by descriptor",
         [at](QString* error) {
             const int fd = OpenRegularDescriptor(at, O_RDWR | O_CREAT | O_TRUNC, error);
             if (fd >= 0)
                 ::close(fd);
             return fd >= 0;
         }},
        {"a scratch file", [at](QString* error) { return WriteScratchFile(at, "scratch", error); }},
    };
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
    std::vector<Way> ways = WaysOfWriting(at);
    ways.push_back({"read", [&](QString* error) {
                        QFile file;
                        return OpenRegularFile(file, at, QIODevice::ReadOnly, error);
                    }});
    ways.push_back({"read whole", [&](QString* error) { return ReadRegularFile(at, error).has_value(); }});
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

// A file with a second (hard) link is written at both its names at once: it is read, but never
// written in place, added to or replaced as a record; the refusal says what it is, and both names
// stay as they were. A rename over it puts a new file at the one name and leaves the other alone.
TEST(RegularFile, AFileWithAnotherNameIsReadButNeverWrittenThrough) {
    QTemporaryDir dir;
    const QString at = dir.path() + "/debugerrmain.txt";
    const QString other = dir.path() + "/his.txt";
    std::vector<Way> ways = WaysOfWriting(at);
    ways.push_back({"read and written", [&](QString* error) {
                        QFile file;
                        return OpenRegularFile(file, at, QIODevice::ReadWrite, error);
                    }});
    ways.push_back({"a record", [&](QString* error) {
                        return WriteRecord(at, "record", FileReplacement::Sync::No, error);
                    }});
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        QFile::remove(at);
        QFile::remove(other);
        ASSERT_TRUE(WriteFileAtomically(other, "his"));
        ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(at).constData()), 0);
        QString error;
        EXPECT_FALSE(w.open(&error));
        EXPECT_EQ(error, at + " is a file with another name too");
        EXPECT_EQ(Content(other), QByteArray("his"));
        EXPECT_EQ(ReadRegularFile(at), QByteArray("his")) << "read as any file";
    }
    ASSERT_TRUE(WriteFileAtomically(at, "mine"));
    EXPECT_EQ(Content(at), QByteArray("mine"));
    EXPECT_EQ(Content(other), QByteArray("his"));
}
