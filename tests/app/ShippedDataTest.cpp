// What the build ships, as every user of the computer finds it: readable by all, and the program,
// installed by root and started by another user, serving that user's first call.
#include "ProgramFixture.h"
#include "support/RunnableFolders.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;
using calvora::test::BinFolder;
using calvora::test::Ended;
using calvora::test::kHangMs;
using calvora::test::ProgramTest;
using calvora::test::WaitUntil;

namespace {

// The user the program runs as in these cases: "nobody" of Debian.
constexpr uid_t kOtherUser = 65534;

// What the build ships beside the program is read by every user: each file readable by others,
// each folder readable and entered by them, whichever step of the build wrote it.
TEST(ShippedDataTest, EveryUserReadsAllThatTheBuildShips) {
    const QString data = BinFolder() + "/data";
    ASSERT_TRUE(QFileInfo(data + "/sysvox").isDir());
    QStringList paths{data};
    QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    QStringList closed;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const auto wanted =
            info.isDir() ? QFile::ReadOther | QFile::ExeOther : QFile::Permissions(QFile::ReadOther);
        if ((info.permissions() & wanted) != wanted)
            closed << path;
    }
    EXPECT_EQ(closed.join('\n').toStdString(), "");
}

// The program installed as root would install it (the files beside the executable it runs with,
// copied with their modes) and started by another user on folders of that user's own.
class AnotherUserTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (::geteuid() != 0)
            GTEST_SKIP() << "starting the program as another user needs root; this runs as uid "
                         << ::geteuid();
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP()
                << "setpriv (util-linux), which starts the program as another user, is not installed";
        // Root in a container may be denied the switch of user.
        QString refused;
        if (!asOtherUser({"/bin/true"}, &refused))
            GTEST_SKIP() << "this root cannot start a program as uid " << kOtherUser << ": "
                         << refused.toStdString();
        // The case's folder is the other user's, where that user can reach it and run the program
        // from: a private temporary folder (a per-user TMPDIR) lets nobody else through to what
        // lies below it, and one mounted noexec runs no program.
        QStringList noexec;
        const QStringList bases = test::PlacesToRunFrom(&noexec);
        for (const QString& base : bases) {
            auto folder = std::make_unique<QTemporaryDir>(base + "/calvora-other-XXXXXX");
            if (folder->isValid() &&
                ::chown(QFile::encodeName(folder->path()).constData(), kOtherUser, kOtherUser) == 0 &&
                asOtherUser({"/bin/sh", "-c", "cd \"$0\"", folder->path()})) {
                m_reached = std::move(folder);
                break;
            }
        }
        if (!m_reached)
            GTEST_SKIP()
                << "uid " << kOtherUser << " can reach no folder made in " << bases.join(", ").toStdString()
                << (noexec.isEmpty() ? "" : " (" + noexec.join(", ") + " mounted noexec)").toStdString()
                << ", where the program would be installed and run";
        root = m_reached->path() + "/";
        home = root + "home/";
        // The installed copy in it is root's, open to all.
        installed = root + "installed/";
        ASSERT_TRUE(QDir().mkpath(installed));
        ASSERT_EQ(::chmod(QFile::encodeName(installed).constData(), 0755), 0);
        QStringList parts = QDir(BinFolder()).entryList({"libcalvora-*.so"}, QDir::Files);
        parts << "calvora"
              << "calvora-check-libraries"
              << "calvora-keeper"
              << "calvora-phone"
              << "data";
        QStringList args{"-a"};
        for (const QString& part : parts)
            args << BinFolder() + "/" + part;
        args << installed;
        QProcess copy;
        copy.start("cp", args);
        ASSERT_TRUE(copy.waitForFinished(kHangMs));
        ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    }

    // The installed program started as the other user, under `umask`, finding its data beside it
    // and taking its temporary files in a folder of its own.
    QProcess* launchAsOtherUser(const QString& umask) {
        const QString temporary = root + "tmp";
        EXPECT_TRUE(QDir().mkpath(temporary));
        EXPECT_EQ(::chown(QFile::encodeName(temporary).constData(), kOtherUser, kOtherUser), 0);
        return run("setpriv",
                   switchToOtherUser() +
                       QStringList{"/bin/sh", "-c",
                                   "unset XDG_RUNTIME_DIR CALVORA_DATA; export TMPDIR=\"$1\"; umask " +
                                       umask + " && exec \"$0\"",
                                   installed + "calvora", temporary});
    }

    // The installed calvora-phone run to its end as the other user, whose program it rings: it
    // rings no program of another user. Its standard output.
    QString phoneAsOtherUser(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start("setpriv", switchToOtherUser() + QStringList{installed + "calvora-phone"} + args);
        EXPECT_TRUE(p.waitForFinished(kHangMs));
        return QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    }

    QString installed;

