/*
 * Runs the picker behind a property row's ".." button. SelectButton_Click dispatches on the row's
 * field record to one helper per Picker kind. Each helper opens a form with Prompts().exec and,
 * unless it is cancelled, writes the choice into the shown action's settings or the document's
 * answer schedule and emits edited. Each helper finds the action again through the panel's
 * shownIndex. Variable settings keep the document's use counts: the old name is counted down and
 * the new one up. selectMailbox and dataSources are replaceable function members that the mailbox
 * and SQL pickers call.
 */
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

PropertyPickers::PropertyPickers(ScriptDocument& doc, PropertyPanel& panel, QObject* parent)
    : QObject(parent), m_doc(doc), m_panel(panel) {
    // This builds the voice-mail context from the document's line context on each call, so it uses
    // the folders and edition current at the time of the pick.
    selectMailbox = [this](const QString& defaultBox) {
        const LineContext& line = m_doc.context();
        return SelectMailbox(VoiceMailContext{line.voiceDb(), line.folders, line.edition, QtSoundDevices()},
                             defaultBox);
    };
}

std::optional<QString> PropertyPickers::chooseVariable(const QString& preset, QWidget* owner) {
    return DisplayUserVariables(m_doc, true, preset, owner);
}

QString PropertyPickers::helpFile() const {
    // The edition's help file name is resolved in the program folders.
    return m_doc.context().folders.file(m_doc.context().edition.HelpFile);
}

void PropertyPickers::SelectButton_Click(int row) {
    // The same guard as the panel's edit: no shown action or a row out of range does nothing.
    if (m_panel.shownIndex() == 0 || row < 0 || row >= m_panel.rows.size())
        return;
    // A copy: most picks draw the panel again.
    const PropertyRow shown = m_panel.rows.at(row);
    const PropertyField& field = *shown.field;
    // Picker::None does nothing; the window shows the button only on picker rows.
    switch (field.picker) {
    case Picker::None:
        break;
    case Picker::Options:
        optionList(field, shown.value);
        break;
    case Picker::YesNo:
        yesNo(field, shown);
        break;
    case Picker::VoiceFile:
        voiceFile(field);
        break;
    case Picker::Variable:
        chosenName(
            field, shown.value, [this](const QString& preset) { return chooseVariable(preset); }, true);
        break;
    case Picker::Mailbox:
        chosenName(field, shown.value, selectMailbox, false);
        break;
    case Picker::Days:
        days(field);
        break;
    case Picker::Label:
        label(field);
        break;
    case Picker::ExternalCallerId:
        externalCallerId();
        break;
    case Picker::AnswerTimes:
        answerTimes();
        break;
    case Picker::TextToSpeech:
        textToSpeech();
        break;
    case Picker::SqlStatement:
        sqlStatement();
        break;
    case Picker::DetectableWords:
        detectableWords();
        break;
    }
}

void PropertyPickers::optionList(const PropertyField& field, const QString& shownValue) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    const OptionList& list = field.options;
    QString& setting = a.setting(*field.setting);
    NodeOptionForm form;
    form.addOptions(list.entries);
    // The form starts at the shown value, which can be a default while the stored setting is
    // empty.
    form.selectOption(shownValue);
    form.setWindowTitle(list.title);
    Prompts().exec(form);
    if (form.Cancel)
        return;
    const QString chosen = form.selectedOption();
    // This compares with the stored setting, so picking a shown default over an empty setting
    // counts as a change.
    const bool changed = chosen != setting;
    // onChangeOnly lists store only a changed choice; other lists store the pick even when it
    // equals the setting, and emit edited.
    if (!list.onChangeOnly || changed) {
        // Read before the setting is overwritten, since the new choice would hide whether a
        // variable was held.
        const bool heldVariable = setting == SettingValue::Variable;
        setting = chosen;
        // The emptied setting is cleared on every stored change. Its variable is counted down only
        // when the old value was "variable".
        if (list.onChangeOnly && list.emptied) {
            // A type that leaves "variable" ends the use of the variable it named.
            if (heldVariable)
                m_doc.SetVariableUseCount(a.setting(*list.emptied), -1);
            a.setting(*list.emptied).clear();
        }
        emit edited();
    }
    // The panel is redrawn after any change, or after every confirmed pick for lists marked
    // redrawAlways.
    if (list.redrawAlways || changed)
        m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
}

