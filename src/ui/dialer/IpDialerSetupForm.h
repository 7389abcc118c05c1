#pragma once
// The IP phone set-up window: own directory identity, how this computer's address is found, the
// video options (edition 6), call screening, the ring sound and help on the firewall. Opening it
// finds this computer's address unless it is fixed. OK checks, registers and saves through
// IpPhoneSetup; `Cancel` is true until OK succeeds.
#include "base/Edition.h"
#include "base/ProgramFolders.h"

#include <QDialog>
#include <QList>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;

namespace calvora {

class DirectoryService;

class IpDialerSetupForm : public QDialog {
    Q_OBJECT
public:
    IpDialerSetupForm(const Edition& edition, const ProgramFolders& folders, DirectoryService& directory,
                      QWidget* parent = nullptr);
    bool Cancel = true;
    // Its help opens beside it once it shows, as its Help button opens it.
    void showHelpAsItOpens() { m_helpAsItOpens = true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildVideo(QBoxLayout* layout);
    QGroupBox* buildDirectory();
    QGroupBox* buildConnection();
    QGroupBox* buildScreening();
    QGroupBox* buildRing();
    QGroupBox* buildFirewall();
    QLayout* buildButtons();
    void loadSettings();
    // The IP phone has no video: the window closes up where the video frames were.
    void layOutWithoutVideo(QBoxLayout* layout);
    void ButtonOk_Click();
    void ConnectionType_Click();
    void urlButton_Click();
    void RingButton_Click();
    void Helpbutton_Click();
    void FirewallSetupButton_Click();

    const Edition& m_edition;
    const ProgramFolders& m_folders;
    DirectoryService& m_directory;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_salutation = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_ipBox = nullptr;
    QLabel* m_ipLabel = nullptr;
    QCheckBox* m_hasFixed = nullptr;
    QComboBox* m_connectionType = nullptr;
    QLabel* m_ringLabel = nullptr;
    QList<QGroupBox*> m_videoFrames;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_helpAsItOpens = false;
};

} // namespace calvora
