#pragma once
#include "base/Edition.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace calvora {

struct PortRecord;

// One row per catalogue device in the device dialogs: key "m" + address index.
void AddDeviceRow(QTreeWidget* list, const PortRecord& port, bool withFax, bool withComment);
// The address index in a row's key.
int RowAddressIndex(const QTreeWidgetItem* row);

// Chooses one of the devices usable for voice or fax. The caller sets SelectedPortIndex, calls
// LoadTapiDevices, shows the dialog modally and reads Cancel and SelectedPortIndex.
class ModemSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit ModemSelectForm(const Edition& edition, QWidget* parent = nullptr);
    void LoadTapiDevices();

    long SelectedPortIndex = 0;
    bool Cancel = true;

private:
    QTreeWidget* m_modemList = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_command1 = nullptr;

    void accept() override;

    bool m_withFax;
};

} // namespace calvora
