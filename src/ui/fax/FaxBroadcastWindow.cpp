/*
 * Implements the broadcast-list dialog: a three-column list of fax number, name and company. The
 * user fills it by hand, from the phonebook or from a text file, and may save it to a text file.
 * OK and Cancel only hide the window, so the list outlives each showing and is read back through
 * recipients(). OK clears Cancel only when every row has at least one dialling key. Adding and
 * editing both go through editRecipient, a small modal form that refuses a number without dialling
 * keys.
 */
#include "ui/fax/FaxBroadcastWindow.h"

#include "base/DialKeys.h"
#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "fax/BroadcastList.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/phonebook/PhonebookForm.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

FaxBroadcastWindow::FaxBroadcastWindow(const Edition& edition, const ProgramFolders& folders,
                                       Database& voiceDb, QWidget* parent)
    : QDialog(parent), m_edition(edition), m_folders(folders), m_voiceDb(voiceDb), m_list(new QTreeWidget) {
    setObjectName(QStringLiteral("frmFaxBroadcast"));
    setWindowTitle(QStringLiteral("Select the fax numbers you want to broadcast this fax to"));
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setHeaderLabels(
        {QStringLiteral("Fax Number"), QStringLiteral("Name"), QStringLiteral("Company Name")});
    m_list->setRootIsDecorated(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // autoDefault is off on every button, so Return presses only OK, the one default button.
    const auto button = [&](const char* name, const char* caption, auto handler) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    button("AddAttachmentbutton", "&Add", [this] { AddAttachmentbutton_Click(); });
    button("Phonebookbutton", "P. Book", [this] {
        Phonebookbutton_Click();
    })->setVisible(!edition.isWorkstation());
    button("OpenButton", "&Open", [this] { OpenButton_Click(); });
    button("SaveButton", "&Save", [this] { SaveButton_Click(); });
    button("EditButton", "&Edit", [this] { EditButton_Click(); });
    button("DeleteAttachmentbutton", "&Delete", [this] { DeleteAttachmentbutton_Click(); });
    button("OkButton", "&Ok", [this] { Okbutton_Click(); })->setDefault(true);
    // Escape and Cancel hide the window and leave Cancel as it was.
    EscapePresses(this, button("CancelButton", "&Cancel", [this] { hide(); }));
    button("HelpButton", "&Help", [this] { ShowHtmlHelpBeside(*this, m_folders.file(m_edition.HelpFile)); });
    resize(560, 280);
}

void FaxBroadcastWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The three columns share the list's width once it has one; the user's widths stay after that.
    if (m_columnsShared)
        return;
    m_columnsShared = true;
    // Example: a 600-pixel viewport gives each column 198 pixels, so the three together take 594,
    // six under the width.
    const int width = m_list->viewport()->width() / 3 - 2;
    for (int column = 0; column < 3; ++column)
        m_list->setColumnWidth(column, width);
}

