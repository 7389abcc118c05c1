/*
 * Checks how settings records read, save and share keys with the stored settings files, using the
 * test::CalvoraTest fixture. Each case writes raw text with SaveAppSetting or through a record's
 * save, then reads it back with the record's read or with GetAppSetting. Many cases read once from
 * the cache and again after ResetSettingsCache, which reads the files as after a restart. The
 * cases pin down which stored texts count as a true switch, that absent keys stay absent and empty
 * keys stay empty, and how per-mailbox key suffixes and fax retry ranges behave. They also check
 * that one write across two files lands in both or neither.
 */
#include "core/AnswerPhoneSettings.h"
#include "core/FaxSettings.h"
#include "core/GeneralSettings.h"
#include "core/StartupSettings.h"
#include "platform/settings/Settings.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <functional>

using namespace calvora;

using SettingsRecordsTest = test::CalvoraTest;

namespace {
// A record of the section kept in the other settings file, the product title's.
struct MailServerRecord : SettingsRecord<MailServerRecord> {
    // The text kept under the smtpserver key of the netmailing section; the last test writes it so
    // that one write reaches a second settings file.
    QString server;
};
} // namespace

// Ties MailServerRecord's single field to its section and key, so that its read and a write that
// adds the whole record know where it lives.
template <> struct calvora::SettingsRows<MailServerRecord> {
    static constexpr auto table = MakeSettingsTable<MailServerRecord>(
        "netmailing", {TextField("smtpserver", &MailServerRecord::server)});
};

// Each row stores raw text under one key and reads the switch back. The table records each
// reader's own rule. debuglines is true only for exactly 1, so a leading space or yes gives false.
// DeleteMessage is true for both -1 and 1. speaker rejects On while mute accepts on.
// usespeakerphone takes 1.0 but not 2. enableautoprint set to 2 is not autoPrint, yet it is
// autoPrintTicked.
TEST_F(SettingsRecordsTest, SwitchesReadAsTheirReadersComparedThem) {
    // Turns a bool member of GeneralSettings into a reader that calls read() afresh each time it
    // runs, so each row sees the text its own SaveAppSetting just stored.
    const auto general = [](bool GeneralSettings::*field) {
        return [field] { return GeneralSettings::read().*field; };
    };
    const struct {
        const char* section;
        const char* key;
        const char* stored;
        std::function<bool()> read;
        bool expected;
    } cases[] = {
        {"settings", "debuglines", "1", general(&GeneralSettings::debugLines), true},
        {"settings", "debuglines", " 1", general(&GeneralSettings::debugLines), false},
        {"settings", "debuglines", "yes", general(&GeneralSettings::debugLines), false},
        {"settings", "DeleteMessage", "-1", general(&GeneralSettings::deleteMessage), true},
        {"settings", "DeleteMessage", "1", general(&GeneralSettings::deleteMessage), true},
        {"settings", "DeleteMessage", "0", general(&GeneralSettings::deleteMessage), false},
        {"settings", "DeleteMessage", "yes", general(&GeneralSettings::deleteMessage), false},
        {"settings", "speaker", "On", general(&GeneralSettings::speaker), false},
        {"settings", "mute", "on", general(&GeneralSettings::mute), true},
        {"settings", "usespeakerphone", "1.0", general(&GeneralSettings::useSpeakerphone), true},
        {"settings", "usespeakerphone", "2", general(&GeneralSettings::useSpeakerphone), false},
        {"settings", "calleridtype", "External", [] { return GeneralSettings::read().callerIdFromLine(); },
         false},
        {"settings", "calleridtype", "External",
         [] { return GeneralSettings::read().externalCallerIdChosen(); }, false},
        {"fax", "enableautoprint", "2", [] { return FaxSettings::read().autoPrint(); }, false},
        {"fax", "enableautoprint", "2", [] { return FaxSettings::read().autoPrintTicked(); }, true},
        {"fax", "onlyfaxanswer", "01", [] { return FaxSettings::read().answersCalls(); }, false},
        {"answerphone", "answer", "1", [] { return AnswerPhoneSettings::read().answersCalls(); }, true},
        {"startup", "autorundelayactivate", "01", [] { return StartupSettings::read().autoRunDelayActivate; },
         false},
    };
    // Rows sharing a key overwrite each other, so each row's read has to run right after its own
    // write.
    for (const auto& c : cases) {
        test::SaveAppSetting(c.section, c.key, c.stored);
        EXPECT_EQ(c.read(), c.expected) << c.section << "/" << c.key << " = \"" << c.stored << "\"";
    }
}

