#pragma once
// "Busy or Hangup?": after how many seconds a modem's busy signal counts as the other party
// hanging up. `Cancel` is true until Ok accepts a number from 5 to 60.
#include <QDialog>

class QLineEdit;

namespace calvora {

class BusyTimeOut : public QDialog {
    Q_OBJECT
public:
    explicit BusyTimeOut(QWidget* parent = nullptr);
    bool Cancel = true;
    QLineEdit* TreatAsHangup() const { return m_treatAsHangup; }
    // The main window's dialer set-up command: shows the dialog filled from setting "busy" and saves
    // the accepted number.
    static void Edit(QWidget* parent);

private:
    void Okbutton_Click();
    QLineEdit* m_treatAsHangup;
};

} // namespace calvora
