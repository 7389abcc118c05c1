#include "core/LibraryCheck.h"
#include "core/ProgramContext.h"
#include "support/TestEnvironment.h"

#include <QDir>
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
