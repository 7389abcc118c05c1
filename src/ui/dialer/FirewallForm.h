#pragma once
// Advice on the firewall for the IP and video phone: where to look for the network connections and
// the help on firewalls. The dialer shows it after a confirmed set-up until the user ticks "Don't
// show this again", which is kept as setting "dontshowfirewall" of section "ipdialer". Return
// closes the advice as Escape does: its two buttons open other windows and take a click or Space.
#include "base/Edition.h"
#include "base/ProgramFolders.h"

#include <QDialog>

class QCheckBox;

namespace calvora {

// The desktop's window of network connections; says so when there is none to open.
void OpenNetworkConnections();

class FirewallForm : public QDialog {
    Q_OBJECT
public:
    FirewallForm(const Edition& edition, const ProgramFolders& folders, QWidget* parent = nullptr);
    // False once the user asked not to see it again.
    static bool wanted();

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCheckBox* m_dontShow = nullptr;
};

} // namespace calvora
