/*
 * Builds two Qt dialogs for caller-ID set-up. The first loads the stored CallerIdSource and lets
 * the user pick the modem's caller ID or an external source. For the external source at index 0 it
 * opens the second dialog, and it saves the choice on OK. The second lists the catalogue's lines
 * with their extensions, lets each extension be edited through an input prompt, and on OK hands
 * the serial port index and every line's extension to SaveSwitchboard. Both open the help file
 * beside themselves from their Help button.
 */
#include "ui/devices/CallerIdSetupForms.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "telephony/CallerIdSetup.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// The serial port entries are the numbers 1 to 16, so list index 0 shows "1".
constexpr int kPortCount = 16;

// OK, Cancel and Help in a row at the bottom right; Help opens the help at its first page.
QHBoxLayout* OkCancelHelpRow(QDialog* dialog, const QString& helpFile, const std::function<void()>& ok) {
    QHBoxLayout* row = OkCancelRow(dialog, "CmdOk", "cmdCancel", ok);
    QPushButton* help = NamedButton("HelpButton", "&Help", dialog);
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [dialog, helpFile] { ShowHtmlHelpBeside(*dialog, helpFile); });
    row->addWidget(help);
    return row;
}

// A stored index outside the list selects its first entry.
void SelectIndex(QComboBox* list, int index) {
    // A stored 5 in a one-entry list, or a stored -1, selects index 0.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

} // namespace

frmSetupCallerID::frmSetupCallerID(PortList ports, QString helpFile, QWidget* parent)
    : QDialog(parent), m_ports(std::move(ports)), m_helpFile(std::move(helpFile)),
      m_fromLine(new QRadioButton(QStringLiteral("Use caller ID from Modem/Voice board"), this)),
      m_external(new QRadioButton(QStringLiteral("Use Caller ID from external source"), this)),
      m_sourceFrame(new QGroupBox(QStringLiteral("Select an external source"), this)),
      m_sourceList(new QComboBox(m_sourceFrame)),
      m_setup(NamedButton("ButtonSetup", "&Setup", m_sourceFrame)) {
    setObjectName(QStringLiteral("frmSetupCallerID"));
    setWindowTitle(QStringLiteral("Caller ID Setup"));
    m_fromLine->setObjectName(QStringLiteral("mCallerIDFromLine"));
    m_external->setObjectName(QStringLiteral("mUseExternalSource"));
    m_sourceFrame->setObjectName(QStringLiteral("ExternalSourceFrame"));
    m_sourceList->setObjectName(QStringLiteral("ExternalSourceList"));
    m_sourceList->addItem(QStringLiteral("Toshiba DK280 Switchboard Serial Output"));
    m_sourceList->setCurrentIndex(0);

    auto* frameLayout = new QHBoxLayout(m_sourceFrame);
    frameLayout->addWidget(m_sourceList, 1);
    frameLayout->addWidget(m_setup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fromLine);
    layout->addWidget(m_external);
    layout->addWidget(m_sourceFrame);
    layout->addLayout(OkCancelHelpRow(this, m_helpFile, [this] { CmdOk_Click(); }));

    // The stored source index is applied only when an external source is stored; otherwise the
    // list stays at its first entry.
    const CallerIdSource source = CallerIdSource::Load();
    m_fromLine->setChecked(!source.external);
    m_external->setChecked(source.external);
    if (source.external)
        SelectIndex(m_sourceList, source.source);
    // Run once before the signal is connected, so that the enabled state matches the loaded
    // choice.
    sourceChosen();
    // The two radio buttons exclude each other, so a change of either one toggles this button and
    // refreshes the enabled state.
    connect(m_fromLine, &QRadioButton::toggled, this, &frmSetupCallerID::sourceChosen);
    connect(m_sourceList, &QComboBox::activated, this,
            [this](int index) { m_setup->setEnabled(m_sourceList->isEnabled() && index == 0); });
    connect(m_setup, &QPushButton::clicked, this, &frmSetupCallerID::ButtonSetup_Click);
}

