// Script files, answer schedule files and how a document loads and saves them.
#include "ScriptTestSupport.h"
#include "support/SettingPositions.h"
#include "support/StoredSettings.h"
#include "support/TestEnvironment.h"

#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "script/ActionCodes.h"
#include "script/ScriptFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace calvora;
using namespace calvora::test;

namespace {

// Before each test the program folders are pointed at the test's home directory, and path() joins
// a name onto that same home.
class ScriptFileTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
    }
    QString path(const QString& name) const { return home() + name; }
};

// Runs the script decoder on bytes held in memory by wrapping them in a read-only QBuffer, so no
// file is written; returns the decoder's verdict and leaves any reason in error.
bool decodes(const QByteArray& bytes, ScriptFileContent& c, QString* error) {
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return DecodeScriptFile(in, c, error);
}

} // namespace

// Captions follow the code alone: digit outcomes run from 300 for no digit, through 301 to 309 for
// digits 1 to 9, to 310 for 0, 311 for *, 312 for # and 313 for an invalid digit. The call
// outcomes differ by range: 401 is Not Answered and 402 Busy, while 2401 is Busy and 2402 Not
// Answered. Any code without a caption, 314 and -1 included, gives the empty "<>".
TEST(ActionCaptions, CodesAndOutcomes) {
    const QList<std::pair<int, const char*>> cases = {{0, "<Answer Phone>"},
                                                      {1, "<Hangup>"},
                                                      {9999, "<Hangup>"},
                                                      {6, "<>"},
                                                      {26, "<>"},
                                                      {299, "<>"},
                                                      {300, "<IF None Digits>"},
                                                      {301, "<IF Digit = 1>"},
                                                      {309, "<IF Digit = 9>"},
                                                      {310, "<IF Digit = 0>"},
                                                      {311, "<IF Digit = *>"},
                                                      {312, "<IF Digit = #>"},
                                                      {313, "<IF Digit is invalid>"},
                                                      {314, "<>"},
                                                      {401, "<Not Answered>"},
                                                      {402, "<Busy>"},
                                                      {2401, "<Busy>"},
                                                      {2402, "<Not Answered>"},
                                                      {2403, "<Rejected>"},
                                                      {1300, "<IF Time is Correct>"},
                                                      {23, "<SQL Query>"},
                                                      {-1, "<>"}};
    // Each code is narrowed to int16_t, the width the caption lookup takes, and printed when its
    // caption differs.
    for (const auto& [code, caption] : cases)
        EXPECT_EQ(GetActionCaption(int16_t(code)), QString::fromLatin1(caption)) << code;
}

