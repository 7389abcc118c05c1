#pragma once
// The caller-ID set-up of the Setup menu: "Caller ID Setup" chooses between the modem's caller ID
// and the switchboard's serial call records; "External Source: Toshiba DK280" sets the serial port
// and each line's switchboard extension. Both write the settings the next start reads.
#include "line/PortRecord.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace calvora {

class frmSetupCallerID : public QDialog {
    Q_OBJECT
public:
    // `ports` is the device catalogue (its first entry the pseudo device); `helpFile` the help's path.
    frmSetupCallerID(PortList ports, QString helpFile, QWidget* parent = nullptr);

private:
    void sourceChosen();
    void ButtonSetup_Click();
    void CmdOk_Click();

    PortList m_ports;
    QString m_helpFile;
    QRadioButton* m_fromLine;
    QRadioButton* m_external;
    QGroupBox* m_sourceFrame;
    QComboBox* m_sourceList;
    QPushButton* m_setup;
};

class frmSetupCallerIDDK280 : public QDialog {
    Q_OBJECT
public:
    frmSetupCallerIDDK280(const PortList& ports, QString helpFile, QWidget* parent = nullptr);

private:
    void PhoneEditButton_Click();
    void CmdOk_Click();

    QString m_helpFile;
    QComboBox* m_commPort;
    QTreeWidget* m_lines;
};

} // namespace calvora
