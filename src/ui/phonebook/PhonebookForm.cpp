/*
 * A phone book browser and picker over PhoneList. A tab gives a filter of first letters;
 * LoadPhoneList asks m_list for the matching entries, keeps them in m_entries and adds one tree
 * row per entry in the same order, with the entry's key in column 0's user role. Add and Edit open
 * PhoneEntryForm, reload the list and choose the stored contact again, and Delete removes an
 * own-table row through PhoneBookTable. Dial and Close save the column widths and set SelectedItem
 * before closing. selectedEntries maps tree row i to m_entries[i], so the two must stay in the
 * same order; sorting is off for that reason.
 */
#include "ui/phonebook/PhonebookForm.h"

#include "dialer/DirectoryService.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "core/IpDialerSettings.h"
#include "core/MessageBox.h"
#include "phonebook/PhoneBookColumnSizes.h"
#include "phonebook/PhoneBookTable.h"
#include "ui/phonebook/PhoneEntryForm.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Data role on column 0 that holds each row's entry key ("p…" or "x…").
constexpr int kKeyRole = Qt::UserRole;
// Column widths are stored in twips, 15 to a pixel of a 96 dpi screen.
constexpr double kTwipsPerPixel = 15.0;

// A tab's caption and the filter it passes to LoadPhoneList: the letters a last name may start
// with, or "*" for every entry.
struct Tab {
    const char* caption;
    const char* filter;
};
// "o" is on no letter tab: a last name beginning with O shows under All only.
constexpr Tab kTabs[] = {{"All", "*"},       {"A - D", "abcd"}, {"E - H", "efgh"},
                         {"I - M", "ijklm"}, {"N - R", "npqr"}, {"S - Z", "stuvwxyz"}};

// Shown when PhoneList reports that loading failed.
const QString kLoadFailure =
    QStringLiteral("could not load phone book. Please go to Setup/Phone Book to correct this");

} // namespace

