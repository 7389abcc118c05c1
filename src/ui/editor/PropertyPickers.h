#pragma once
// The pickers of the property panel: the ".." button of a picker row opens the list, dialog or
// file chooser that the row's record names, and a confirmed choice is stored in the setting the
// record names (or, for the dialogs, in the action's settings or the script's answer schedule).
#include "platform/db/Odbc.h"

#include <QObject>
#include <functional>
#include <optional>

namespace calvora {

class PropertyPanel;
class ScriptDocument;
struct PropertyField;
struct PropertyRow;

class PropertyPickers : public QObject {
    Q_OBJECT
public:
    PropertyPickers(ScriptDocument& doc, PropertyPanel& panel, QObject* parent = nullptr);

    // Chooses a mailbox with the given one preset in the mailbox list; returns its number, nothing
    // when cancelled.
    std::function<std::optional<QString>(const QString& defaultBox)> selectMailbox;
    // The ODBC data sources the SQL dialogs offer (the driver manager's list).
    std::function<QList<OdbcDataSource>()> dataSources = OdbcDataSources;
    // The program's help, which the dialogs' Help buttons open.
    QString helpFile() const;
    // The ".." button of row `row` of the panel.
    void SelectButton_Click(int row);

signals:
    // A pick stored something.
    void edited();

private:
    // The lists start at the value the row shows.
    void optionList(const PropertyField& field, const QString& shownValue);
    void yesNo(const PropertyField& field, const PropertyRow& shown);
    void voiceFile(const PropertyField& field);
    // The variable and mailbox rows: a name chosen in a dialog (nothing when cancelled); a variable's
    // use moves from the old name to the new one.
    void chosenName(const PropertyField& field, const QString& shownValue,
                    const std::function<std::optional<QString>(const QString&)>& choose, bool countsUse);
    void days(const PropertyField& field);
    void label(const PropertyField& field);
    void externalCallerId();
    void answerTimes();
    void textToSpeech();
    void sqlStatement();
    void detectableWords();
    std::optional<QString> chooseVariable(const QString& preset, QWidget* owner = nullptr);

    ScriptDocument& m_doc;
    PropertyPanel& m_panel;
};

} // namespace calvora
