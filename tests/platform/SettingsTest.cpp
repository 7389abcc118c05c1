#include "platform/settings/Settings.h"
#include "base/RegularFile.h"
#include "support/Environment.h"
#include "support/FullDisk.h"
#include "support/KeptWarnings.h"
#include "support/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

using namespace calvora;

class SettingsTest : public test::EnvironmentTest {};

TEST_F(SettingsTest, KeysMatchWithoutRegardToCaseAndMissingKeysGiveTheDefault) {
    EXPECT_EQ(GetAppSetting("settings", "debuglines", "0"), "0");
    test::SaveAppSetting("Settings", "DebugLines", "1");
    EXPECT_EQ(GetAppSetting("settings", "debuglines", "0"), "1");
    EXPECT_EQ(GetAppSetting("SETTINGS", "DEBUGLINES"), "1");
    test::SaveAppSetting("settings", "debuglines", "0");
    EXPECT_EQ(GetAppSetting("Settings", "DebugLines"), "0");
    // The stored value survives a fresh read from the file.
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("settings", "DEBUGLINES", "x"), "0");
}

// A file written by hand spells its sections and keys as it likes, as the files of the program's
// first platform did: each reads in any case, and a key written back keeps the file's spelling,
// beside it a new key of its section, so that no key is held twice in two cases.
TEST_F(SettingsTest, AFilesOwnSpellingIsReadAndKeptWhenWrittenBack) {
    const QString path = SettingsFilePath("qeltmodem");
    writeFile(
        path,
        "[Options]\nShowTips=0\n[General]\nScreenCalls=1\n[FaxResetString]\nSimulated%20Modem%201=ATZ\n");
    writeFile(SettingsFilePath("modemclass"),
              "[Sim0001]\nFriendlyName=Simulated Modem 1\nAttachedTo=COM1\nSPEAKERPHONEENABLE=1\n"
              "[sim0001]\nattachedto=COM3\n");
    ResetSettingsCache();
    EXPECT_EQ(FindSetting("qeltmodem", "options", "showtips"), std::optional<QString>("0"));
    EXPECT_EQ(GetAppSetting("general", "screencalls", "0"), "1");
    EXPECT_EQ(GetAppSetting("faxResetString", "Simulated Modem 1"), "ATZ");
    EXPECT_EQ(SettingsSections("modemclass"), QStringList{"sim0001"}) << "one section in two spellings";
    EXPECT_EQ(GetSetting("modemclass", "sim0001", "friendlyname"), "Simulated Modem 1");
    EXPECT_EQ(GetSetting("modemclass", "sim0001", "SpeakerPhoneEnable"), "1");
    EXPECT_EQ(GetSetting("modemclass", "sim0001", "attachedto"), "COM3") << "the program's own spelling wins";

    test::SaveAppSetting("options", "showtips", "1");
    test::SaveAppSetting("Options", "TipNumber", "4");
    test::SaveAppSetting("general", "screencalls", "0");
    const QSettings onDisk(path, QSettings::IniFormat);
    EXPECT_EQ(onDisk.allKeys(), QStringList({"FaxResetString/Simulated Modem 1", "Options/ShowTips",
                                             "Options/tipnumber", "ScreenCalls"}));
    EXPECT_EQ(onDisk.value("Options/ShowTips"), "1");
    EXPECT_EQ(onDisk.value("ScreenCalls"), "0");
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("OPTIONS", "showtips"), "1");
    EXPECT_EQ(GetAppSetting("options", "tipnumber"), "4");
    EXPECT_EQ(GetAppSetting("General", "ScreenCalls"), "0");
}

// The INI format keeps a section named "general" as "[%General]"; a restart reads it back.
TEST_F(SettingsTest, TheGeneralSectionIsReadBackAfterARestart) {
    const QString path = SettingsFilePath("qeltmodem");
    test::SaveAppSetting("general", "screencalls", "1");
    EXPECT_TRUE(readFile(path).contains("[%General]\nscreencalls=1")) << readFile(path).toStdString();
    ResetSettingsCache();
    writeFile(path, "[%General]\nscreencalls=1\n");
    EXPECT_EQ(GetAppSetting("General", "ScreenCalls", "0"), "1");
}