// A file written from the layout by hand loads with every field in place.
TEST_F(ScriptFileTest, IndependentlyEncodedFileLoadsIntact) {
    // Twenty-five texts fill every setting slot of one record, s1 to s25, so a shifted or dropped
    // slot shows as a mismatched number.
    QList<QByteArray> settings;
    for (int n = 1; n <= 25; ++n)
        settings << "s" + QByteArray::number(n);
    // The file announces 3 actions and 2 variables with two carried texts, then holds the root
    // (type 0, settings "3" and "6"), a greeting keyed ID 57 whose description has the Latin-1
    // byte for é, a hang-up, two variables and notes padded with spaces on both sides.
    LayoutEncoder e;
    e.header(3, 2, "carried one", "carried two")
        .action(0, "ID 1", "Answer after 2 rings", "", -1, 0, {"3", "6"})
        .action(2, "ID 57", "Caf\xe9 greeting", "ID 1", -1, -1, settings)
        .action(9999, "ID 9", "Hangup the line", "ID 1", 0, 0)
        .variable("CallerID", "0123", 4)
        .variable("Pr\xee"
                  "nis",
                  "", -7)
        .raw("  Some notes\r\nsecond line          ");
    // The encoder works from the layout alone, so the reader is checked against bytes the writer
    // under test never produced.
    writeFile(path("scripts/in.cfe"), e.bytes());
    LayoutEncoder schedule;
    // Schedule layout: a 32-bit entry count, then for each entry a 32-bit day number and the start
    // and end texts; here 2 entries.
    schedule.i32(2).i32(2).text("08:00").text("17:30").i32(7).text("10:00").text("12:00");
    // The schedule sits beside the script with the same base name and the .tim suffix, the path
    // SchedulePathFor gives for it.
    writeFile(path("scripts/in.tim"), schedule.bytes());

    // An empty device name and no picker: the load reads the given path and takes its device from
    // the catalogue.
    ScriptDocument doc{LineContext(G())};
    ASSERT_TRUE(doc.LoadScript(path("scripts/in.cfe"), QString(), false, Catalogue(0)))
        << doc.lastError().toStdString();
    ASSERT_EQ(doc.actionCount(), 3);
    const ScriptAction& greeting = doc.action(2);
    EXPECT_EQ(greeting.ActionType, 2);
    EXPECT_EQ(greeting.Key, "ID 57");
    // The Latin-1 byte 0xE9 must come back as the character é.
    EXPECT_EQ(greeting.Description, QString::fromUtf8("Café greeting"));
    for (int n = 1; n <= 25; ++n)
        EXPECT_EQ(test::SettingAt(greeting, n), QStringLiteral("s%1").arg(n));
    EXPECT_EQ(greeting.ChildOf, "ID 1");
    // The insert and delete fields keep their stored values, -1 here and 0 on the hang-up.
    EXPECT_EQ(greeting.InsertAllowed, -1);
    EXPECT_EQ(greeting.DeleteAllowed, -1);
    EXPECT_EQ(test::SettingAt(doc.action(1), 1), "3");
    EXPECT_EQ(doc.action(3).DeleteAllowed, 0);
    EXPECT_EQ(doc.CarriedText1, "carried one");
    EXPECT_EQ(doc.CarriedText2, "carried two");
    ASSERT_EQ(doc.Variables.size(), 2);
    // The first variable is compared whole: name, value and a use count of 4.
    EXPECT_EQ(doc.Variables[0], (ScriptVariable{"CallerID", "0123", 4}));
    EXPECT_EQ(doc.Variables[1].Name, QString::fromUtf8("Pr\u00eenis"));
    // The use count is a signed 32-bit field, so -7 is read back as it was written.
    EXPECT_EQ(doc.Variables[1].UseCount, -7);
    // The notes lose the two leading and ten trailing spaces the file holds, while the inner CR LF
    // stays.
    EXPECT_EQ(doc.ScriptNotes, "Some notes\r\nsecond line");
    EXPECT_EQ(doc.AnswerSchedule, (QList<AnswerScheduleEntry>{{2, "08:00", "17:30"}, {7, "10:00", "12:00"}}));
    // The highest key number is 57, whatever lies between.
    EXPECT_EQ(doc.NextActionId, 58);
    // Children follow record order, so ID 57 comes before ID 9 although its number is higher.
    EXPECT_EQ(TreeShape(doc), "ID 1:0(ID 57:2,ID 9:9999)");
    // ActionList keeps the keys in the order of the records in the file.
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 57", "ID 9"}));
    // A fresh load leaves the root selected.
    EXPECT_EQ(doc.tree().selectedKey(), "ID 1");
    // A node's text is the type caption followed by the description.
    EXPECT_EQ(doc.tree().text("ID 9"), "<Hangup>Hangup the line");
    // The node tag holds the record's 1-based index: ID 9 is the third record.
    EXPECT_EQ(doc.tree().tag("ID 9"), 3);
    // A catalogue of only the pseudo device names no device to take.
    EXPECT_EQ(doc.Caption, "in.cfe on ");
}

