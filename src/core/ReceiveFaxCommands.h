#pragma once
#include <QObject>

namespace calvora {

// The receive-a-fax commands of the main window and the dialer (menu item, toolbar buttons and the
// dialer's button) are always switched together; the windows show this one state.
class ReceiveFaxCommands : public QObject {
    Q_OBJECT
public:
    static ReceiveFaxCommands& instance();
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void enabledChanged(bool enabled);

private:
    bool m_enabled = false;
};

} // namespace calvora
