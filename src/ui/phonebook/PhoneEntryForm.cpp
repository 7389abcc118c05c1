/*
 * A modal dialog for editing one phone book contact, or for entering a new one when the id is
 * empty. The constructor builds and names every box, lays them out in a four-column grid, wires
 * the buttons and then fills the boxes from the stored row through load(). A caller may overwrite
 * some boxes with prefill() before showing the window. Ok checks the last name and the e-mail,
 * gathers every box into one PhoneBookRecord with record(), then inserts or updates it; it keeps
 * the stored id in m_storedPhoneId before accepting. The @ and www buttons pass a mailto link or
 * an http/https address to OpenOnDesktop.
 */
#include "ui/phonebook/PhoneEntryForm.h"

#include "base/Text.h"
#include "core/MessageBox.h"
#include "phonebook/PhoneBookTable.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/LimitedTextBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Number of characters the comment box will hold, handed to LimitedTextBox.
constexpr int kCommentLength = 200;

// Every plain text box comes from here, so each gets an object name and the cap that HoldAtMost
// puts on it. The edit has no parent yet; it is reparented to the dialog once the layout set in
// the constructor holds it.
QLineEdit* box(const char* name, int maxLength) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    HoldAtMost(edit, maxLength);
    return edit;
}

// The number boxes take the digits 0 to 9, typed or pasted; anything else is dropped.
QLineEdit* numberBox(const char* name) {
    // All six number boxes share the same 50-character cap.
    QLineEdit* edit = box(name, 50);
    AcceptTypedKeys(edit, QStringLiteral("0123456789"));
    return edit;
}

// The desktop opens web pages only: a stored web address must never start a program or open a
// local file.
QUrl webAddress(const QString& text) {
    const QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? url : QUrl();
}

} // namespace