// Reading a record and saving it back writes each field's stored form, so debuglines comes out 0,
// DeleteMessage -1 and busy 5. Fields whose keys were missing and hold no value, here
// defaultdevice and divazuravizdevice, are not written at all.
TEST_F(SettingsRecordsTest, SavingWritesTheStoredFormsAndLeavesAbsentKeysAbsent) {
    // dialdevice is stored empty first, so the save has to keep it as an empty text rather than
    // drop it.
    test::SaveAppSetting("settings", "dialdevice", "");
    using G = GeneralSettings;
    G::read().save({&G::debugLines, &G::deleteMessage, &G::speaker, &G::mute, &G::useSpeakerphone, &G::busy,
                    &G::defaultDevice, &G::divazuravizDevice, &G::dialDevice},
                   Refused::Dropped);
    // localid and retries were never stored, and they come out as a single space and 0.
    FaxSettings::read().save({&FaxSettings::localId, &FaxSettings::retries}, Refused::Dropped);
    const struct {
        const char* section;
        const char* key;
        const char* stored; // nullptr: still absent
    } cases[] = {
        {"settings", "debuglines", "0"},
        {"settings", "DeleteMessage", "-1"},
        {"settings", "speaker", "on"},
        {"settings", "mute", "off"},
        {"settings", "usespeakerphone", "1"},
        {"settings", "busy", "5"},
        {"settings", "defaultdevice", nullptr},
        {"settings", "divazuravizdevice", nullptr},
        {"settings", "dialdevice", ""},
        {"fax", "localid", " "},
        {"fax", "retries", "0"},
    };
    for (const auto& c : cases) {
        const QString stored = GetAppSetting(c.section, c.key);
        // A null expectation means the key must read back as a null QString, which this test takes
        // as the key still being missing.
        if (c.stored)
            EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.section << "/" << c.key;
        else
            EXPECT_TRUE(stored.isNull()) << c.section << "/" << c.key << " = " << stored.toStdString();
    }
    EXPECT_EQ(GeneralSettings::read().dialDevice, std::optional<QString>(QString()))
        << "an empty device name is a stored name, not an absent one";
}

// retriesInRange gives 0 for any text it does not accept, such as 16, 2.5 or abc, while
// retriesShown still gives 16. Surrounding spaces, as in " 3 ", are accepted by both, and the raw
// text is left unchanged.
TEST_F(SettingsRecordsTest, FaxRetriesAreCheckedOnlyWhereTheyWereRanged) {
    const struct {
        const char* stored;
        int inRange;
        int shown;
    } cases[] = {{"15", 15, 15}, {" 3 ", 3, 3}, {"16", 0, 16}, {"2.5", 0, 0}, {"abc", 0, 0}};
    for (const auto& c : cases) {
        test::SaveAppSetting("fax", "retries", c.stored);
        const FaxSettings fax = FaxSettings::read();
        EXPECT_EQ(fax.retriesInRange(), c.inRange) << c.stored;
        EXPECT_EQ(fax.retriesShown(), c.shown) << c.stored;
        EXPECT_EQ(fax.retries, QString::fromLatin1(c.stored)) << "kept as stored for the workstations";
    }
}

TEST_F(SettingsRecordsTest, TheSenderOfAMailboxIsKeyedByItsNumber) {
    FaxSenderIdentity sender;
    sender.name = QStringLiteral("Ann");
    sender.fax = QString();
    // saveAll with a mailbox number appends it to every key, so name becomes name101. A field set
    // to an empty text is written, while one left without a value, like company, is not.
    sender.saveAll(Refused::Dropped, QStringLiteral("101"));
    EXPECT_EQ(GetAppSetting("fax", "name101"), QStringLiteral("Ann"));
    // Passing absent as the fallback shows that fax101 exists, since a missing key would give back
    // the fallback instead of an empty text.
    EXPECT_EQ(GetAppSetting("fax", "fax101", QStringLiteral("absent")), QString());
    EXPECT_TRUE(GetAppSetting("fax", "company101").isNull());
    EXPECT_TRUE(GetAppSetting("fax", "name").isNull()) << "the station's own sender is not touched";

    const FaxSenderIdentity read = FaxSenderIdentity::read(QStringLiteral("101"));
    EXPECT_EQ(read.name, std::optional<QString>(QStringLiteral("Ann")));
    EXPECT_FALSE(read.company.has_value());
    // The number is matched whole, so mailbox 10 does not pick up the keys of 101.
    EXPECT_FALSE(FaxSenderIdentity::read(QStringLiteral("10")).name.has_value());
}

