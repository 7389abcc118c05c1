#pragma once
// The phone book browser and contact picker: the contacts of the current source under letter tabs
// on the last name, with add, edit and delete for the system's own table.
//
// Picking: the caller constructs the window (the "All" list is loaded), may change the Ok button
// (caption, hidden, disabled) or allow several entries to be chosen, shows it modally through the
// prompter, then reads `SelectedItem` ("" for no choice) and the entry with that key, or every
// chosen entry. A window kept for another use shows its tab and list as they were left.
#include "base/Edition.h"
#include "phonebook/PhoneList.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace calvora {

class Database;

class PhonebookForm : public QDialog {
    Q_OBJECT
public:
    PhonebookForm(const Edition& edition, Database& voiceDb, QWidget* parent = nullptr);

    // The key of the entry handed to the caller: "p" + phone_id for the own table, "x" + position
    // for an external row; "" when none.
    QString SelectedItem;

    void setOkCaption(const QString& caption);
    void setOkVisible(bool visible);
    void setOkEnabled(bool enabled);
    void setMultipleSelection(bool multiple);
    // The call-me web link button of the IP phone editions.
    void setUrlVisible(bool visible);

    // The listed entry with this key.
    std::optional<PhoneListEntry> entry(const QString& key) const;
    // Every chosen entry, in list order (several with multiple selection).
    QList<PhoneListEntry> selectedEntries() const;

private:
    void LoadPhoneList(const QString& filter);
    void PhoneTab_Click(int index);
    void PhoneAddButton_Click();
    void PhoneEditButton_Click();
    void PhoneDeleteButton_Click();
    void OkButton_Click();
    void Command1_Click();
    void urlButton_Click();
    void applyColumnWidths();
    void saveColumnWidths();
    QTreeWidgetItem* chosenItem() const;
    QString chosenKey() const;
    QString currentFilter() const;
    void editContact(const QString& phoneId);
    // Makes the entry with the key the chosen one; false when the list does not hold it.
    bool choose(const QString& key);

    const Edition& m_edition;
    Database& m_voiceDb;
    PhoneList m_list;
    QList<PhoneListEntry> m_entries;
    int m_previousTabIndex = 0;
    QTabBar* m_phoneTab = nullptr;
    QTreeWidget* m_phoneList = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_urlButton = nullptr;
    QPushButton* m_phoneAddButton = nullptr;
    QPushButton* m_phoneEditButton = nullptr;
    QPushButton* m_phoneDeleteButton = nullptr;
};

} // namespace calvora