TEST_F(ScriptFileTest, LayoutSizesAndNotesTail) {
    ScriptDocument doc{LineContext(G())};
    // The dialer script starts with ID 1, ID 2 and ID 3; deleting ID 2 leaves two records, ID 1
    // and ID 3.
    doc.InitDialerScript(Catalogue(1));
    doc.DeleteNode("ID 2");
    // A single default variable is written as 8 bytes: two texts of length 0 and a zero 32-bit use
    // count.
    doc.Variables = {ScriptVariable()};
    doc.ScriptPath = path("two.cfe");
    QString error;
    ASSERT_TRUE(doc.WriteScriptFiles(&error)) << error.toStdString();
    const QByteArray bytes = readFile(doc.ScriptPath);
    // Header, two action records (keys of 4 bytes, the descriptions, settings "90"), one empty
    // variable and ten spaces.
    const int root = 62 + 4 + 20 + 2, hangup = 62 + 4 + 15 + 4;
    // 30 is the header: three 16-bit numbers and twelve empty texts of 2 bytes each, so the file
    // is 30 + 88 + 85 + 8 + 10 = 221 bytes.
    EXPECT_EQ(bytes.size(), 30 + root + hangup + 8 + 10);
    // Bytes 2 and 3 hold the action count, 2 in little-endian order.
    EXPECT_EQ(bytes.mid(2, 2), QByteArray("\x02\x00", 2));
    // The file ends with the zeroed variable and the ten spaces written after the empty notes.
    EXPECT_EQ(bytes.right(18), QByteArray(8, '\0') + QByteArray(10, ' '));
    EXPECT_EQ(doc.ActionList, (QStringList{"ID 1", "ID 3"}));
}

// Truncated, negative, oversized and inconsistent content is refused with a reason, and the
// document that was open stays as it was.
TEST_F(ScriptFileTest, DamagedFilesAreRefusedAndLeaveTheDocument) {
    // The good file is 195 bytes: the 30-byte header, the root record of 70 bytes, the hang-up of
    // 85 and a variable of 10.
    const QByteArray good = LayoutEncoder()
                                .header(2, 1)
                                .action(0, "ID 1", "root", "", -1, 0)
                                .action(9999, "ID 2", "Hangup the line", "ID 1", 0, 0)
                                .variable("v", "x", 1)
                                .bytes();
    // In the cases built by hand, the 70 zero bytes after a key length keep the file above the 92
    // bytes one record needs, so the reading gets as far as that length.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    // The expected reasons show where each cut is caught: 100 bytes cannot hold the 30-byte header
    // and two records of at least 62 bytes, so the count is refused at once; 175 bytes pass that
    // test but end inside record 2; 192 bytes hold both records, 185 bytes, yet leave 7 of the 8 a
    // variable needs.
    const QList<Case> cases = {
        {"empty", QByteArray(), "ends in the middle of the header"},
        {"truncated header", good.left(20), "ends in the middle of the header"},
        {"cut in a record", good.left(100), "announces 2 actions but is too short"},
        {"cut in a variable", good.left(good.size() - 3), "announces 1 variables but is too short"},
        {"cut in the root", good.left(good.size() - 20), "ends in the middle of action record 2"},
        {"no actions", LayoutEncoder().header(0, 0).bytes(), "announces 0 actions"},
        {"negative actions", LayoutEncoder().header(-5, 0).bytes(), "announces -5 actions"},
        {"oversized actions", LayoutEncoder().header(32767, 0).action(0, "ID 1", "", "", -1, 0).bytes(),
         "announces 32767 actions but is too short"},
        {"oversized variables", LayoutEncoder().header(1, 30000).action(0, "ID 1", "", "", -1, 0).bytes(),
         "announces 30000 variables but is too short"},
        {"negative text", LayoutEncoder().header(1, 0).i16(0).i16(-2).raw(QByteArray(70, 0)).bytes(),
         "negative length -2"},
        {"text past the end", LayoutEncoder().header(1, 0).i16(0).i16(30000).raw(QByteArray(70, 0)).bytes(),
         "ends in the middle of action record 1"},
        {"root missing", LayoutEncoder().header(1, 0).action(2, "ID 1", "", "", -1, -1).bytes(),
         "first action is not the Answer Phone"},
        {"repeated key",
         LayoutEncoder()
             .header(2, 0)
             .action(0, "ID 1", "", "", -1, 0)
             .action(2, "ID 1", "", "ID 1", -1, -1)
             .bytes(),
         "occurs twice"},
        {"parent after child",
         LayoutEncoder()
             .header(3, 0)
             .action(0, "ID 1", "", "", -1, 0)
             .action(2, "ID 2", "", "ID 3", -1, -1)
             .action(2, "ID 3", "", "ID 1", -1, -1)
             .bytes(),
         "does not come before it"},
        {"key beyond range", LayoutEncoder().header(1, 0).action(0, "ID 2147483647", "", "", -1, 0).bytes(),
         "numbered beyond"},
    };
    ScriptDocument doc{LineContext(G())};
    doc.InitScript(Catalogue(0));
    // InitScript gives the open document its own tree, a key counter of 3 and five variables; each
    // refused load must leave these, and the empty ScriptPath, as they were.
    const QString before = TreeShape(doc);
    for (const Case& c : cases) {
        writeFile(path("bad.cfe"), c.bytes);
        EXPECT_FALSE(doc.LoadScript(path("bad.cfe"), QString(), false, Catalogue(0))) << c.name;
        EXPECT_TRUE(doc.lastError().contains(QLatin1String(c.reason)))
            << c.name << ": " << doc.lastError().toStdString();
        // Besides its reason, each refusal names the file it came from.
        EXPECT_TRUE(doc.lastError().contains(QLatin1String("bad.cfe"))) << c.name;
        EXPECT_EQ(TreeShape(doc), before) << c.name;
        EXPECT_EQ(doc.NextActionId, 3) << c.name;
        EXPECT_EQ(doc.Variables.size(), 5) << c.name;
        EXPECT_TRUE(doc.ScriptPath.isEmpty()) << c.name;
    }
    // A damaged answer schedule refuses the load as well.
    writeFile(path("bad.cfe"), good);
    // Refused schedules: a negative count, a count of a million, one announced entry whose end
    // time is missing, and a single byte that cannot hold the 4-byte count.
    for (const QByteArray& tim :
         {LayoutEncoder().i32(-1).bytes(), LayoutEncoder().i32(1000000).bytes(),
          LayoutEncoder().i32(1).i32(2).text("08:00").bytes(), QByteArray("\x01", 1)}) {
        writeFile(path("bad.tim"), tim);
        EXPECT_FALSE(doc.LoadScript(path("bad.cfe"), QString(), false, Catalogue(0)));
        EXPECT_TRUE(doc.lastError().contains(QLatin1String("bad.tim"))) << doc.lastError().toStdString();
        EXPECT_EQ(TreeShape(doc), before);
    }
    // All these refusals went to lastError only; no message box was shown for any of them.
    EXPECT_TRUE(prompter().messages().isEmpty());
}

