/*
 * Drives the start-up sequence end to end and checks what it leaves behind. Each case prepares the
 * program folder, the settings folder, the environment or file modes, runs a StartProcedure, and
 * checks the returned Outcome, the failure text, the single message shown through the fixture's
 * prompter, and that a refused start leaves entries, modes and bytes as they were. A start fills
 * the process-wide G() (folders, databases, call settings), so ResetGlobals() clears it before the
 * next start, and ResetSettingsCache() makes settings files written behind the cache be read
 * again. Cases that chown, lchown or mount are skipped unless the test runs as root.
 */
#include "core/StartProcedure.h"
#include "base/Edition.h"
#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace calvora;

// Table-driven check of the flags Edition::forCode derives from an edition code. The port count is
// passed in, and the row's own maxPorts must come back unchanged in MaxPorts (code "1" with 0
// ports gives MaxPorts 0). Every field of a row is compared, and SCOPED_TRACE names the code, so
// one wrong flag points at its edition.
TEST(Edition, FlagsPerEditionCode) {
    const struct {
        const char* code;
        int maxPorts;
        bool fax, voice, voiceMessages, dialer, editorDisabled, externalCid;
        int networkUsers;
        MainWindowMode mode;
    } cases[] = {
        {"4", 4, true, true, true, false, false, true, 0, MainWindowMode::Shown},
        {"1", 0, false, false, false, false, true, false, 0, MainWindowMode::LoadedHidden},
        {"5", 1, true, true, false, true, true, true, 0, MainWindowMode::LoadedHidden},
        {"7", 1, false, true, false, true, true, false, 0, MainWindowMode::HiddenThenDialer},
        {"10", 2, false, true, true, false, false, true, 0, MainWindowMode::Shown},
    };
    for (const auto& c : cases) {
        const Edition e = Edition::forCode(QString::fromLatin1(c.code), c.maxPorts);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(e.MaxPorts, c.maxPorts);
        EXPECT_EQ(e.FaxEnabled, c.fax);
        EXPECT_EQ(e.VoiceEnabled, c.voice);
        EXPECT_EQ(e.VoiceMessagesEnabled, c.voiceMessages);
        // In this table the dialer is expected only in the rows passing one port ("5" and "7");
        // the rows passing 0, 2 or 4 ports all expect it off.
        EXPECT_EQ(e.DialerEnabled, c.dialer) << "the dialer exists only with one line";
        EXPECT_EQ(e.EditorDisabled, c.editorDisabled);
        EXPECT_EQ(e.ExternalCallerIdEnabled, c.externalCid);
        EXPECT_EQ(e.NetworkUsers, c.networkUsers);
        EXPECT_EQ(e.mainWindow, c.mode);
    }
    // Called without a port count, so whatever default forCode uses applies; only the naming
    // strings of code "4" are compared here.
    const Edition four = Edition::forCode("4");
    EXPECT_EQ(four.ProductTitle, "Calvora Advanced Telephony");
    EXPECT_EQ(four.ProductSubtitle, "For Voice/Fax Modems");
    EXPECT_EQ(four.RegAppName, "qeltmodem");
    EXPECT_EQ(four.HelpFile, "qeltmodem.chm");
    EXPECT_EQ(four.TipFile, "qeltmodem.tip");
    // Unlike every table row, which expects NetworkUsers 0, code "9" with 2 ports must allow at
    // least one network user.
    EXPECT_GE(Edition::forCode("9", 2).NetworkUsers, 1);
    // Code "2" is expected to share the product title of code "4".
    EXPECT_EQ(Edition::forCode("2").ProductTitle, four.ProductTitle);
}

// Fixture adding two helpers to the shared test environment: expectStart runs one whole start and
// checks it, and filesUnder takes a snapshot of a folder tree so a refused start can be shown to
// have added or removed nothing.
class StartProcedureTest : public test::CalvoraTest {
protected:
    // A start in `appFolder` goes on when `said` is empty; else it ends having said that alone, and
    // made nothing.
    void expectStart(const QString& said, const QString& appFolder) {
        // A fresh prompter, so the message list holds only what this start shows and the
        // QStringList{said} comparison is exact.
        newPrompter();
        {
            // Scoped so the StartProcedure is destroyed before ResetGlobals() clears the globals
            // it filled; later starts in the same case then begin from a clean state.
            StartProcedure start;
            if (said.isEmpty()) {
                EXPECT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
            } else {
                EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
                EXPECT_EQ(start.failure(), said);
                EXPECT_EQ(prompter().messages(), QStringList{said});
                // The voice database is the first thing a start makes in the folder, so its
                // absence stands for "nothing was made".
                EXPECT_FALSE(QFileInfo::exists(appFolder + "/voice.mdb")) << "nothing is made";
            }
        }
        ResetGlobals();
    }
    // Lists files and folders alike, relative to root and sorted, so two snapshots compare equal
    // only when no entry was added, removed or renamed. Contents and modes are not compared; cases
    // that care read bytes or modes themselves.
    static QStringList filesUnder(const QString& root) {
        QStringList out;
        QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(root.size());
        out.sort();
        return out;
    }
};

// A start in an empty program folder must make every listed subfolder, open both databases and
// seed the voice database with mailbox 100, without showing any message.
TEST_F(StartProcedureTest, FirstStartCreatesTheFoldersAndBothDatabases) {
    startCore();
    EXPECT_EQ(G().folders.root(), home());
    EXPECT_EQ(G().folders.messages(), home() + "messages/");
    for (const char* folder :
         {"messages", "uservox", "sysvox", "scripts", "scripts/samples", "temp", "logs", "debug", "faxout"})
        EXPECT_TRUE(QFileInfo(home() + folder).isDir()) << folder;
    ASSERT_TRUE(G().databases.voice && G().databases.voice->isOpen());
    ASSERT_TRUE(G().databases.fax && G().databases.fax->isOpen());
    EXPECT_EQ(
        G().databases.voice->scalar("SELECT mailboxnr FROM Userinfo WHERE mailboxnr=?", {"100"}).toString(),
        "100");
    // The phone book source setting reads "0" after a first start.
    EXPECT_EQ(GetAppSetting("ODBC", "Book"), "0");
    EXPECT_TRUE(prompter().shown.isEmpty());
}

