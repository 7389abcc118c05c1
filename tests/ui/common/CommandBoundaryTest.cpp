// A window command's error that reached the boundary: its report and its box say what failed.
#include "ui/common/CommandBoundary.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace calvora;

class CommandBoundaryTest : public test::CalvoraTest {};

TEST_F(CommandBoundaryTest, AnErrorIsLoggedAndShownWithWhatFailedAlsoWhenItGaveNoText) {
    QDir().mkpath(home() + "debug");
    const QString log = home() + "debug/debugerrmain.txt";
    const struct {
        std::function<void()> command;
        QString said;
    } cases[] = {
        {[] { throw std::runtime_error("The disk is full"); }, "The disk is full"},
        {[] { throw std::runtime_error(""); }, "unknown error"},
        {[] { throw 7; }, "unknown error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        // The log and the shown boxes are cleared, so each case checks only its own report and
        // message.
        QFile::remove(log);
        prompter().shown.clear();
        // RunCommand catches what the command throws. The text of a std::exception is shown and
        // logged, while an empty text or a thrown int becomes "unknown error".
        RunCommand("main", "MainForm:CmenuFileOpen", c.command);
        EXPECT_EQ(prompter().messages(), QStringList{"The command could not be completed: " + c.said});
        const QString report = QString::fromLatin1(readFile(log));
        // The new entry ends with the description, then 24 dashes and CRLF.
        EXPECT_TRUE(report.endsWith("\r\nError Description:" + c.said + QString(24, u'-') + "\r\n"))
            << report.toStdString();
    }
}