TEST_F(ScriptFileTest, VersionVariableCountAndNotesFollowTheFile) {
    // Any version reads alike; a variable count below 1 gives one empty variable; a file ending
    // after its variables keeps the notes empty; notes are read up to 20000 bytes.
    LayoutEncoder e;
    // Version 77, one action and a variable count of -3, followed by the twelve empty header
    // texts.
    e.i16(77).i16(1).i16(-3);
    for (int i = 0; i < 12; ++i)
        e.text({});
    e.action(0, "ID 1", "", "", -1, 0);
    writeFile(path("a.cfe"), e.bytes());
    ScriptDocument doc{LineContext(G())};
    ASSERT_TRUE(doc.LoadScript(path("a.cfe"), QString(), false, Catalogue(0)));
    // A count below 1 becomes one default variable.
    EXPECT_EQ(doc.Variables, QList<ScriptVariable>{ScriptVariable()});
    EXPECT_TRUE(doc.ScriptNotes.isEmpty());
    // 25000 bytes after the variables are read as notes and cut to 20000.
    writeFile(path("b.cfe"), e.bytes() + QByteArray(25000, 'n'));
    ScriptDocument longNotes{LineContext(G())};
    ASSERT_TRUE(longNotes.LoadScript(path("b.cfe"), QString(), false, Catalogue(0)));
    EXPECT_EQ(longNotes.ScriptNotes.size(), 20000);
}

