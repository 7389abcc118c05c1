/*
 * Builds the phone book setup dialog and the column picker it opens. The constructor lays out the
 * widgets, wires the signals, then runs Form_Load. Form_Load selects the internal book, fills the
 * data source and driver lists, maps the sample source in advance when it is listed, and then lets
 * the stored settings override all of that. Each "Change" button checks the table and the data
 * source, fills a PhonebookFieldForm from the current connect string and copies the chosen column
 * into its row's label. Ok either stores just the book kind or checks the mapping and stores every
 * external field.
 */
#include "ui/phonebook/BookSetupForm.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "phonebook/PhonebookSource.h"
#include "ui/common/HtmlHelp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Captions of the five mapping rows. The index order matches m_fieldLabels, the sample columns in
// Form_Load and the picker's title.
const char* const kCaptions[5] = {
    "First Name : ", "Last Name : ", "Company Name : ", "Telephone : ", "Fax : "};
// A data source that comes with the product's sample database, mapped in advance.
const QString kSampleSource = QStringLiteral("Porivel");

// The edit is created without a parent. It becomes owned by the dialog once a layout places it.
QLineEdit* box(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

// The widgets are created unparented in the initializer list. The layouts below attach them to the
// dialog, which then owns them.
BookSetupForm::BookSetupForm(const Edition& edition, const ProgramFolders& folders, QWidget* parent)
    : QDialog(parent), m_edition(edition), m_folders(folders),
      m_useInternal(new QRadioButton(QStringLiteral("Use Internal PhoneBook"))),
      m_useExternal(new QRadioButton(QStringLiteral("Use External ODBC PhoneBook"))),
      m_useOutLook(new QRadioButton(QStringLiteral("Use Windows AddressBook"))),
      m_frame1(new QGroupBox(QStringLiteral("ODBC Setup"))),
      m_frame2(new QGroupBox(QStringLiteral("Fields Setup"))), m_dsnList(new QComboBox),
      m_uid(box("OD_txtUID")), m_pwd(box("OD_txtPWD")), m_database(box("OD_txtDatabase")),
      m_server(box("OD_txtServer")), m_table(box("OD_Table")), m_drivers(new QComboBox),
      m_okButton(new QPushButton(QStringLiteral("&Ok"))),
      m_cancelButton(new QPushButton(QStringLiteral("&Cancel"))),
      m_helpButton(new QPushButton(QStringLiteral("&Help"))) {
    setObjectName(QStringLiteral("BookSetupForm"));
    setWindowTitle(QStringLiteral("Phonebook Setup Form"));
    m_useInternal->setObjectName(QStringLiteral("UseInternal"));
    m_useExternal->setObjectName(QStringLiteral("UseExternal"));
    m_useOutLook->setObjectName(QStringLiteral("UseOutLook"));
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_dsnList->setObjectName(QStringLiteral("OD_cboDSNList"));
    m_drivers->setObjectName(QStringLiteral("OD_cboDrivers"));
    m_pwd->setEchoMode(QLineEdit::Password);
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));

    auto* connection = new QFormLayout(m_frame1);
    connection->addRow(QStringLiteral("&DSN:"), m_dsnList);
    connection->addRow(QStringLiteral("&UID:"), m_uid);
    connection->addRow(QStringLiteral("&Password:"), m_pwd);
    connection->addRow(QStringLiteral("Data&base:"), m_database);
    connection->addRow(QStringLiteral("Dri&ver:"), m_drivers);
    connection->addRow(QStringLiteral("&Server:"), m_server);
    connection->addRow(QStringLiteral("Table: "), m_table);

    auto* fields = new QGridLayout(m_frame2);
    // Builds one row per mapped field: caption, current column, and a Change button. The lambda
    // captures `i`, so each button opens the picker for its own row.
    for (int i = 0; i < 5; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(kCaptions[i]));
        caption->setObjectName(QStringLiteral("CaptionLabel%1").arg(i));
        m_fieldLabels[i] = new QLabel;
        m_fieldLabels[i]->setObjectName(QStringLiteral("FieldLabel%1").arg(i));
        m_fieldLabels[i]->setMinimumWidth(140);
        m_fieldLabels[i]->setFrameShape(QFrame::StyledPanel);
        auto* change = new QPushButton(QStringLiteral("Change"));
        change->setObjectName(QStringLiteral("ChangeField%1").arg(i));
        // Keeps Enter going to the default Ok button even while a Change button has focus.
        change->setAutoDefault(false);
        fields->addWidget(caption, i, 0);
        fields->addWidget(m_fieldLabels[i], i, 1);
        fields->addWidget(change, i, 2);
        connect(change, &QPushButton::clicked, this, [this, i] { ChangeField_Click(i); });
    }
    // The empty sixth row takes the spare height, so the five rows stay at the top of the frame.
    fields->setRowStretch(5, 1);

    auto* options = new QHBoxLayout;
    options->addWidget(m_useInternal);
    options->addWidget(m_useExternal);
    options->addWidget(m_useOutLook);
    auto* frames = new QHBoxLayout;
    frames->addWidget(m_frame1);
    frames->addWidget(m_frame2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(frames);
    layout->addLayout(buttons);
    m_okButton->setDefault(true);

    // `toggled` fires for the button that loses its check as well as the one that gains it.
    // OptionChanged only reads the current state, so both calls give the same result.
    for (QRadioButton* option : {m_useInternal, m_useExternal, m_useOutLook})
        connect(option, &QRadioButton::toggled, this, &BookSetupForm::OptionChanged);
    connect(m_okButton, &QPushButton::clicked, this, &BookSetupForm::OkButton_Click);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_helpButton, &QPushButton::clicked, this,
            [this] { ShowHtmlHelpBeside(*this, m_folders.file(m_edition.HelpFile)); });
    // Runs after the connections are made, so the setChecked calls in Form_Load enable or disable
    // the frames through `toggled`.
    Form_Load();
}

