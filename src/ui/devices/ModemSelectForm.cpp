#include "ui/devices/ModemSelectForm.h"

#include "telephony/DeviceCatalogue.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {
constexpr int kKeyRole = Qt::UserRole;
QString yesNo(bool flag) {
    return flag ? QStringLiteral("Yes") : QStringLiteral("No");
}
} // namespace

void AddDeviceRow(QTreeWidget* list, const PortRecord& port, bool withFax, bool withComment) {
    QStringList columns = {port.AddressName, port.Port, yesNo(port.HasVoice),
                           withFax ? yesNo(port.HasFax) : QString()};
    if (withComment)
        columns << port.Comment;
    auto* row = new QTreeWidgetItem(list, columns);
    row->setData(0, kKeyRole, QStringLiteral("m") + QString::number(port.AddressIndex));
}

int RowAddressIndex(const QTreeWidgetItem* row) {
    return row ? row->data(0, kKeyRole).toString().mid(1).toInt() : 0;
}

ModemSelectForm::ModemSelectForm(const Edition& edition, QWidget* parent)
    : QDialog(parent), ModemList(new QTreeWidget), Okbutton(new QPushButton(QStringLiteral("&Ok"))),
      Command1(new QPushButton(QStringLiteral("&Cancel"))), m_withFax(edition.FaxEnabled) {
    setWindowTitle(QStringLiteral("Select a TAPI Device for this script"));
    ModemList->setRootIsDecorated(false);
    ModemList->setHeaderLabels({QStringLiteral("DeviceName"), QStringLiteral("Port"), QStringLiteral("Voice"),
                                QStringLiteral("Fax")});
    ModemList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Okbutton);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ModemList);
    layout->addLayout(buttons);
    connect(Okbutton, &QPushButton::clicked, this, &ModemSelectForm::accept);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ModemList, &QTreeWidget::itemDoubleClicked, this, &ModemSelectForm::accept);
    resize(520, 260);
}

void ModemSelectForm::LoadTapiDevices() {
    ModemList->clear();
    const bool withFax = m_withFax;
    const PortList& ports = DeviceCatalogue::instance().ports();
    for (int i = 0; i < ports.size(); ++i)
        if (i == 0 || ports[i].HasVoice || ports[i].HasFax)
            AddDeviceRow(ModemList, ports[i], withFax, false);
    QTreeWidgetItem* selected = ModemList->topLevelItemCount() > 0 ? ModemList->topLevelItem(0) : nullptr;
    if (SelectedPortIndex > 0)
        for (int i = 0; i < ModemList->topLevelItemCount(); ++i)
            if (RowAddressIndex(ModemList->topLevelItem(i)) == SelectedPortIndex)
                selected = ModemList->topLevelItem(i);
    ModemList->setCurrentItem(selected);
    ModemList->setColumnHidden(3, !withFax);
}

void ModemSelectForm::accept() {
    if (QTreeWidgetItem* row = ModemList->currentItem()) {
        SelectedPortIndex = RowAddressIndex(row);
        Cancel = 0;
    }
    QDialog::accept();
}

} // namespace calvora
