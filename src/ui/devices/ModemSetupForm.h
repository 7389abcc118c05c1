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
    // `openFaxStrings` opens the fax strings dialog of a device by address index; without it the
    // advanced options stay hidden.
    explicit ModemSetupForm(const Edition& edition, std::function<void(int)> openFaxStrings = {},
                            QWidget* parent = nullptr);

    QLabel* Label1;
    QTreeWidget* ModemList;
    QPushButton* mShowAllDevices;
    QComboBox* DefaultDevice;
    QLabel* LabelAdvanced;
    QPushButton* AdvancedButton;
    QPushButton* Okbutton;
    QPushButton* Command1;

    void ShowAllDevices();

private:
    void accept() override;
    void sortRows();
    void rowClicked();

    std::function<void(int)> m_openFaxStrings;
    bool m_withFax;
};

} // namespace calvora
