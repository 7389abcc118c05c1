#include "ui/editor/PropertyPickers.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "script/ActionCodes.h"
#include "script/ScriptDocument.h"
#include "ui/common/VoiceFileForm.h"
#include "ui/editor/ActionDialogs.h"
#include "ui/editor/ExternalCidForm.h"
#include "ui/editor/NodeOptionForm.h"
#include "ui/editor/PropertyPanel.h"
#include "ui/editor/SqlForm.h"
#include "ui/editor/TtsForm.h"
#include "ui/editor/UserVariablesForm.h"
#include "ui/voicemail/VoiceMailCommands.h"

namespace calvora {

namespace {

using namespace ActionCode;

// Each row's setting also names the action type whose row it is.
struct OptionRow {
    ActionSetting setting;
    const char* caption;
    QStringList entries;
    const char* title;
    bool onChangeOnly;
    std::optional<ActionSetting> emptied;
    bool rebuildAlways;
};

const QList<OptionRow>& optionRows() {
    static const QStringList mailboxTypes = {QStringLiteral("fixed"), QStringLiteral("variable")};
    static const QList<OptionRow> rows = {
        {PlayGreetingSetting::GreetingType,
         "Greeting Type",
         {QStringLiteral("variable"), QStringLiteral("file"), QStringLiteral("mailbox"),
          QStringLiteral("text to speech")},
         "Select the Greeting Type",
         true,
         PlayGreetingSetting::Greeting,
         true},
        {PlayGreetingSetting::VariableType,
         "Variable Type",
         {QStringLiteral("mailbox"), QStringLiteral("normal")},
         "Select the Variable Type",
         false,
         std::nullopt,
         true},
        {LeaveMessageSetting::MailboxType, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", true,
         LeaveMessageSetting::Mailbox, false},
        {ProcessMailboxSetting::MailboxType, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", true,
         ProcessMailboxSetting::Mailbox, false},
        {AskCheckPasswordSetting::MailboxType, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", true,
         AskCheckPasswordSetting::Mailbox, false},
        {ReceiveFaxSetting::MailboxType, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", true,
         ReceiveFaxSetting::Mailbox, false},
        {TimeStampSetting::FileType,
         "File Type",
         {QStringLiteral("write to log"), QStringLiteral("write to message")},
         "Select where to write the timestamp to ",
         true,
         std::nullopt,
         false},
        {RecordGreetingSetting::FileType,
         "File Type",
         {QStringLiteral("file"), QStringLiteral("variable")},
         "Select the File Type",
         true,
         RecordGreetingSetting::Greeting,
         false},
    };
    return rows;
}

struct YesNoRow {
    ActionSetting setting;
    const char* caption;
};
constexpr YesNoRow kYesNoRows[] = {
    {PlayGreetingSetting::TerminateOnDigit, "Terminate on Digit"},
    {LeaveMessageSetting::PlayMailboxGreeting, "Play Mailbox Greeting"},
    {LeaveMessageSetting::PlayOptions, "Play Options"},
    {LeaveMessageSetting::ConcatenateMessages, "Concatenate Messages"},
    {GetDigitsSetting::AllowSpeechRecognition, "Allow Speech Recognition"},
    {GetDigitsSetting::AllowDigitKeyDetection, "Allow Digit Key Detection"},
};

struct VoiceFileRow {
    ActionSetting setting;
    const char* caption;
    bool rebuildAgain;
};
constexpr VoiceFileRow kVoiceFileRows[] = {
    {PlayGreetingSetting::Greeting, "File Name", false},
    {PlayGreetingSetting::DefaultGreeting, "Default Greeting", false},
    {Get1DigitSetting::GreetingName, "Greeting Name", false},
    {Get1DigitSetting::InvalidGreetingName, "Invalid Greeting Name", false},
    {GetDigitsSetting::GreetingName, "Greeting Name", false},
    {AskCheckMailboxSetting::GreetingName, "Greeting Name", false},
    {AskCheckPasswordSetting::GreetingName, "Greeting Name", true},
    {RecordGreetingSetting::Greeting, "Greeting Name", true},
    {PlayDigitsSetting::NoDigitsGreetingName, "No Digits Greeting Name", true},
    {ModemTransferSetting::MessageToPlay, "Message to Play", false},
    {RecognizeSpeechSetting::GreetingName, "Greeting Name", false},
};

} // namespace

PropertyPickers::PropertyPickers(ScriptDocument& doc, PropertyPanel& panel, QObject* parent)
    : QObject(parent), m_doc(doc), m_panel(panel) {
    selectMailbox = [this](const QString& defaultBox) {
        const LineContext& line = m_doc.context();
        return SelectMailbox(VoiceMailContext{line.voiceDb(), line.folders, line.edition, QtSoundDevices()},
                             defaultBox);
    };
}

std::optional<QString> PropertyPickers::chooseVariable(const QString& preset, QWidget* owner) {
    return DisplayUserVariables(m_doc, true, preset, owner);
}

void PropertyPickers::SelectButton_Click(int row) {
    const int index = m_panel.shownIndex();
    if (index == 0 || row < 0 || row >= m_panel.rows.size())
        return;
    const int16_t type = m_doc.action(index).ActionType;
    const QString& caption = m_panel.rows.at(row).caption;
    const auto is = [&](int16_t t, const char* c) { return type == t && caption == QLatin1String(c); };
    // One click runs at most one picker.
    const auto variable = [this](const QString& preset) { return chooseVariable(preset); };
    if (optionList(row) || yesNo(row) || voiceFile(row) || chosenName(row, "Variable Name", variable, true) ||
        chosenName(row, "Mailbox Number", selectMailbox, false))
        return;
    if (is(DateTimeSelect, "On Days"))
        days();
    else if (is(GoToLabel, "Label Name"))
        label();
    else if (is(AnswerPhone, "External Caller ID"))
        externalCallerId();
    else if (is(AnswerPhone, "Only Answer On"))
        answerTimes();
    else if (is(PlayGreeting, "Settings"))
        textToSpeech();
    else if (is(SqlQuery, "Settings"))
        sqlStatement();
    else if (is(RecognizeSpeech, "Detecteable Words"))
        detectableWords();
}

bool PropertyPickers::optionList(int row) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    const PropertyRow shown = m_panel.rows.at(row);
    for (const OptionRow& def : optionRows()) {
        if (def.setting.type != a.ActionType || shown.caption != QLatin1String(def.caption))
            continue;
        NodeOptionForm form;
        form.addOptions(def.entries);
        form.selectOption(shown.value);
        form.setWindowTitle(QString::fromLatin1(def.title));
        Prompts().exec(form);
        if (form.Cancel)
            return true;
        const QString chosen = form.selectedOption();
        const bool changed = chosen != a.setting(def.setting);
        if (!def.onChangeOnly || changed) {
            const bool heldVariable = a.setting(def.setting) == QLatin1String("variable");
            a.setting(def.setting) = chosen;
            if (def.onChangeOnly && def.emptied) {
                // A type that leaves "variable" ends the use of the variable it named.
                if (heldVariable)
                    m_doc.SetVariableUseCount(a.setting(*def.emptied), -1);
                a.setting(*def.emptied).clear();
            }
            emit edited();
        }
        if (def.rebuildAlways || changed)
            m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
        return true;
    }
    return false;
}

