/*
 * Two modal dialogs over the voice database's auto-run table: frmAutoRun lists entries with their
 * device and yes/no flags and keeps the start-up delay, and frmEditAutorun adds or changes one
 * row. The list opens the editor through Prompts().exec and reloads from the table only when a
 * successful store has cleared the editor's Cancel flag. Both dialogs skip record 0 of the device
 * catalogue. Each list row carries its entry id under kIdRole, and an id of 0 stands for no
 * selection.
 */
#include "ui/main/AutoRunWindows.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "core/ProgramContext.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Column 0 keeps the entry id under this role, apart from the file name shown in the same column.
constexpr int kIdRole = Qt::UserRole + 1;

// Only the value 1 reads as yes; 0, 2 or any other stored value shows no. Because done() looks for
// yes in column 3, this also decides whether a row counts as active.
QString yesNo(int value) {
    return value == 1 ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// ---- the entry editor ----

frmEditAutorun::frmEditAutorun(ProgramContext& program, const QList<PortRecord>& catalogue, QWidget* parent)
    : QDialog(parent), m_scriptBox(new QLineEdit), m_selectButton(new QToolButton),
      m_deviceSelectBox(new QComboBox), m_checkAutoLoad(new QCheckBox(QStringLiteral("Auto Load"))),
      m_checkAutoActivate(new QCheckBox(QStringLiteral("Auto Activate"))),
      m_okButton(new QPushButton(QStringLiteral("&Ok"))),
      m_cancelButton(new QPushButton(QStringLiteral("&Cancel"))), m_program(program) {
    m_scriptBox->setObjectName(QStringLiteral("SCriptBox"));
    m_selectButton->setObjectName(QStringLiteral("SelectButton"));
    m_deviceSelectBox->setObjectName(QStringLiteral("DeviceSelectBox"));
    m_checkAutoLoad->setObjectName(QStringLiteral("CheckAutoLoad"));
    m_checkAutoActivate->setObjectName(QStringLiteral("CheckAutoActivate"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    setWindowTitle(QStringLiteral("Edit an Auto-Activate & Auto Load"));
    m_selectButton->setText(QStringLiteral("..."));
    m_selectButton->setToolTip(QStringLiteral("Select a Script File"));
    m_deviceSelectBox->setEditable(false);
    m_checkAutoLoad->setChecked(true);
    m_checkAutoActivate->setChecked(true);
    m_scriptBox->setMinimumWidth(320);

    auto* scriptRow = new QHBoxLayout;
    scriptRow->addWidget(m_scriptBox);
    scriptRow->addWidget(m_selectButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Script"), scriptRow);
    form->addRow(QStringLiteral("Tapi Device"), m_deviceSelectBox);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_checkAutoLoad);
    checks->addWidget(m_checkAutoActivate);
    checks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Index 0 is skipped, and only records with an empty Comment are offered, by address name;
    // e.g. records [pseudo, A, B with a comment] give a box holding only A.
    for (int i = 1; i < catalogue.size(); ++i)
        if (catalogue[i].Comment.isEmpty())
            m_deviceSelectBox->addItem(catalogue[i].AddressName);
    // With no usable device, OK stays disabled and no entry can be stored; otherwise the first
    // device is preselected.
    if (m_deviceSelectBox->count() == 0)
        m_okButton->setEnabled(false);
    else
        m_deviceSelectBox->setCurrentIndex(0);
    m_okButton->setDefault(true);

    // Starting a line at start-up needs its script opened.
    connect(m_checkAutoActivate, &QCheckBox::toggled, this, [this](bool on) {
        // Only the on edge acts: clearing Auto Activate leaves Auto Load as it is.
        if (on)
            m_checkAutoLoad->setChecked(true);
    });
    connect(m_selectButton, &QToolButton::clicked, this, &frmEditAutorun::selectScript);
    connect(m_okButton, &QPushButton::clicked, this, &frmEditAutorun::store);
    // Cancel and Escape reject without touching the Cancel flag, so the list does not reload.
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, m_cancelButton);
}

// m_id stays at its default 0, so store() inserts an entry carrying id 0.
void frmEditAutorun::NewAutoRun() {
    setWindowTitle(QStringLiteral("Add New Auto Load & Auto Activate"));
    m_new = true;
}

// The id and update mode are set first, so if the database or row is missing the dialog keeps its
// defaults and OK still updates under this id.
void frmEditAutorun::EditAutoRun(int32_t autorunid) {
    m_id = autorunid;
    m_new = false;
    if (!m_program.databases.voice)
        return;
    const std::optional<AutoRunEntry> e = AutoRunTable(*m_program.databases.voice).entry(autorunid);
    if (!e)
        return;
    // Stored paths are shown as file-system paths; store() converts back with ToStoredPath.
    m_scriptBox->setText(ToFsPath(e->filename));
    // Any non-zero flag checks the box, while the list's yesNo shows only 1 as yes.
    m_checkAutoLoad->setChecked(e->autoload != 0);
    m_checkAutoActivate->setChecked(e->autoactivate != 0);
    // A device that has left the catalogue keeps the first device selected.
    const int found = m_deviceSelectBox->findText(e->tapidevice, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_deviceSelectBox->setCurrentIndex(found);
}

void frmEditAutorun::selectScript() {
    const QString chosen = Prompts().openFile(
        {Chooser::Desktop, QStringLiteral("Select a Script File"), m_program.folders.scripts(),
         QStringLiteral("Call Flow File(*.cfe)"), QStringLiteral("cfe"), QStringLiteral("*.cfe")});
    // An empty result means the chooser was cancelled; a result holding '*' is ignored as well.
    if (!chosen.isEmpty() && !chosen.contains(QLatin1Char('*')))
        m_scriptBox->setText(chosen);
}

void frmEditAutorun::store() {
    // Checks run in order, empty path then missing file; each shows a message and leaves the
    // dialog open.
    if (m_scriptBox->text().isEmpty()) {
        MsgBox(QStringLiteral("You need to select a script"));
        return;
    }
    if (!FileExists(m_scriptBox->text())) {
        MsgBox(NoFileText(m_scriptBox->text(), QStringLiteral("This Scriptfile does not exist")));
        return;
    }
    AutoRunEntry e;
    e.autorunid = m_id;
    e.filename = ToStoredPath(m_scriptBox->text());
    // With OK disabled when no device exists, this holds one of the offered address names,
    // trimmed.
    e.tapidevice = Trim(m_deviceSelectBox->currentText());
    e.autoload = m_checkAutoLoad->isChecked() ? 1 : 0;
    e.autoactivate = m_checkAutoActivate->isChecked() ? 1 : 0;
    AutoRunTable table(*m_program.databases.voice);
    // A new entry is inserted; an edited one updates the row whose id is m_id.
    if (!(m_new ? table.insert(e) : table.update(e))) {
        // Nothing was stored: say so and keep the dialog open with its contents.
        MsgBox(table.lastError(), Buttons::Ok, Icon::Critical);
        return;
    }
    // Cleared only here, after a successful write; the list reloads only when it sees false.
    Cancel = false;
    accept();
}

// ---- the list ----

frmAutoRun::frmAutoRun(ProgramContext& program, const QList<PortRecord>& catalogue, QWidget* parent)
    : QDialog(parent), m_autoRunList(new QTreeWidget), m_autoRunDelay(new QLineEdit),
      m_addButton(new QPushButton(QStringLiteral("&Add"))),
      m_editButton(new QPushButton(QStringLiteral("&Edit"))),
      m_deleteButton(new QPushButton(QStringLiteral("&Delete"))),
      m_closeButton(new QPushButton(QStringLiteral("&Close"))),
      m_helpButton(new QPushButton(QStringLiteral("&Help"))), m_program(program), m_catalogue(catalogue) {
    m_autoRunList->setObjectName(QStringLiteral("AutoRunList"));
    m_autoRunDelay->setObjectName(QStringLiteral("AutoRunDelay"));
    m_addButton->setObjectName(QStringLiteral("AddButton"));
    m_editButton->setObjectName(QStringLiteral("EditButton"));
    m_deleteButton->setObjectName(QStringLiteral("DeleteButton"));
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    // Return in the delay box closes the window, which keeps the delay, rather than pressing Add;
    // on the list it edits the row.
    m_closeButton->setDefault(true);
    setWindowTitle(QStringLiteral("Setup Auto-Activate & AutoLoad"));
    // Column 3, Auto Activate, is the one done() reads to decide whether any row is active.
    m_autoRunList->setColumnCount(4);
    m_autoRunList->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Tapi Device"),
                                    QStringLiteral("Auto Load"), QStringLiteral("Auto Activate")});
    m_autoRunList->setRootIsDecorated(false);
    m_autoRunList->setAllColumnsShowFocus(true);
    // About 4000, 1440, 1100 and 1100 twips; the device column fits the simulated modems' names.
    m_autoRunList->setColumnWidth(0, 267);
    m_autoRunList->setColumnWidth(1, 130);
    m_autoRunList->setColumnWidth(2, 73);
    m_autoRunList->setColumnWidth(3, 73);
    m_autoRunList->setMinimumWidth(570);
    m_autoRunDelay->setMaximumWidth(80);

    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(
        new QLabel(QStringLiteral("Enter the startup delay of the program when Auto Activate is enabled")));
    delayRow->addWidget(m_autoRunDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("Seconds")));
    delayRow->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_addButton, m_editButton, m_deleteButton, m_closeButton, m_helpButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_autoRunList, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addLayout(delayRow, 1, 0, 1, 2);

    connect(m_addButton, &QPushButton::clicked, this, &frmAutoRun::addEntry);
    connect(m_editButton, &QPushButton::clicked, this, &frmAutoRun::editEntry);
    // Opening a row clicks Edit, so it runs editEntry exactly as the button does.
    OpenRowsOf(m_autoRunList, [this](QTreeWidgetItem*) { m_editButton->click(); });
    connect(m_deleteButton, &QPushButton::clicked, this, &frmAutoRun::deleteEntry);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_helpButton, &QPushButton::clicked, this,
            [this] { ShowHtmlHelpBeside(*this, m_program.folders.file(m_program.edition.HelpFile)); });

    // The delay box starts from the stored setting and is written back only in done().
    m_autoRunDelay->setText(StartupDelaySetting());
    RefreshAutoRunList();
}