void BookSetupForm::GetDSNsAndDrivers() {
    // The `calvora::` qualifier reaches the free function; unqualified, the name would find this
    // member.
    const OdbcChoices choices = calvora::GetDSNsAndDrivers(OdbcDataSources());
    m_dsnList->clear();
    m_dsnList->addItems(choices.dataSources);
    m_drivers->clear();
    m_drivers->addItems(choices.drivers);
    // No driver is selected until the user or the stored settings choose one. On an empty source
    // list the current index stays -1, which ChangeField_Click rejects.
    m_drivers->setCurrentIndex(-1);
    m_dsnList->setCurrentIndex(0);
}

void BookSetupForm::Form_Load() {
    m_useInternal->setChecked(true);
    OptionChanged();
    GetDSNsAndDrivers();
    // Prefills the sample source's table and columns. A stored external choice read below replaces
    // them.
    if (const int sample = m_dsnList->findText(kSampleSource); sample > 0) {
        m_dsnList->setCurrentIndex(sample);
        for (QLineEdit* e : {m_uid, m_pwd, m_server, m_database})
            e->clear();
        m_drivers->setCurrentIndex(-1);
        m_table->setText(QStringLiteral("persons"));
        const char* const columns[5] = {"FirstName", "LastName", "ODBCCompany", "ODBCPhone", "ODBCFax"};
        for (int i = 0; i < 5; ++i)
            m_fieldLabels[i]->setText(QString::fromLatin1(columns[i]));
    }
    // Keys that are not stored read as kNotChosen, which the comparisons below test for.
    const PhonebookSourceSettings stored =
        PhonebookSourceSettings::Read(QString::fromLatin1(PhonebookSourceSettings::kNotChosen));
    if (stored.Book == BookKind::External &&
        stored.DSN != QLatin1String(PhonebookSourceSettings::kNotChosen)) {
        // A stored data source that is gone leaves the window as for the own table.
        const int source = m_dsnList->findText(stored.DSN);
        // The internal option stays checked, and any sample prefill stays in the boxes.
        if (source < 0)
            return;
        m_dsnList->setCurrentIndex(source);
        m_uid->setText(stored.UID);
        m_pwd->setText(stored.PWD);
        m_server->setText(stored.server);
        m_database->setText(stored.database);
        m_table->setText(stored.table);
        if (stored.driver != QLatin1String(PhonebookSourceSettings::kNotChosen))
            m_drivers->setCurrentIndex(m_drivers->findText(stored.driver));
        for (int i = 0; i < 5; ++i)
            m_fieldLabels[i]->setText(stored.labels[i]);
        // Checked only after every box is filled; the toggle then enables both frames.
        m_useExternal->setChecked(true);
    } else if (stored.Book == BookKind::AddressBook) {
        m_useOutLook->setChecked(true);
    }
}