void PropertyPickers::yesNo(const PropertyField& field, const PropertyRow& shown) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    NodeOptionForm form;
    form.addOptions({QString(SettingValue::Yes), QString(SettingValue::No)});
    // Anything but No starts at Yes, so an empty setting opens with Yes selected.
    form.selectOption(shown.value == SettingValue::No ? QString(SettingValue::No)
                                                      : QString(SettingValue::Yes));
    form.setWindowTitle(shown.caption);
    Prompts().exec(form);
    if (form.Cancel)
        return;
    // The choice is stored and the panel redrawn even when it is unchanged.
    a.setting(*field.setting) = form.selectedOption();
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
}

void PropertyPickers::voiceFile(const PropertyField& field) {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    QString& setting = a.setting(*field.setting);
    const ProgramFolders& folders = m_doc.context().folders;
    // The h323.tsp service provider offers avi files; every other provider offers wav.
    const QString extension = m_doc.LineDevice.ServiceProvider == QLatin1String("h323.tsp")
                                  ? QStringLiteral("avi")
                                  : QStringLiteral("wav");
    VoiceFileForm form(folders);
    // The setting holds the path below the user prompts folder.
    form.VoiceFile = setting.isEmpty() ? QString() : folders.uservox(setting);
    form.DisplayOptions(QStringLiteral("select"), extension, QString(folders.uservox()).chopped(1));
    Prompts().exec(form);
    if (!form.Cancel) {
        // The uservox folder's length is cut from the chosen path, so a file one folder below it
        // is stored as "sub/file.wav" before ToStoredPath.
        setting = ToStoredPath(form.VoiceFile.mid(folders.uservox().size()));
        emit edited();
        m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    }
    // redrawAfterClose redraws even after a cancel; after a confirmed pick the panel is drawn
    // twice.
    if (field.redrawAfterClose)
        m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
}

void PropertyPickers::chosenName(const PropertyField& field, const QString& shownValue,
                                 const std::function<std::optional<QString>(const QString&)>& choose,
                                 bool countsUse) {
    // The dialog is preset with the shown value; a cancel returns nothing and stores nothing.
    const std::optional<QString> chosen = choose(shownValue);
    if (!chosen)
        return;
    QString& setting = m_doc.action(m_panel.shownIndex()).setting(*field.setting);
    // Only variables count uses. Choosing the same name counts it down and then up, leaving the
    // count as it was.
    if (countsUse) {
        m_doc.SetVariableUseCount(setting, -1);
        m_doc.SetVariableUseCount(*chosen, 1);
    }
    setting = *chosen;
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
}

void PropertyPickers::days(const PropertyField& field) {
    QString& setting = m_doc.action(m_panel.shownIndex()).setting(*field.setting);
    // The day at each position is stored as the digit at the same position in kDigits: Monday is 2
    // and Sunday is 1.
    static const char* const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    static const char* const kDigits = "2345671";
    // A day starts checked when its three-letter abbreviation appears in the shown day list.
    const QString shown = DayListOf(setting);
    NodeOptionForm form;
    form.useCheckList(true);
    form.setWindowTitle(QStringLiteral("Select the days"));
    for (int i = 0; i < 7; ++i) {
        form.addCheckItems({QString::fromLatin1(kDays[i])});
        form.setSelected(i, shown.contains(QString::fromLatin1(kDays[i]).left(3)));
    }
    // The form is shown again, keeping its checks, until at least one day is checked or the user
    // cancels; a refused Retry also ends the pick without storing.
    for (;;) {
        Prompts().exec(form);
        if (form.Cancel)
            return;
        if (form.SelCount() > 0)
            break;
        if (MsgBox(QStringLiteral("You need to select at least 1 day"), Buttons::RetryCancel) !=
            Answer::Retry)
            return;
    }
    QString digits;
    // Digits follow the list order, so Monday and Sunday checked store "21".
    for (int i = 0; i < 7; ++i)
        if (form.Selected(i))
            digits += QLatin1Char(kDigits[i]);
    setting = digits;
    emit edited();
    m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
}