// Also where the settings file cannot take it (a folder at its temporary name), for this run.
TEST_F(StartProcedureTest, EveryStartReturnsThePhoneBookToItsOwnTable) {
    // The settings file claims book=1, and ResetSettingsCache() makes the start read this file
    // rather than a cached value.
    writeFile(SettingsFilePath(G().edition.RegAppName), "[odbc]\nbook=1\n");
    ResetSettingsCache();
    // A directory at the settings file's name plus ".next" blocks the write that goes through that
    // name; the value read back must still be "0".
    ASSERT_TRUE(QDir().mkpath(SettingsFilePath(G().edition.RegAppName) + ".next"));
    startCore();
    EXPECT_EQ(GetAppSetting("ODBC", "Book"), "0");
}

// While the first start's globals are still held, a second start in the same folder must stop with
// AlreadyRunning, show exactly one titled message, add or remove no file, and leave the first
// start's database open.
TEST_F(StartProcedureTest, SecondInstanceIsRefusedAndTheFirstIsUntouched) {
    startCore();
    const QStringList before = filesUnder(home());
    StartProcedure second;
    EXPECT_EQ(second.run(), StartProcedure::Outcome::AlreadyRunning);
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_EQ(
        prompter().messages().first(),
        "Calvora Advanced Telephony is already started. You can only run 1 instance of Calvora Advanced "
        "Telephony at the same time.");
    EXPECT_EQ(prompter().shown.first().title, "Calvora Advanced Telephony");
    EXPECT_EQ(filesUnder(home()), before);
    EXPECT_TRUE(G().databases.voice->isOpen());
}

// Only the exact text "1" switches tracing on; "01", " 1", "yes", "0" and an empty value all leave
// it off. rereadDebugLines() is static and reads the setting without a full start, and each row
// overwrites the same stored key.
TEST_F(StartProcedureTest, TracingSwitchNeedsExactlyOne) {
    const struct {
        const char* value;
        int lines;
    } cases[] = {{"1", 1}, {"0", 0}, {"01", 0}, {"yes", 0}, {" 1", 0}, {"", 0}};
    for (const auto& c : cases) {
        test::SaveAppSetting("settings", "debuglines", QString::fromLatin1(c.value));
        StartProcedure::rereadDebugLines();
        EXPECT_EQ(TracingOn(), c.lines == 1) << '"' << c.value << '"';
    }
}

// With no caller-id settings stored, the external source is -1.
TEST_F(StartProcedureTest, CallerIdSource) {
    startCore();
    EXPECT_EQ(G().calls.externalCidSource, -1);
}

// A type of "external" is matched regardless of case ("External" also yields 2); a source that is
// no number ("abc") gives 0, and any other type gives -1 whatever the source says. Each row saves
// both keys and runs a new start that overwrites G().calls.
TEST_F(StartProcedureTest, ExternalCallerIdSourceIsTheRoundedNumber) {
    const struct {
        const char *type, *source;
        int expected;
    } cases[] = {{"external", "2", 2}, {"External", "2", 2}, {"external", "abc", 0}, {"internal", "2", -1}};
    for (const auto& c : cases) {
        test::SaveAppSetting("settings", "calleridtype", c.type);
        test::SaveAppSetting("settings", "externalsource", c.source);
        StartProcedure start;
        ASSERT_EQ(start.run(), StartProcedure::Outcome::Ready);
        EXPECT_EQ(G().calls.externalCidSource, c.expected) << c.type << " " << c.source;
    }
}

// Any file at voice.mdb that is no database ends the start with a failure naming its full path.
// The snapshot and the settings bytes taken before the run show that no file in the folder and no
// setting was written.
TEST_F(StartProcedureTest, ADamagedDatabaseEndsStartUpAndTouchesNoFile) {
    writeFile(home() + "voice.mdb", QByteArray("this is not a database").repeated(200));
    const QStringList before = filesUnder(home());
    const QString settings = SettingsFilePath(G().edition.RegAppName);
    const QByteArray settingsBefore = readFile(settings);
    StartProcedure start;
    EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
    EXPECT_TRUE(start.failure().contains(home() + "voice.mdb")) << start.failure().toStdString();
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_EQ(filesUnder(home()), before);
    EXPECT_EQ(readFile(settings), settingsBefore);
}

TEST_F(StartProcedureTest, EmptyOrForeignDatabasesAreRefusedNeverTakenForNewOnes) {
    // Whole SQLite files without the program's tables.
    const auto sqlite = [this](const QStringList& statements) {
        const QString path = home() + "made.sqlite";
        QFile::remove(path);
        {
            Database db;
            EXPECT_TRUE(db.open(path, Database::OpenMode::CreateIfMissing));
            for (const QString& sql : statements)
                EXPECT_TRUE(db.exec(sql)) << db.lastError().toStdString();
        }
        return readFile(path);
    };
    // Creating and dropping a table leaves a valid database file with no tables at all; the ASSERT
    // below checks the file really holds bytes.
    const QByteArray noTables = sqlite({"CREATE TABLE t (x)", "DROP TABLE t"});
    const QByteArray foreign = sqlite({"CREATE TABLE customers (name TEXT)"});
    ASSERT_FALSE(noTables.isEmpty());
    // Each row puts one file in an emptied folder: an empty file, the SQLite header text padded to
    // 4096 bytes (15 + 4081), 9000 zero bytes, a database without tables and one with only a
    // foreign table. Every one must be refused with a message naming its path, never replaced by a
    // new database.
    const struct {
        const char* file;
        QByteArray content;
    } cases[] = {
        {"voice.mdb", QByteArray()},
        {"fax.mdb", QByteArray()},
        {"voice.mdb", QByteArray("SQLite format 3").append(QByteArray(4081, '\x7f'))},
        {"fax.mdb", QByteArray(9000, '\0')},
        {"voice.mdb", noTables},
        {"fax.mdb", noTables},
        {"voice.mdb", foreign},
    };
    for (const auto& c : cases) {
        // The folder is wiped so the planted file is the only thing present and the other database
        // is missing.
        QDir(home()).removeRecursively();
        writeFile(home() + c.file, c.content);
        newPrompter();
        StartProcedure start;
        EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed) << c.file << " " << c.content.size();
        EXPECT_TRUE(start.failure().contains(home() + c.file)) << start.failure().toStdString();
        // The content comparison also covers the empty rows, so not even creating tables in an
        // empty file is allowed.
        EXPECT_EQ(readFile(home() + c.file), c.content) << "the damaged file is left as it was";
        EXPECT_EQ(prompter().messages().size(), 1);
    }
}