PhoneEntryForm::PhoneEntryForm(Database& voiceDb, const QString& SelectedPhoneId, QWidget* parent)
    : QDialog(parent), m_voiceDb(voiceDb), m_selectedPhoneId(SelectedPhoneId), m_salutation(new QComboBox),
      m_firstName(box("FirstName", 50)), m_lastName(box("LastName", 50)),
      m_companyname(box("Companyname", 50)), m_jobTitle(box("JobTitle", 50)),
      m_phoneNumber(numberBox("PhoneNumber")), m_directPhone(numberBox("DirectPhone")),
      m_faxNumber(numberBox("FaxNumber")), m_homephone(numberBox("Homephone")),
      m_mobilePhone(numberBox("MobilePhone")), m_pager(numberBox("Pager")), m_email(box("Email", 50)),
      m_ipAddress(box("IPAddress", 20)), m_address1(box("Address1", 50)), m_address2(box("Address2", 50)),
      m_town(box("Town", 50)), m_county(box("County", 50)), m_postcode(box("Postcode", 50)),
      m_country(box("Country", 50)), m_website(box("Website", 100)),
      m_comment(new LimitedTextBox(kCommentLength)), m_okButton(new QPushButton(QStringLiteral("&Ok"))),
      m_cancelButton(new QPushButton(QStringLiteral("&Cancel"))),
      m_mailButton(new QPushButton(QStringLiteral("@"))),
      m_runInterNetButton(new QPushButton(QStringLiteral("www"))) {
    setObjectName(QStringLiteral("PhoneEntryForm"));
    setWindowTitle(QStringLiteral("Phonebook Entry"));
    m_salutation->setObjectName(QStringLiteral("salutation"));
    // Editable with NoInsert: the user may type a salutation that is not listed, but typing it
    // never adds it to the list.
    m_salutation->setEditable(true);
    m_salutation->setInsertPolicy(QComboBox::NoInsert);
    m_salutation->addItems({QStringLiteral("Dr."), QStringLiteral("Miss."), QStringLiteral("Mr."),
                            QStringLiteral("Mrs."), QStringLiteral("Ms."), QStringLiteral("Rev."),
                            QStringLiteral("Sir.")});
    // No item and no text at the start, so a new contact gets no salutation unless one is picked;
    // load() and prefill() set the text, not an index.
    m_salutation->setCurrentIndex(-1);
    m_salutation->setEditText(QString());
    m_comment->setObjectName(QStringLiteral("Comment"));
    // Tab moves the focus on instead of being typed into the comment.
    m_comment->setTabChangesFocus(true);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_mailButton->setObjectName(QStringLiteral("MailButton"));
    m_mailButton->setToolTip(QStringLiteral("Write an e-mail"));
    m_runInterNetButton->setObjectName(QStringLiteral("RunInterNetButton"));
    m_runInterNetButton->setToolTip(QStringLiteral("Open the website"));
    // With autoDefault off, focus on these buttons never makes them the default button, so Enter
    // in a box keeps triggering Ok.
    for (QPushButton* b : {m_mailButton, m_runInterNetButton}) {
        b->setAutoDefault(false);
        b->setFixedWidth(44);
    }

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row: a label and widget in columns 0 and 1, and, when right is given, a second
    // pair in columns 2 and 3. Each call moves row on by one.
    const auto pair = [&](const char* label, QWidget* left, const char* label2, QWidget* right) {
        grid->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        grid->addWidget(left, row, 1);
        if (right) {
            grid->addWidget(new QLabel(QString::fromLatin1(label2)), row, 2);
            grid->addWidget(right, row, 3);
        }
        ++row;
    };
    pair("Sal.", m_salutation, "Job Title", m_jobTitle);
    pair("Firstname", m_firstName, "Lastname", m_lastName);
    pair("Company", m_companyname, "IP Address", m_ipAddress);
    pair("Main Tel.", m_phoneNumber, "Direct Tel.", m_directPhone);
    pair("Main Fax", m_faxNumber, "Home", m_homephone);
    pair("Mobile", m_mobilePhone, "Pager", m_pager);
    // The e-mail and website row is built by hand because each box shares its cell with a button.
    // row therefore has to be advanced by hand below.
    auto* mail = new QHBoxLayout;
    mail->addWidget(m_email);
    mail->addWidget(m_mailButton);
    grid->addWidget(new QLabel(QStringLiteral("E Mail")), row, 0);
    grid->addLayout(mail, row, 1);
    auto* web = new QHBoxLayout;
    web->addWidget(m_website);
    web->addWidget(m_runInterNetButton);
    grid->addWidget(new QLabel(QStringLiteral("Website")), row, 2);
    grid->addLayout(web, row, 3);
    ++row;
    pair("Address 1", m_address1, "Address 2", m_address2);
    pair("Town", m_town, "County", m_county);
    pair("Postcode", m_postcode, "Country", m_country);
    grid->addWidget(new QLabel(QStringLiteral("Comment")), row, 0, Qt::AlignTop);
    // The comment spans one row and columns 1 to 3, under both halves of the grid.
    grid->addWidget(m_comment, row, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    // Making this layout the dialog's own reparents every widget built above to the dialog, which
    // then owns and deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    m_okButton->setDefault(true);

    connect(m_okButton, &QPushButton::clicked, this, &PhoneEntryForm::OkButton_Click);
    // Cancel only rejects, so nothing is stored and storedPhoneId() stays "".
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_mailButton, &QPushButton::clicked, this, &PhoneEntryForm::MailButton_Click);
    connect(m_runInterNetButton, &QPushButton::clicked, this, &PhoneEntryForm::RunInterNetButton_Click);
    resize(640, 460);
    // Runs last, because it writes into the boxes built above.
    load();
}

// An empty id means a new contact: the boxes keep the empty state set by the constructor.
void PhoneEntryForm::load() {
    if (m_selectedPhoneId.isEmpty())
        return;
    // A contact deleted meanwhile leaves every box empty.
    const auto contact = PhoneBookTable(m_voiceDb).Load(m_selectedPhoneId);
    if (!contact)
        return;
    // Every value is trimmed before it is shown. Ok then saves the box text as it stands, so a
    // value stored as "Smith  " is written back as "Smith".
    m_firstName->setText(Trim(contact->fname));
    m_lastName->setText(Trim(contact->sname));
    m_companyname->setText(Trim(contact->cname));
    m_phoneNumber->setText(Trim(contact->phone));
    m_faxNumber->setText(Trim(contact->fax));
    m_ipAddress->setText(Trim(contact->ipaddress));
    m_salutation->setEditText(Trim(contact->salutation));
    m_jobTitle->setText(Trim(contact->jobtitle));
    m_directPhone->setText(Trim(contact->directphone));
    m_homephone->setText(Trim(contact->homephone));
    m_mobilePhone->setText(Trim(contact->mobilephone));
    m_pager->setText(Trim(contact->pager));
    m_email->setText(Trim(contact->email));
    m_address1->setText(Trim(contact->address1));
    m_address2->setText(Trim(contact->address2));
    m_town->setText(Trim(contact->town));
    m_county->setText(Trim(contact->county));
    m_postcode->setText(Trim(contact->postcode));
    m_country->setText(Trim(contact->country));
    m_website->setText(Trim(contact->website));
    m_comment->setText(Trim(contact->comment));
}