void PropertyPickers::label(const PropertyField& field) {
    QStringList labels;
    // Only Label actions with a non-blank name are offered, listed under their names as stored.
    for (int i = 1; i <= m_doc.actionCount(); ++i)
        if (const ScriptAction& other = m_doc.action(i);
            other.ActionType == ActionCode::Label && !Trim(other.setting(LabelSetting::LabelName)).isEmpty())
            labels << other.setting(LabelSetting::LabelName);
    if (labels.isEmpty()) {
        MsgBox(QStringLiteral("There are no Label Actions in this script"));
        return;
    }
    NodeOptionForm form;
    form.addOptions(labels);
    // The list starts at the first label, not at the current target.
    form.selectOption(labels.first());
    form.setWindowTitle(QStringLiteral("Select the Label you want to jump to"));
    Prompts().exec(form);
    // The target is looked up after the form closes; picking the current target stores nothing and
    // emits nothing.
    QString& target = m_doc.action(m_panel.shownIndex()).setting(*field.setting);
    if (!form.Cancel && form.selectedOption() != target) {
        target = form.selectedOption();
        emit edited();
        m_panel.RedrawNodeInfo(m_panel.ShownActionKey);
    }
}

void PropertyPickers::externalCallerId() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    using A = AnswerPhoneSetting;
    // The connect and query strings travel through the exchange and are read back from it after
    // the form. Field and variable are empty here.
    SqlExchange exchange{a.setting(A::ExternalCallerIdConnect), a.setting(A::ExternalCallerIdQuery),
                         QString(), QString()};
    frmExternalCIDDK280 form(
        exchange, dataSources(),
        [this](const QString& preset, QWidget* owner) { return chooseVariable(preset, owner); }, helpFile());
    // The wait time goes to the form on its own and is stored only on OK.
    form.setMaxWaitTime(a.setting(A::ExternalCallerIdWait));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(A::ExternalCallerIdWait) = form.maxWaitTime();
        a.setting(A::ExternalCallerIdConnect) = exchange.connect;
        a.setting(A::ExternalCallerIdQuery) = exchange.query;
        emit edited();
    }
}

void PropertyPickers::answerTimes() {
    // The schedule belongs to the document, not to an action, so the shown action plays no part
    // here.
    frmPickupSchedule form(m_doc.AnswerSchedule);
    Prompts().exec(form);
    if (!form.Cancel) {
        m_doc.AnswerSchedule = form.schedule();
        emit edited();
    }
}

void PropertyPickers::textToSpeech() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    frmTTS form(
        m_doc.context().folders, [this](QWidget* owner) { return chooseVariable(QString(), owner); },
        helpFile());
    using G = PlayGreetingSetting;
    form.setText(a.setting(G::TextToSpeak));
    // Voice and rate come from the settings as integers. As with the other dialogs below, no panel
    // redraw follows.
    form.setVoiceIndex(ValInt(a.setting(G::Voice)));
    form.setRate(ValInt(a.setting(G::Rate)));
    // Stays even when the dialog is cancelled: the volume the line speaks with.
    if (a.setting(G::Volume).isEmpty())
        a.setting(G::Volume) = QStringLiteral("100");
    form.setVolume(ValInt(a.setting(G::Volume)));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(G::TextToSpeak) = form.text();
        // A negative voice index is stored as "0".
        a.setting(G::Voice) = QString::number(qMax(0, form.voiceIndex()));
        a.setting(G::Rate) = QString::number(form.rate());
        a.setting(G::Volume) = QString::number(form.volume());
        emit edited();
    }
}

void PropertyPickers::sqlStatement() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    using Q = SqlQuerySetting;
    SqlExchange exchange{a.setting(Q::Connect), a.setting(Q::Query), a.setting(Q::Field),
                         a.setting(Q::VariableName)};
    SQLForm form(
        exchange, dataSources(),
        [this](const QString& preset, QWidget* owner) { return chooseVariable(preset, owner); }, helpFile());
    Prompts().exec(form);
    if (form.Cancel)
        return;
    // The result variable is counted like every other variable setting: deleting the action
    // releases it.
    if (exchange.variable != a.setting(Q::VariableName)) {
        m_doc.SetVariableUseCount(a.setting(Q::VariableName), -1);
        m_doc.SetVariableUseCount(exchange.variable, 1);
    }
    // All four settings are stored on OK, changed or not.
    a.setting(Q::Connect) = exchange.connect;
    a.setting(Q::Query) = exchange.query;
    a.setting(Q::Field) = exchange.field;
    a.setting(Q::VariableName) = exchange.variable;
    emit edited();
}

void PropertyPickers::detectableWords() {
    ScriptAction& a = m_doc.action(m_panel.shownIndex());
    frmDetecteableWords form;
    // The word list travels to and from the form as the one setting string.
    form.setWordList(a.setting(RecognizeSpeechSetting::DetectableWords));
    Prompts().exec(form);
    if (!form.Cancel) {
        a.setting(RecognizeSpeechSetting::DetectableWords) = form.wordList();
        emit edited();
    }
}

} // namespace calvora
