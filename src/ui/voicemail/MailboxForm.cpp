/*
 * Builds the mailbox editor: two tabs of line edits kept in m_boxes by object name, two enable
 * checkboxes, and Ok, Create, Cancel, Help and Record Greeting buttons. ShowOptions picks the
 * mode: "edit" reads the row for MailboxNumber from m_table and loads it, anything else is a new
 * mailbox with Ok and Record Greeting off. Create checks and writes a new row, then switches to
 * edit mode. Ok checks and saves the row and its forwarding, then accepts. kFields maps box names
 * to Mailbox members, so loading and saving walk one table.
 */
#include "ui/voicemail/MailboxForm.h"

#include "base/Text.h"
#include "core/MessageBox.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/voicemail/RecorderInterfaceForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// A line edit's object name, its row label, and the most characters it holds.
struct BoxDef {
    const char* name;
    const char* label;
    int limit;
};

// The order here is the order of rows on the User Setup tab; the names are keys into m_boxes and
// kFields, so they must match those exactly, spelling included.
const BoxDef kUserBoxes[] = {
    {"Salution", "Sal.", 4},
    {"firstname", "Firstname", 20},
    {"lastname", "Lastname", 20},
    {"CompanyName", "Comp. Name", 50},
    {"Department", "Department", 50},
    {"Building", "Building", 50},
    {"Street", "Street", 50},
    {"Town", "Town", 50},
    {"County", "County", 50},
    {"Postcode", "Postcode", 15},
    {"Country", "Country", 20},
    {"WorkPhone", "Work Phone", 30},
    {"WorkFax", "Work Fax", 30},
    {"HomePhone", "Home Phone", 30},
    {"MobilePhone", "Mobile Phone", 30},
    {"EMail", "E-Mail Address", 50},
    {"MsgWaiting", "Msg Waiting", 50},
};

// Box name and the Mailbox field it edits.
const std::pair<const char*, QString Mailbox::*> kFields[] = {
    {"Salution", &Mailbox::Salution},       {"firstname", &Mailbox::firstname},
    {"lastname", &Mailbox::lastname},       {"CompanyName", &Mailbox::CompanyName},
    {"Department", &Mailbox::Department},   {"Building", &Mailbox::building},
    {"Street", &Mailbox::street},           {"Town", &Mailbox::town},
    {"County", &Mailbox::county},           {"Postcode", &Mailbox::postcode},
    {"Country", &Mailbox::country},         {"WorkPhone", &Mailbox::workphone},
    {"WorkFax", &Mailbox::workfax},         {"HomePhone", &Mailbox::homephone},
    {"MobilePhone", &Mailbox::mobilephone}, {"EMail", &Mailbox::email},
    {"MsgWaiting", &Mailbox::msgwaiting},
};

// Pale yellow, given in the constructor to firstname, lastname, mailboxnr and pasword.
const QString kRequiredStyle = QStringLiteral("background-color: #FFFFE0;");

} // namespace

