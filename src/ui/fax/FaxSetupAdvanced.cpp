/*
 * Edits the fax reset and init strings of one catalogue device. ShowStrings must run before the
 * dialog is shown, to pick the entry and fill the boxes. Ok saves both strings under the device's
 * address name and copies them into every catalogue entry of that name before accepting.
 */
#include "ui/fax/FaxSetupAdvanced.h"

#include "telephony/DeviceCatalogue.h"
#include "telephony/DeviceFaxStrings.h"
#include "ui/common/DialogParts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

FaxSetupAdvanced::FaxSetupAdvanced(QWidget* parent)
    : QDialog(parent), m_resetString(new QLineEdit), m_initString(new QLineEdit) {
    setWindowTitle(QStringLiteral("Advanced Settings"));
    m_resetString->setObjectName(QStringLiteral("ResetString"));
    m_initString->setObjectName(QStringLiteral("InitString"));
    auto* frame = new QGroupBox(QStringLiteral("Initialization strings when sending/receiving faxes"));
    frame->setObjectName(QStringLiteral("FaxInitFrame"));
    auto* form = new QFormLayout(frame);
    form->addRow(QStringLiteral("Reset String:"), m_resetString);
    form->addRow(QStringLiteral("Init String:"), m_initString);
    auto* ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("Okbutton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("Command1"));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(ok, &QPushButton::clicked, this, &FaxSetupAdvanced::Okbutton_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void FaxSetupAdvanced::ShowStrings(int addressIndex) {
    // Catalogue entries count from 1 and the given index from 0, so index 0 reads entry 1. The
    // entry is kept even when absent, and the boxes and title then stay as they were.
    m_entry = addressIndex + 1;
    const PortRecord* device = DeviceCatalogue::instance().at(m_entry);
    if (!device)
        return;
    m_resetString->setText(device->FaxResetString);
    m_initString->setText(device->FaxInitString);
    setWindowTitle(QStringLiteral("Advanced Settings for ") + device->AddressName);
}

void FaxSetupAdvanced::Okbutton_Click() {
    DeviceCatalogue& catalogue = DeviceCatalogue::instance();
    // With no device at the kept entry, Ok accepts without saving anything.
    if (const PortRecord* device = catalogue.at(m_entry)) {
        const QString name = device->AddressName;
        // Taken as typed: an empty box stores an empty string.
        DeviceFaxStrings strings;
        strings.init = m_initString->text();
        strings.reset = m_resetString->text();
        strings.saveAll(Refused::Dropped, name);
        // Devices of one name share their strings, as they do from the settings at start-up.
        for (int i = 1; PortRecord* entry = catalogue.at(i); ++i)
            if (entry->AddressName == name) {
                entry->FaxInitString = m_initString->text();
                entry->FaxResetString = m_resetString->text();
            }
    }
    // Cancel and Escape reject instead, leaving the catalogue and the stored settings as they
    // were.
    accept();
}

} // namespace calvora