// A file under the new database's temporary name, as an interrupted first start leaves, must not
// stop a first start and must be gone afterwards.
TEST_F(StartProcedureTest, AFreshFolderListsTheAnsweringMachineAndNoHalfMadeDatabaseStays) {
    // What an interrupted first start leaves: a half-made database under its temporary name.
    writeFile(home() + "voice.mdb.new", QByteArray("half"));
    StartProcedure start;
    ASSERT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
    EXPECT_FALSE(QFileInfo::exists(home() + "voice.mdb.new"));
    // A fresh folder gets exactly one autorun row: the sample answering machine script, which must
    // exist as a file, bound to the simulated modem and set to load and activate.
    const Recordset rows = G().databases.voice->query("SELECT * FROM autorun");
    ASSERT_EQ(rows.count(), 1);
    // ToFsPath turns the stored form of the path back into a filesystem path before comparing it
    // with home().
    EXPECT_EQ(ToFsPath(rows.text(0, "filename")), home() + "scripts/samples/answermachine.cfe");
    EXPECT_TRUE(QFileInfo(ToFsPath(rows.text(0, "filename"))).isFile());
    EXPECT_EQ(rows.text(0, "tapidevice"), "Simulated Modem 1");
    EXPECT_EQ(rows.value(0, "autoload").toInt(), 1);
    EXPECT_EQ(rows.value(0, "autoactivate").toInt(), 1);
}

// Leftovers are cleared by a later start in a folder an earlier start made, not only by a first
// start.
TEST_F(StartProcedureTest, LeftoversAreRemovedButAQueuedGreetingAndWaitingMailStay) {
    startCore();
    writeFile(home() + "temp/recIndex 1.avi", "partial");
    writeFile(home() + "temp/templayIndex 10.wav", "work");
    // This greeting is kept only because the FilesToCopy row below still lists it as the source of
    // a pending move; the mail file is kept as well, while both work files in temp are removed.
    writeFile(home() + "temp/11temp.wav", "greeting");
    writeFile(home() + "temp/email7.tme", "mail not yet sent");
    ASSERT_TRUE(G().databases.voice->exec(
        "INSERT INTO FilesToCopy (Source, Destination, WhatAction) "
        "VALUES (?, ?, 'move')",
        {ToStoredPath(home() + "temp/11temp.wav"), ToStoredPath(home() + "uservox/grt100.wav")}));
    // A crash during a fax reception, a fax sending and a recording of a message.
    writeFile(home() + "messages/box100/~f20260302090000.part", "half a fax");
    writeFile(home() + "messages/box100/~sending-a1b2c3.part", "pages");
    writeFile(home() + "messages/box100/.v11.wav.0123456789ab.part", "half a message");
    writeFile(home() + "messages/box100/v12.wav", "a message");
    // The globals are reset so the next startCore() is a new start over the same files, the one
    // that must do the clean-up.
    ResetGlobals();
    startCore();
    EXPECT_EQ(QDir(home() + "temp").entryList(QDir::Files, QDir::Name),
              QStringList({"11temp.wav", "email7.tme"}));
    // QDir::Hidden is needed because one leftover name starts with a dot; without it that file
    // would be missed whether removed or not.
    EXPECT_EQ(QDir(home() + "messages/box100").entryList({"*.part", "*.wav"}, QDir::Files | QDir::Hidden),
              QStringList{"v12.wav"});
}

// With leaveMailboxLeftoversToTheStoreCheck() called before run(), the start still empties temp
// but leaves the half-received fax in the mailbox folder for the later check.
TEST_F(StartProcedureTest, AStartFollowedByTheStoreCheckLeavesTheMailboxLeftoversToIt) {
    writeFile(home() + "temp/recIndex 1.avi", "partial");
    writeFile(home() + "messages/box100/~f20260302090000.part", "half a fax");
    StartProcedure start;
    start.leaveMailboxLeftoversToTheStoreCheck();
    ASSERT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
    EXPECT_TRUE(QDir(home() + "temp").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(home() + "messages/box100").entryList({"*.part"}, QDir::Files),
              QStringList{"~f20260302090000.part"});
}

