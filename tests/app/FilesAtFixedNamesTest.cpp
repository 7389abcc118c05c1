// What stands at a name the program reads or writes, in its settings folder and program folder,
// when that is no regular file: the start neither waits on it nor opens it, and tells it once,
// naming the file and what it is.
#include "ProgramFixture.h"

#include <QDirIterator>
#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using calvora::test::ProgramTest;

namespace {

bool MakeFifo(const QString& at) {
    return QDir().mkpath(QFileInfo(at).absolutePath()) &&
           ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0;
}
bool MakeFolder(const QString& at) {
    return QDir().mkpath(at);
}
bool MakeLink(const QString& at) {
    return QDir().mkpath(QFileInfo(at).absolutePath()) && QFile::link(at + ".elsewhere", at);
}

mode_t TypeAt(const QString& at) {
    struct stat st {};
    return ::lstat(QFile::encodeName(at).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class FilesAtFixedNamesTest : public ProgramTest {
protected:
    // What the program said: its output, and every log of its debug folder.
    QString said(QProcess* p) {
        QString text = outputOf(p);
        QDirIterator logs(home + "debug", {"*.txt"}, QDir::Files);
        while (logs.hasNext()) {
            QFile log(logs.next());
            if (log.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(log.readAll());
        }
        return text;
    }

    // A program folder as the first start of `edition` leaves it, in place of the case's.
    void useFolderMadeBy(const QString& edition) {
        const QString made = root + "made-by-" + edition;
        if (!QFileInfo::exists(made)) {
            QDir(home).removeRecursively();
            program = edition;
            EXPECT_EQ(endProgram(startProgram(), SIGTERM), 0);
            ASSERT_TRUE(QDir().rename(home, made));
        }
        QDir(home).removeRecursively();
        ASSERT_EQ(QProcess::execute("cp", {"-a", made, QDir::cleanPath(home)}), 0);
        program = edition;
    }

    // Starts the program and gives it until it serves (and has answered a call, where `call`), or
    // has told all of `expected` or ended; then ends it with SIGTERM, as its user would. What it
    // said.
    QString runUntilTold(const QStringList& expected, bool call = false) {
        QProcess* p = launch({});
        if (call) {
            waitUntilServing(p);
            phone({"call", "201", "--from", "5551234", "--hangup-after", "10"});
        }
        // The process's end and output are learnt only while it is waited on.
        calvora::test::WaitUntil(
            [&] {
                p->waitForFinished(50);
                const QString text = said(p);
                return p->state() == QProcess::NotRunning ||
                       (text.contains("started; program folder") &&
                        std::all_of(expected.begin(), expected.end(),
                                    [&](const QString& e) { return text.contains(e); }));
            },
            0);
        if (p->state() != QProcess::NotRunning) {
            EXPECT_EQ(endProgram(p, SIGTERM), 0) << "SIGTERM ends it";
        }
        return said(p);
    }
};

} // namespace

// The settings are read from their file alone: a FIFO beside the settings folder, where QSettings
// would look for the organization's settings, or one of another name in it, is never opened and
// holds no start; one at the settings file itself is named and the settings read as defaults.
TEST_F(FilesAtFixedNamesTest, APipeAtASettingsFileHoldsNoStartAndIsNamedWhereItIsTheFileRead) {
    const struct {
        const char* at;
        const char* said;
    } cases[] = {
        {"config/Calvora.ini", ""},
        {"config/Calvora/any.ini", ""},
        {"config/Calvora/qeltmodem.ini", "config/Calvora/qeltmodem.ini is a pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        QDir(root + "config").removeRecursively();
        QDir(home).removeRecursively();
        ASSERT_TRUE(MakeFifo(root + c.at));
        const QString text = runUntilTold(QString(c.said).isEmpty() ? QStringList{} : QStringList{c.said});
        EXPECT_TRUE(text.contains("started; program folder")) << text.toStdString();
        if (QString(c.said).isEmpty()) {
            EXPECT_FALSE(text.contains(c.at)) << text.toStdString();
        } else {
            EXPECT_EQ(text.count(c.said), 1) << text.toStdString();
        }
    }
}

// A folder, a link or a FIFO at a name of the program folder is told once, with its name and what
// it is, and left where it is; the program starts where it can do without the file.
TEST_F(FilesAtFixedNamesTest, WhatStandsAtAFixedNameInsteadOfAFileIsToldOnceWithItsKind) {
    const struct {
        const char* edition;
        QStringList at;
        std::function<bool(const QString&)> make;
        mode_t type;
        QStringList said;
        bool call = false;
        bool onDisplay = false;
    } cases[] = {
        {"calvora", {"instance.lock"}, MakeLink, S_IFLNK, {"instance.lock is a link"}},
        {"calvora", {"instance.lock"}, MakeFolder, S_IFDIR, {"instance.lock is a folder"}},
        {"calvora", {"lines.socket"}, MakeFolder, S_IFDIR, {"lines.socket: it is a folder"}},
        {"calvora", {"modems.not"}, MakeFifo, S_IFIFO, {"modems.not is a pipe"}},
        {"calvora", {"green.bmp"}, MakeFifo, S_IFIFO, {"green.bmp is a pipe"}},
        {"calvora", {"libraries.checked"}, MakeFolder, S_IFDIR, {"libraries.checked is a folder"}},
        // Without a display nobody answers the answer-phone's box: it says it ends, and does.
        {"calvora-edition-11", {"voicefax.bin"}, MakeFifo, S_IFIFO, {"voicefax.bin is a pipe"}},
        // The tips show on a display.
        {"calvora", {"qeltmodem.tip"}, MakeFolder, S_IFDIR, {"qeltmodem.tip is a folder"}, false, true},
        {"calvora",
         {"modems.not", "debug/debugerrmodems.txt"},
         MakeFifo,
         S_IFIFO,
         {"modems.not is a pipe", "debugerrmodems.txt is a pipe"}},
        // Every edition looks at the shipped files' names as it starts, and at the list of modem
        // notices passed over with the list of modems; the error log is written at its first error.
        {"calvora", {"voicefax.bin"}, MakeFolder, S_IFDIR, {"voicefax.bin is a folder"}, true},
        {"calvora", {"modems.skp"}, MakeFifo, S_IFIFO, {"modems.skp is a pipe"}, true},
        {"calvora",
         {"libraries.checked", "debug/debugerrmain.txt"},
         MakeFifo,
         S_IFIFO,
         {"libraries.checked is a pipe", "debugerrmain.txt is a pipe"}},
        {"calvora", {"sysvox/beep.wav"}, MakeFifo, S_IFIFO, {"beep.wav is a pipe"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.join(", ").toStdString());
        QDir(root + "config").removeRecursively();
        useFolderMadeBy(c.edition);
        // A row has the display only when it asks for it: there a box of the program (edition 11's
        // for its missing script) waits for its user, where offscreen it is told and the start
        // goes on.
        if (c.onDisplay)
            startDisplay();
        else
            display.clear();
        for (const QString& name : c.at) {
            QFile::remove(home + name);
            ASSERT_TRUE(c.make(home + name));
        }
        const QString text = runUntilTold(c.said, c.call);
        for (const QString& s : c.said)
            EXPECT_EQ(text.count(s), 1) << text.toStdString();
        for (const QString& name : c.at)
            EXPECT_EQ(TypeAt(home + name), c.type) << "left where it is";
    }
}