PhonebookForm::PhonebookForm(const Edition& edition, Database& voiceDb, QWidget* parent)
    : QDialog(parent), m_edition(edition), m_voiceDb(voiceDb), m_list(voiceDb), m_phoneTab(new QTabBar),
      m_phoneList(new QTreeWidget), m_okButton(new QPushButton(QStringLiteral("&Dial"))),
      m_command1(new QPushButton(QStringLiteral("&Close"))),
      m_phoneAddButton(new QPushButton(QStringLiteral("&Add"))),
      m_phoneEditButton(new QPushButton(QStringLiteral("&Edit"))),
      m_phoneDeleteButton(new QPushButton(QStringLiteral("&Delete"))) {
    setObjectName(QStringLiteral("PhonebookForm"));
    setWindowTitle(QStringLiteral("Phonebook"));
    m_phoneTab->setObjectName(QStringLiteral("PhoneTab"));
    m_phoneList->setObjectName(QStringLiteral("PhoneList"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_urlButton = new QPushButton(QStringLiteral("Web Link"));
    m_urlButton->setObjectName(QStringLiteral("urlButton"));
    m_phoneAddButton->setObjectName(QStringLiteral("PhoneAddButton"));
    m_phoneEditButton->setObjectName(QStringLiteral("PhoneEditButton"));
    m_phoneDeleteButton->setObjectName(QStringLiteral("PhoneDeleteButton"));
    for (const Tab& tab : kTabs)
        m_phoneTab->addTab(QString::fromLatin1(tab.caption));
    QStringList headers = {QStringLiteral("Name"), QStringLiteral("Company"), QStringLiteral("Fax"),
                           QStringLiteral("Phone"), QStringLiteral("Ip Address")};
    // The Email column exists only for IP phone editions. LoadPhoneList detects it by the count of
    // columns, so headers and rows always agree.
    if (edition.isIpPhone())
        headers << QStringLiteral("Email");
    m_phoneList->setHeaderLabels(headers);
    m_phoneList->setRootIsDecorated(false);
    // Sorting stays off so that tree rows keep m_entries' order, on which selectedEntries and the
    // delete fallback rely.
    m_phoneList->setSortingEnabled(false);
    m_phoneList->setAllColumnsShowFocus(true);

    auto* editing = new QHBoxLayout;
    editing->addWidget(m_phoneAddButton);
    editing->addWidget(m_phoneEditButton);
    editing->addWidget(m_phoneDeleteButton);
    editing->addStretch();
    editing->addWidget(m_urlButton);
    m_urlButton->setVisible(edition.isIpPhone());
    editing->addWidget(m_okButton);
    editing->addWidget(m_command1);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_phoneTab);
    layout->addWidget(m_phoneList);
    layout->addSpacing(8);
    layout->addLayout(editing);
    m_okButton->setDefault(true);
    resize(680, 420);

    connect(m_phoneTab, &QTabBar::currentChanged, this, &PhonebookForm::PhoneTab_Click);
    connect(m_phoneAddButton, &QPushButton::clicked, this, &PhonebookForm::PhoneAddButton_Click);
    connect(m_phoneEditButton, &QPushButton::clicked, this, &PhonebookForm::PhoneEditButton_Click);
    connect(m_phoneDeleteButton, &QPushButton::clicked, this, &PhonebookForm::PhoneDeleteButton_Click);
    connect(m_okButton, &QPushButton::clicked, this, &PhonebookForm::OkButton_Click);
    connect(m_command1, &QPushButton::clicked, this, &PhonebookForm::Command1_Click);
    connect(m_urlButton, &QPushButton::clicked, this, &PhonebookForm::urlButton_Click);
    // A double-click acts as Dial only while the Ok button is shown and enabled, so a caller that
    // hid or disabled it gets no pick this way.
    connect(m_phoneList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_okButton->isVisible() && m_okButton->isEnabled())
            OkButton_Click();
    });

    // Widths are computed from the dialog's width, which the resize above has already set even
    // though the window is not shown.
    applyColumnWidths();
    // Loads the "All" list, matching tab 0 and m_previousTabIndex 0. The tab signal was connected
    // after the tabs were added, so this is the only load at construction.
    LoadPhoneList(QString::fromLatin1(kTabs[0].filter));
}

void PhonebookForm::applyColumnWidths() {
    const int columns = m_phoneList->columnCount();
    const PhoneBookColumnSizes sizes = PhoneBookColumnSizes::read(columns);
    // read(columns) must hand back at least one width per column, because at() is used without a
    // check.
    for (int n = 1; n <= columns; ++n) {
        const int twips = sizes.widths.at(n - 1);
        // A stored width under 50 twips counts as unset and becomes an even share less 100 twips.
        // For 680 px and 5 columns: 680 × 15 / 5 − 100 = 1940 twips, which gives 129 px. A stored
        // 1500 twips gives 100 px. qMax keeps every column at least 1 px wide.
        const double stored = twips >= 50 ? twips : width() * kTwipsPerPixel / columns - 100;
        m_phoneList->setColumnWidth(n - 1, qMax(1, int(stored / kTwipsPerPixel)));
    }
}

// Saves one width per current column, in twips: 129 px is stored as 1935.
void PhonebookForm::saveColumnWidths() {
    PhoneBookColumnSizes sizes;
    for (int n = 1; n <= m_phoneList->columnCount(); ++n)
        sizes.widths.append(int(m_phoneList->columnWidth(n - 1) * kTwipsPerPixel));
    sizes.saveAll(Refused::Dropped);
}