namespace {
// An environment variable set for the scope of a case.
class ScopedVariable {
public:
    // Records whether the variable existed and its old value before setting the new one, so the
    // destructor can restore it or remove it again.
    ScopedVariable(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedVariable() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

// The single-instance check must not depend on the temporary folder alone, and a file someone else
// left under the lock name there must not block the start.
TEST_F(StartProcedureTest, OneProgramPerFolderWhateverItsTemporaryFolderAndNoOtherUsersFileStopsIt) {
    QTemporaryDir temps;
    const QString firstTemp = temps.path() + "/first/", secondTemp = temps.path() + "/second/";
    ASSERT_TRUE(QDir().mkpath(firstTemp) && QDir().mkpath(secondTemp));
    ScopedVariable tmp("TMPDIR", QFile::encodeName(firstTemp));
    // Another user's file in the shared temporary folder, under the name anyone can compute from
    // the program folder's path.
    const QString foreign =
        firstTemp + "calvora-" +
        QCryptographicHash::hash(ProgramFolderPath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16) +
        ".lock";
    writeFile(foreign, "not a lock of ours");
    // Giving the file to another owner needs root and an account of that name; otherwise the file
    // stays the test user's own, and the start must still go on.
    if (const passwd* nobody = ::getpwnam("nobody"); nobody && ::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    StartProcedure first;
    ASSERT_EQ(first.run(), StartProcedure::Outcome::Ready) << first.failure().toStdString();

    // A start from another environment is refused all the same.
    qputenv("TMPDIR", QFile::encodeName(secondTemp));
    StartProcedure second;
    // Although TMPDIR now points at an empty folder, the second start is still refused with the
    // same message the first start's run would give.
    EXPECT_EQ(second.run(), StartProcedure::Outcome::AlreadyRunning);
    EXPECT_EQ(second.failure(), StartProcedure::alreadyRunningMessage());
}

namespace {
// Another program that holds a database alone, as a database browser or a second start of ours
// on a full disk does, for `seconds`; it has the file once it has said so. It waits for the file as
// long as it takes, whatever held it a moment before.
std::unique_ptr<QProcess> HoldDatabase(const QString& python, const QString& path, double seconds) {
    // The script opens the database in exclusive locking mode, begins an exclusive transaction,
    // prints "held", sleeps the given seconds and closes. The third argument is the sqlite3 busy
    // timeout in seconds, so the holder waits for a lock another process had a moment before.
    auto holder = std::make_unique<QProcess>();
    holder->start(python, {"-c",
                           "import sqlite3,sys,time; c=sqlite3.connect(sys.argv[1], isolation_level=None, "
                           "timeout=float(sys.argv[3])); "
                           "c.execute('PRAGMA locking_mode=EXCLUSIVE'); c.execute('BEGIN EXCLUSIVE'); "
                           "print('held', flush=True); time.sleep(float(sys.argv[2])); c.close()",
                           path, QString::number(seconds), QString::number(test::kHangMs / 1000)});
    // Blocks until the holder has printed its line, so the caller starts only once the lock is
    // taken.
    test::WaitForLine(*holder);
    return holder;
}
} // namespace

TEST_F(StartProcedureTest, ADatabaseAnotherProgramHoldsIsWaitedForAndOtherwiseNamedInUse) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    {
        // A first start makes both databases; ResetGlobals() closes them so the holder can take
        // the file.
        StartProcedure made;
        ASSERT_EQ(made.run(), StartProcedure::Outcome::Ready) << made.failure().toStdString();
        ResetGlobals();
    }
    // A hold of 0.5 seconds must be waited out and end in Ready for either file; a hold of 30
    // seconds must end in Failed with the "in use" message naming the file.
    const struct {
        const char* file;
        double heldSeconds;
        StartProcedure::Outcome outcome;
    } cases[] = {
        {"voice.mdb", 0.5, StartProcedure::Outcome::Ready},
        {"fax.mdb", 0.5, StartProcedure::Outcome::Ready},
        {"voice.mdb", 30, StartProcedure::Outcome::Failed},
    };
    for (const auto& c : cases) {
        const auto holder = HoldDatabase(python, home() + c.file, c.heldSeconds);
        // "held" on standard output proves the lock was taken before the start runs; otherwise the
        // holder's error output is shown.
        ASSERT_EQ(holder->readAllStandardOutput().trimmed(), "held")
            << c.file << ": " << holder->readAllStandardError().toStdString();
        newPrompter();
        StartProcedure start;
        EXPECT_EQ(start.run(), c.outcome) << c.file << " " << start.failure().toStdString();
        if (c.outcome == StartProcedure::Outcome::Failed) {
            EXPECT_EQ(prompter().messages(),
                      QStringList{"The database " + home() + c.file + " is in use by another program."});
        }
        // Killing the holder and waiting for it releases the lock before the next row runs.
        holder->kill();
        holder->waitForFinished(test::kHangMs);
        ResetGlobals();
    }
}

// The program folder in a shared place, as the README's own example has it: another user who made
// it first could hold its lock or swap its databases. A folder of the user's own that others may
// change is closed to them, or refused where it cannot be.
TEST_F(StartProcedureTest, AProgramFolderOrLockOfAnotherUserIsRefusedNamingItAndAnOwnOpenFolderIsClosed) {
    // Making a folder or file belong to another user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs the superuser here";
    const QByteArray folder = QFile::encodeName(home());
    const QByteArray lock = QFile::encodeName(home() + "instance.lock");
    const QString chooseAnother = "Start the program with a folder of your own (CALVORA_HOME), or have that "
                                  "folder removed.";
    const struct {
        const char* what;
        std::function<void()> make;
        QString said;
    } cases[] = {
        {"a folder another user made open to all",
         [&] { ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0); },
         "The program folder " + home() +
             " belongs to the user nobody, who could change or remove its files. " + chooseAnother},
        {"another user's lock file in a folder that was open",
         [&] {
             writeFile(home() + "instance.lock", "");
             ASSERT_EQ(::chown(lock.constData(), 65534, 65534), 0);
         },
         "The lock file " + home() +
             "instance.lock belongs to the user nobody, who could keep the program "
             "from starting. Remove that file and start again."},
        {"an open folder on a disk that takes no change",
         [&] {
             // A bind mount of the folder onto itself, remounted read-only, makes the chmod that
             // would close the folder fail with "Read-only file system", which the expected
             // message quotes.
             ASSERT_EQ(::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr), 0);
             ASSERT_EQ(
                 ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
         },
         "The program folder " + home() +
             " can be changed by other users and cannot be made private: Read-only file system. Make it "
             "writable by you alone (chmod go-w), or start the program with a folder of your own "
             "(CALVORA_HOME)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home()));
        ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
        c.make();
        // Taken after the row's change, so the snapshot proves the refused start itself made
        // nothing.
        const QStringList before = filesUnder(home());
        newPrompter();
        {
            StartProcedure start;
            EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
            EXPECT_EQ(start.failure(), c.said);
            EXPECT_EQ(prompter().messages(), QStringList{c.said});
            EXPECT_EQ(filesUnder(home()), before) << "nothing is made in the folder";
        }
        ::umount2(folder.constData(), MNT_DETACH);
        ResetGlobals();
    }

    // The user's own folder, made open by a loose umask: closed with all it holds, and used.
    QDir(home()).removeRecursively();
    // The user's own folder left open by a loose umask is made private with what it holds: 0777
    // folders become 0700 and a 0666 file 0600, and the start goes on.
    ASSERT_TRUE(QDir().mkpath(home() + "messages"));
    writeFile(home() + "messages/left.txt", "kept");
    for (const QString& path : {home(), home() + "messages"})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(home() + "messages/left.txt").constData(), 0666), 0);
    StartProcedure start;
    ASSERT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
    // Uses stat, so a link would be followed; the mask keeps the permission bits along with
    // setuid, setgid and sticky.
    const auto mode = [](const QString& path) {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(home()), 0700u);
    EXPECT_EQ(mode(home() + "messages"), 0700u);
    EXPECT_EQ(mode(home() + "messages/left.txt"), 0600u);
}

namespace {
// lstat reports a link's own mode rather than its target's; the 07777 mask also keeps the setuid,
// setgid and sticky bits.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// A folder of the user's own that is no program folder: a tool that must still run and a page that
// must still be served.
QString MakeSite(const QString& site) {
    // Builds a folder with a tool and a web folder, all at mode 0755; a start that took it for a
    // program folder and closed it would change those modes.
    EXPECT_TRUE(QDir().mkpath(site + "/bin") && QDir().mkpath(site + "/public_html"));
    QFile tool(site + "/bin/tool");
    EXPECT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    for (const QString& path : {site, site + "/bin", site + "/bin/tool", site + "/public_html"})
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    return site;
}

// The site is untouched only if all four paths still have mode 0755 and it holds exactly bin and
// public_html, with nothing added.
void ExpectSiteUntouched(const QString& site) {
    for (const QString& path : {site, site + "/bin", site + "/bin/tool", site + "/public_html"})
        EXPECT_EQ(ModeOf(path), 0755u) << path.toStdString();
    EXPECT_EQ(QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"bin", "public_html"}));
}
} // namespace

