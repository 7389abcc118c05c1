#pragma once
// Chooses where the phone book browser takes its list from: the system's own table, a mapped table
// of an external ODBC data source (data source or driver and server, user, password, database,
// table, and the columns of first name, last name, company, phone and fax), or the address book.
// Writes the settings section "ODBC" on Ok only.
#include "base/Edition.h"
#include "base/ProgramFolders.h"

#include <QDialog>
#include <QList>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace calvora {

class BookSetupForm : public QDialog {
    Q_OBJECT
public:
    BookSetupForm(const Edition& edition, const ProgramFolders& folders, QWidget* parent = nullptr);

    // Fills the data source and driver lists from the driver manager.
    void GetDSNsAndDrivers();

private:
    void Form_Load();
    QString BuildConnectString() const;
    void ChangeField_Click(int index);
    void OptionChanged();
    void OkButton_Click();
    std::array<QString, 5> mappedColumns() const;

    const Edition& m_edition;
    const ProgramFolders& m_folders;
    QRadioButton* m_useInternal = nullptr;
    QRadioButton* m_useExternal = nullptr;
    QRadioButton* m_useOutLook = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QComboBox* m_dsnList = nullptr;
    QLineEdit* m_uid = nullptr;
    QLineEdit* m_pwd = nullptr;
    QLineEdit* m_database = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_table = nullptr;
    QComboBox* m_drivers = nullptr;
    std::array<QLabel*, 5> m_fieldLabels{};
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_helpButton = nullptr;
};

// Lists the columns of the external table so that one can be chosen for a mapping row.
class PhonebookFieldForm : public QDialog {
    Q_OBJECT
public:
    explicit PhonebookFieldForm(QWidget* parent = nullptr);

    // Fills the list with the columns of `table` behind the connect string; false when the source
    // or the table cannot be opened.
    bool Fill_List(const QString& connectString, const QString& table);
    // The chosen column after Ok.
    QString chosen() const { return m_chosen; }

private:
    void OkButton_Click();

    QListWidget* m_fieldList = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QString m_chosen;
};

} // namespace calvora