TEST_F(ScriptFileTest, MissingFileAndCancelledPicker) {
    ScriptDocument doc{LineContext(G())};
    EXPECT_FALSE(doc.LoadScript(path("scripts/none.cfe"), QString(), false, Catalogue(0)));
    // A missing file is told to the user in a message, unlike damaged content, which only sets
    // lastError.
    EXPECT_EQ(prompter().messages(), QStringList{"File does not exist"});
    // With the picker asked for and no file queued in the prompter, the open dialog is shown
    // without a choice and the load fails.
    EXPECT_FALSE(doc.LoadScript(QString(), QString(), true, Catalogue(0)));
    EXPECT_EQ(prompter().shown.last().kind, "open");
    EXPECT_EQ(prompter().shown.last().chooser, Chooser::Program);
    EXPECT_TRUE(QFileInfo(path("scripts/samples")).isDir());
}

TEST(SchedulePath, ReplacesOnlyTheFinalSuffix) {
    const QList<std::pair<QString, QString>> cases = {
        {"/s/a.cfe", "/s/a.tim"},           {"/s/A.CFE", "/s/A.tim"},
        {"/s/x.cfe.cfe", "/s/x.cfe.tim"},   {"/s/x.cfe.old", "/s/x.cfe.old.tim"},
        {"/s/plan.tim", "/s/plan.tim.tim"}, {"/s.cfe/noext", "/s.cfe/noext.tim"}};
    // A final suffix of .cfe, in any case, is replaced by .tim; any other path gets .tim appended,
    // so x.cfe.old gives x.cfe.old.tim, plan.tim gives plan.tim.tim and noext gives noext.tim, a
    // dot in a folder name being ignored.
    for (const auto& [script, schedule] : cases) {
        EXPECT_EQ(SchedulePathFor(script), schedule);
        // So a schedule is not written over its own script, even for a script whose name ends in
        // .tim.
        EXPECT_NE(SchedulePathFor(script), script);
    }
}

TEST_F(ScriptFileTest, SaveWritesAndRemovesTheScheduleAndRefusesLongTexts) {
    ScriptDocument doc{LineContext(G())};
    doc.InitScript(Catalogue(1));
    doc.AnswerSchedule = {{2, "09:00", "17:00"}};
    QDir().mkpath(path("scripts"));
    // The queued file answers the save dialog; the upper-case suffix is kept in the saved name and
    // in the caption.
    prompter().files << path("scripts/office.CFE");
    QString savedPath;
    QObject::connect(&doc, &ScriptDocument::scriptSaved, [&](const QString& p, int) { savedPath = p; });
    ASSERT_TRUE(doc.SaveScript(0));
    // Exactly one chooser was opened, the program's.
    EXPECT_EQ(prompter().choosers(), QList<Chooser>{Chooser::Program});
    EXPECT_EQ(savedPath, path("scripts/office.CFE"));
    EXPECT_EQ(doc.Caption, "office.CFE on Use No Tapi Device");
    // A one-entry schedule: count 1, day 2, then the two times.
    EXPECT_EQ(readFile(path("scripts/office.tim")),
              LayoutEncoder().i32(1).i32(2).text("09:00").text("17:00").bytes());
    doc.AnswerSchedule.clear();
    ASSERT_TRUE(doc.SaveScript(0));
    // Saving with an empty schedule deletes the .tim that the earlier save wrote.
    EXPECT_FALSE(QFile::exists(path("scripts/office.tim")));

    // A text beyond the 16-bit length is refused; the saved file stays as it was.
    const QByteArray saved = readFile(path("scripts/office.CFE"));
    doc.action(1).Description = QString(40000, u'x');
    EXPECT_FALSE(doc.SaveScript(0));
    // The refusal is one message that names the field, the action key and the length.
    ASSERT_EQ(prompter().messages().size(), 1);
    EXPECT_TRUE(
        prompter().messages().first().contains("description of action \"ID 1\" is 40000 characters long"));
    EXPECT_EQ(readFile(path("scripts/office.CFE")), saved);
    // Besides the script, no file is left in the folder after the refusal.
    EXPECT_EQ(QDir(path("scripts")).entryList(QDir::Files), QStringList{"office.CFE"});
}