// Another user's link, on the path as its last part or on the way, could lead the program to any
// folder, where it would make every file private: refused before anything is made or changed.
TEST_F(StartProcedureTest, AProgramFolderReachedThroughAnotherUsersLinkIsRefusedAndTheFolderKeepsItsModes) {
    // Changing a link's owner with lchown needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs the superuser here";
    QTemporaryDir place;
    const QString site = MakeSite(place.path() + "/site");
    const QString empty = place.path() + "/empty";
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString link = place.path() + "/calvora", via = place.path() + "/via";
    // "calvora" links to the site and "via" to an empty folder; both links are then owned by
    // another user.
    for (const auto& [target, name] : {std::pair{site, link}, std::pair{empty, via}}) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(name).constData(), 65534, 65534), 0);
    }
    // The first row uses the link itself as the program folder; the second reaches a folder inside
    // the empty target through the link on the way.
    const struct { QString home, link; } cases[] = {{link, link}, {via + "/calvora", via}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.toStdString());
        ScopedVariable home("CALVORA_HOME", QFile::encodeName(c.home));
        newPrompter();
        // The program folder appears with a trailing slash, while the link is named without one.
        const QString said = "The program folder " + c.home + "/ is reached through the link " + c.link +
                             ", which belongs to the user nobody, who could lead it to any folder. Start the "
                             "program with a folder of your own (CALVORA_HOME), or have that link removed.";
        {
            StartProcedure start;
            EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
            EXPECT_EQ(start.failure(), said);
            EXPECT_EQ(prompter().messages(), QStringList{said});
        }
        ResetGlobals();
    }
    // After both refusals the site keeps its modes and contents, and nothing was made through the
    // "via" link.
    ExpectSiteUntouched(site);
    EXPECT_TRUE(QDir(empty).isEmpty());
}

// The home folder, or any folder that holds files of its own, is not taken for a program folder,
// also through a link of the user's own; an empty one, one an earlier start made and one a start
// left half made are used as before.
TEST_F(StartProcedureTest, AnExistingFolderThatIsNotAProgramFolderIsRefusedNamingIt) {
    // A folder holding other files is refused whether given directly or through a link of the
    // user's own, and it is named as given, not as resolved.
    QTemporaryDir place;
    const QString site = MakeSite(place.path() + "/site");
    const QString own = place.path() + "/calvora";
    ASSERT_EQ(::symlink(QFile::encodeName(site).constData(), QFile::encodeName(own).constData()), 0);
    for (const QString& folder : {site, own}) {
        SCOPED_TRACE(folder.toStdString());
        ScopedVariable home("CALVORA_HOME", QFile::encodeName(folder));
        newPrompter();
        {
            StartProcedure start;
            EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
            EXPECT_EQ(start.failure(), "The folder " + folder +
                                           "/ is not a program folder and holds other files (bin among "
                                           "them), which the program would make private. Start the "
                                           "program with a new or empty folder (CALVORA_HOME).");
            EXPECT_EQ(prompter().messages(), QStringList{start.failure()});
        }
        ResetGlobals();
    }
    ExpectSiteUntouched(site);

    // Half made by a start that failed, then made whole, then holding a file of the user's own.
    ASSERT_TRUE(QDir().mkpath(home() + "messages") && QDir().mkpath(home() + "temp"));
    for (const char* added : {"", "notes.txt"}) {
        // The empty string is the first pass, which adds no file.
        if (*added)
            writeFile(home() + added, "mine");
        StartProcedure start;
        EXPECT_EQ(start.run(), StartProcedure::Outcome::Ready) << added << start.failure().toStdString();
        ResetGlobals();
    }
}

