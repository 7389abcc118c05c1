// The display a case starts for its programs: it stays the case's own, as it was, from the case's
// start to its end, and a program that cannot reach it fails the case at once with the reason.
#include "OwnDisplay.h"
#include "ProgramFixture.h"

#include <QElapsedTimer>
#include <gtest/gtest-spi.h>

using calvora::test::kHangMs;
using calvora::test::OwnDisplay;
using calvora::test::ProgramTest;

namespace {

// Runs the X client `tool` on `display` to its end: what it wrote, with its exit code.
std::string RunOn(const QString& display, const QString& tool, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(kHangMs)) << tool.toStdString();
    return (QString::fromLocal8Bit(p.readAll()).trimmed() + QStringLiteral(" (%1)").arg(p.exitCode()))
        .toStdString();
}

} // namespace

// Each client here is the display's only one, and connects as the one before has just left: it is
// served, and finds what the one before left on the display.
TEST(OwnDisplayTest, AClientStartedAsTheLastOneLeftIsServedAndFindsTheDisplayAsItWas) {
    OwnDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << display.state().toStdString();
    for (int i = 0; i < 10; ++i) {
        const QString value = QString::number(i);
        ASSERT_EQ(RunOn(display.name(), "xprop",
                        {"-root", "-f", "CALVORA_KEPT", "8s", "-set", "CALVORA_KEPT", value}),
                  " (0)")
            << display.state().toStdString();
        EXPECT_EQ(RunOn(display.name(), "xprop", {"-root", "CALVORA_KEPT"}),
                  "CALVORA_KEPT(STRING) = \"" + value.toStdString() + "\" (0)")
            << display.state().toStdString();
    }
}

// The program's start, and a wait for its windows, end as soon as it has failed to reach the
// display: the failure says what the program said and how the display's server stands.
TEST_F(ProgramTest, AProgramThatCannotReachTheDisplayFailsTheCaseAtOnceWithTheReason) {
    startDisplay();
    endDisplay();
    QElapsedTimer waited;
    waited.start();
    QProcess* program = launch({});
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        waitUntilServing(program);
        EXPECT_TRUE(shownWindowOf(program).isEmpty());
    }
    EXPECT_LT(waited.elapsed(), kHangMs) << "not at the hang limit";
    ASSERT_EQ(failures.size(), 2);
    for (int i = 0; i < failures.size(); ++i) {
        const std::string said = failures.GetTestPartResult(i).message();
        EXPECT_NE(said.find("could not connect to display " + display.toStdString()), std::string::npos)
            << said;
        EXPECT_NE(said.find("Xvfb " + display.toStdString()), std::string::npos) << said;
        EXPECT_NE(said.find("ended"), std::string::npos) << said;
    }
}