bool PropertyPickers::yesNo(int row) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    const PropertyRow shown = m_panel.rows.at(row);
    for (const YesNoRow& def : kYesNoRows) {
        if (def.setting.type != a.ActionType || shown.caption != QLatin1String(def.caption))
            continue;
        NodeOptionForm form;
        form.addOptions({QStringLiteral("yes"), QStringLiteral("no")});
        form.selectOption(shown.value == QLatin1String("no") ? QStringLiteral("no") : QStringLiteral("yes"));
        form.setWindowTitle(shown.caption);
        Prompts().exec(form);
        if (!form.Cancel) {
            a.setting(def.setting) = form.selectedOption();
            emit edited();
            m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
        }
        return true;
    }
    return false;
}

bool PropertyPickers::voiceFile(int row) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    const QString caption = m_panel.rows.at(row).caption;
    for (const VoiceFileRow& def : kVoiceFileRows) {
        if (def.setting.type != a.ActionType || caption != QLatin1String(def.caption))
            continue;
        const ProgramFolders& folders = m_doc.context().folders;
        const QString extension = m_doc.LineDevice.ServiceProvider == QLatin1String("h323.tsp")
                                      ? QStringLiteral("avi")
                                      : QStringLiteral("wav");
        VoiceFileForm form(folders);
        // The setting holds the path below the user prompts folder.
        form.VoiceFile =
            a.setting(def.setting).isEmpty() ? QString() : folders.uservox(a.setting(def.setting));
        form.DisplayOptions(QStringLiteral("select"), extension, QString(folders.uservox()).chopped(1));
        Prompts().exec(form);
        if (!form.Cancel) {
            a.setting(def.setting) = ToStoredPath(form.VoiceFile.mid(folders.uservox().size()));
            emit edited();
            m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
        }
        if (def.rebuildAgain)
            m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
        return true;
    }
    return false;
}

bool PropertyPickers::chosenName(int row, const char* caption,
                                 const std::function<std::optional<QString>(const QString&)>& choose,
                                 bool countsUse) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    const PropertyRow shown = m_panel.rows.at(row);
    const std::optional<ActionSetting> setting = SettingOfRow(a.ActionType, shown.caption);
    if (shown.caption != QLatin1String(caption) || !setting)
        return false;
    const std::optional<QString> chosen = choose(shown.value);
    if (!chosen)
        return true;
    const QString& name = *chosen;
    if (countsUse) {
        m_doc.SetVariableUseCount(a.setting(*setting), -1);
        m_doc.SetVariableUseCount(name, 1);
    }
    a.setting(*setting) = name;
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    return true;
}

