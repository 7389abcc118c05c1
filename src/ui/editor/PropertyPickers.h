#pragma once
// The pickers of the property panel: the ".." button of a picker row opens the list, dialog or
// file chooser that the row's caption calls for in the shown action's type, and a confirmed
// choice is stored in the action's settings (or the script's answer schedule).
#include "platform/db/Odbc.h"

#include <QObject>
#include <functional>
#include <optional>

namespace calvora {

class PropertyPanel;
class ScriptDocument;

class PropertyPickers : public QObject {
    Q_OBJECT
public:
    PropertyPickers(ScriptDocument& doc, PropertyPanel& panel, QObject* parent = nullptr);

    // Chooses a mailbox with the given one preset in the mailbox list; returns its number, nothing
    // when cancelled.
    std::function<std::optional<QString>(const QString& defaultBox)> selectMailbox;
    // The ODBC data sources the SQL dialogs offer (the driver manager's list).
    std::function<QList<OdbcDataSource>()> dataSources = OdbcDataSources;
    // The help file the dialogs' Help buttons open.
    QString helpFile;

    // The ".." button of row `row` of the panel.
    void SelectButton_Click(int row);

signals:
    // A pick stored something.
    void edited();

private:
    bool optionList(int row);
    bool yesNo(int row);
    bool voiceFile(int row);
    // The variable and mailbox rows: a name chosen in a dialog (nothing when cancelled); a variable's
    // use moves from the old name to the new one.
    bool chosenName(int row, const char* caption,
                    const std::function<std::optional<QString>(const QString&)>& choose, bool countsUse);
    bool days();
    bool label();
    bool externalCallerId();
    bool answerTimes();
    bool textToSpeech();
    bool sqlStatement();
    bool detectableWords();
    std::optional<QString> chooseVariable(const QString& preset, QWidget* owner = nullptr);

    ScriptDocument& m_doc;
    PropertyPanel& m_panel;
};

} // namespace calvora