// A key written empty is there: it reads empty, in the same run as after a restart, and only a
// missing key reads as its row's default.
TEST_F(SettingsRecordsTest, AKeyWrittenEmptyReadsEmptyNotAsItsDefault) {
    FaxSettings fax;
    fax.localId = QString();
    // Both a null text and an empty literal are written, so both keys must exist afterwards.
    fax.outsideLine = QStringLiteral("");
    ASSERT_TRUE(SettingsWrite()
                    .fields(fax, {&FaxSettings::localId, &FaxSettings::outsideLine})
                    .trySave(Refused::Dropped));
    // The first pass reads through the cache the write just filled, and ResetSettingsCache at its
    // end makes the second pass read from the file. callingCard was never written, so both passes
    // show its row default of a single space.
    for (const char* when : {"in the same run", "after a restart"}) {
        const FaxSettings read = FaxSettings::read();
        EXPECT_EQ(read.localId, QString()) << when;
        EXPECT_EQ(read.outsideLine, QString()) << when;
        EXPECT_EQ(read.callingCard, QStringLiteral(" ")) << when;
        ResetSettingsCache();
    }
}

// One Ok's keys in two settings files go in all or none: when the second file cannot take them, the
// first keeps its bytes, in the same run as after a restart, and nothing is left beside them.
TEST_F(SettingsRecordsTest, AWriteAcrossTwoFilesKeepsBothFilesOrNeither) {
    // The program's file and the product title's file are the two files a single write has to
    // touch.
    const QString program = AppAppName("settings");
    const QString title = AppAppName("netmailing");
    const QString programFile = SettingsFilePath(program);
    const QString folder = QFileInfo(programFile).absolutePath();
    const struct {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
    } cases[] = {
        {"a folder stands at the second file's name",
         [&] {
             // Removes the title file and puts a directory at its path, so writing that file fails
             // while the program file stays writable.
             QFile::remove(SettingsFilePath(title));
             QDir().mkpath(SettingsFilePath(title));
         },
         [&] { QDir(SettingsFilePath(title)).removeRecursively(); }},
        {"the second file's folder is a file",
         [&] {
             // A plain file named blocked sits where the title file's folder would be once the
             // application names point it under blocked/.
             writeFile(folder + "/blocked", "a file");
             SetSettingsApplicationNames(program, "blocked/" + title);
         },
         [&] {
             QFile::remove(folder + "/blocked");
             SetSettingsApplicationNames(program, title);
         }},
    };
    for (const auto& c : cases) {
        // Restores busy to 5 and snapshots the program file's bytes, to compare them after the
        // failed write.
        test::SaveAppSetting("settings", "busy", "5");
        const QByteArray before = readFile(programFile);
        c.block();
        // Drops cached state so that the write and the reads below meet the blocked layout.
        ResetSettingsCache();
        GeneralSettings general;
        general.busy = QStringLiteral("30");
        MailServerRecord mail;
        mail.server = QStringLiteral("smtp.example.com");
        // Builds a fresh write of busy into the program file plus the whole mail record into the
        // title file, for both the failing and the succeeding attempt.
        const auto write = [&] {
            return SettingsWrite().fields(general, {&GeneralSettings::busy}).all(mail);
        };

        EXPECT_FALSE(write().trySave(Refused::Dropped)) << c.what;
        EXPECT_EQ(readFile(programFile), before) << c.what;
        EXPECT_EQ(GetAppSetting("settings", "busy"), "5") << c.what << ", in the same run";
        ResetSettingsCache();
        EXPECT_EQ(GetAppSetting("settings", "busy"), "5") << c.what << ", after a restart";
        // No entries matching *.ini.*, hidden ones included, may be left beside the files after
        // the failed attempt.
        EXPECT_EQ(QDir(folder).entryList({"*.ini.*"}, QDir::AllEntries | QDir::Hidden), QStringList())
            << c.what;

        // With the block removed, the same write has to succeed, and both values must hold from
        // the cache and after a reload.
        c.unblock();
        ResetSettingsCache();
        EXPECT_TRUE(write().trySave(Refused::Dropped)) << c.what;
        EXPECT_EQ(GetAppSetting("settings", "busy"), "30") << c.what << ", in the same run";
        EXPECT_EQ(MailServerRecord::read().server, "smtp.example.com") << c.what << ", in the same run";
        ResetSettingsCache();
        EXPECT_EQ(GetAppSetting("settings", "busy"), "30") << c.what << ", after a restart";
        EXPECT_EQ(MailServerRecord::read().server, "smtp.example.com") << c.what << ", after a restart";
        // Empties the server value so that the next case starts from the same title file content.
        test::SaveAppSetting("netmailing", "smtpserver", "");
    }
}
