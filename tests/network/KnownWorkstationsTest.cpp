// The record of the addresses workstations logged in from, as a restart reads it back.
#include "network/KnownWorkstations.h"

#include "support/Environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace calvora {
namespace {

class KnownWorkstationsTest : public test::EnvironmentTest {
protected:
    QString record() const { return home() + "/workstations.known"; }
    static mode_t modeOf(const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
    }
};

QString Address(int i) {
    return QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256);
}

TEST_F(KnownWorkstationsTest, AddressesAreKeptOwnerOnlyUpToTheLimitTheLongestUnusedGoingFirst) {
    // A loose umask does not open the record to others.
    const mode_t umaskBefore = ::umask(022);
    {
        // A record as full as it may be, written by earlier logins.
        QByteArray full = "workstations that logged in\n";
        for (int i = 0; i < KnownWorkstations::MaxAddresses; ++i)
            full += Address(i).toLatin1() + ' ' + QByteArray::number(1000 + i) + '\n';
        writeFile(record(), full);
        KnownWorkstations known(record());
        EXPECT_EQ(known.problem(), "");
        ASSERT_EQ(known.size(), KnownWorkstations::MaxAddresses);
        // The first logs in again, so the second is the one whose last login lies furthest back.
        ASSERT_TRUE(known.loggedIn(Address(0), 9000));
        ASSERT_TRUE(known.loggedIn("2001:db8::7", 9001));
    }
    ::umask(umaskBefore);
    EXPECT_EQ(modeOf(record()) & 07777, 0600u);
    EXPECT_FALSE(QFile::exists(record() + ".next"));

    const KnownWorkstations restarted(record());
    EXPECT_EQ(restarted.problem(), "");
    EXPECT_EQ(restarted.size(), KnownWorkstations::MaxAddresses);
    EXPECT_TRUE(restarted.contains(Address(0)));
    EXPECT_FALSE(restarted.contains(Address(1)));
    EXPECT_TRUE(restarted.contains(Address(2)));
    EXPECT_TRUE(restarted.contains(Address(KnownWorkstations::MaxAddresses - 1)));
    EXPECT_TRUE(restarted.contains("2001:db8::7"));
}

// A record damaged or not the user's holds nothing, and the next login writes it anew; a link or a
// pipe at its name is told and left where it is, as a second hard link is, whose other name the
// login must not change.
TEST_F(KnownWorkstationsTest, ARecordThatIsNotTheProgramsHoldsNothingAndOnlyAFileOfItsOwnIsReplaced) {
    const QByteArray good = "workstations that logged in\n192.0.2.9 1000\n";
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/record";
    struct Case {
        const char* name;
        std::function<bool()> make;
        bool left = false;
    };
    const auto write = [&](const QByteArray& bytes) {
        return [&, bytes] {
            writeFile(record(), bytes);
            return true;
        };
    };
    for (const Case& c : {
             Case{"another heading", write("workstations that logged on\n192.0.2.9 1000\n")},
             Case{"cut short", write(good.chopped(3))},
             Case{"not an address", write("workstations that logged in\n192.0.2.999 1000\n")},
             Case{"no time", write("workstations that logged in\n192.0.2.9\n")},
             Case{"larger than a record can be", write(good + QByteArray(1024 * 1024, '\n'))},
             Case{"open to others",
                  [&] {
                      return write(good)() && QFile::setPermissions(record(), QFile::Permissions(0x6666));
                  }},
             Case{"a link",
                  [&] {
                      writeFile(target, good);
                      return QFile::link(target, record());
                  },
                  true},
             Case{"a pipe", [&] { return ::mkfifo(QFile::encodeName(record()).constData(), 0600) == 0; },
                  true},
             Case{"a file with another name",
                  [&] {
                      writeFile(target, good);
                      return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner) &&
                             ::link(QFile::encodeName(target).constData(),
                                    QFile::encodeName(record()).constData()) == 0;
                  },
                  true},
             Case{"another user's",
                  [&] {
                      // Only root can give a file to another user.
                      return write(good)() && ::geteuid() == 0 &&
                             ::chown(QFile::encodeName(record()).constData(), 65534, 65534) == 0;
                  }},
         }) {
        SCOPED_TRACE(c.name);
        QFile::remove(record());
        if (!c.make())
            continue;
        KnownWorkstations known(record());
        const mode_t standing = modeOf(record());
        if (c.left) {
            QString error;
            EXPECT_FALSE(known.loggedIn("198.51.100.4", 2000, &error));
            EXPECT_TRUE(error.startsWith(record() + " is ")) << error.toStdString();
            EXPECT_EQ(modeOf(record()), standing);
            if (QFileInfo::exists(target)) {
                EXPECT_EQ(readFile(target), good) << "what the link or the other name holds is left alone";
            }
            QFile::remove(target);
            continue;
        }
        EXPECT_TRUE(known.problem().startsWith(record() + " ")) << known.problem().toStdString();
        EXPECT_EQ(known.size(), 0);
        ASSERT_TRUE(known.loggedIn("198.51.100.4", 2000));
        EXPECT_TRUE(S_ISREG(modeOf(record())));
        EXPECT_EQ(QFileInfo(record()).ownerId(), ::geteuid());
        const KnownWorkstations restarted(record());
        EXPECT_EQ(restarted.problem(), "");
        EXPECT_TRUE(restarted.contains("198.51.100.4"));
        EXPECT_FALSE(restarted.contains("192.0.2.9"));
    }
}

// What stands at the record's temporary name is no file a killed write left: it is told and left,
// and the record is not written.
TEST_F(KnownWorkstationsTest, AFolderAtTheTemporaryNameIsToldAndLeft) {
    ASSERT_TRUE(QDir().mkdir(record() + ".next"));
    KnownWorkstations known(record());
    QString error;
    EXPECT_FALSE(known.loggedIn("198.51.100.4", 2000, &error));
    EXPECT_EQ(error, record() + ".next is a folder");
    EXPECT_TRUE(QFileInfo(record() + ".next").isDir());
    EXPECT_FALSE(QFileInfo::exists(record()));
}

} // namespace
} // namespace calvora