void frmAutoRun::RefreshAutoRunList() {
    m_autoRunList->clear();
    if (!m_program.databases.voice)
        return;
    // The edition's MaxPorts goes to the query, the same limit addEntry applies to the row count.
    const auto entries = AutoRunTable(*m_program.databases.voice).entries(m_program.edition.MaxPorts);
    for (const AutoRunEntry& e : entries) {
        QString device = QStringLiteral("Unkown");
        for (int i = 1; i < m_catalogue.size(); ++i)
            if (m_catalogue[i].AddressName == e.tapidevice) {
                device = m_catalogue[i].AddressName;
                break;
            }
        auto* item = new QTreeWidgetItem(
            m_autoRunList, {ToFsPath(e.filename), device, yesNo(e.autoload), yesNo(e.autoactivate)});
        // The id rides on column 0 so selectedId can read it back from the current row.
        item->setData(0, kIdRole, e.autorunid);
    }
    // As the list view does, the first entry starts selected.
    if (m_autoRunList->topLevelItemCount() > 0)
        m_autoRunList->setCurrentItem(m_autoRunList->topLevelItem(0));
}

qint64 frmAutoRun::selectedId() const {
    const QTreeWidgetItem* item = m_autoRunList->currentItem();
    // With no current item the result is 0, which editEntry and deleteEntry take as nothing
    // selected.
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

void frmAutoRun::addEntry() {
    const int maxPorts = m_program.edition.MaxPorts;
    // Counts the rows shown; e.g. MaxPorts 4 with 4 rows refuses Add before the editor opens.
    if (m_autoRunList->topLevelItemCount() >= maxPorts) {
        MsgBox(QStringLiteral("You can only run ") + QString::number(maxPorts) + QStringLiteral(" ports"));
        return;
    }
    frmEditAutorun editor(m_program, m_catalogue, this);
    editor.NewAutoRun();
    Prompts().exec(editor);
    // Cancel stays true after Cancel, Escape or a failed store, so the list reloads only after a
    // write.
    if (!editor.Cancel)
        RefreshAutoRunList();
}

void frmAutoRun::editEntry() {
    const qint64 id = selectedId();
    if (id == 0)
        return;
    frmEditAutorun editor(m_program, m_catalogue, this);
    // The id read from the row is narrowed to int32_t for the editor.
    editor.EditAutoRun(int32_t(id));
    Prompts().exec(editor);
    if (!editor.Cancel)
        RefreshAutoRunList();
}

void frmAutoRun::deleteEntry() {
    const qint64 id = selectedId();
    // Nothing is removed without a selection and a confirmed prompt; the rebuild makes the first
    // row current again.
    if (id == 0 || !MsgBoxConfirmLoss(QStringLiteral("Are you sure?")))
        return;
    AutoRunTable(*m_program.databases.voice).remove(id);
    RefreshAutoRunList();
}

// accept, reject and Escape all end in QDialog::done, so every close saves the delay; m_stored
// keeps a second call from saving again.
void frmAutoRun::done(int result) {
    if (!m_stored) {
        m_stored = true;
        bool anyActive = false;
        // One row whose Auto Activate column reads yes, meaning its stored flag was exactly 1, is
        // enough.
        for (int i = 0; i < m_autoRunList->topLevelItemCount(); ++i)
            anyActive = anyActive || m_autoRunList->topLevelItem(i)->text(3) == QLatin1String("yes");
        // SaveStartupSettings gets the typed delay and whether any row is active; its returned
        // text replaces the box's contents.
        m_autoRunDelay->setText(SaveStartupSettings(m_autoRunDelay->text(), anyActive));
    }
    QDialog::done(result);
}

} // namespace calvora