// Every write replaces the whole file; one that changes nothing leaves it as it is.
TEST_F(SettingsTest, OnlyAChangedValueRewritesTheFile) {
    const auto inode = [] {
        struct stat st = {};
        return ::stat(QFile::encodeName(SettingsFilePath("qeltmodem")).constData(), &st) == 0 ? st.st_ino : 0;
    };
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
    const auto written = inode();
    ASSERT_NE(written, 0u);
    test::SaveAppSetting("Settings", "DefaultDevice", "Simulated Modem 1");
    EXPECT_EQ(inode(), written);
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 2");
    EXPECT_NE(inode(), written);
    test::SaveAppSetting("settings", "fresh", "");
    const QSettings onDisk(SettingsFilePath("qeltmodem"), QSettings::IniFormat);
    EXPECT_EQ(onDisk.value("settings/defaultdevice").toString(), "Simulated Modem 2");
    EXPECT_TRUE(onDisk.contains("settings/fresh"));
}

TEST_F(SettingsTest, MailForwardingLivesUnderTheProductTitle) {
    SetSettingsApplicationNames("qeltmodem", "Calvora Advanced Telephony");
    test::SaveAppSetting("netmailing", "smtpserver", "mail.example");
    test::SaveAppSetting("settings", "smtpserver", "other");
    EXPECT_EQ(GetSetting("Calvora Advanced Telephony", "netmailing", "smtpserver"), "mail.example");
    EXPECT_EQ(GetSetting("qeltmodem", "netmailing", "smtpserver", "none"), "none");
    EXPECT_EQ(GetSetting("qeltmodem", "settings", "smtpserver"), "other");
}

TEST_F(SettingsTest, TheFileIsReadableByItsOwnerOnly) {
    test::SaveAppSetting("netmailing", "password", "secret");
    test::SaveAppSetting("settings", "defaultdevice", "Simulated Modem 1");
    for (const QString& app : {QStringLiteral("qeltmodem"), QStringLiteral("Calvora Advanced Telephony")}) {
        const QFile::Permissions p = QFileInfo(SettingsFilePath(app)).permissions();
        EXPECT_EQ(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
                  QFile::Permissions())
            << app.toStdString();
    }
}

TEST_F(SettingsTest, ADamagedFileIsKeptAsideBeforeANewOneIsWritten) {
    const QString path = SettingsFilePath("qeltmodem");
    ResetSettingsCache();
    const QList<QByteArray> damaged = {
        QByteArray("[settings]\ndefaultdevice=Simulated Modem 2\n[broken\nbusy=7\n"),
        QByteArray("[settings]\ndebuglines=1\n\x00\xff\xfe garbage = \"unterminated\n", 52),
    };
    for (const QByteArray& content : damaged) {
        ResetSettingsCache();
        QFile::remove(path + ".damaged");
        writeFile(path, content);
        test::SaveAppSetting("settings", "busy", "9");
        EXPECT_EQ(readFile(path + ".damaged"), content);
        EXPECT_EQ(QFileInfo(path + ".damaged").permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFile::Permissions());
        EXPECT_EQ(GetAppSetting("settings", "busy"), "9");
    }
    // A sound file is left alone.
    ResetSettingsCache();
    QFile::remove(path + ".damaged");
    test::SaveAppSetting("settings", "busy", "5");
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("settings", "busy"), "5");
    EXPECT_FALSE(QFileInfo::exists(path + ".damaged"));
}

// The copy's name taken by a link (to another settings file, or nowhere) or a pipe: the copy is
// put at its own name in the link's place, and what the link leads to stays as it was.
TEST_F(SettingsTest, TheCopyOfADamagedFileTakesItsOwnNameWhateverStandsThere) {
    const QString path = SettingsFilePath("qeltmodem");
    const QString copy = path + ".damaged";
    const QString other = SettingsFilePath("qeltanswer");
    const QByteArray damaged("[settings]\ndefaultdevice=Simulated Modem 2\n[broken\n");
    const QByteArray answerPhone("[settings]\nrings=4\n");
    const struct {
        const char* what;
        std::function<bool()> make;
    } taken[] = {
        {"a link to another settings file", [&] { return QFile::link(other, copy); }},
        {"a link that leads nowhere", [&] { return QFile::link(path + ".nowhere", copy); }},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(copy).constData(), 0600) == 0; }},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.what);
        // Each row's file differs in size: Qt rereads a file it parsed before only when its size
        // or time changed, and a rewrite within the same tick would read as sound.
        const QByteArray content = damaged + QByteArray(&t - taken + 1, '\n');
        ResetSettingsCache();
        QFile::remove(copy);
        writeFile(other, answerPhone);
        writeFile(path, content);
        ASSERT_TRUE(t.make());
        EXPECT_EQ(GetAppSetting("settings", "busy", "none"), "none");
        EXPECT_EQ(readFile(other), answerPhone) << "the file the link led to is as it was";
        EXPECT_FALSE(QFileInfo::exists(path + ".nowhere"));
        EXPECT_FALSE(QFileInfo(copy).isSymLink());
        EXPECT_EQ(readFile(copy), content);
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

