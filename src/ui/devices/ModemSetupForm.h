#pragma once
#include "base/Edition.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace calvora {

// "Tapi Devices Setup": the supported devices (or all of them, with the reason a device cannot be
// used) and the default device of new scripts.
class ModemSetupForm : public QDialog {
    Q_OBJECT
public:
    // `openFaxStrings` opens the fax strings dialog of a device by address index, as a dialog of
    // the window it is given; without it the advanced options stay hidden.
    using OpenFaxStrings = std::function<void(int addressIndex, QWidget* owner)>;
    explicit ModemSetupForm(const Edition& edition, OpenFaxStrings openFaxStrings = {},
                            QWidget* parent = nullptr);

    void ShowAllDevices();

private:
    QLabel* m_label1 = nullptr;
    QTreeWidget* m_modemList = nullptr;
    QPushButton* m_showAllDevices = nullptr;
    QComboBox* m_defaultDevice = nullptr;
    QLabel* m_labelAdvanced = nullptr;
    QPushButton* m_advancedButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_command1 = nullptr;

    void accept() override;
    void sortRows();
    void rowClicked();

    OpenFaxStrings m_openFaxStrings;
    bool m_withFax;
};

} // namespace calvora
