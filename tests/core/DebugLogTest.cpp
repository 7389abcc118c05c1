#include "core/DebugLog.h"
#include "base/RegularFile.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "core/RangedSetting.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

class DebugLogTest : public test::CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
        QDir().mkpath(home() + "debug");
    }
    QString log(const QString& name) {
        return QString::fromLatin1(readFile(home() + "debug/debug" + name + ".txt"));
    }
};

TEST_F(DebugLogTest, ErrorReportHasThreeLinesInTheTrimmedTagsLog) {
    ASSERT_TRUE(LogError("Index 1", 53, "File not found", "Scriptform:DoNext"));
    const QStringList lines = log("errIndex 1").split("\r\n");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+ Scriptform:DoNext$)")
                    .match(lines[0])
                    .hasMatch())
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "Error number: 53");
    EXPECT_EQ(lines[2], "Error Description:File not found------------------------");
    EXPECT_EQ(lines[3], "");

    LogError("  main  ", -5, "x", "MainForm:Load");
    EXPECT_TRUE(log("errmain").contains("Error number:-5\r\n"));
    // A trace log name is used as it stands, blanks included.
    DebugLog(" main ", "line");
    EXPECT_TRUE(QFile::exists(home() + "debug/debug main .txt"));
}

TEST_F(DebugLogTest, TimestampCountsFiftyMillisecondTicksWithinTheSecond) {
    Clock::advance(1000 - Clock::now().time().msec()); // start of a second
    EXPECT_TRUE(DebugTimestamp().endsWith(".0"));
    Clock::advance(120);
    EXPECT_TRUE(DebugTimestamp().endsWith(".100"));
    Clock::advance(900);
    EXPECT_TRUE(DebugTimestamp().endsWith(".0")) << DebugTimestamp().toStdString();
}

TEST_F(DebugLogTest, TracingOffWritesNothing) {
    SetTracing(false);
    Trace("main", "hello");
    TraceError("Index 1", 5, "x", "a:b");
    EXPECT_TRUE(QDir(home() + "debug").entryList(QDir::Files).isEmpty());
    SetTracing(true);
    Trace("main", "two\r\nlines");
    EXPECT_EQ(log("main").count("\r\n"), 2);
}

TEST_F(DebugLogTest, AMissingFolderIsReportedToTheCaller) {
    ConfigureLogs(home() + "nowhere/debug/", true);
    EXPECT_FALSE(DebugLog("main", "x"));
}

// A log that is a FIFO (which would hold every line that logs), a link (which would add to
// whatever it leads to) or a file with another name (whose other name would get the line) is not
// written: the report goes to standard error, the log's name is said there once, and it stays
// where it is.
TEST_F(DebugLogTest, ALogThatIsNoRegularFileOfOneNameIsNotWrittenAndToldOnce) {
    const QString target = home() + "elsewhere.txt";
    writeFile(target, "his own");
    const struct {
        const char* tag;
        std::function<bool(const QString&)> make;
        const char* said;
        const char* standing;
    } cases[] = {
        {"fifo", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         " is a pipe", "a pipe"},
        {"link", [&](const QString& at) { return QFile::link(target, at); }, " is a link", "a link"},
        {"main",
         [&](const QString& at) {
             return ::link(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
         },
         " is a file with another name too", "a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const QString at = home() + "debug/debugerr" + c.tag + ".txt";
        ASSERT_TRUE(c.make(at));
        QString said;
        for (int i = 0; i < 2; ++i) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(LogErrorOrStderr(c.tag, 5, "the report", "a:b"));
            said += QString::fromStdString(testing::internal::GetCapturedStderr());
        }
        EXPECT_EQ(said.count(at + c.said), 1) << said.toStdString();
        EXPECT_EQ(said.count("the report"), 2) << said.toStdString();
        EXPECT_EQ(WhatStandsAt(at), c.standing) << "left where it is";
    }
    EXPECT_EQ(readFile(target), "his own");
}

TEST_F(DebugLogTest, ARangedSettingOutsideItsRangeIsRefusedNeverWrapped) {
    const struct {
        const char* stored;
        int expected;
    } cases[] = {{"6310", 6310}, {" 65535 ", 65535}, {"1", 1},      {"70000", 8000}, {"0", 8000},
                 {"-1", 8000},   {"80.5", 8000},     {"abc", 8000}, {"", 8000}};
    for (const auto& c : cases) {
        test::SaveAppSetting("networksetup", "listensock", c.stored);
        EXPECT_EQ(RangedSetting("networksetup", "listensock", 8000, 1, 65535), c.expected) << c.stored;
    }
    EXPECT_TRUE(
        log("errmain").contains("The setting listensock of section networksetup is \"70000\", not a whole "
                                "number from 1 to 65535: 8000 is used"))
        << log("errmain").toStdString();
    EXPECT_EQ(log("errmain").count("is used"), 6);
}