void BookSetupForm::OptionChanged() {
    const bool external = m_useExternal->isChecked();
    m_frame1->setEnabled(external);
    m_frame2->setEnabled(external);
}

// Combines the current box contents each time it is called, so the picker and the stored settings
// always use what is on screen now.
QString BookSetupForm::BuildConnectString() const {
    return calvora::BuildConnectString(m_dsnList->currentText(), m_drivers->currentText(), m_server->text(),
                                       m_uid->text(), m_pwd->text(), m_database->text());
}

std::array<QString, 5> BookSetupForm::mappedColumns() const {
    std::array<QString, 5> columns;
    for (int i = 0; i < 5; ++i)
        columns[i] = m_fieldLabels[i]->text();
    return columns;
}

void BookSetupForm::ChangeField_Click(int index) {
    // A table of only spaces counts as empty. The table is checked before the data source.
    if (m_table->text().trimmed().isEmpty()) {
        MsgBox(QStringLiteral("You need to enter a Table"));
        return;
    }
    if (m_dsnList->currentIndex() < 0) {
        MsgBox(QStringLiteral("You need to select a DSN"));
        return;
    }
    PhonebookFieldForm picker(this);
    picker.setWindowTitle(QStringLiteral("Select a field for ") + QString::fromLatin1(kCaptions[index]));
    // When the source or the table cannot be opened, the picker is never shown and the row keeps
    // its column.
    if (!picker.Fill_List(BuildConnectString(), m_table->text())) {
        MsgBox(QStringLiteral("You selected an incorrect DSN and/or table. Please correct and try again."));
        return;
    }
    // Only an accepted pick changes the row; Cancel keeps the previous column.
    if (Prompts().exec(picker) == QDialog::Accepted)
        m_fieldLabels[index]->setText(picker.chosen());
}

void BookSetupForm::OkButton_Click() {
    // For the internal book or the address book, only the Book field goes through SaveField. The
    // external fields are not written here.
    if (!m_useExternal->isChecked()) {
        SaveField<&PhonebookSourceSettings::Book>(
            m_useInternal->isChecked() ? BookKind::Internal : BookKind::AddressBook, Refused::Dropped);
        accept();
        return;
    }
    const std::array<QString, 5> columns = mappedColumns();
    // A non-empty message from CheckFieldMapping keeps the dialog open with nothing saved.
    if (const QString problem = CheckFieldMapping(columns); !problem.isEmpty()) {
        MsgBox(problem);
        return;
    }
    PhonebookSourceSettings s;
    s.Book = BookKind::External;
    // The finished connect string is stored alongside the parts it was built from.
    s.connectstring = BuildConnectString();
    s.DSN = m_dsnList->currentText();
    s.UID = m_uid->text();
    s.PWD = m_pwd->text();
    s.server = m_server->text();
    s.database = m_database->text();
    s.driver = m_drivers->currentText();
    s.table = m_table->text();
    s.labels = columns;
    s.saveAll(Refused::Dropped);
    accept();
}

PhonebookFieldForm::PhonebookFieldForm(QWidget* parent)
    : QDialog(parent), m_fieldList(new QListWidget), m_okButton(new QPushButton(QStringLiteral("&Ok"))),
      m_cancelButton(new QPushButton(QStringLiteral("&Cancel"))) {
    setObjectName(QStringLiteral("PhonebookFieldForm"));
    m_fieldList->setObjectName(QStringLiteral("FieldList"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fieldList);
    layout->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, &PhonebookFieldForm::OkButton_Click);
    // A double-click takes the same path as Ok, including the check for a selection.
    connect(m_fieldList, &QListWidget::itemDoubleClicked, this, &PhonebookFieldForm::OkButton_Click);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 320);
}

bool PhonebookFieldForm::Fill_List(const QString& connectString, const QString& table) {
    // Cleared first, so a failed fill leaves an empty list rather than an earlier table's columns.
    m_fieldList->clear();
    const std::optional<QStringList> columns = ExternalTableColumns(connectString, table);
    if (!columns)
        return false;
    m_fieldList->addItems(*columns);
    return true;
}

void PhonebookFieldForm::OkButton_Click() {
    const QList<QListWidgetItem*> selected = m_fieldList->selectedItems();
    if (selected.isEmpty()) {
        MsgBox(QStringLiteral("You need to select a field"));
        return;
    }
    // Only the first selected item is used.
    m_chosen = selected.first()->text();
    accept();
}

} // namespace calvora
