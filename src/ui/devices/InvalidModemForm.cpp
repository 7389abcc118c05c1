#include "ui/devices/InvalidModemForm.h"
#include "base/Prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

InvalidModemForm::InvalidModemForm(const QString& modemName, const QString& driverVersion,
                                   const QString& message, QWidget* parent)
    : QDialog(parent), ModemName(new QLabel(modemName)), DriverVersion(new QLabel(driverVersion)),
      Message(new QPlainTextEdit(message)),
      DontShowAgain(new QCheckBox(QStringLiteral("Do Not Show This Message Next Time"))),
      OkButton(new QPushButton(QStringLiteral("&Ok"))) {
    setWindowTitle(QStringLiteral("Invalid Modem Driver Found"));
    Message->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Invalid Driver Found For :"), ModemName);
    form->addRow(QStringLiteral("Invalid Driver Found Version :"), DriverVersion);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Message);
    layout->addWidget(DontShowAgain);
    layout->addWidget(OkButton, 0, Qt::AlignRight);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool InvalidModemForm::dontShowAgain() const {
    return DontShowAgain->isChecked();
}

void ShowModemDriverNotices(const ProgramFolders& folders, const QList<ModemDriverNotice>& notices) {
    for (const ModemDriverNotice& notice : notices) {
        InvalidModemForm form(notice.modemName, notice.driverVersion, notice.warning);
        Prompts().exec(form);
        if (form.dontShowAgain())
            SkipModemDriverNotice(folders, notice);
    }
}

} // namespace calvora