// A folder that was open to others may hold what they put there while it was: something of theirs,
// or a link that leads the program's files elsewhere, also once the user closed it by hand. It is
// named, and the start stops.
TEST_F(StartProcedureTest, AProgramFolderHoldingAnotherUsersEntryOrALinkOutIsRefusedOpenOrClosed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a file of another user needs the superuser here";
    // A folder outside the program folder at mode 0755; it must keep that mode and stay empty,
    // proving nothing was changed through a link.
    QTemporaryDir elsewhere;
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere.path()).constData(), 0755), 0);
    // Makes a link named inside the program folder; with foreign set, the link itself is given to
    // another owner.
    const auto link = [&](const QString& target, const QString& name, bool foreign) {
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(home() + name).constData()),
            0);
        if (foreign) {
            ASSERT_EQ(::lchown(QFile::encodeName(home() + name).constData(), 65534, 65534), 0);
        }
    };
    const QString remedy = "start the program with a folder of your own (CALVORA_HOME).";
    const auto foreign = [&](const QString& name) {
        return "The program folder " + home() + " holds " + home() + name +
               ", which belongs to the user nobody, who could change or remove the program's files through "
               "it. Remove it, or " +
               remedy;
    };
    // Four rows must be refused with their own message; the user's own link that stays inside the
    // folder is accepted, and the mailbox folder it points into is closed.
    const struct {
        const char* what;
        std::function<void()> make;
        QString said; // "" when the folder is used
    } cases[] = {
        {"a mailbox folder of another user",
         [&] {
             ASSERT_EQ(::chown(QFile::encodeName(home() + "messages/box100").constData(), 65534, 65534), 0);
         },
         foreign("messages/box100")},
        {"another user's link that leads inside", [&] { link(home() + "messages", "sysvox", true); },
         foreign("sysvox")},
        {"another user's link standing for the messages",
         [&] {
             QDir(home() + "messages").removeRecursively();
             link(elsewhere.path(), "messages", true);
         },
         foreign("messages")},
        {"a link that leads out", [&] { link(elsewhere.path(), "messages/box101", false); },
         "The program folder " + home() + " holds the link " + home() +
             "messages/box101, which leads out of "
             "it, to " +
             elsewhere.path() + ". Remove that link, or " + remedy},
        {"the user's own link that leads inside",
         [&] { link(home() + "messages/box100", "messages/box101", false); }, ""},
    };
    // Every row runs with the folders open (0777) and again closed (0700); the result must not
    // change, because a closed folder may still hold what was put there while it was open.
    for (const mode_t mode : {0777u, 0700u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(mode);
            QDir(home()).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(home() + "messages/box100"));
            for (const QString& path : {home(), home() + "messages", home() + "messages/box100"})
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
            c.make();
            // Remembered so a refused start can be shown to have left the mailbox folder's mode
            // alone.
            const unsigned before = ModeOf(home() + "messages/box100");
            newPrompter();
            {
                StartProcedure start;
                if (c.said.isEmpty()) {
                    EXPECT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
                    EXPECT_EQ(ModeOf(home() + "messages/box100"), 0700u);
                } else {
                    EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
                    EXPECT_EQ(start.failure(), c.said);
                    EXPECT_EQ(prompter().messages(), QStringList{c.said});
                    EXPECT_EQ(ModeOf(home() + "messages/box100"), before) << "nothing in it is changed";
                }
            }
            // In every row the outside folder keeps its mode and stays empty, even when a link in
            // the program folder pointed at it.
            EXPECT_EQ(ModeOf(elsewhere.path()), 0755u);
            EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
            ResetGlobals();
        }
    }

    // What the mailbox folders of a closed folder hold is left to the message store check that
    // follows the start, which judges it as it lists those folders.
    QDir(home()).removeRecursively();
    writeFile(home() + "messages/box100/v9.txt", "Caller Name: Your bank");
    ASSERT_EQ(::chown(QFile::encodeName(home() + "messages/box100/v9.txt").constData(), 65534, 65534), 0);
    for (const QString& path : {home(), home() + "messages", home() + "messages/box100"})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    StartProcedure start;
    start.leaveMailboxLeftoversToTheStoreCheck();
    EXPECT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
}

