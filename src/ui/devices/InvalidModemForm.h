#pragma once
#include "telephony/ModemDriverList.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace calvora {

// "Invalid Modem Driver Found": tells the user that a modem's driver must be replaced.
class InvalidModemForm : public QDialog {
    Q_OBJECT
public:
    InvalidModemForm(const QString& modemName, const QString& driverVersion, const QString& message,
                     QWidget* parent = nullptr);
    bool dontShowAgain() const;

private:
    QLabel* m_modemName = nullptr;
    QLabel* m_driverVersion = nullptr;
    QPlainTextEdit* m_message = nullptr;
    QCheckBox* m_dontShowAgain = nullptr;
    QPushButton* m_okButton = nullptr;
};

// Shows each rejected driver's warning without waiting for it (the lines start meanwhile); a ticked
// "do not show again" is remembered when the window is closed. The windows go when closed.
QList<InvalidModemForm*> ShowModemDriverNotices(const ProgramFolders& folders,
                                                const QList<ModemDriverNotice>& notices);

} // namespace calvora
