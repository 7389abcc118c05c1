#include "script/ShippedScripts.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "script/ScriptDocument.h"

#include <QDir>

namespace calvora {

namespace {

// Answer, play the greeting of mailbox 100, take a message for it, hang up.
void buildAnsweringMachine(ScriptDocument& doc) {
    doc.InitScript({});
    const int greeting = CreatePlainAction(doc, 1, ActionCode::PlayGreeting);
    doc.action(greeting).Description = QStringLiteral("Greeting of mailbox 100");
    doc.action(greeting).setting(PlayGreetingSetting::GreetingType) = SettingValue::Mailbox;
    doc.action(greeting).setting(PlayGreetingSetting::Greeting) = QStringLiteral("100");
    const int message = CreateBranchingAction(doc, greeting, ActionCode::LeaveMessage);
    doc.action(message).Description = QStringLiteral("Message for mailbox 100");
    // The greeting has just played.
    doc.action(message).setting(LeaveMessageSetting::PlayMailboxGreeting) = SettingValue::No;
    doc.ScriptNotes = QStringLiteral("Answers, plays the greeting of mailbox 100 and records a message into "
                                     "mailbox 100.");
}

// A menu that works on a fresh installation, where mailbox 100 is the only one: key 1 leaves a
// message, key 2 ends the call (its branch holds only the hang-up).
void buildDigitMenu(ScriptDocument& doc) {
    doc.InitScript({});
    QList<bool> keys(13, false);
    keys[0] = keys[1] = true;
    const int menu = MakeGet1Digit(doc, 1, keys);
    ScriptAction& get = doc.action(menu);
    get.Description = QStringLiteral("Press 1 or 2");
    get.setting(Get1DigitSetting::GreetingName) = QStringLiteral("default\\get1digit.wav");
    get.setting(Get1DigitSetting::InvalidGreetingName) = QStringLiteral("default\\get1digitinvalid.wav");
    const QStringList outcomes = doc.tree().childKeys(get.Key);
    const int message = CreateBranchingAction(doc, doc.indexOfKey(outcomes.at(0)), ActionCode::LeaveMessage);
    doc.action(message).Description = QStringLiteral("Message for mailbox 100");
    doc.action(message).setting(LeaveMessageSetting::Mailbox) = QStringLiteral("100");
    doc.ScriptNotes =
        QStringLiteral("A menu: key 1 leaves a message in mailbox 100 after its greeting, key 2 "
                       "ends the call.");
}

void buildFaxReceiver(ScriptDocument& doc) {
    doc.InitScript({});
    const int fax = CreateBranchingAction(doc, 1, ActionCode::ReceiveFax);
    doc.action(fax).Description = QStringLiteral("Fax into mailbox 100");
    doc.ScriptNotes = QStringLiteral("Answers and receives a fax into mailbox 100.");
}

bool writeDocument(ScriptDocument& doc, const QString& path, QString* error) {
    MakeFolders(FolderOfPath(path));
    doc.ScriptPath = path;
    return doc.WriteScriptFiles(error);
}

} // namespace

bool WriteShippedScripts(const QString& dataFolder, QString* error) {
    const QString root = dataFolder.endsWith(u'/') ? dataFolder : dataFolder + u'/';
    const QString samples = root + QStringLiteral("scripts/samples/");
    // The shipped scripts are built as the delivered edition builds them, over the data folder;
    // nothing here checks them against a database.
    ProgramContext program;
    program.edition = Edition::forCode(QStringLiteral("4"));
    program.folders = ProgramFolders(root);
    const LineContext context(program);
    {
        ScriptDocument doc(context);
        buildAnsweringMachine(doc);
        if (!writeDocument(doc, root + QStringLiteral("voicefax.bin"), error) ||
            !writeDocument(doc, samples + QStringLiteral("answermachine.cfe"), error))
            return false;
    }
    ScriptDocument menu(context);
    buildDigitMenu(menu);
    ScriptDocument fax(context);
    buildFaxReceiver(fax);
    return writeDocument(menu, samples + QStringLiteral("digitmenu.cfe"), error) &&
           writeDocument(fax, samples + QStringLiteral("faxreceiver.cfe"), error);
}

} // namespace calvora
