/*
 * Shows every mailbox in a two-column list, with buttons to pick, edit, add or delete one and to
 * sort by number or last name. FillMailboxList rebuilds the rows from the voice database in
 * m_order and keeps m_numbers in the same order as the rows, so a row index finds its number; it
 * also selects DefaultBox when that box is listed. ShowOptions sets the title and decides whether
 * a double click selects or edits. Each edit, add or delete refills the list, and showing the
 * dialog resets it to number order. OK stores the chosen number in MailboxNumber and clears
 * Cancel.
 */
#include "ui/voicemail/SelectMailboxForm.h"

#include "base/Text.h"
#include "core/MessageBox.h"
#include "ui/common/DialogParts.h"
#include "ui/voicemail/MailboxForm.h"
#include "voicemail/MailboxTable.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace calvora {

namespace {
// The list is never narrower than this, whatever its contents.
constexpr int kLeastListWidth = 420;
} // namespace

SelectMailboxForm::SelectMailboxForm(const VoiceMailContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_list(new QTreeWidget),
      m_ok(new QPushButton(QStringLiteral("&Ok"))) {
    setObjectName(QStringLiteral("SelectMailboxForm"));
    setWindowTitle(QStringLiteral("Mailbox List Form"));
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Mailbox Name"), QStringLiteral("Mailbox Number")});
    m_list->setMinimumWidth(kLeastListWidth);
    m_ok->setObjectName(QStringLiteral("Okbutton"));
    m_ok->setDefault(true);
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    QPushButton* cancel = button("Cancelbutton", "&Cancel");
    QPushButton* edit = button("EditButton", "&Edit");
    QPushButton* add = button("NewButton", "&New");
    QPushButton* remove = button("DeleteButton", "&Delete");
    QPushButton* byNumber = button("SortMailboxnr", "By &Mailbox");
    QPushButton* byName = button("sortnamebutton", "By &Name");
    auto* grid = new QGridLayout(this);
    // The list spans all eight grid rows and the buttons fill rows 0 to 6. The empty last row
    // takes the stretch, so the buttons stay packed at the top.
    grid->addWidget(m_list, 0, 0, 8, 1);
    int row = 0;
    for (QPushButton* b : {m_ok, cancel, edit, add, remove, byNumber, byName})
        grid->addWidget(b, row++, 1);
    grid->setRowStretch(7, 1);

    connect(m_ok, &QPushButton::clicked, this, &SelectMailboxForm::Okbutton_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    connect(edit, &QPushButton::clicked, this, &SelectMailboxForm::EditButton_Click);
    connect(add, &QPushButton::clicked, this, &SelectMailboxForm::NewButton_Click);
    connect(remove, &QPushButton::clicked, this, &SelectMailboxForm::DeleteButton_Click);
    connect(byNumber, &QPushButton::clicked, this, [this] {
        m_order = MailboxOrder::ByNumber;
        FillMailboxList();
    });
    connect(byName, &QPushButton::clicked, this, [this] {
        m_order = MailboxOrder::ByLastName;
        FillMailboxList();
    });
    // In select mode a double click acts as OK; in any other mode it opens the editor.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_listMode == QStringLiteral("select"))
            Okbutton_Click();
        else
            EditButton_Click();
    });
}

void SelectMailboxForm::ShowOptions(const QString& optionType) {
    if (optionType == QStringLiteral("edit") || optionType == QStringLiteral("delete")) {
        setWindowTitle(optionType == QStringLiteral("edit") ? QStringLiteral("Edit a Mailbox")
                                                            : QStringLiteral("Delete Mailbox"));
        // "edit" and "delete" change only the title and the double-click mode here; the Delete
        // button works in every mode.
        m_listMode = optionType;
    } else if (optionType == QStringLiteral("select") || optionType == QStringLiteral("justselect")) {
        setWindowTitle(QStringLiteral("Select a Mailbox"));
        // "justselect" is treated exactly like "select".
        m_listMode = QStringLiteral("select");
    }
    // Filled now for an opener that reads the list before it is shown; showing fills it again.
    FillMailboxList();
}

