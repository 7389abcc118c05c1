/*
 * Implements the user-variables dialog and DisplayUserVariables, which fills it from a script
 * document. Each list row holds a name, with its use count in Qt::UserRole. Add checks a new name;
 * Delete removes only rows whose count is zero. OK sets Cancel false and, when ForceSelection is
 * set, first demands a selection. After the modal run DisplayUserVariables copies the rows back
 * into the document and returns the selected name.
 */
#include "ui/editor/UserVariablesForm.h"

#include "ui/common/DialogParts.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "script/ScriptDocument.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

// These window flags give a title bar without a close box.
Uservariablesform::Uservariablesform(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_variablelist(new QListWidget(this)) {
    setObjectName(QStringLiteral("Uservariablesform"));
    setWindowTitle(QStringLiteral("User Variables"));
    m_variablelist->setObjectName(QStringLiteral("variablelist"));
    auto* add = NamedButton("ButtonNewVariable", "&Add", this);
    auto* remove = NamedButton("ButtonDeleteVariable", "&Delete", this);
    auto* ok = NamedButton("OkButton", "&Ok", this);
    auto* cancel = NamedButton("CancelButton", "&Cancel", this);
    // Return in the list takes the chosen variable rather than pressing Add, the first button.
    ok->setDefault(true);
    connect(add, &QPushButton::clicked, this, &Uservariablesform::ButtonNewVariable_Click);
    connect(remove, &QPushButton::clicked, this, &Uservariablesform::ButtonDeleteVariable_Click);
    connect(ok, &QPushButton::clicked, this, &Uservariablesform::Okbutton_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(WithButtonColumn(m_variablelist, {add, remove, ok, cancel}));
    resize(360, 300);
}

void Uservariablesform::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void Uservariablesform::addVariable(const QString& name, int useCount) {
    auto* item = new QListWidgetItem(name, m_variablelist);
    item->setData(Qt::UserRole, useCount);
}

void Uservariablesform::selectVariable(int row) {
    m_variablelist->setCurrentRow(row);
}

int Uservariablesform::count() const {
    return m_variablelist->count();
}

QString Uservariablesform::name(int row) const {
    // row must lie in 0..count()-1, since item() gives null outside it.
    return m_variablelist->item(row)->text();
}

int Uservariablesform::useCount(int row) const {
    return m_variablelist->item(row)->data(Qt::UserRole).toInt();
}

QString Uservariablesform::selectedName() const {
    const QList<QListWidgetItem*> chosen = m_variablelist->selectedItems();
    // When several items are selected, the first one is taken.
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void Uservariablesform::ButtonNewVariable_Click() {
    // A cancelled prompt yields an empty optional, hence an empty name, and nothing is added.
    // Surrounding whitespace is trimmed before the checks.
    const QString name = Trim(Prompts()
                                  .input(QStringLiteral("Enter variable name you want to add"),
                                         QStringLiteral("New Variable"), QString())
                                  .value_or(QString()));
    if (name.isEmpty())
        return;
    // Names are compared exactly, so "Total" and "total" count as different names.
    for (int i = 0; i < count(); ++i) {
        if (this->name(i) == name) {
            MsgBox(QStringLiteral("The variable name must be unique"));
            return;
        }
    }
    // Rejects a name IsNumeric accepts and any name holding a space or a colon.
    if (IsNumeric(name) || name.contains(u' ') || name.contains(u':')) {
        MsgBox(QStringLiteral(
            "variablename must have at least 1 alphanumeric character and must not have spaces"));
        return;
    }
    addVariable(name, 0);
    selectVariable(0);
}

void Uservariablesform::ButtonDeleteVariable_Click() {
    const QList<QListWidgetItem*> chosen = m_variablelist->selectedItems();
    if (chosen.isEmpty())
        return;
    // A use count above zero means the script refers to the variable, so it stays.
    if (chosen.first()->data(Qt::UserRole).toInt() > 0) {
        MsgBox(QStringLiteral("You cannot delete a variable that is in use in the script"));
        return;
    }
    delete chosen.first();
    // Clearing the current item as well leaves nothing chosen, so selectedName returns ""
    // afterwards.
    m_variablelist->clearSelection();
    m_variablelist->setCurrentItem(nullptr);
}

void Uservariablesform::Okbutton_Click() {
    if (ForceSelection && m_variablelist->selectedItems().isEmpty()) {
        MsgBox(QStringLiteral("You need to select a variable"));
        return;
    }
    Cancel = false;
    accept();
}

std::optional<QString> DisplayUserVariables(ScriptDocument& doc, bool forceSelection,
                                            const QString& defaultVariable, QWidget* owner) {
    Uservariablesform form(owner);
    // Variables must hold at least one entry. A first entry with an empty name stands for "no
    // variables", and the list is then left empty.
    if (!doc.Variables.first().Name.isEmpty()) {
        // With no name matching defaultVariable, row 0 is chosen. With duplicate names, the last
        // match wins.
        int preset = 0;
        for (int i = 0; i < doc.Variables.size(); ++i) {
            form.addVariable(doc.Variables.at(i).Name, doc.Variables.at(i).UseCount);
            if (doc.Variables.at(i).Name == defaultVariable)
                preset = i;
        }
        form.selectVariable(preset);
    }
    form.ForceSelection = forceSelection;
    Prompts().exec(form);
    if (form.Cancel)
        return std::nullopt;
    QList<ScriptVariable> variables;
    for (int i = 0; i < form.count(); ++i)
        variables.append({form.name(i), QString(), form.useCount(i)});
    // An emptied list is stored as one unnamed variable, the same marker the loading step above
    // reads as no variables.
    if (variables.isEmpty())
        variables.append(ScriptVariable());
    doc.Variables = variables;
    // Gives "" when nothing is selected, which OK allows only without ForceSelection.
    return form.selectedName();
}

} // namespace calvora