void PhonebookForm::LoadPhoneList(const QString& filter) {
    // Clearing first means a failed load leaves an empty list, not the rows of the last tab.
    m_phoneList->clear();
    const PhoneListLoad load = m_list.LoadPhoneList(filter);
    m_entries = load.entries;
    // Editing is allowed or refused by the source, and this is set before the failure check, so it
    // holds even when loading failed.
    m_phoneAddButton->setEnabled(load.editable);
    m_phoneEditButton->setEnabled(load.editable);
    m_phoneDeleteButton->setEnabled(load.editable);
    if (load.failed) {
        MsgBox(kLoadFailure);
        return;
    }
    const bool withEmail = m_phoneList->columnCount() > 5;
    for (const PhoneListEntry& e : m_entries) {
        QStringList columns = {e.name, e.company, e.fax, e.phone, e.ipAddress};
        if (withEmail)
            columns << e.email;
        auto* item = new QTreeWidgetItem(m_phoneList, columns);
        item->setData(0, kKeyRole, e.key);
    }
    // The first entry counts as chosen until the user clicks another.
    if (m_phoneList->topLevelItemCount() > 0)
        m_phoneList->setCurrentItem(m_phoneList->topLevelItem(0));
}

// qBound maps index −1, when no tab is current, to 0 ("All"), and keeps the index inside the six
// entries of kTabs.
QString PhonebookForm::currentFilter() const {
    return QString::fromLatin1(kTabs[qBound(0, m_phoneTab->currentIndex(), 5)].filter);
}

void PhonebookForm::PhoneTab_Click(int index) {
    // Nothing is reloaded for the tab already shown, or for −1, which QTabBar reports when it has
    // no current tab.
    if (index == m_previousTabIndex || index < 0)
        return;
    LoadPhoneList(currentFilter());
    m_previousTabIndex = index;
}

// The current item can be unselected, for instance after a Ctrl-click with multiple selection. The
// first selected item is then used instead, and null when nothing is selected.
QTreeWidgetItem* PhonebookForm::chosenItem() const {
    QTreeWidgetItem* item = m_phoneList->currentItem();
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = m_phoneList->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    return item;
}

QString PhonebookForm::chosenKey() const {
    const QTreeWidgetItem* item = chosenItem();
    return item ? item->data(0, kKeyRole).toString() : QString();
}