void SelectMailboxForm::showEvent(QShowEvent* event) {
    // Every showing starts in number order, whatever sort was chosen before.
    m_order = MailboxOrder::ByNumber;
    FillMailboxList();
    QDialog::showEvent(event);
}

void SelectMailboxForm::FillMailboxList() {
    // m_numbers is rebuilt alongside the rows, one number per row in the same order.
    m_list->clear();
    m_numbers.clear();
    for (const MailboxListEntry& entry : MailboxEntries(m_context.voiceDb, m_order)) {
        new QTreeWidgetItem(m_list, {MailboxName(entry), entry.mailboxnr});
        m_numbers << entry.mailboxnr;
    }
    // The names' column holds the longest name, so the numbers start clear of it; the list is wide
    // enough for the numbers and their whole heading beside it, with room for a scroll bar.
    m_list->resizeColumnToContents(0);
    int numbers = m_list->header()->sectionSizeHint(1);
    const int textMargins =
        2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1);
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        numbers = std::max(
            numbers, m_list->fontMetrics().horizontalAdvance(m_list->topLevelItem(i)->text(1)) + textMargins);
    // Worked example: a 200 px names column, 110 px for numbers, a 1 px frame and a 16 px scroll
    // bar give 200 + 110 + 2 + 16 = 328, so the 420 floor applies. A 350 px names column gives
    // 478.
    m_list->setMinimumWidth(std::max(kLeastListWidth, m_list->columnWidth(0) + numbers +
                                                          2 * m_list->frameWidth() +
                                                          m_list->verticalScrollBar()->sizeHint().width()));
    // With no mailboxes, OK is disabled and nothing is selected.
    m_ok->setEnabled(!m_numbers.isEmpty());
    if (m_numbers.isEmpty())
        return;
    int selected = 0;
    // With numbers "100", "101", "205" and DefaultBox "205", row 2 is selected. A DefaultBox that
    // is not listed, or whose Val is not above zero, leaves the first row selected.
    if (Val(DefaultBox) > 0 && m_numbers.contains(DefaultBox))
        selected = int(m_numbers.indexOf(DefaultBox));
    m_list->setCurrentItem(m_list->topLevelItem(selected));
}

QString SelectMailboxForm::selectedNumber() const {
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // Returns "" when no row is current or the row has no matching number.
    return row >= 0 && row < m_numbers.size() ? m_numbers.at(row) : QString();
}

void SelectMailboxForm::Okbutton_Click() {
    if (m_numbers.isEmpty())
        return;
    MailboxNumber = selectedNumber();
    Cancel = false;
    accept();
}

void SelectMailboxForm::EditButton_Click() {
    if (selectedNumber().isEmpty())
        return;
    MailboxForm editor(m_context, this);
    editor.MailboxNumber = selectedNumber();
    editor.ShowOptions(QStringLiteral("edit"));
    Prompts().exec(editor);
    // After the editor closes, the list is refilled in number order so any change shows, whether
    // or not anything was saved.
    m_order = MailboxOrder::ByNumber;
    FillMailboxList();
}

void SelectMailboxForm::NewButton_Click() {
    MailboxForm editor(m_context, this);
    editor.ShowOptions(QStringLiteral("add"));
    Prompts().exec(editor);
    m_order = MailboxOrder::ByNumber;
    FillMailboxList();
}

void SelectMailboxForm::DeleteButton_Click() {
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    // Compared as shown, before any confirmation is asked.
    if (number == QStringLiteral("100")) {
        Prompts().message(QStringLiteral("You cannot delete mailbox 100"), Buttons::Ok, Icon::None,
                          QStringLiteral("Calvora"), Answer::Ok);
        return;
    }
    // No is the default: Return out of habit keeps the mailbox, its messages and its greeting.
    if (!MsgBoxConfirmLoss(QStringLiteral("Are you sure?"), Icon::Critical))
        return;
    MailboxTable table(m_context.voiceDb, m_context.folders);
    // The number is trimmed before removal, and on failure the table's error text is shown. The
    // list is refilled either way.
    if (!table.remove(Trim(number)))
        MsgBox(QStringLiteral("Mailbox %1 could not be deleted: %2").arg(number, table.lastError()),
               Buttons::Ok, Icon::Exclamation);
    FillMailboxList();
}

} // namespace calvora