private:
    static QStringList switchToOtherUser() {
        return {"--reuid=" + QString::number(kOtherUser), "--regid=" + QString::number(kOtherUser),
                "--clear-groups", "--"};
    }
    // Whether `command` run as the other user succeeds; what it said when not.
    static bool asOtherUser(const QStringList& command, QString* said = nullptr) {
        QProcess p;
        p.start("setpriv", switchToOtherUser() + command);
        const bool done = p.waitForFinished(kHangMs) && p.exitCode() == 0;
        if (said)
            *said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return done;
    }

    std::unique_ptr<QTemporaryDir> m_reached;
};

TEST_F(AnotherUserTest, AProgramInstalledByRootAnswersAnotherUsersFirstCall) {
    QProcess* program = waitUntilServing(launchAsOtherUser("022"));
    // Every shipped prompt and sample script reached the user's own program folder.
    for (const char* folder : {"sysvox", "uservox/default", "scripts/samples"}) {
        const QStringList shipped = QDir(installed + "data/" + folder).entryList(QDir::Files);
        EXPECT_FALSE(shipped.isEmpty()) << folder;
        EXPECT_EQ(QDir(home + folder).entryList(QDir::Files).join(' ').toStdString(),
                  shipped.join(' ').toStdString())
            << folder;
    }

    // The README's first call.
    const QString out = phoneAsOtherUser(
        {"call", "201", "--from", "5551234", "--name", "Ann Lee", "--digits", "1", "--hangup-after", "20"});
    // Root's calvora-phone rings no program of another user.
    int code = -1;
    const QString asRoot = phone({"call", "201", "--from", "5551234", "--hangup-after", "3"}, &code);
    EXPECT_EQ(code, 1) << asRoot.toStdString();
    EXPECT_TRUE(asRoot.contains("runs as the user nobody, not as root: nothing was sent to it"))
        << asRoot.toStdString();
    ASSERT_TRUE(out.contains("answered")) << out.toStdString() << outputOf(program).toStdString();
    EXPECT_EQ(wholeMessagesOnceKept(1).size(), 1) << out.toStdString();

    // A greeting the user cannot read is told with its path and why, once however many calls meet
    // it, never played as silence untold.
    const QString greeting = home + "uservox/grt100.wav";
    ASSERT_EQ(::chmod(QFile::encodeName(greeting).constData(), 0), 0);
    const QString told = "The prompt " + greeting + " cannot be read: Permission denied.";
    for (int call = 0; call < 2; ++call)
        phoneAsOtherUser({"call", "201", "--from", "5551234", "--hangup-after", "3"});
    QString logs;
    for (const QFileInfo& log : QDir(home + "debug").entryInfoList({"debugerr*.txt"}, QDir::Files)) {
        QFile file(log.filePath());
        if (file.open(QIODevice::ReadOnly))
            logs += QString::fromLatin1(file.readAll());
    }
    EXPECT_EQ(logs.count(told), 1) << logs.toStdString();
    EXPECT_EQ(endProgram(program, SIGTERM), 0);
}

// A shipped file or folder the user cannot read ends the start, named with why, on the display's
// behalf (the program's output) and in the error log; it is never taken for one that is not there.
TEST_F(AnotherUserTest, AShippedFileOrFolderTheUserCannotReadEndsTheStartNamingIt) {
    const QString prompt =
        installed + "data/sysvox/" + QDir(installed + "data/sysvox").entryList(QDir::Files).value(0);
    const struct {
        QString path;
        mode_t mode;
        const char* kind;
    } cases[] = {
        {prompt, 0600, "file"},
        {installed + "data/scripts/samples", 0700, "folder"},
        {installed + "data", 0700, "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        home = root + "home-" + QString::number(&c - cases) + "/";
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(c.path).constData(), &before), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.mode), 0);
        QProcess* program = launchAsOtherUser("022");
        WaitUntil([&] { return Ended(*program) || outputOf(program).contains("started; program folder"); });
        ::chmod(QFile::encodeName(c.path).constData(), before.st_mode & 07777);

        const QString said = QStringLiteral("The shipped %1 %2 cannot be read: Permission denied.")
                                 .arg(QLatin1String(c.kind), QDir::cleanPath(c.path));
        const QString output = outputOf(program);
        EXPECT_NE(program->exitCode(), 0);
        EXPECT_TRUE(output.contains(said)) << output.toStdString();
        EXPECT_FALSE(output.contains("started; program folder")) << output.toStdString();
        QFile log(home + "debug/debugerrmain.txt");
        EXPECT_TRUE(log.open(QIODevice::ReadOnly) && QString::fromLatin1(log.readAll()).contains(said));
    }
}

} // namespace
