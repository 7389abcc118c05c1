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

struct OptionRow {
    int16_t type;
    const char* caption;
    QStringList entries;
    const char* title;
    int setting;
    bool onChangeOnly;
    int emptied;
    bool rebuildAlways;
};

const QList<OptionRow>& optionRows() {
    static const QStringList mailboxTypes = {QStringLiteral("fixed"), QStringLiteral("variable")};
    static const QList<OptionRow> rows = {
        {PlayGreeting,
         "Greeting Type",
         {QStringLiteral("variable"), QStringLiteral("file"), QStringLiteral("mailbox"),
          QStringLiteral("text to speech")},
         "Select the Greeting Type",
         1,
         true,
         2,
         true},
        {PlayGreeting,
         "Variable Type",
         {QStringLiteral("mailbox"), QStringLiteral("normal")},
         "Select the Variable Type",
         3,
         false,
         0,
         true},
        {LeaveMessage, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", 3, true, 4, false},
        {ProcessMailbox, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", 1, true, 2, false},
        {AskCheckPassword, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", 2, true, 3, false},
        {ReceiveFax, "Mailbox Type", mailboxTypes, "Select the Mailbox Type", 1, true, 2, false},
        {TimeStamp,
         "File Type",
         {QStringLiteral("write to log"), QStringLiteral("write to message")},
         "Select where to write the timestamp to ",
         2,
         true,
         0,
         false},
        {RecordGreeting,
         "File Type",
         {QStringLiteral("file"), QStringLiteral("variable")},
         "Select the File Type",
         1,
         true,
         2,
         false},
    };
    return rows;
}

struct YesNoRow {
    int16_t type;
    const char* caption;
    int setting;
};
constexpr YesNoRow kYesNoRows[] = {
    {PlayGreeting, "Terminate on Digit", 4},    {LeaveMessage, "Play Mailbox Greeting", 1},
    {LeaveMessage, "Play Options", 5},          {LeaveMessage, "Concatenate Messages", 7},
    {GetDigits, "Allow Speech Recognition", 3}, {GetDigits, "Allow Digit Key Detection", 4},
};

struct VoiceFileRow {
    int16_t type;
    const char* caption;
    int setting;
    bool rebuildAgain;
};
constexpr VoiceFileRow kVoiceFileRows[] = {
    {PlayGreeting, "File Name", 2, false},
    {PlayGreeting, "Default Greeting", 9, false},
    {Get1Digit, "Greeting Name", 1, false},
    {Get1Digit, "Invalid Greeting Name", 2, false},
    {GetDigits, "Greeting Name", 6, false},
    {AskCheckMailbox, "Greeting Name", 1, false},
    {AskCheckPassword, "Greeting Name", 1, true},
    {RecordGreeting, "Greeting Name", 2, true},
    {PlayDigits, "No Digits Greeting Name", 1, true},
    {ModemTransfer, "Message to Play", 3, false},
    {RecognizeSpeech, "Greeting Name", 2, false},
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

std::optional<QString> PropertyPickers::chooseVariable(const QString& preset) {
    return DisplayUserVariables(m_doc, true, preset);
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
        if (def.type != a.ActionType || shown.caption != QLatin1String(def.caption))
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
                    m_doc.SetVariableUseCount(a.setting(def.emptied), -1);
                a.setting(def.emptied).clear();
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
        if (def.type != a.ActionType || shown.caption != QLatin1String(def.caption))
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
        if (def.type != a.ActionType || caption != QLatin1String(def.caption))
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
    const int setting = SettingOfRow(a.ActionType, shown.caption);
    if (shown.caption != QLatin1String(caption) || setting == 0)
        return false;
    const std::optional<QString> chosen = choose(shown.value);
    if (!chosen)
        return true;
    const QString& name = *chosen;
    if (countsUse) {
        m_doc.SetVariableUseCount(a.setting(setting), -1);
        m_doc.SetVariableUseCount(name, 1);
    }
    a.setting(setting) = name;
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    return true;
}

bool PropertyPickers::days() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    static const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    static const char* const kDigits = "2345671";
    const QString shown = DayListOf(a.setting(1));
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
    a.setting(1) = digits;
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    return true;
}

bool PropertyPickers::label() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    QStringList labels;
    for (int i = 1; i <= m_doc.actionCount(); ++i)
        if (m_doc.action(i).ActionType == Label && !Trim(m_doc.action(i).setting(1)).isEmpty())
            labels << m_doc.action(i).setting(1);
    if (labels.isEmpty()) {
        MsgBox(QStringLiteral("There are no Label Actions in this script"));
        return true;
    }
    NodeOptionForm form;
    form.addOptions(labels);
    form.selectOption(labels.first());
    form.setWindowTitle(QStringLiteral("Select the Label you want to jump to"));
    Prompts().exec(form);
    if (!form.Cancel && form.selectedOption() != a.setting(1)) {
        a.setting(1) = form.selectedOption();
        emit edited();
        m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    }
    return true;
}

bool PropertyPickers::externalCallerId() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    SqlExchange exchange{a.setting(3), a.setting(4), QString(), QString()};
    frmExternalCIDDK280 form(exchange, dataSources(),
                             [this](const QString& preset) { return chooseVariable(preset); });
    form.HelpFile = helpFile;
    form.setMaxWaitTime(a.setting(2));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(2) = form.maxWaitTime();
        a.setting(3) = exchange.connect;
        a.setting(4) = exchange.query;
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
    frmTTS form(m_doc.context().folders, [this] { return chooseVariable(QString()); });
    form.HelpFile = helpFile;
    form.setText(a.setting(5));
    form.setVoiceIndex(ValInt(a.setting(6)));
    form.setRate(ValInt(a.setting(7)));
    // Stays even when the dialog is cancelled: the volume the line speaks with.
    if (a.setting(8).isEmpty())
        a.setting(8) = QStringLiteral("100");
    form.setVolume(ValInt(a.setting(8)));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(5) = form.text();
        a.setting(6) = QString::number(qMax(0, form.voiceIndex()));
        a.setting(7) = QString::number(form.rate());
        a.setting(8) = QString::number(form.volume());
        emit edited();
    }
    return true;
}

bool PropertyPickers::sqlStatement() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    SqlExchange exchange{a.setting(1), a.setting(2), a.setting(3), a.setting(4)};
    SQLForm form(exchange, dataSources(), [this](const QString& preset) { return chooseVariable(preset); });
    Prompts().exec(form);
    if (form.Cancel)
        return true;
    // The result variable is counted like every other variable setting: deleting the action
    // releases it.
    if (exchange.variable != a.setting(4)) {
        m_doc.SetVariableUseCount(a.setting(4), -1);
        m_doc.SetVariableUseCount(exchange.variable, 1);
    }
    a.setting(1) = exchange.connect;
    a.setting(2) = exchange.query;
    a.setting(3) = exchange.field;
    a.setting(4) = exchange.variable;
    emit edited();
    return true;
}

bool PropertyPickers::detectableWords() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    frmDetecteableWords form;
    form.setWordList(a.setting(1));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(1) = form.wordList();
        emit edited();
    }
    return true;
}

} // namespace calvora