bool PropertyPickers::days() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    static const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    static const char* const kDigits = "2345671";
    const QString shown = DayListOf(a.setting(DateTimeSelectSetting::OnDays));
    NodeOptionForm form;
    form.useCheckList(true);
    form.setWindowTitle(QStringLiteral("Select the days"));
    for (int i = 0; i < 7; ++i) {
        form.addCheckItems({QString::fromLatin1(kDays[i])});
        form.setSelected(i, shown.contains(QString::fromLatin1(kDays[i]).left(3)));
    }
    for (;;) {
        Prompts().exec(form);
        if (form.Cancel)
            return true;
        if (form.SelCount() > 0)
            break;
        if (MsgBox(QStringLiteral("You need to select at least 1 day"), Buttons::RetryCancel) !=
            Answer::Retry)
            return true;
    }
    QString digits;
    for (int i = 0; i < 7; ++i)
        if (form.Selected(i))
            digits += QLatin1Char(kDigits[i]);
    a.setting(DateTimeSelectSetting::OnDays) = digits;
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    return true;
}

bool PropertyPickers::label() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    QStringList labels;
    for (int i = 1; i <= m_doc.actionCount(); ++i)
        if (const ScriptAction& other = m_doc.action(i);
            other.ActionType == Label && !Trim(other.setting(LabelSetting::LabelName)).isEmpty())
            labels << other.setting(LabelSetting::LabelName);
    if (labels.isEmpty()) {
        MsgBox(QStringLiteral("There are no Label Actions in this script"));
        return true;
    }
    NodeOptionForm form;
    form.addOptions(labels);
    form.selectOption(labels.first());
    form.setWindowTitle(QStringLiteral("Select the Label you want to jump to"));
    Prompts().exec(form);
    QString& target = a.setting(GoToLabelSetting::LabelName);
    if (!form.Cancel && form.selectedOption() != target) {
        target = form.selectedOption();
        emit edited();
        m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    }
    return true;
}

bool PropertyPickers::externalCallerId() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    using A = AnswerPhoneSetting;
    SqlExchange exchange{a.setting(A::ExternalCallerIdConnect), a.setting(A::ExternalCallerIdQuery),
                         QString(), QString()};
    frmExternalCIDDK280 form(exchange, dataSources(), [this](const QString& preset, QWidget* owner) {
        return chooseVariable(preset, owner);
    });
    form.HelpFile = helpFile;
    form.setMaxWaitTime(a.setting(A::ExternalCallerIdWait));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(A::ExternalCallerIdWait) = form.maxWaitTime();
        a.setting(A::ExternalCallerIdConnect) = exchange.connect;
        a.setting(A::ExternalCallerIdQuery) = exchange.query;
        emit edited();
    }
    return true;
}

bool PropertyPickers::answerTimes() {
    frmPickupSchedule form(m_doc.AnswerSchedule);
    Prompts().exec(form);
    if (!form.Cancel) {
        m_doc.AnswerSchedule = form.schedule();
        emit edited();
    }
    return true;
}

bool PropertyPickers::textToSpeech() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    frmTTS form(m_doc.context().folders, [this](QWidget* owner) { return chooseVariable(QString(), owner); });
    form.HelpFile = helpFile;
    using G = PlayGreetingSetting;
    form.setText(a.setting(G::TextToSpeak));
    form.setVoiceIndex(ValInt(a.setting(G::Voice)));
    form.setRate(ValInt(a.setting(G::Rate)));
    // Stays even when the dialog is cancelled: the volume the line speaks with.
    if (a.setting(G::Volume).isEmpty())
        a.setting(G::Volume) = QStringLiteral("100");
    form.setVolume(ValInt(a.setting(G::Volume)));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(G::TextToSpeak) = form.text();
        a.setting(G::Voice) = QString::number(qMax(0, form.voiceIndex()));
        a.setting(G::Rate) = QString::number(form.rate());
        a.setting(G::Volume) = QString::number(form.volume());
        emit edited();
    }
    return true;
}

bool PropertyPickers::sqlStatement() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    using Q = SqlQuerySetting;
    SqlExchange exchange{a.setting(Q::Connect), a.setting(Q::Query), a.setting(Q::Field),
                         a.setting(Q::VariableName)};
    SQLForm form(exchange, dataSources(),
                 [this](const QString& preset, QWidget* owner) { return chooseVariable(preset, owner); });
    Prompts().exec(form);
    if (form.Cancel)
        return true;
    // The result variable is counted like every other variable setting: deleting the action
    // releases it.
    if (exchange.variable != a.setting(Q::VariableName)) {
        m_doc.SetVariableUseCount(a.setting(Q::VariableName), -1);
        m_doc.SetVariableUseCount(exchange.variable, 1);
    }
    a.setting(Q::Connect) = exchange.connect;
    a.setting(Q::Query) = exchange.query;
    a.setting(Q::Field) = exchange.field;
    a.setting(Q::VariableName) = exchange.variable;
    emit edited();
    return true;
}

bool PropertyPickers::detectableWords() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    frmDetecteableWords form;
    form.setWordList(a.setting(RecognizeSpeechSetting::DetectableWords));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(RecognizeSpeechSetting::DetectableWords) = form.wordList();
        emit edited();
    }
    return true;
}

} // namespace calvora
