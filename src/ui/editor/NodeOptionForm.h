#pragma once
// The editor's modal option dialog: a single-choice list and a check list at the same place, OK
// and Cancel. `Cancel` is false after OK; Cancel and the close box set it again.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace calvora {

class NodeOptionForm : public QDialog {
    Q_OBJECT
public:
    explicit NodeOptionForm(QWidget* parent = nullptr);

    bool Cancel = true;
    // Shows the check list (true) or the single-choice list (false), hiding the other.
    void useCheckList(bool checkList);
    void addCheckItems(const QStringList& items);
    // The single-choice list: its entries, the preset (the first entry equal to `text`, none when
    // no entry equals it) and the chosen text ("" when nothing is chosen).
    void addOptions(const QStringList& items);
    void selectOption(const QString& text);
    QString selectedOption() const;
    int SelCount() const;
    bool Selected(int i) const;
    void setSelected(int i, bool ticked);

private:
    QListWidget* m_nodeOptions = nullptr;
    QListWidget* m_nodeCheckOptions = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace calvora
