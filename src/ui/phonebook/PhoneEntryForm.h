#pragma once
// One contact of the phone book for editing, or an empty form for a new one. The caller names the
// contact (`SelectedPhoneId`, "" for a new one), may prefill boxes after construction, shows the
// window modally and reloads what it shows afterwards. Ok stores the contact with one insert or
// update and closes; Cancel stores nothing.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace calvora {

class Database;
class LimitedTextBox;
struct PhoneBookRecord;

class PhoneEntryForm : public QDialog {
    Q_OBJECT
public:
    PhoneEntryForm(Database& voiceDb, const QString& SelectedPhoneId, QWidget* parent = nullptr);

    // Boxes a caller may fill before the show (the dialer's add-to-phone-book command).
    void prefill(const QString& phone, const QString& ipAddress, const QString& salutation,
                 const QString& firstName, const QString& lastName, const QString& email);
    // The phone_id of the contact once Ok stored it ("" before), so the caller can show it.
    const QString& storedPhoneId() const { return m_storedPhoneId; }

private:
    void load();
    void OkButton_Click();
    void MailButton_Click();
    void RunInterNetButton_Click();
    PhoneBookRecord record() const;

    Database& m_voiceDb;
    const QString m_selectedPhoneId;
    QString m_storedPhoneId;
    QComboBox* m_salutation = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_companyname = nullptr;
    QLineEdit* m_jobTitle = nullptr;
    QLineEdit* m_phoneNumber = nullptr;
    QLineEdit* m_directPhone = nullptr;
    QLineEdit* m_faxNumber = nullptr;
    QLineEdit* m_homephone = nullptr;
    QLineEdit* m_mobilePhone = nullptr;
    QLineEdit* m_pager = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_ipAddress = nullptr;
    QLineEdit* m_address1 = nullptr;
    QLineEdit* m_address2 = nullptr;
    QLineEdit* m_town = nullptr;
    QLineEdit* m_county = nullptr;
    QLineEdit* m_postcode = nullptr;
    QLineEdit* m_country = nullptr;
    QLineEdit* m_website = nullptr;
    LimitedTextBox* m_comment = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_mailButton = nullptr;
    QPushButton* m_runInterNetButton = nullptr;
};

} // namespace calvora
