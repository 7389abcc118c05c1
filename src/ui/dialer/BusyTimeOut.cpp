/*
 * Asks after how many seconds a busy signal counts as a hangup. Okbutton_Click keeps the dialog
 * open until the text is a whole number from 5 to 60, and only then clears Cancel and accepts.
 * Edit fills the box from the settings, runs the dialog modally through Prompts, and saves the
 * text only when Cancel was cleared.
 */
#include "ui/dialer/BusyTimeOut.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "core/GeneralSettings.h"
#include "core/MessageBox.h"
#include "ui/common/DialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace calvora {

BusyTimeOut::BusyTimeOut(QWidget* parent)
    : QDialog(parent), m_treatAsHangup(new QLineEdit(QStringLiteral("5"))) {
    setObjectName(QStringLiteral("BusyTimeOut"));
    setWindowTitle(QStringLiteral("Busy or Hangup?"));
    m_treatAsHangup->setObjectName(QStringLiteral("TreatAsHangup"));
    auto* text = new QLabel(
        QStringLiteral("Modems do not understand the difference between a busy tone when you dial a number "
                       "or a hangup when the "
                       "other party hangs up the phone. Below you can set after how many seconds this signal "
                       "needs to be treated "
                       "as a remote party's hangup. The default setting will work fine for most modems."));
    text->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Treat as hangup after:")));
    row->addWidget(m_treatAsHangup);
    row->addWidget(new QLabel(QStringLiteral("seconds.")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(row);
    // Return presses Ok, which keeps the dialog open on a number out of range; Escape presses Cancel.
    layout->addLayout(OkCancelRow(this, "Okbutton", "Command1", [this] { Okbutton_Click(); }));
    resize(420, 200);
}

void BusyTimeOut::Okbutton_Click() {
    bool number = false;
    // The text is trimmed before parsing, so " 30 " passes; "", "abc" or "4.5" leave number false,
    // and "4" or "61" fail the range check.
    const int seconds = m_treatAsHangup->text().trimmed().toInt(&number);
    if (!number || seconds < 5 || seconds > 60) {
        MsgBox(QStringLiteral("You can only select a value between 5 and 60 seconds"));
        return;
    }
    Cancel = false;
    accept();
}

void BusyTimeOut::Edit(QWidget* parent) {
    BusyTimeOut dialog(parent);
    dialog.TreatAsHangup()->setText(QString::number(GeneralSettings::read().busySeconds()));
    Prompts().exec(dialog);
    if (!dialog.Cancel) {
        // The saved text is trimmed the same way as the checked one, so the setting receives the
        // number Ok accepted.
        SaveField<&GeneralSettings::busy>(dialog.TreatAsHangup()->text().trimmed(), Refused::Dropped);
    }
}

} // namespace calvora