void frmSetupCallerID::sourceChosen() {
    const bool external = m_external->isChecked();
    m_sourceFrame->setEnabled(external);
    m_sourceList->setEnabled(external);
    m_setup->setEnabled(external);
}

// Only the source at index 0 has a set-up dialog, and that dialog saves its own settings on its
// own OK.
void frmSetupCallerID::ButtonSetup_Click() {
    if (m_sourceList->currentIndex() != 0)
        return;
    frmSetupCallerIDDK280 dialog(m_ports, m_helpFile, this);
    Prompts().exec(dialog);
}

// Both fields are saved even when the modem is chosen, so the external source index is kept for
// later.
void frmSetupCallerID::CmdOk_Click() {
    MsgBox(QStringLiteral("You need to restart the program for the changes to take effect"));
    CallerIdSource source;
    source.external = !m_fromLine->isChecked();
    source.source = m_sourceList->currentIndex();
    source.Save();
    accept();
}

frmSetupCallerIDDK280::frmSetupCallerIDDK280(const PortList& ports, QString helpFile, QWidget* parent)
    : QDialog(parent), m_helpFile(std::move(helpFile)), m_commPort(new QComboBox(this)),
      m_lines(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("frmSetupCallerIDDK280"));
    setWindowTitle(QStringLiteral("External Source: Toshiba DK280"));
    m_commPort->setObjectName(QStringLiteral("mCommPort"));
    for (int i = 1; i <= kPortCount; ++i)
        m_commPort->addItem(QString::number(i));
    // A stored port index outside 0 to 15 selects port 1.
    SelectIndex(m_commPort, SwitchboardPortIndex());
    m_lines->setObjectName(QStringLiteral("ListView1"));
    m_lines->setHeaderLabels({QStringLiteral("Line Name"), QStringLiteral("Extension")});
    m_lines->setRootIsDecorated(false);
    m_lines->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The first entry of the catalogue is the pseudo device, no line.
    for (qsizetype i = 1; i < ports.size(); ++i) {
        auto* item =
            new QTreeWidgetItem(m_lines, {ports[i].AddressName, LineExtension(ports[i].AddressIndex)});
        // The line's address index travels with its row and is read back on OK.
        item->setData(0, Qt::UserRole, ports[i].AddressIndex);
    }
    // The first line is made current so that Edit works at once.
    if (m_lines->topLevelItemCount() > 0)
        m_lines->setCurrentItem(m_lines->topLevelItem(0));
    QPushButton* edit = NamedButton("PhoneEditButton", "&Edit", this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serial Port"), m_commPort);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(WithButtonColumn(m_lines, {edit}));
    layout->addLayout(OkCancelHelpRow(this, m_helpFile, [this] { CmdOk_Click(); }));
    connect(edit, &QPushButton::clicked, this, &frmSetupCallerIDDK280::PhoneEditButton_Click);
    // Opening a row edits the current line, which is the row just opened.
    OpenRowsOf(m_lines, [this](QTreeWidgetItem*) { PhoneEditButton_Click(); });
}

void frmSetupCallerIDDK280::PhoneEditButton_Click() {
    // Without a chosen line there is nothing to edit.
    QTreeWidgetItem* item = m_lines->currentItem();
    if (!item)
        return;
    const std::optional<QString> answer = Prompts().input(
        QStringLiteral("Enter Extension"), QStringLiteral("Extension for: ") + item->text(0), item->text(1));
    // A cancelled or empty answer keeps the old extension.
    if (answer && !answer->isEmpty())
        item->setText(1, ExtensionOfAnswer(*answer));
}

// Saves one pair of address index and extension text for every row, in list order, whether or not
// it was changed. The port is saved as its index 0 to 15.
void frmSetupCallerIDDK280::CmdOk_Click() {
    QList<std::pair<int, QString>> extensions;
    for (int i = 0; i < m_lines->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lines->topLevelItem(i);
        extensions.append({item->data(0, Qt::UserRole).toInt(), item->text(1)});
    }
    SaveSwitchboard(m_commPort->currentIndex(), extensions);
    accept();
}

} // namespace calvora