bool PhonebookForm::choose(const QString& key) {
    // An empty key never matches, so choose("") changes nothing and returns false.
    for (int i = 0; !key.isEmpty() && i < m_phoneList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_phoneList->topLevelItem(i);
        if (item->data(0, kKeyRole).toString() == key) {
            m_phoneList->setCurrentItem(item);
            m_phoneList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

// The contact just stored stays the chosen one, so a Delete right after it removes that contact;
// a cancelled editor leaves the earlier choice.
void PhonebookForm::editContact(const QString& phoneId) {
    // The key is read before the editor runs, because LoadPhoneList deletes and rebuilds every
    // item.
    const QString chosen = chosenKey();
    PhoneEntryForm editor(m_voiceDb, phoneId, this);
    Prompts().exec(editor);
    LoadPhoneList(currentFilter());
    // A stored id of 42 is looked up as "p42". A new contact whose last name is outside the
    // current tab is not listed, so the earlier choice is made current again.
    if (!editor.storedPhoneId().isEmpty() && choose(QStringLiteral("p") + editor.storedPhoneId()))
        return;
    // When that entry is gone as well, the first row that LoadPhoneList made current stays chosen.
    choose(chosen);
}

void PhonebookForm::PhoneAddButton_Click() {
    editContact(QString());
}

void PhonebookForm::PhoneEditButton_Click() {
    const QString key = chosenKey();
    // Only own-table keys ("p" + phone_id) can be edited; external rows ("x…") are ignored. mid(1)
    // strips the prefix.
    if (key.startsWith(u'p'))
        editContact(key.mid(1));
}

void PhonebookForm::PhoneDeleteButton_Click() {
    QTreeWidgetItem* item = chosenItem();
    const QString key = item ? item->data(0, kKeyRole).toString() : QString();
    if (!key.startsWith(u'p'))
        return;
    // The prompt names the contact by its Name column.
    if (!MsgBoxConfirmLoss(
            QStringLiteral("Are You Sure?\n\n%1 will be deleted from the phone book.").arg(item->text(0))))
        return;
    // The entry that takes the deleted one's place becomes the chosen one.
    const int row = m_phoneList->indexOfTopLevelItem(item);
    PhoneBookTable table(m_voiceDb);
    const bool deleted = table.Delete(key.mid(1));
    if (!deleted)
        MsgBox(QStringLiteral("The contact could not be deleted: ") + table.lastError(), Buttons::Ok,
               Icon::Exclamation);
    LoadPhoneList(currentFilter());
    // On failure the same contact is chosen again. On success the row at the old position is
    // chosen, clamped to the last row: deleting row 4 of 5 leaves 4 rows, so row 3 becomes
    // current.
    if (!deleted)
        choose(key);
    else if (m_phoneList->topLevelItemCount() > 0)
        m_phoneList->setCurrentItem(
            m_phoneList->topLevelItem(qMin(row, m_phoneList->topLevelItemCount() - 1)));
}

void PhonebookForm::OkButton_Click() {
    // SelectedItem is "" when nothing is chosen. Only Dial and Close save the widths; Escape and
    // the window's close button call reject directly and change neither SelectedItem nor the
    // stored widths.
    SelectedItem = chosenKey();
    saveColumnWidths();
    accept();
}

void PhonebookForm::Command1_Click() {
    SelectedItem.clear();
    saveColumnWidths();
    reject();
}

void PhonebookForm::setUrlVisible(bool visible) {
    m_urlButton->setVisible(visible);
}

void PhonebookForm::urlButton_Click() {
    // Nothing is listed, so there is nothing to link and no message.
    if (m_entries.isEmpty())
        return;
    const std::optional<PhoneListEntry> contact = entry(chosenKey());
    // The Email column of the chosen entry serves as the contact's directory ID, trimmed.
    const QString contactId = contact ? contact->email.trimmed() : QString();
    if (contactId.isEmpty()) {
        MsgBox(QStringLiteral("You must enter a Directory ID"));
        return;
    }
    const IpDialerSettings own = IpDialerSettings::read();
    if (own.directoryId.isEmpty()) {
        MsgBox(QStringLiteral("You need to set up your own ID first. Please go to Setup to do this"));
        return;
    }
    // The link joins the user's own directory ID and name from IpDialerSettings with the contact's
    // ID, and is placed on the system clipboard.
    QApplication::clipboard()->setText(DirectoryService::CallMeLink(
        own.directoryId, contactId, own.salutation, own.firstName, own.lastName));
    MsgBox(QStringLiteral(
        "You have copied a link to the clipboard that you can paste into an email or any program "
        "of your choice.\r\nWhen your friend or colleague clicks on this link they will be able "
        "to call you from their computer via the web even if they do not own the Calvora IP "
        "Software.\r\nThey must however be running Windows XP or higher, they will need a "
        "soundcard, microphone and speakers. A webcam is optional.\r\nYour IP or Ostrany needs "
        "to be running in the background in order to receive the calls."));
}

void PhonebookForm::setOkCaption(const QString& caption) {
    m_okButton->setText(caption);
}

void PhonebookForm::setOkVisible(bool visible) {
    m_okButton->setVisible(visible);
}

void PhonebookForm::setOkEnabled(bool enabled) {
    m_okButton->setEnabled(enabled);
}

// Extended selection lets Ctrl and Shift choose several rows for selectedEntries; single selection
// allows one.
void PhonebookForm::setMultipleSelection(bool multiple) {
    m_phoneList->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                                           : QAbstractItemView::SingleSelection);
}

// Linear search over the loaded entries, returning a copy. An empty key never matches.
std::optional<PhoneListEntry> PhonebookForm::entry(const QString& key) const {
    if (key.isEmpty())
        return std::nullopt;
    for (const PhoneListEntry& e : m_entries)
        if (e.key == key)
            return e;
    return std::nullopt;
}

// Row i of the tree stands for m_entries[i], which LoadPhoneList keeps true by adding the rows in
// the same order and count.
QList<PhoneListEntry> PhonebookForm::selectedEntries() const {
    QList<PhoneListEntry> out;
    for (int i = 0; i < m_phoneList->topLevelItemCount(); ++i)
        if (m_phoneList->topLevelItem(i)->isSelected())
            out << m_entries.at(i);
    return out;
}

} // namespace calvora
