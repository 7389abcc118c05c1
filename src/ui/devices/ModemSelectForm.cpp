/*
 * Fills a device list from the catalogue and lets the user pick one; each row carries its address
 * index in a key string. LoadTapiDevices must run before the show. It lists position 0 and every
 * voice or fax device, and makes current the row whose index equals SelectedPortIndex, or else the
 * first row. Accepting copies the current row's index to SelectedPortIndex and clears Cancel.
 */
#include "ui/devices/ModemSelectForm.h"

#include "telephony/DeviceCatalogue.h"
#include "ui/common/DialogParts.h"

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

// Adds one row: name, port, voice, and fax (left blank without fax), plus the comment when asked.
// The key is "m" followed by the address index, so index 7 gives "m7".
void AddDeviceRow(QTreeWidget* list, const PortRecord& port, bool withFax, bool withComment) {
    QStringList columns = {port.AddressName, port.Port, yesNo(port.HasVoice),
                           withFax ? yesNo(port.HasFax) : QString()};
    if (withComment)
        columns << port.Comment;
    auto* row = new QTreeWidgetItem(list, columns);
    row->setData(0, kKeyRole, QStringLiteral("m") + QString::number(port.AddressIndex));
}

// Reverses the key: "m7" drops its first character and gives 7. A null row gives 0.
int RowAddressIndex(const QTreeWidgetItem* row) {
    return row ? row->data(0, kKeyRole).toString().mid(1).toInt() : 0;
}

ModemSelectForm::ModemSelectForm(const Edition& edition, QWidget* parent)
    : QDialog(parent), m_modemList(new QTreeWidget), m_okButton(new QPushButton(QStringLiteral("&Ok"))),
      m_command1(new QPushButton(QStringLiteral("&Cancel"))), m_withFax(edition.FaxEnabled) {
    m_modemList->setObjectName(QStringLiteral("ModemList"));
    m_okButton->setObjectName(QStringLiteral("Okbutton"));
    m_okButton->setDefault(true);
    m_command1->setObjectName(QStringLiteral("Command1"));
    setWindowTitle(QStringLiteral("Select a TAPI Device for this script"));
    m_modemList->setRootIsDecorated(false);
    m_modemList->setHeaderLabels({QStringLiteral("DeviceName"), QStringLiteral("Port"),
                                  QStringLiteral("Voice"), QStringLiteral("Fax")});
    m_modemList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_modemList);
    layout->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, &ModemSelectForm::accept);
    connect(m_command1, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, m_command1);
    // A double click goes through the overridden accept, so it records the row just as OK does.
    connect(m_modemList, &QTreeWidget::itemDoubleClicked, this, &ModemSelectForm::accept);
    resize(520, 260);
}

void ModemSelectForm::LoadTapiDevices() {
    m_modemList->clear();
    const bool withFax = m_withFax;
    const PortList& ports = DeviceCatalogue::instance().ports();
    for (int i = 0; i < ports.size(); ++i)
        if (i == 0 || ports[i].HasVoice || ports[i].HasFax)
            AddDeviceRow(m_modemList, ports[i], withFax, false);
    QTreeWidgetItem* selected = m_modemList->topLevelItemCount() > 0 ? m_modemList->topLevelItem(0) : nullptr;
    // A SelectedPortIndex of 0 or less keeps the first row. If several rows match, the last one
    // wins.
    if (SelectedPortIndex > 0)
        for (int i = 0; i < m_modemList->topLevelItemCount(); ++i)
            if (RowAddressIndex(m_modemList->topLevelItem(i)) == SelectedPortIndex)
                selected = m_modemList->topLevelItem(i);
    m_modemList->setCurrentItem(selected);
    // Editions without fax hide the fax column.
    m_modemList->setColumnHidden(3, !withFax);
}

// Without a current row the dialog still closes, but SelectedPortIndex and Cancel stay as they
// were.
void ModemSelectForm::accept() {
    if (QTreeWidgetItem* row = m_modemList->currentItem()) {
        SelectedPortIndex = RowAddressIndex(row);
        Cancel = false;
    }
    QDialog::accept();
}

} // namespace calvora