// A damaged file whose copy cannot be kept (a folder at the copy's name) stays as it was, whatever
// is saved, across files of one save too; its settings read as what could be read of it. Once a
// copy can be kept, the next save keeps it and writes the file.
TEST_F(SettingsTest, ADamagedFileWhoseCopyCannotBeKeptStaysAsItWasUntilOneCanBe) {
    SetSettingsApplicationNames("qeltmodem", "Calvora Advanced Telephony");
    const QString path = SettingsFilePath("qeltmodem");
    const QString copy = path + ".damaged";
    const QString mail = SettingsFilePath("Calvora Advanced Telephony");
    const QByteArray damaged = QByteArray("[settings]\ndefaultdevice=Simulated Modem 2\n") + '\0' +
                               QByteArray("\xff garbage\n[fax]\nrings=3\n");
    ResetSettingsCache();
    writeFile(path, damaged);
    writeFile(mail, "[netmailing]\nsmtpserver=mail.example\n");
    ASSERT_TRUE(QDir().mkpath(copy));
    EXPECT_EQ(GetAppSetting("settings", "defaultdevice"), "Simulated Modem 2");
    EXPECT_FALSE(test::SaveAppSetting("settings", "busy", "9"));
    EXPECT_FALSE(
        SaveSettingsTogether({{"Calvora Advanced Telephony", {{"netmailing", "smtpserver", "other"}}},
                              {"qeltmodem", {{"settings", "busy", "8"}}}},
                             Refused::Dropped));
    EXPECT_EQ(readFile(path), damaged);
    EXPECT_EQ(readFile(mail), "[netmailing]\nsmtpserver=mail.example\n") << "one save goes in all or none";
    EXPECT_EQ(GetAppSetting("settings", "busy", "none"), "none");
    EXPECT_EQ(GetAppSetting("settings", "defaultdevice"), "Simulated Modem 2");
    EXPECT_TRUE(QFileInfo(copy).isDir());

    ASSERT_TRUE(QDir(copy).removeRecursively());
    EXPECT_TRUE(test::SaveAppSetting("settings", "busy", "7"));
    EXPECT_EQ(readFile(copy), damaged);
    EXPECT_EQ(GetAppSetting("settings", "busy"), "7");
    EXPECT_EQ(GetAppSetting("settings", "defaultdevice"), "Simulated Modem 2");
    EXPECT_FALSE(readFile(path).contains('\0'));
}

// A value the full file refused is neither read back nor carried into the file by the next write
// once there is room, whichever way it was written; the refusal is told.
TEST_F(SettingsTest, AValueTheFullFileRefusedIsNotKeptAfterRoomComesBack) {
    const QString path = SettingsFilePath("qeltmodem");
    ASSERT_TRUE(test::SaveAppSetting("settings", "busy", "5"));
    test::FullDisk full(QFileInfo(path).absolutePath());
    if (!full.error().isEmpty())
        GTEST_SKIP() << full.error().toStdString();
    QStringList warnings;
    bool single = false, together = false;
    {
        const test::KeptWarnings kept;
        single = test::SaveAppSetting("settings", "busy", "9");
        together = SaveSettingsTogether(
            {{AppAppName("settings"), {{"settings", "mike", "7"}, {"settings", "busy", "8"}}}},
            Refused::Dropped);
        warnings = kept.all();
    }
    EXPECT_FALSE(single);
    EXPECT_FALSE(together);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains("changes of the settings are not kept"))
        << warnings.first().toStdString();
    EXPECT_EQ(GetAppSetting("settings", "busy"), "5");
    EXPECT_EQ(GetAppSetting("settings", "mike", "none"), "none");

    full.free();
    EXPECT_TRUE(test::SaveAppSetting("settings", "volume", "3"));
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("settings", "busy"), "5");
    EXPECT_EQ(GetAppSetting("settings", "mike", "none"), "none");
    EXPECT_EQ(GetAppSetting("settings", "volume"), "3");
}