MailboxForm::MailboxForm(const VoiceMailContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_table(context.voiceDb, context.folders), m_tabs(new QTabWidget),
      m_notes(new QPlainTextEdit),
      m_leaveMessage(new QCheckBox(QStringLiteral("Enable this mailbox for leaving messages"))),
      m_retrieveMessage(new QCheckBox(QStringLiteral("Enable this mailbox for remote message retrieval"))),
      m_ok(new QPushButton(QStringLiteral("&Ok"))), m_create(new QPushButton(QStringLiteral("&Create"))),
      m_recordGreeting(new QPushButton(QStringLiteral("Record Greeting "))) {
    setObjectName(QStringLiteral("mailboxform"));
    setWindowTitle(QStringLiteral("Mailbox Form"));
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));

    auto* userSetup = new QWidget;
    userSetup->setObjectName(QStringLiteral("UserSetup"));
    auto* userForm = new QFormLayout(userSetup);
    for (const BoxDef& def : kUserBoxes) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(def.name));
        HoldAtMost(edit, def.limit);
        // Kept by object name so box() and refuse() can find an edit from a column name.
        m_boxes.insert(edit->objectName(), edit);
        userForm->addRow(QString::fromLatin1(def.label), edit);
    }
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setFixedHeight(60);
    userForm->addRow(QStringLiteral("Notes"), m_notes);
    m_tabs->addTab(userSetup, QStringLiteral("User Setup"));

    auto* mailboxSetup = new QWidget;
    mailboxSetup->setObjectName(QStringLiteral("MailBoxSetup"));
    auto* boxForm = new QFormLayout(mailboxSetup);
    // mailboxnr and pasword go on tab 1, which refuse() relies on when it switches tabs.
    for (const BoxDef& def : {BoxDef{"mailboxnr", "Mailbox Number", 25}, BoxDef{"pasword", "Password", 15}}) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(def.name));
        HoldAtMost(edit, def.limit);
        m_boxes.insert(edit->objectName(), edit);
        boxForm->addRow(QString::fromLatin1(def.label), edit);
    }
    // A mailbox number and its password are digits only, keyed on a telephone: the boxes take what
    // is typed as it is, and Create and Ok refuse what is not digits, pointing at the box.
    box("pasword")->setPlaceholderText(QStringLiteral("new password"));
    // Only typing sets the flag: setText from loading or trimming does not emit textEdited, so an
    // untouched box leaves the stored password unchanged on Ok.
    connect(box("pasword"), &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    m_leaveMessage->setObjectName(QStringLiteral("LeaveMessage_Enabled"));
    m_retrieveMessage->setObjectName(QStringLiteral("Retrievemessage_enabled"));
    m_leaveMessage->setChecked(true);
    m_retrieveMessage->setChecked(true);
    m_recordGreeting->setObjectName(QStringLiteral("ButtonRecordGreeting"));
    boxForm->addRow(m_leaveMessage);
    boxForm->addRow(m_retrieveMessage);
    boxForm->addRow(m_recordGreeting);
    m_tabs->addTab(mailboxSetup, QStringLiteral("Mailbox Setup"));
    for (const char* required : {"firstname", "lastname", "mailboxnr", "pasword"})
        box(required)->setStyleSheet(kRequiredStyle);

    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    // Ok is the default in both modes: while it is off (no mailbox yet) Return does nothing, and
    // the mailbox is made only by Create itself.
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    m_create->setObjectName(QStringLiteral("CreateMailBoxButton"));
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpButton"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_ok, cancel, m_create, help})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &MailboxForm::ButtonOk_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    connect(m_create, &QPushButton::clicked, this, &MailboxForm::CreateMailBoxButton_Click);
    connect(m_recordGreeting, &QPushButton::clicked, this, &MailboxForm::ButtonRecordGreeting_Click);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowHtmlHelpBeside(*this, m_context.folders.file(m_context.edition.HelpFile)); });

    // Edition 9 hides the greeting button and both checkboxes; the checkboxes stay checked unless
    // a loaded row clears them, so fromBoxes still writes 1 for both.
    if (m_context.edition.code() == 9) {
        m_recordGreeting->hide();
        m_retrieveMessage->hide();
        m_leaveMessage->hide();
    }
    if (m_context.edition.isIsdn())
        box("MsgWaiting")->setEnabled(false);
    // The window opens for typing into its first box; the tab bar, first in the focus chain, would
    // take the keys otherwise.
    box("Salution")->setFocus();
    // Starts in new-mailbox mode; edit mode comes only from a later ShowOptions("edit") with
    // MailboxNumber set.
    ShowOptions(QString());
}

QLineEdit* MailboxForm::box(const char* name) const {
    return m_boxes.value(QString::fromLatin1(name));
}

void MailboxForm::ShowOptions(const QString& optionType) {
    // Any string but "edit", the empty one included, selects new-mailbox mode.
    if (optionType != QStringLiteral("edit")) {
        setWindowTitle(QStringLiteral("New Mailbox"));
        m_ok->setEnabled(false);
        m_recordGreeting->setEnabled(false);
        return;
    }
    m_recordGreeting->setEnabled(true);
    setWindowTitle(QStringLiteral("Mailbox ") + MailboxNumber);
    // In edit mode the number is the row's key and cannot be changed here; Ok also writes
    // MailboxNumber over the box's text.
    box("mailboxnr")->setEnabled(false);
    m_create->setEnabled(false);
    const std::optional<Mailbox> row = m_table.read(MailboxNumber);
    if (!row) {
        // Never load or write another mailbox in place of a missing one.
        m_ok->setEnabled(false);
        MsgBox(QStringLiteral("Mailbox %1 does not exist").arg(MailboxNumber), Buttons::Ok,
               Icon::Exclamation);
        return;
    }
    LoadMailboxRecord(*row);
    // Nothing in this form changes the forwarding; Ok writes it back through saveForwarding.
    m_forwarding = m_table.forwarding(Trim(MailboxNumber));
    m_ok->setEnabled(true);
}

void MailboxForm::LoadMailboxRecord(const Mailbox& m) {
    // A blank field leaves its box as it is rather than clearing it.
    for (const auto& [name, field] : kFields)
        if (!(m.*field).isEmpty())
            box(name)->setText(m.*field);
    box("mailboxnr")->setText(m.mailboxnr);
    if (!m.notes.isEmpty())
        m_notes->setPlainText(m.notes);
    // These have no box; they are held so fromBoxes writes them back as they were read.
    m_useMapi = m.extra2;
    // A row that predates the flags shows them set.
    if (m.leavemessage_enabled)
        m_leaveMessage->setChecked(*m.leavemessage_enabled == 1);
    if (m.retrievemessage_enabled)
        m_retrieveMessage->setChecked(*m.retrievemessage_enabled == 1);
    m_extra1 = m.extra1;
}