QList<FaxRecipient> FaxBroadcastWindow::recipients() const {
    QList<FaxRecipient> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

void FaxBroadcastWindow::addRecipient(const FaxRecipient& r) {
    auto* item = new QTreeWidgetItem(m_list, {r.fax, r.name, r.company});
    // The tag is "L" plus a counter that rises by one per added row and is not reused after a
    // delete.
    item->setData(0, Qt::UserRole, QStringLiteral("L") + QString::number(m_nextRecipientNumber++));
}

std::optional<FaxRecipient> FaxBroadcastWindow::editRecipient(const QString& caption,
                                                              const FaxRecipient& start) {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmEditFaxBroadcast"));
    dialog.setWindowTitle(caption);
    auto* form = new QFormLayout(&dialog);
    const auto box = [&](const char* name, const char* label, const QString& text) {
        auto* edit = new QLineEdit(text);
        edit->setObjectName(QString::fromLatin1(name));
        HoldAtMost(edit, 40);
        form->addRow(QString::fromLatin1(label), edit);
        return edit;
    };
    QLineEdit* number = box("FaxNumber", "Fax Number :", start.fax);
    AcceptDialKeys(number);
    QLineEdit* name = box("FaxNAme", "Name :", start.name);
    QLineEdit* company = box("FaxCompany", "Company Name :", start.company);
    form->addRow(OkCancelRow(&dialog, "CmdOk", "cmdCancel", [&] {
        // The trimmed number is written back, so the returned value has no outer spaces. A number
        // with no dialling keys keeps the form open.
        number->setText(number->text().trimmed());
        if (DialKeysOf(number->text()).isEmpty())
            MsgBox(QStringLiteral("You must enter a fax number"));
        else
            dialog.accept();
    }));
    // Cancelling or closing the form returns nothing, so the caller adds or changes no row.
    if (Prompts().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return FaxRecipient{number->text(), name->text(), company->text()};
}

void FaxBroadcastWindow::AddAttachmentbutton_Click() {
    if (const auto r = editRecipient(QStringLiteral("Add a Fax Number"), {}))
        addRecipient(*r);
}

void FaxBroadcastWindow::EditButton_Click() {
    QTreeWidgetItem* item = SelectedRow(*m_list);
    // With no row selected, Edit does nothing.
    if (!item)
        return;
    if (const auto r = editRecipient(QStringLiteral("Edit a Fax Number"),
                                     {item->text(0), item->text(1), item->text(2)})) {
        item->setText(0, r->fax);
        item->setText(1, r->name);
        item->setText(2, r->company);
    }
}

void FaxBroadcastWindow::Phonebookbutton_Click() {
    PhonebookForm book(m_edition, m_voiceDb, this);
    book.setOkCaption(QStringLiteral("&Select"));
    book.setMultipleSelection(true);
    Prompts().exec(book);
    // Each entry that selectedEntries returns is appended as a new row; numbers already listed are
    // not checked for repeats.
    for (const PhoneListEntry& entry : book.selectedEntries())
        addRecipient({entry.fax, entry.name, entry.company});
}

void FaxBroadcastWindow::OpenButton_Click() {
    const QString file =
        Prompts().openFile({Chooser::Desktop, QStringLiteral("Select a text file"), m_folders.root(),
                            QStringLiteral("text files(*.txt)"), QStringLiteral("txt")});
    QFile in(file);
    // An empty name from a cancelled chooser, or a file that cannot be opened, adds nothing.
    if (file.isEmpty() || !in.open(QIODevice::ReadOnly))
        return;
    // Rows read from the file are appended after the existing ones.
    for (const FaxRecipient& r : ReadBroadcastList(in.readAll()))
        addRecipient(r);
}

void FaxBroadcastWindow::SaveButton_Click() {
    // An empty list is never saved.
    if (m_list->topLevelItemCount() == 0)
        return;
    const QString file =
        Prompts().saveFile({Chooser::Desktop, QStringLiteral("Enter or Select a file name"), m_folders.root(),
                            QStringLiteral("text files(*.txt)"), QStringLiteral("txt")});
    // A cancelled choice names no file: nothing to say.
    if (file.isEmpty())
        return;
    MsgBox(file);
    QString error;
    // The whole list is written in one step. On failure the error text is shown.
    if (!WriteChosenFileAtomically(file, WriteBroadcastList(recipients()), &error))
        MsgBox(error);
}

void FaxBroadcastWindow::DeleteAttachmentbutton_Click() {
    // With no row selected the pointer is null, and deleting it does nothing.
    delete SelectedRow(*m_list);
}

void FaxBroadcastWindow::Okbutton_Click() {
    for (const FaxRecipient& r : recipients())
        if (DialKeysOf(r.fax).isEmpty()) {
            MsgBox(QStringLiteral("You must have a fax number in each entry"));
            return;
        }
    Cancel = false;
    // hide() is used rather than accept(), as Cancel does, so the dialog and its list stay alive
    // for the caller to read.
    hide();
}

} // namespace calvora