// A settings file that is a link, wherever it leads, is never read nor written through: its keys
// read as their defaults, a save puts a file of the program's own in its place, and what it led to
// stays as it was; a link that leads nowhere makes no file where it leads.
TEST_F(SettingsTest, ASettingsFileThatIsALinkIsNeitherReadNorWrittenThrough) {
    QTemporaryDir elsewhere;
    const QString path = SettingsFilePath("Calvora Network Fax Server");
    const QByteArray planted = "[netmailing]\nsmtpserver=mail.planted.example\n";
    const struct {
        const char* what;
        bool targetExists;
    } cases[] = {{"a link to a file", true}, {"a link that leads nowhere", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSettingsCache();
        QFile::remove(path);
        const QString target = elsewhere.path() + "/his.ini";
        QFile::remove(target);
        if (c.targetExists)
            writeFile(target, planted);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(QFile::link(target, path));
        EXPECT_EQ(GetSetting("Calvora Network Fax Server", "netmailing", "smtpserver", "none"), "none");
        EXPECT_EQ(QFileInfo::exists(target), c.targetExists) << "nothing is made through the link";
        ASSERT_TRUE(SaveSettingsTogether({{"Calvora Network Fax Server", {{"netmailing", "port", "25"}}}},
                                         Refused::Dropped));
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << "the link is replaced by the program's own file";
        ResetSettingsCache();
        EXPECT_EQ(GetSetting("Calvora Network Fax Server", "netmailing", "port"), "25");
        EXPECT_EQ(GetSetting("Calvora Network Fax Server", "netmailing", "smtpserver", "none"), "none");
        if (c.targetExists) {
            EXPECT_EQ(readFile(target), planted);
            EXPECT_NE(QFileInfo(target).permissions() & QFile::ReadOther, QFile::Permissions())
                << "its modes are not the program's to change";
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
}

// A save stages each file at one temporary name of its own: anything but a file there (a folder, a
// link, a pipe) is told with what it is and left where it is, and the save keeps none of its keys,
// in memory neither, nor in the file staged before it; what a link leads to stays as it was. The
// file a killed save left there is made anew.
TEST_F(SettingsTest, ASaveStagesAtOneTemporaryNameAndReusesOnlyTheFileAKillLeft) {
    QTemporaryDir elsewhere;
    const QString his = elsewhere.path() + "/his.ini";
    writeFile(his, "[settings]\nring=his\n");
    const struct {
        const char* appName;
        std::function<bool(const QString&)> make;
        const char* said;
    } refused[] = {
        {"folder", [](const QString& at) { return QDir().mkdir(at); }, " is a folder"},
        {"link", [&](const QString& at) { return QFile::link(his, at); }, " is a link"},
        {"pipe", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         " is a pipe"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.appName);
        const QString path = SettingsFilePath(r.appName);
        const QString next = path + ".next";
        ASSERT_TRUE(SaveSettingsTogether(
            {{"qeltmodem", {{"settings", "ring", "1"}}}, {r.appName, {{"settings", "ring", "1"}}}},
            Refused::Dropped));
        const QByteArray first = readFile(SettingsFilePath("qeltmodem"));
        const QByteArray second = readFile(path);
        ASSERT_TRUE(r.make(next));
        const QString standing = WhatStandsAt(next);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveSettingsTogether(
            {{"qeltmodem", {{"settings", "ring", "2"}}}, {r.appName, {{"settings", "ring", "2"}}}},
            Refused::Dropped));
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(said.contains(next + r.said)) << said.toStdString();
        EXPECT_EQ(WhatStandsAt(next), standing) << "left where it is";
        EXPECT_EQ(readFile(SettingsFilePath("qeltmodem")), first) << "the file staged before is not placed";
        EXPECT_EQ(readFile(path), second);
        EXPECT_EQ(GetSetting("qeltmodem", "settings", "ring"), "1");
        EXPECT_EQ(GetSetting(r.appName, "settings", "ring"), "1");
        EXPECT_EQ(readFile(his), "[settings]\nring=his\n");
        QDir().rmdir(next);
        QFile::remove(next);
    }

    const QString path = SettingsFilePath("qeltmodem");
    writeFile(path + ".next", "[settings]\nring=cut sho");
    ASSERT_TRUE(SaveSettingsTogether({{"qeltmodem", {{"settings", "ring", "3"}}}}, Refused::Dropped));
    ResetSettingsCache();
    EXPECT_EQ(GetAppSetting("settings", "ring"), "3");
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({"qeltmodem*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{"qeltmodem.ini"});
}

// The files of one save are placed together, each the owner's alone, and no temporary file stays.
TEST_F(SettingsTest, TheFilesOfOneSaveArePlacedTogetherOwnerOnly) {
    const mode_t before = ::umask(022);
    const bool saved = SaveSettingsTogether({{"qeltmodem", {{"settings", "ring", "4"}}},
                                             {"Calvora Advanced Telephony", {{"netmailing", "port", "25"}}}},
                                            Refused::Dropped);
    ::umask(before);
    ASSERT_TRUE(saved);
    ResetSettingsCache();
    EXPECT_EQ(GetSetting("qeltmodem", "settings", "ring"), "4");
    EXPECT_EQ(GetSetting("Calvora Advanced Telephony", "netmailing", "port"), "25");
    for (const QString app : {"qeltmodem", "Calvora Advanced Telephony"})
        EXPECT_EQ(QFileInfo(SettingsFilePath(app)).permissions(),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << app.toStdString();
    EXPECT_EQ(QDir(SettingsFolderPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Calvora Advanced Telephony.ini", "qeltmodem.ini"}));
}

// What the program works out and writes itself (a simulated modem's entry in the modem list) reads
// as written until it ends where the file refuses it, over what the file holds, and its section is
// listed; what a window writes reads as before. Once the file takes the key, the file holds it.
TEST_F(SettingsTest, KeysKeptForThisRunReadAsWrittenWhereTheFileRefusesThem) {
    const QString path = SettingsFilePath("modemclass");
    const QString next = path + ".next", copy = path + ".damaged";
    const QByteArray stale = "[sim0001]\nfriendlyname=Old Modem\n";
    const struct {
        const char* what;
        QByteArray file; // what stands at the name beforehand, where a file does
        QString folder;  // the folder in the way
    } refusals[] = {
        {"a folder at its name", {}, path},
        {"a folder at its temporary name", stale, next},
        {"a damaged file whose copy cannot be kept", stale + "[broken\n", copy},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        ResetSettingsCache();
        for (const QString& name : {path, next, copy}) {
            QDir(name).removeRecursively();
            QFile::remove(name);
        }
        // Each row's file differs in size: Qt rereads a file it parsed before only when its size or
        // time changed.
        if (!r.file.isEmpty())
            writeFile(path, r.file + QByteArray(&r - refusals + 1, '\n'));
        ASSERT_TRUE(QDir().mkpath(r.folder));

        EXPECT_FALSE(SaveSettingsTogether(
            {{"modemclass",
              {{"sim0001", "FriendlyName", "Simulated Modem 1"}, {"sim0001", "Attachedto", ""}}}},
            Refused::KeptForThisRun));
        EXPECT_FALSE(SaveSettingsTogether(
            {{"modemclass", {{"sim0002", "FriendlyName", "Simulated Modem 2"}}}}, Refused::Dropped));
        EXPECT_EQ(GetSetting("modemclass", "SIM0001", "friendlyname"), "Simulated Modem 1");
        EXPECT_EQ(FindSetting("modemclass", "sim0001", "attachedto"), std::optional<QString>(""));
        EXPECT_EQ(FindSetting("modemclass", "sim0002", "friendlyname"), std::nullopt);
        EXPECT_EQ(SettingsSections("modemclass"), QStringList{"sim0001"});

        ASSERT_TRUE(QDir(r.folder).removeRecursively());
        EXPECT_TRUE(SaveSettingsTogether({{"modemclass", {{"sim0001", "FriendlyName", "Simulated Modem 1"}}}},
                                         Refused::KeptForThisRun));
        ResetSettingsCache();
        EXPECT_EQ(GetSetting("modemclass", "sim0001", "friendlyname"), "Simulated Modem 1");
    }
}
