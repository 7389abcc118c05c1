#pragma once
// "User Variables": the script's variables with their use counts; the user adds and deletes
// variables and, when the caller forces it, chooses one. The dialog edits its own list only.
#include <QDialog>
#include <optional>

class QListWidget;

namespace calvora {

class ScriptDocument;

class Uservariablesform : public QDialog {
    Q_OBJECT
public:
    explicit Uservariablesform(QWidget* parent = nullptr);

    // OK demands a chosen variable.
    bool ForceSelection = false;
    // False after OK.
    bool Cancel = true;

    void addVariable(const QString& name, int useCount);
    void selectVariable(int row);
    int count() const;
    QString name(int row) const;
    int useCount(int row) const;
    // The chosen variable's name, "" when none is chosen.
    QString selectedName() const;

protected:
    // The window has no close box: it ends only through Ok or Cancel, so a close asked for by the
    // window manager (where it draws a close box all the same, or Alt+F4) is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    void ButtonNewVariable_Click();
    void ButtonDeleteVariable_Click();
    void Okbutton_Click();

    QListWidget* m_variablelist = nullptr;
};

// Shows the variables of the document (the one named `defaultVariable` chosen, else the first),
// as a dialog of `owner` when one is given; unless cancelled, the document's variables become the
// dialog's list (values emptied). Returns the chosen name, "" when none was chosen, nothing when
// cancelled.
std::optional<QString> DisplayUserVariables(ScriptDocument& doc, bool forceSelection,
                                            const QString& defaultVariable, QWidget* owner = nullptr);

} // namespace calvora
