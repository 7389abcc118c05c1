// Script files byte for byte: the scripts that ship with the program, a script holding every action
// type as its creator makes it, and one whose every setting holds a text of its own, each read and
// written back. The expected files are kept under tests/data/scripts/; with
// CALVORA_WRITE_SCRIPTS_TO=<folder> a run writes the files it makes there instead of comparing.
#include "ScriptTestSupport.h"
#include "support/TestEnvironment.h"

#include "core/ProgramContext.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ShippedScripts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace calvora;
using namespace calvora::test;

namespace {

class ScriptFilePinTest : public CalvoraTest {
protected:
    void SetUp() override {
        CalvoraTest::SetUp();
        G().folders = ProgramFolders(home());
    }

    // Compares the file with its pinned copy (or writes the copy when asked to).
    void expectPinned(const QString& file, const QString& pinnedName) {
        const QByteArray made = readFile(file);
        ASSERT_FALSE(made.isEmpty()) << file.toStdString();
        if (const QString out = qEnvironmentVariable("CALVORA_WRITE_SCRIPTS_TO"); !out.isEmpty()) {
            QDir().mkpath(out);
            writeFile(out + u'/' + pinnedName, made);
            return;
        }
        const QString pinned = QStringLiteral(CALVORA_TEST_SOURCE_DIR "/data/scripts/") + pinnedName;
        EXPECT_TRUE(made == readFile(pinned))
            << file.toStdString() << " differs from " << pinned.toStdString();
    }

    // Loads the script and writes it under another name: the same bytes, schedule file included.
    void expectWrittenBackUnchanged(const QString& file) {
        ScriptDocument doc{LineContext(G())};
        ASSERT_TRUE(doc.LoadScript(file, "", false, Catalogue(1))) << file.toStdString();
        const QString suffix = QFileInfo(file).suffix();
        QDir().mkpath(home() + "again");
        doc.ScriptPath = home() + "again/" + QFileInfo(file).completeBaseName() + u'.' + suffix;
        QString error;
        ASSERT_TRUE(doc.WriteScriptFiles(&error)) << error.toStdString();
        EXPECT_TRUE(readFile(doc.ScriptPath) == readFile(file)) << file.toStdString();
        EXPECT_EQ(readFile(SchedulePathFor(doc.ScriptPath)), readFile(SchedulePathFor(file)));
    }

    void write(ScriptDocument& doc, const QString& name) {
        QDir().mkpath(home() + "made");
        doc.ScriptPath = home() + "made/" + name;
        QString error;
        ASSERT_TRUE(doc.WriteScriptFiles(&error)) << error.toStdString();
    }

    // Inserts one action of every type that has a creator under the root, in the order of the
    // type codes.
    void insertEveryType(ScriptDocument& doc) {
        ScriptedChooser chooser;
        chooser.answers << QList<int>{0, 4, 9, 11, 12} << QList<int>{0, 2, 6};
        for (int16_t type = ActionCode::PlayGreeting; type <= ActionCode::RecognizeSpeech; ++type) {
            doc.tree().select("ID 1");
            InsertAction(doc, type, chooser);
        }
    }
};

const char* const kShipped[] = {"voicefax.bin", "scripts/samples/answermachine.cfe",
                                "scripts/samples/digitmenu.cfe", "scripts/samples/faxreceiver.cfe"};

} // namespace

TEST_F(ScriptFilePinTest, ShippedScriptsAreAsPinnedAndWriteBackUnchanged) {
    QString error;
    ASSERT_TRUE(WriteShippedScripts(home() + "shipped", &error)) << error.toStdString();
    const QString built = QCoreApplication::applicationDirPath() + "/data/";
    for (const char* name : kShipped) {
        const QString pinnedName = QFileInfo(QString::fromLatin1(name)).fileName();
        expectPinned(home() + "shipped/" + name, pinnedName);
        // What the build put beside the program is the same file.
        EXPECT_TRUE(readFile(built + name) == readFile(home() + "shipped/" + name)) << name;
        expectWrittenBackUnchanged(home() + "shipped/" + name);
    }
}

TEST_F(ScriptFilePinTest, EveryActionTypeAsCreatedIsAsPinnedAndWritesBackUnchanged) {
    // The creators name their default prompts when the files are there.
    QDir().mkpath(home() + "uservox/default");
    for (const char* prompt :
         {"get1digit", "get1digitinvalid", "askcheckmailbox", "askcheckpassword", "playdigitsnodigits"})
        writeFile(home() + "uservox/default/" + prompt + ".wav", "RIFF");
    ScriptDocument doc{LineContext(G())};
    doc.InitScript(Catalogue(0));
    insertEveryType(doc);
    ASSERT_EQ(doc.tree().childKeys("ID 1").size(), 24); // 23 types and the root's hang-up
    doc.AnswerSchedule = {{2, "08:00", "18:00"}, {7, "09:00", "12:30"}};
    doc.ScriptNotes = "Every action type";
    write(doc, "everyaction.cfe");
    expectPinned(doc.ScriptPath, "everyaction.cfe");
    expectPinned(SchedulePathFor(doc.ScriptPath), "everyaction.tim");
    expectWrittenBackUnchanged(doc.ScriptPath);
}

TEST_F(ScriptFilePinTest, EverySettingOfEveryTypeKeepsItsPlace) {
    ScriptDocument doc{LineContext(G())};
    doc.InitScript(Catalogue(0));
    insertEveryType(doc);
    for (int i = 1; i <= doc.actionCount(); ++i) {
        ScriptAction& a = doc.action(i);
        for (size_t n = 0; n < a.Settings.size(); ++n)
            a.Settings[n] = QStringLiteral("type %1 setting %2").arg(a.ActionType).arg(n + 1);
    }
    write(doc, "everysetting.cfe");
    expectPinned(doc.ScriptPath, "everysetting.cfe");
    expectWrittenBackUnchanged(doc.ScriptPath);
}