// Meant to be called after construction. For an existing contact these six values replace the
// loaded ones, while the other boxes keep theirs. The values are set as given, untrimmed.
void PhoneEntryForm::prefill(const QString& phone, const QString& ipAddress, const QString& salutation,
                             const QString& firstName, const QString& lastName, const QString& email) {
    m_phoneNumber->setText(phone);
    m_ipAddress->setText(ipAddress);
    m_salutation->setEditText(salutation);
    m_firstName->setText(firstName);
    m_lastName->setText(lastName);
    m_email->setText(email);
}

// Takes each box's text as it stands; only the e-mail has been trimmed, by OkButton_Click.
// currentText returns what was typed into the salutation even when it is not a list item.
PhoneBookRecord PhoneEntryForm::record() const {
    PhoneBookRecord r;
    r.salutation = m_salutation->currentText();
    r.fname = m_firstName->text();
    r.sname = m_lastName->text();
    r.jobtitle = m_jobTitle->text();
    r.phone = m_phoneNumber->text();
    r.directphone = m_directPhone->text();
    r.fax = m_faxNumber->text();
    r.homephone = m_homephone->text();
    r.mobilephone = m_mobilePhone->text();
    r.pager = m_pager->text();
    r.email = m_email->text();
    r.ipaddress = m_ipAddress->text();
    r.cname = m_companyname->text();
    r.address1 = m_address1->text();
    r.address2 = m_address2->text();
    r.town = m_town->text();
    r.county = m_county->text();
    r.postcode = m_postcode->text();
    r.country = m_country->text();
    r.website = m_website->text();
    r.comment = m_comment->toPlainText();
    return r;
}

void PhoneEntryForm::OkButton_Click() {
    // A last name of only spaces counts as empty. The focus goes to that box so it can be typed at
    // once.
    if (Trim(m_lastName->text()).isEmpty()) {
        MsgBox(QStringLiteral("You must enter a last name."));
        m_lastName->setFocus();
        return;
    }
    m_email->setText(Trim(m_email->text()));
    if (m_email->text().contains(u' ')) {
        MsgBox(QStringLiteral("You cannot have spaces in the email address"));
        return;
    }
    PhoneBookTable table(m_voiceDb);
    // A contact that could not be stored keeps the window open with what was typed.
    std::optional<qint64> inserted;
    // No id means insert, which hands back the new id in inserted; otherwise the selected row is
    // updated. Only one branch runs, so record() is read once.
    const bool stored = m_selectedPhoneId.isEmpty() ? (inserted = table.Insert(record())).has_value()
                                                    : table.Update(m_selectedPhoneId, record());
    if (!stored) {
        MsgBox(QStringLiteral("The contact could not be stored: ") + table.lastError(), Buttons::Ok,
               Icon::Exclamation);
        return;
    }
    // An insert that returns 42 gives "42". An update keeps the id the form was opened with.
    // PhonebookForm prefixes "p" to find the row again.
    m_storedPhoneId = inserted ? QString::number(*inserted) : m_selectedPhoneId;
    accept();
}

void PhoneEntryForm::MailButton_Click() {
    // The address goes into the mailto link as typed. An empty box opens nothing and shows no
    // message.
    const QString address = m_email->text();
    if (!address.isEmpty())
        OpenOnDesktop(QUrl(QStringLiteral("mailto:") + address), QStringLiteral("a new e-mail message"));
}

void PhoneEntryForm::RunInterNetButton_Click() {
    // An address that webAddress refuses opens nothing and shows no message.
    if (const QUrl url = webAddress(m_website->text()); url.isValid())
        OpenOnDesktop(url, QStringLiteral("the web page"));
}

} // namespace calvora
