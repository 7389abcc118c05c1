/*
 * Builds the device set-up dialog: a list of catalogue devices, a combo box of the devices a new
 * script may default to, and fax-string options for the current row. The constructor fills the
 * list and the combo from DeviceCatalogue in one pass, selects the saved default from
 * GeneralSettings, and sorts the list. sortRows makes the top row current and calls rowClicked,
 * which keeps the advanced label and button in step with that row. ShowAllDevices refills the list
 * with every entry after the first, and accept stores the combo's text before closing.
 */
#include "ui/devices/ModemSetupForm.h"

#include "core/GeneralSettings.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/common/DialogParts.h"
#include "ui/devices/ModemSelectForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

ModemSetupForm::ModemSetupForm(const Edition& edition, OpenFaxStrings openFaxStrings, QWidget* parent)
    : QDialog(parent), m_label1(new QLabel(QStringLiteral("Supported Tapi Devices in your system"))),
      m_modemList(new QTreeWidget), m_showAllDevices(new QPushButton(QStringLiteral("Show All Devices"))),
      m_defaultDevice(new QComboBox), m_labelAdvanced(new QLabel(QStringLiteral("Advanced Options"))),
      m_advancedButton(new QPushButton(QStringLiteral("..."))),
      m_okButton(new QPushButton(QStringLiteral("&Ok"))),
      m_command1(new QPushButton(QStringLiteral("&Cancel"))), m_openFaxStrings(std::move(openFaxStrings)),
      m_withFax(edition.FaxEnabled) {
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_modemList->setObjectName(QStringLiteral("ModemList"));
    m_showAllDevices->setObjectName(QStringLiteral("mShowAllDevices"));
    m_defaultDevice->setObjectName(QStringLiteral("DefaultDevice"));
    m_labelAdvanced->setObjectName(QStringLiteral("LabelAdvanced"));
    m_advancedButton->setObjectName(QStringLiteral("AdvancedButton"));
    m_okButton->setObjectName(QStringLiteral("Okbutton"));
    // Return anywhere in the window confirms, rather than pressing the first button after the list.
    m_okButton->setDefault(true);
    m_command1->setObjectName(QStringLiteral("Command1"));
    setWindowTitle(QStringLiteral("Tapi Devices Setup"));
    m_modemList->setRootIsDecorated(false);
    m_modemList->setHeaderLabels({QStringLiteral("Device Name"), QStringLiteral("Port"),
                                  QStringLiteral("Voice"), QStringLiteral("Fax"),
                                  QStringLiteral("Comments")});
    m_modemList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* frame = new QGroupBox(QStringLiteral("Default Tapi Device when opening or creating a new script"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_defaultDevice);
    auto* advanced = new QHBoxLayout;
    advanced->addWidget(m_labelAdvanced);
    advanced->addWidget(m_advancedButton);
    advanced->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_showAllDevices);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_modemList);
    layout->addLayout(advanced);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    resize(640, 380);

    // The fax strings belong to fax devices; without fax features there is nothing to set.
    const bool advancedAvailable = m_withFax && m_openFaxStrings;
    m_labelAdvanced->setVisible(advancedAvailable);
    m_advancedButton->setVisible(advancedAvailable);

    const PortList& ports = DeviceCatalogue::instance().ports();
    for (int i = 0; i < ports.size(); ++i) {
        // Catalogue entry 0 is offered as a default even without voice or fax; later entries are
        // offered only when they have one of them.
        if (i == 0 || ports[i].HasVoice || ports[i].HasFax)
            m_defaultDevice->addItem(ports[i].AddressName);
        // Entry 0 never gets a list row, and here only entries with an empty Comment do; an entry
        // with a comment appears only after ShowAllDevices.
        if (i > 0 && ports[i].Comment.isEmpty())
            AddDeviceRow(m_modemList, ports[i], m_withFax, true);
    }
    const QString chosen = GeneralSettings::read().defaultDevice.value_or(QString());
    // Index 0 is set first, so a missing saved value, or one no longer in the combo, falls back to
    // entry 0. The match is exact and case sensitive, so "com1" does not select "COM1".
    m_defaultDevice->setCurrentIndex(0);
    if (const int at = m_defaultDevice->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0)
        m_defaultDevice->setCurrentIndex(at);
    sortRows();

    connect(m_modemList, &QTreeWidget::itemClicked, this, &ModemSetupForm::rowClicked);
    connect(m_showAllDevices, &QPushButton::clicked, this, &ModemSetupForm::ShowAllDevices);
    connect(m_advancedButton, &QPushButton::clicked, this, [this] {
        // The advanced button acts on the current row only; the row's address index comes from its
        // key through RowAddressIndex.
        if (m_openFaxStrings && m_modemList->currentItem())
            m_openFaxStrings(RowAddressIndex(m_modemList->currentItem()), this);
    });
    connect(m_okButton, &QPushButton::clicked, this, &ModemSetupForm::accept);
    connect(m_command1, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, m_command1);
}

void ModemSetupForm::sortRows() {
    // With no rows there is nothing to make current, and the advanced controls keep their state.
    if (m_modemList->topLevelItemCount() == 0)
        return;
    m_modemList->sortItems(m_withFax ? 4 : 3, Qt::AscendingOrder);
    m_modemList->setCurrentItem(m_modemList->topLevelItem(0));
    // setCurrentItem does not emit itemClicked, so rowClicked is called directly to update the
    // advanced controls.
    rowClicked();
}

void ModemSetupForm::rowClicked() {
    const QTreeWidgetItem* row = m_modemList->currentItem();
    // Without fax the constructor has hidden the advanced controls, so there is nothing to update.
    if (!row || !m_withFax)
        return;
    m_labelAdvanced->setText(QStringLiteral("Advanced Options for ") + row->text(0));
    // Column 3 is the header's Fax column; only a row reading exactly "Yes" enables the advanced
    // options.
    const bool fax = row->text(3) == QLatin1String("Yes");
    m_labelAdvanced->setEnabled(fax);
    m_advancedButton->setEnabled(fax);
}

void ModemSetupForm::ShowAllDevices() {
    // Sorting stays off while the rows are added, and sortRows sorts them once at the end.
    m_modemList->setSortingEnabled(false);
    m_modemList->clear();
    m_label1->setText(QStringLiteral("All Tapi Devices in your System"));
    const PortList& ports = DeviceCatalogue::instance().ports();
    // Starting at 1 skips entry 0, as the constructor does.
    for (int i = 1; i < ports.size(); ++i)
        AddDeviceRow(m_modemList, ports[i], m_withFax, true);
    sortRows();
}

void ModemSetupForm::accept() {
    // The visible address name is saved, which is the text the constructor matches with findText
    // on the next open.
    SaveField<&GeneralSettings::defaultDevice>(m_defaultDevice->currentText(), Refused::Dropped);
    QDialog::accept();
}

} // namespace calvora