// Every text field is trimmed, but the notes keep their spaces and lines.
Mailbox MailboxForm::fromBoxes() const {
    Mailbox m;
    for (const auto& [name, field] : kFields)
        m.*field = Trim(box(name)->text());
    m.mailboxnr = Trim(box("mailboxnr")->text());
    m.notes = m_notes->toPlainText();
    m.extra1 = m_extra1;
    m.extra2 = m_useMapi;
    m.leavemessage_enabled = m_leaveMessage->isChecked() ? 1 : 0;
    m.retrievemessage_enabled = m_retrieveMessage->isChecked() ? 1 : 0;
    return m;
}

void MailboxForm::refuse(const MailboxProblem& problem) {
    // The text picks the dialog: digit, Exchange and "Cannot create mailbox" problems go through
    // the prompt service with no icon, the rest through MsgBox with an exclamation.
    const bool plain = problem.text.contains(QStringLiteral("only contain digits")) ||
                       problem.text.contains(QStringLiteral("Exchange")) ||
                       problem.text.startsWith(QStringLiteral("Cannot create mailbox"));
    if (plain)
        Prompts().message(problem.text, Buttons::Ok, Icon::None, QStringLiteral("Calvora"), Answer::Ok);
    else
        MsgBox(problem.text, Buttons::Ok, Icon::Exclamation);
    const QString& column = problem.column;
    // A column with no box gives null: the message is still shown, but the tab and focus stay
    // where they are.
    if (QLineEdit* edit = m_boxes.value(column)) {
        m_tabs->setCurrentIndex(
            column == QStringLiteral("mailboxnr") || column == QStringLiteral("pasword") ? 1 : 0);
        edit->setFocus();
    }
}

void MailboxForm::CreateMailBoxButton_Click() {
    // Trimmed text is written back into the boxes, so the user sees what was checked; the password
    // reaches checkNew apart from the Mailbox, which has no field for it.
    for (const char* name : {"mailboxnr", "pasword", "lastname", "firstname"})
        box(name)->setText(Trim(box(name)->text()));
    const Mailbox m = fromBoxes();
    const QString password = box("pasword")->text();
    if (const auto problem = m_table.checkNew(m, password)) {
        refuse(*problem);
        return;
    }
    // On failure the form stays in new mode with its text kept, so Create can be pressed again.
    if (!m_table.create(m, password)) {
        MsgBox(QStringLiteral("The mailbox could not be created: %1").arg(m_table.lastError()), Buttons::Ok,
               Icon::Exclamation);
        return;
    }
    // Set before ShowOptions, which reads this row back from m_table by that number.
    MailboxNumber = m.mailboxnr;
    // Create goes off below: the focus it had goes to Ok, which Return then presses, rather than on
    // to Help.
    const bool createHadFocus = m_create->hasFocus();
    // The box keeps what was just typed, so OK saves it again; nothing is read back from the row.
    ShowOptions(QStringLiteral("edit"));
    // Ok is enabled only when ShowOptions found the row just created.
    if (createHadFocus && m_ok->isEnabled())
        m_ok->setFocus();
}

void MailboxForm::ButtonOk_Click() {
    for (const char* name : {"mailboxnr", "pasword", "lastname", "firstname"})
        box(name)->setText(Trim(box(name)->text()));
    Mailbox m = fromBoxes();
    // The disabled number box is ignored; the key is the number the form was opened or created
    // with.
    m.mailboxnr = MailboxNumber;
    // A password box left alone keeps the stored password; one typed into is the new password,
    // also when it was emptied again.
    const std::optional<QString> password =
        m_passwordTyped ? std::optional<QString>(box("pasword")->text()) : std::nullopt;
    if (const auto problem = m_table.checkSave(m, password)) {
        refuse(*problem);
        return;
    }
    // saveForwarding runs only when save returned true, and the window closes only when both did.
    if (!m_table.save(m, password) || !m_table.saveForwarding(Trim(MailboxNumber), m_forwarding)) {
        MsgBox(QStringLiteral("The mailbox could not be saved: %1").arg(m_table.lastError()), Buttons::Ok,
               Icon::Exclamation);
        return;
    }
    accept();
}

void MailboxForm::ButtonRecordGreeting_Click() {
    // Record Greeting is enabled only by ShowOptions in edit mode, and gets the trimmed number.
    RecordGreeting(m_context, Trim(MailboxNumber), this);
}

} // namespace calvora