// The loaded device: the one asked for when it is installed, else the default device when that
// can do voice or fax, else the pseudo device.
TEST_F(ScriptFileTest, LoadChoosesTheDevice) {
    ScriptDocument source{LineContext(G())};
    source.InitScript(Catalogue(0));
    source.ScriptPath = path("d.cfe");
    QString error;
    // The source is written once and then loaded under each case.
    ASSERT_TRUE(source.WriteScriptFiles(&error));
    PortList ports = Catalogue(3);
    // Catalogue entry 3, Simulated Modem 3, can do neither voice nor fax, so as a default it is
    // passed over.
    ports[3].HasFax = ports[3].HasVoice = false;
    struct Case {
        QString deviceIndex, defaultDevice, expected;
    };
    // Cases: the device asked for is installed; it is absent and the default can do voice and fax;
    // none is asked for and the default can do neither; nothing is set at all.
    const QList<Case> cases = {{"Simulated Modem 2", "", "Simulated Modem 2"},
                               {"Gone Modem", "Simulated Modem 1", "Simulated Modem 1"},
                               {"", "Simulated Modem 3", "Use No Tapi Device"},
                               {"", "", "Use No Tapi Device"}};
    for (const Case& c : cases) {
        // The default device is the stored application setting defaultdevice, changed before each
        // load.
        test::SaveAppSetting("settings", "defaultdevice", c.defaultDevice);
        ScriptDocument doc{LineContext(G())};
        ASSERT_TRUE(doc.LoadScript(path("d.cfe"), c.deviceIndex, false, ports));
        EXPECT_EQ(doc.LineDevice.AddressName, c.expected) << c.deviceIndex.toStdString();
        EXPECT_EQ(doc.Caption, "d.cfe on " + c.expected);
    }
}

// The broken files kept beside this test are refused by every reader without harm.
TEST(ScriptFileCorpus, ReadersRefuseBrokenFiles) {
    const QDir corpus(QStringLiteral(CALVORA_TEST_SOURCE_DIR "/script/corpus"));
    const QStringList files = corpus.entryList(QDir::Files);
    // Fails on a missing or near-empty corpus folder instead of passing with nothing checked.
    ASSERT_GE(files.size(), 8);
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ScriptFileContent content;
        QString error;
        // A script counts as accepted only when it decodes and its actions also pass the structure
        // check.
        const bool script = decodes(bytes, content, &error) && CheckScriptStructure(content.Actions, &error);
        // Each reader gets its own buffer, so a read position left by one reader does not move the
        // next.
        QBuffer block;
        block.setData(bytes);
        block.open(QIODevice::ReadOnly);
        ActionBlock b;
        QString blockError;
        const bool isBlock = DecodeBlockFile(block, b, &blockError);
        QBuffer tim;
        tim.setData(bytes);
        tim.open(QIODevice::ReadOnly);
        QList<AnswerScheduleEntry> entries;
        QString timError;
        const bool isSchedule = DecodeSchedule(tim, entries, &timError);
        // Each file is meant for one reader, named by its prefix; the others only must not fail hard.
        if (name.startsWith("cfe-")) {
            EXPECT_FALSE(script) << name.toStdString();
        }
        if (name.startsWith("blk-")) {
            EXPECT_FALSE(isBlock) << name.toStdString();
        }
        if (name.startsWith("tim-")) {
            EXPECT_FALSE(isSchedule) << name.toStdString();
        }
        // Any refusal, by any reader and for any file, must come with a reason.
        EXPECT_TRUE(script || !error.isEmpty()) << name.toStdString();
        EXPECT_TRUE(isBlock || !blockError.isEmpty()) << name.toStdString();
        EXPECT_TRUE(isSchedule || !timError.isEmpty()) << name.toStdString();
    }
}
