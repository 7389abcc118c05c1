#include "ui/devices/ModemSetupForm.h"

#include "platform/settings/Settings.h"
#include "telephony/DeviceCatalogue.h"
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

ModemSetupForm::ModemSetupForm(const Edition& edition, std::function<void(int)> openFaxStrings,
                               QWidget* parent)
    : QDialog(parent), Label1(new QLabel(QStringLiteral("Supported Tapi Devices in your system"))),
      ModemList(new QTreeWidget), mShowAllDevices(new QPushButton(QStringLiteral("Show All Devices"))),
      DefaultDevice(new QComboBox), LabelAdvanced(new QLabel(QStringLiteral("Advanced Options"))),
      AdvancedButton(new QPushButton(QStringLiteral("..."))),
      Okbutton(new QPushButton(QStringLiteral("&Ok"))), Command1(new QPushButton(QStringLiteral("&Cancel"))),
      m_openFaxStrings(std::move(openFaxStrings)), m_withFax(edition.FaxEnabled) {
    setWindowTitle(QStringLiteral("Tapi Devices Setup"));
    ModemList->setRootIsDecorated(false);
    ModemList->setHeaderLabels({QStringLiteral("Device Name"), QStringLiteral("Port"),
                                QStringLiteral("Voice"), QStringLiteral("Fax"), QStringLiteral("Comments")});
    ModemList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* frame = new QGroupBox(QStringLiteral("Default Tapi Device when opening or creating a new script"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(DefaultDevice);
    auto* advanced = new QHBoxLayout;
    advanced->addWidget(LabelAdvanced);
    advanced->addWidget(AdvancedButton);
    advanced->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mShowAllDevices);
    buttons->addStretch();
    buttons->addWidget(Okbutton);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ModemList);
    layout->addLayout(advanced);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    resize(640, 380);

    // The fax strings belong to fax devices; without fax features there is nothing to set.
    const bool advancedAvailable = m_withFax && m_openFaxStrings;
    LabelAdvanced->setVisible(advancedAvailable);
    AdvancedButton->setVisible(advancedAvailable);

    const PortList& ports = DeviceCatalogue::instance().ports();
    for (int i = 0; i < ports.size(); ++i) {
        if (i == 0 || ports[i].HasVoice || ports[i].HasFax)
            DefaultDevice->addItem(ports[i].AddressName);
        if (i > 0 && ports[i].Comment.isEmpty())
            AddDeviceRow(ModemList, ports[i], m_withFax, true);
    }
    const QString chosen =
        GetAppSetting(QStringLiteral("settings"), QStringLiteral("defaultdevice"), QString());
    DefaultDevice->setCurrentIndex(0);
    if (const int at = DefaultDevice->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive); at >= 0)
        DefaultDevice->setCurrentIndex(at);
    sortRows();

    connect(ModemList, &QTreeWidget::itemClicked, this, &ModemSetupForm::rowClicked);
    connect(mShowAllDevices, &QPushButton::clicked, this, &ModemSetupForm::ShowAllDevices);
    connect(AdvancedButton, &QPushButton::clicked, this, [this] {
        if (m_openFaxStrings && ModemList->currentItem())
            m_openFaxStrings(RowAddressIndex(ModemList->currentItem()));
    });
    connect(Okbutton, &QPushButton::clicked, this, &ModemSetupForm::accept);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
}

void ModemSetupForm::sortRows() {
    if (ModemList->topLevelItemCount() == 0)
        return;
    ModemList->sortItems(m_withFax ? 4 : 3, Qt::AscendingOrder);
    ModemList->setCurrentItem(ModemList->topLevelItem(0));
    rowClicked();
}

void ModemSetupForm::rowClicked() {
    const QTreeWidgetItem* row = ModemList->currentItem();
    if (!row || !m_withFax)
        return;
    LabelAdvanced->setText(QStringLiteral("Advanced Options for ") + row->text(0));
    const bool fax = row->text(3) == QLatin1String("Yes");
    LabelAdvanced->setEnabled(fax);
    AdvancedButton->setEnabled(fax);
}

void ModemSetupForm::ShowAllDevices() {
    ModemList->setSortingEnabled(false);
    ModemList->clear();
    Label1->setText(QStringLiteral("All Tapi Devices in your System"));
    const PortList& ports = DeviceCatalogue::instance().ports();
    for (int i = 1; i < ports.size(); ++i)
        AddDeviceRow(ModemList, ports[i], m_withFax, true);
    sortRows();
}

void ModemSetupForm::accept() {
    SaveAppSetting(QStringLiteral("settings"), QStringLiteral("defaultdevice"), DefaultDevice->currentText());
    QDialog::accept();
}

} // namespace calvora