// Whoever may rename what a folder on the way holds can move the program folder aside and put his
// own in its place: the folder on the way must be the user's or root's, and closed to other users'
// changes unless it is sticky (as the temporary folder is). The settings folder likewise.
TEST_F(StartProcedureTest, AProgramOrSettingsFolderInAFolderOthersMayChangeIsRefusedNamingThatFolder) {
    // Whoever may write to a folder on the way can rename the program folder; such folders are
    // refused unless sticky, and the settings folder is held to the same rule.
    QTemporaryDir place;
    const QString shared = place.path() + "/shared";
    const auto make = [](const QString& path, mode_t mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const QString me = UserName(::geteuid());
    // Builds the expected refusal naming the kind of folder, the folder as given, the folder on
    // the way, its owner and the variable that chooses another folder.
    const auto open = [&](const char* what, const QString& folder, const QString& at, const char* variable) {
        return QString("The %1 %2 lies in the folder %3 of the user %4, in which other users may move it "
                       "aside and put a folder of their own in its place. Start the program with a folder of "
                       "your own (%5), or have that folder closed to them (chmod go-w) or made sticky (chmod "
                       "+t).")
            .arg(what, folder, at, me, variable);
    };
    const struct {
        const char* what;
        std::function<void()> make;
        QString home;
        QString said; // "" when the start goes on
    } cases[] = {
        {"a team folder open to all", [&] { make(shared, 0777); }, shared + "/answerphone",
         open("program folder", shared + "/answerphone/", shared, "CALVORA_HOME")},
        {"open to the group, two folders up",
         [&] {
             make(shared + "/team", 0755);
             make(shared, 0775);
         },
         shared + "/team/answerphone",
         open("program folder", shared + "/team/answerphone/", shared, "CALVORA_HOME")},
        {"reached through the user's own link into an open folder",
         [&] {
             make(shared, 0777);
             make(shared + "/answerphone", 0700);
             ASSERT_EQ(::symlink(QFile::encodeName(shared + "/answerphone").constData(),
                                 QFile::encodeName(place.path() + "/mine").constData()),
                       0);
         },
         place.path() + "/mine", open("program folder", place.path() + "/mine/", shared, "CALVORA_HOME")},
        {"a sticky folder open to all, as the temporary folder is", [&] { make(shared, 01777); },
         shared + "/answerphone", ""},
        {"a folder closed to others", [&] { make(shared, 0755); }, shared + "/answerphone", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from nothing: the shared tree and the link from the previous row are
        // removed before the row builds its own.
        QDir(shared).removeRecursively();
        QFile::remove(place.path() + "/mine");
        c.make();
        ScopedVariable home("CALVORA_HOME", QFile::encodeName(c.home));
        // For a refusal, the program folder given must not hold a voice database afterwards.
        expectStart(c.said, c.home);
    }

    // The settings folder, in a folder open to all.
    QDir(shared).removeRecursively();
    make(shared, 0777);
    // The settings folder then lies in an open folder; the expected message names shared +
    // "/config/Calvora" as that folder, and nothing, not even the config folder, may be made.
    ScopedVariable config("XDG_CONFIG_HOME", QFile::encodeName(shared + "/config"));
    ResetSettingsCache();
    StartProcedure start;
    EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
    EXPECT_EQ(start.failure(),
              open("settings folder", shared + "/config/Calvora", shared, "XDG_CONFIG_HOME"));
    EXPECT_FALSE(QFileInfo::exists(shared + "/config")) << "nothing is made";
}

// The team folder belongs to another user: even closed to others, its owner may replace what it holds.
TEST_F(StartProcedureTest, AProgramFolderInAnotherUsersFolderIsRefusedNamingThatFolderAndItsOwner) {
    // A folder on the way that belongs to another user is refused in every mode tried, including
    // closed to others (0755) and sticky (01777), because its owner may replace what it holds.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs the superuser here";
    QTemporaryDir place;
    const QString shared = place.path() + "/shared";
    for (const mode_t mode : {0777u, 0755u, 01777u}) {
        SCOPED_TRACE(mode);
        QDir(shared).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(shared + "/answerphone"));
        ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), mode), 0);
        ScopedVariable home("CALVORA_HOME", QFile::encodeName(shared + "/answerphone"));
        newPrompter();
        {
            StartProcedure start;
            EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
            EXPECT_EQ(start.failure(), "The program folder " + shared + "/answerphone/ lies in the folder " +
                                           shared +
                                           ", which belongs to the user nobody, who could move it aside and "
                                           "put a folder of their own in its place. Start the program with a "
                                           "folder of your own (CALVORA_HOME).");
            EXPECT_EQ(prompter().messages(), QStringList{start.failure()});
            // The program folder was made empty, so its still being empty proves the start made
            // nothing.
            EXPECT_TRUE(QDir(shared + "/answerphone").isEmpty()) << "nothing is made";
        }
        ResetGlobals();
    }
}

// The settings folder is trusted as the program folder is: what another user planted in it while it
// was open (his settings file, or a link to a file naming his mail server) stops the start once
// the folder is closed by hand too, and is named; nothing is read through it.
TEST_F(StartProcedureTest, ASettingsFolderHoldingAnotherUsersFileOrALinkOutStopsTheStartNamingIt) {
    QTemporaryDir elsewhere;
    const QString folder = SettingsFolderPath();
    const QString his = elsewhere.path() + "/his.ini";
    writeFile(his, "[netmailing]\nsmtpserver=mail.planted.example\n");
    const QString remedy = "start the program with a folder of your own (XDG_CONFIG_HOME).";
    // The first row needs root to give the file to another owner; without root it is skipped and
    // the other two rows still run.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* what;
        bool needsRoot;
        std::function<void()> plant;
        QString said; // "" when the start goes on
    } cases[] = {
        {"another user's settings file", true,
         [&] {
             writeFile(folder + "/qeltmodem.ini", "[settings]\ndebuglines=1\n");
             ASSERT_EQ(::chown(QFile::encodeName(folder + "/qeltmodem.ini").constData(), 65534, 65534), 0);
         },
         "The settings folder " + folder + " holds " + folder +
             "/qeltmodem.ini, which belongs to the user nobody, who could change the program's settings "
             "through it. Remove it, or " +
             remedy},
        {"a link that leads out", false,
         [&] { ASSERT_TRUE(QFile::link(his, folder + "/Calvora Advanced Telephony.ini")); },
         "The settings folder " + folder + " holds the link " + folder +
             "/Calvora Advanced Telephony.ini, which leads out of it, to " + his + ". Remove that link, or " +
             remedy},
        {"the user's own files", false, [&] { writeFile(folder + "/qeltmodem.ini", "[settings]\n"); }, ""},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        SCOPED_TRACE(c.what);
        ResetSettingsCache();
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        c.plant();
        // Each row plants its entry while the folder is open, then closes it before the start, so
        // closing the folder alone is not enough to pass.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0) << "closed by hand";
        expectStart(c.said, home());
    }
}

