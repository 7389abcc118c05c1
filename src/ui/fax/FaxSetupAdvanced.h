#pragma once
// "Advanced Settings": the fax init and reset strings of one device of the catalogue, saved per
// device name and handed to the fax engine for every transmission and reception.
#include <QDialog>

class QLineEdit;

namespace calvora {

class FaxSetupAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit FaxSetupAdvanced(QWidget* parent = nullptr);

    // Shows the strings of the catalogue's device with this address index.
    void ShowStrings(int addressIndex);

private:
    void Okbutton_Click();

    QLineEdit* m_resetString;
    QLineEdit* m_initString;
    int m_entry = 0;
};

} // namespace calvora
