/*
 * Shows a notice window for a modem driver that must be replaced, and opens one such window per
 * notice at staggered places without waiting. Each window keeps its own tick: when the window
 * finishes with the box ticked, SkipModemDriverNotice records that notice under the program
 * folders. The windows delete themselves on close, so the returned pointers are valid only until
 * each window closes.
 */
#include "ui/devices/InvalidModemForm.h"
#include "base/Prompts.h"
#include "ui/common/ScreenPlaces.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

// The widgets are created without a parent; the layouts installed below make the dialog their
// parent.
InvalidModemForm::InvalidModemForm(const QString& modemName, const QString& driverVersion,
                                   const QString& message, QWidget* parent)
    : QDialog(parent), m_modemName(new QLabel(modemName)), m_driverVersion(new QLabel(driverVersion)),
      m_message(new QPlainTextEdit(message)),
      m_dontShowAgain(new QCheckBox(QStringLiteral("Do Not Show This Message Next Time"))),
      m_okButton(new QPushButton(QStringLiteral("&Ok"))) {
    m_modemName->setObjectName(QStringLiteral("ModemName"));
    m_driverVersion->setObjectName(QStringLiteral("DriverVersion"));
    m_message->setObjectName(QStringLiteral("Message"));
    m_dontShowAgain->setObjectName(QStringLiteral("DontShowAgain"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    setWindowTitle(QStringLiteral("Invalid Modem Driver Found"));
    m_message->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Invalid Driver Found For :"), m_modemName);
    form->addRow(QStringLiteral("Invalid Driver Found Version :"), m_driverVersion);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(m_dontShowAgain);
    layout->addWidget(m_okButton, 0, Qt::AlignRight);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool InvalidModemForm::dontShowAgain() const {
    return m_dontShowAgain->isChecked();
}

QList<InvalidModemForm*> ShowModemDriverNotices(const ProgramFolders& folders,
                                                const QList<ModemDriverNotice>& notices) {
    QList<InvalidModemForm*> shown;
    for (const ModemDriverNotice& notice : notices) {
        auto* form = new InvalidModemForm(notice.modemName, notice.driverVersion, notice.warning);
        // Mid-screen, each a step below and right of the one before: of one size at one place, four
        // would look like one.
        form->adjustSize();
        PlaceInMiddleOfScreen(*form, form->size());
        // The step is twice the line height times the number of windows already shown: with a
        // 16-pixel line, the third window moves 64 pixels right and down.
        const int step = 2 * form->fontMetrics().height() * int(shown.size());
        form->move(form->pos() + QPoint(step, step));
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Nothing to finish: it closes with the main window rather than keep the program running.
        form->setAttribute(Qt::WA_QuitOnClose, false);
        form->setModal(false);
        // `folders` and `notice` are copied into the handler, so they are still there when the
        // window finishes, long after this function has returned.
        QObject::connect(form, &QDialog::finished, form, [form, folders, notice] {
            if (form->dontShowAgain())
                SkipModemDriverNotice(folders, notice);
        });
        form->show();
        shown << form;
    }
    return shown;
}

} // namespace calvora