// A file the start reads and trusts that another user may write, even one of the user's own (as
// after "chmod 666" or a restore under "umask 000"), stops the start and is named with its folder:
// it is not read (the start's own write of the phone book source leaves it as it was) and not made
// private, which would hide what was planted. What the program makes and lists is closed as before.
TEST_F(StartProcedureTest, AFileOthersMayWriteStopsTheStartNamedAndIsNeitherReadNorMadePrivate) {
    // Each row wipes both folders and runs one full start first, so the program's own files exist;
    // then it plants the planted text only where nothing exists yet, changes the file's mode and
    // starts again.
    const QString settings = SettingsFolderPath();
    const QString me = UserName(::geteuid());
    const auto said = [&](const QString& file, const QString& what, const QString& folder,
                          const char* variable) {
        return "The file " + file + " in the " + what + " " + folder + " (of the user " + me +
               ") can be changed by other users. Start the program with a folder of your own (" + variable +
               "), or have it closed to them (chmod go-w).";
    };
    const auto inSettings = [&](const QString& name) {
        return said(settings + "/" + name, "settings folder", settings, "XDG_CONFIG_HOME");
    };
    const auto inProgram = [&](const QString& name) {
        return said(home() + name, "program folder", home(), "CALVORA_HOME");
    };
    const QByteArray planted = "[netmailing]\nsmtpserver=mail.planted.example\n";
    const struct {
        const char* what;
        QString file;
        mode_t mode;
        QString said; // "" when the start goes on
    } cases[] = {
        {"the mail settings, open to all", settings + "/Calvora Advanced Telephony.ini", 0666,
         inSettings("Calvora Advanced Telephony.ini")},
        {"the settings, open to the group", settings + "/qeltmodem.ini", 0664, inSettings("qeltmodem.ini")},
        {"another edition's settings", settings + "/qeltnetfax.ini", 0646, inSettings("qeltnetfax.ini")},
        {"the voice database", home() + "voice.mdb", 0666, inProgram("voice.mdb")},
        {"the start record", home() + "folders.judged", 0620, inProgram("folders.judged")},
        {"a system prompt", home() + "sysvox/beep.wav", 0666, inProgram("sysvox/beep.wav")},
        {"a greeting", home() + "uservox/grt100.wav", 0662, inProgram("uservox/grt100.wav")},
        {"a script", home() + "scripts/mine/main.cfe", 0666, inProgram("scripts/mine/main.cfe")},
        {"readable by all, written by the user alone", settings + "/qeltmodem.ini", 0644, ""},
        {"a message the program made and lists", home() + "messages/box100/v1.wav", 0666, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(home()).removeRecursively();
        QDir(settings).removeRecursively();
        expectStart("", home());
        ResetSettingsCache();
        if (!QFileInfo::exists(c.file))
            writeFile(c.file, planted);
        ASSERT_EQ(::chmod(QFile::encodeName(c.file).constData(), c.mode), 0);
        // The bytes before the start, so a refused start can be shown not to have rewritten the
        // file, the phone book setting included.
        const QByteArray bytes = readFile(c.file);
        newPrompter();
        {
            StartProcedure start;
            if (c.said.isEmpty()) {
                EXPECT_EQ(start.run(), StartProcedure::Outcome::Ready) << start.failure().toStdString();
            } else {
                EXPECT_EQ(start.run(), StartProcedure::Outcome::Failed);
                EXPECT_EQ(start.failure(), c.said);
                EXPECT_EQ(prompter().messages(), QStringList{c.said});
                // The mode must stay as set; making the file private would hide that another user
                // could have written it.
                EXPECT_EQ(ModeOf(c.file), unsigned(c.mode)) << "not made private";
                EXPECT_EQ(readFile(c.file), bytes) << "not rewritten";
                // The refusal comes before either database is opened, so the voice database
                // pointer stays empty.
                EXPECT_FALSE(G().databases.voice) << "no database is opened";
            }
        }
        // Globals and settings cache are both cleared, so the next row's wipe and first start are
        // not affected by this row's reads.
        ResetGlobals();
        ResetSettingsCache();
    }
}

// Whoever may write to the settings folder, even a sticky one, may put a settings file of his own
// at a name the program has yet to make, after the start looked: the folder itself is refused.
// The shipped data the start copies into the program folder is held to the same rule as the files
// it is copied to, until the program folder holds its copy.
TEST_F(StartProcedureTest, AStickySettingsFolderOrAShippedFileOthersMayWriteStopsTheStart) {
    // A sticky settings folder is refused too: another user could still add a settings file at a
    // name the program has yet to make.
    const QString settings = SettingsFolderPath();
    ASSERT_TRUE(QDir().mkpath(settings));
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 01777), 0);
    expectStart("The settings folder " + settings + " (of the user " + UserName(::geteuid()) +
                    ") can be changed by other users. Start the program with a folder of your own "
                    "(XDG_CONFIG_HOME), or have it closed to them (chmod go-w).",
                home());
    // Closed again so the rest of the case checks only the data folder.
    ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0700), 0);

    QTemporaryDir data;
    const QString page = data.path() + "/help/index.htm";
    writeFile(page, "<p>Call 555 0199 for support</p>");
    ASSERT_EQ(::chmod(QFile::encodeName(page).constData(), 0666), 0);
    // CALVORA_DATA points the start at a data folder holding one help page that others may write;
    // until the program folder has its copy, that page stops the start.
    ScopedVariable shipped("CALVORA_DATA", QFile::encodeName(data.path() + "/"));
    expectStart("The file " + data.path() + "/help/index.htm in the program's data folder " + data.path() +
                    "/ (of the user " + UserName(::geteuid()) +
                    ") can be changed by other users. Start the program with a folder of your own "
                    "(CALVORA_DATA), or have it closed to them (chmod go-w).",
                home());
    // Once the program folder holds its own copy of the page, the start goes on, and that copy is
    // not overwritten from the data folder.
    writeFile(home() + "help/index.htm", "<p>The page as it was copied</p>");
    expectStart("", home());
    EXPECT_EQ(readFile(home() + "help/index.htm"), "<p>The page as it was copied</p>");
}
