#include "core/LibraryCheck.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace calvora;

class LibraryCheckTest : public test::CalvoraTest {};

// An installation without the check's program does not pass for one whose libraries are all
// usable: the start says the libraries could not be checked, once, and the command line too.
TEST_F(LibraryCheckTest, ACheckProgramThatCannotRunIsToldAndNotTakenForAllUsable) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString missing = home() + "no-check-program";

    const QStringList fromCommandLine = UnusableLibraries(missing);
    ASSERT_EQ(fromCommandLine.size(), 1);
    EXPECT_TRUE(fromCommandLine[0].startsWith("The libraries the program opens when first needed could not "
                                              "be checked (" +
                                              missing + ": "))
        << fromCommandLine[0].toStdString();

    LibraryCheck check(missing);
    QSignalSpy finished(&check, &LibraryCheck::finished);
    check.start();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).toStringList(), fromCommandLine);
    const QString log = QString::fromLatin1(readFile(home() + "debug/debugerrmain.txt"));
    EXPECT_EQ(log.count("could not be checked"), 1) << log.toStdString();
    ASSERT_EQ(prompter().shown.size(), 1);
    EXPECT_EQ(prompter().shown[0].kind, "notice");
    EXPECT_TRUE(prompter().shown[0].text.contains(fromCommandLine[0]));
}

// A check that found every library usable is kept, and a start takes it while what the loader
// opened and what decides what it opens stay as they were; a file put first on the loader's path
// is checked, and told, at the next start.
TEST_F(LibraryCheckTest, AKeptVerdictHoldsUntilWhatTheLoaderWouldOpenChanges) {
    G().folders = ProgramFolders(home());
    QDir().mkpath(home() + "debug");
    const QString folder = home() + "libraries/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray pathBefore = qgetenv("LD_LIBRARY_PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("LD_LIBRARY_PATH", pathBefore); });
    qputenv("LD_LIBRARY_PATH", folder.toLocal8Bit());
    const QString verdict = home() + "libraries.checked";
    // Whether a check ran a process; the problems it found.
    const auto check = [&](bool* ran) {
        LibraryCheck check(CALVORA_CHECK_PROGRAM, verdict);
        QSignalSpy finished(&check, &LibraryCheck::finished);
        check.start();
        *ran = finished.isEmpty();
        EXPECT_TRUE(finished.count() == 1 || finished.wait(20000));
        return finished.isEmpty() ? QStringList{"no end"} : finished.at(0).at(0).toStringList();
    };
    bool ran = false;
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QFileInfo::exists(verdict));
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_FALSE(ran) << "nothing changed: the kept verdict is taken";

    QFile notALibrary(folder + "libsndfile.so.1");
    ASSERT_TRUE(notALibrary.open(QIODevice::WriteOnly));
    notALibrary.write("no library\n");
    notALibrary.close();
    const QStringList problems = check(&ran);
    EXPECT_TRUE(ran);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(folder + "libsndfile.so.1: file too short"))
        << problems[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(verdict)) << "no verdict is kept while a library cannot be used";
    check(&ran);
    EXPECT_TRUE(ran) << "each start tells it again";

    ASSERT_TRUE(QFile::remove(folder + "libsndfile.so.1"));
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(QFileInfo::exists(verdict));
    // A path with an empty entry takes in the working folder, which changes: nothing is kept.
    qputenv("LD_LIBRARY_PATH", (folder + ":").toLocal8Bit());
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(QFileInfo::exists(verdict));
    EXPECT_EQ(check(&ran), QStringList());
    EXPECT_TRUE(ran);
}
