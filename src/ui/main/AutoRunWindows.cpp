#include "ui/main/AutoRunWindows.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "core/ProgramContext.h"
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

constexpr int kIdRole = Qt::UserRole + 1;

QString yesNo(int value) {
    return value == 1 ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// ---- the entry editor ----

frmEditAutorun::frmEditAutorun(ProgramContext& program, const QList<PortRecord>& catalogue, QWidget* parent)
    : QDialog(parent), SCriptBox(new QLineEdit), SelectButton(new QToolButton),
      DeviceSelectBox(new QComboBox), CheckAutoLoad(new QCheckBox(QStringLiteral("Auto Load"))),
      CheckAutoActivate(new QCheckBox(QStringLiteral("Auto Activate"))),
      OkButton(new QPushButton(QStringLiteral("&Ok"))),
      CancelButton(new QPushButton(QStringLiteral("&Cancel"))), m_program(program) {
    setWindowTitle(QStringLiteral("Edit an Auto-Activate & Auto Load"));
    SelectButton->setText(QStringLiteral("..."));
    SelectButton->setToolTip(QStringLiteral("Select a Script File"));
    DeviceSelectBox->setEditable(false);
    CheckAutoLoad->setChecked(true);
    CheckAutoActivate->setChecked(true);
    SCriptBox->setMinimumWidth(320);

    auto* scriptRow = new QHBoxLayout;
    scriptRow->addWidget(SCriptBox);
    scriptRow->addWidget(SelectButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Script"), scriptRow);
    form->addRow(QStringLiteral("Tapi Device"), DeviceSelectBox);
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckAutoLoad);
    checks->addWidget(CheckAutoActivate);
    checks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    for (int i = 1; i < catalogue.size(); ++i)
        if (catalogue[i].Comment.isEmpty())
            DeviceSelectBox->addItem(catalogue[i].AddressName);
    if (DeviceSelectBox->count() == 0)
        OkButton->setEnabled(false);
    else
        DeviceSelectBox->setCurrentIndex(0);
    OkButton->setDefault(true);

    // Starting a line at start-up needs its script opened.
    connect(CheckAutoActivate, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckAutoLoad->setChecked(true);
    });
    connect(SelectButton, &QToolButton::clicked, this, &frmEditAutorun::selectScript);
    connect(OkButton, &QPushButton::clicked, this, &frmEditAutorun::store);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void frmEditAutorun::NewAutoRun() {
    setWindowTitle(QStringLiteral("Add New Auto Load & Auto Activate"));
    m_new = true;
}

void frmEditAutorun::EditAutoRun(int32_t autorunid) {
    m_id = autorunid;
    m_new = false;
    if (!m_program.databases.voice)
        return;
    const std::optional<AutoRunEntry> e = AutoRunTable(*m_program.databases.voice).entry(autorunid);
    if (!e)
        return;
    SCriptBox->setText(ToFsPath(e->filename));
    CheckAutoLoad->setChecked(e->autoload != 0);
    CheckAutoActivate->setChecked(e->autoactivate != 0);
    // A device that has left the catalogue keeps the first device selected.
    const int found = DeviceSelectBox->findText(e->tapidevice, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        DeviceSelectBox->setCurrentIndex(found);
}

void frmEditAutorun::selectScript() {
    const QString chosen =
        Prompts().openFile(QStringLiteral("Select a Script File"), m_program.folders.scripts(),
                           QStringLiteral("Call Flow File(*.cfe)"));
    if (!chosen.isEmpty() && !chosen.contains(QLatin1Char('*')))
        SCriptBox->setText(chosen);
}

void frmEditAutorun::store() {
    if (SCriptBox->text().isEmpty()) {
        MsgBox(QStringLiteral("You need to select a script"));
        return;
    }
    if (!FileExists(SCriptBox->text())) {
        MsgBox(QStringLiteral("This Scriptfile does not exist"));
        return;
    }
    AutoRunEntry e;
    e.autorunid = m_id;
    e.filename = ToStoredPath(SCriptBox->text());
    e.tapidevice = Trim(DeviceSelectBox->currentText());
    e.autoload = CheckAutoLoad->isChecked() ? 1 : 0;
    e.autoactivate = CheckAutoActivate->isChecked() ? 1 : 0;
    AutoRunTable table(*m_program.databases.voice);
    if (!(m_new ? table.insert(e) : table.update(e))) {
        // Nothing was stored: say so and keep the dialog open with its contents.
        MsgBox(table.lastError(), Buttons::Ok, Icon::Critical);
        return;
    }
    Cancel = 0;
    accept();
}

// ---- the list ----

frmAutoRun::frmAutoRun(ProgramContext& program, const QList<PortRecord>& catalogue, QWidget* parent)
    : QDialog(parent), AutoRunList(new QTreeWidget), AutoRunDelay(new QLineEdit),
      AddButton(new QPushButton(QStringLiteral("&Add"))),
      EditButton(new QPushButton(QStringLiteral("&Edit"))),
      DeleteButton(new QPushButton(QStringLiteral("&Delete"))),
      CloseButton(new QPushButton(QStringLiteral("&Close"))),
      HelpButton(new QPushButton(QStringLiteral("&Help"))), m_program(program), m_catalogue(catalogue) {
    setWindowTitle(QStringLiteral("Setup Auto-Activate & AutoLoad"));
    AutoRunList->setColumnCount(4);
    AutoRunList->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Tapi Device"),
                                  QStringLiteral("Auto Load"), QStringLiteral("Auto Activate")});
    AutoRunList->setRootIsDecorated(false);
    AutoRunList->setAllColumnsShowFocus(true);
    // About 4000, 1440, 1100 and 1100 twips; the device column fits the simulated modems' names.
    AutoRunList->setColumnWidth(0, 267);
    AutoRunList->setColumnWidth(1, 130);
    AutoRunList->setColumnWidth(2, 73);
    AutoRunList->setColumnWidth(3, 73);
    AutoRunList->setMinimumWidth(570);
    AutoRunDelay->setMaximumWidth(80);

    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(
        new QLabel(QStringLiteral("Enter the startup delay of the program when Auto Activate is enabled")));
    delayRow->addWidget(AutoRunDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("Seconds")));
    delayRow->addStretch();
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {AddButton, EditButton, DeleteButton, CloseButton, HelpButton})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* grid = new QGridLayout(this);
    grid->addWidget(AutoRunList, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addLayout(delayRow, 1, 0, 1, 2);

    connect(AddButton, &QPushButton::clicked, this, &frmAutoRun::addEntry);
    connect(EditButton, &QPushButton::clicked, this, &frmAutoRun::editEntry);
    connect(AutoRunList, &QTreeWidget::itemDoubleClicked, EditButton, &QPushButton::click);
    connect(DeleteButton, &QPushButton::clicked, this, &frmAutoRun::deleteEntry);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this,
            [this] { ShowHtmlHelp(m_program.folders.file(m_program.edition.HelpFile)); });

    AutoRunDelay->setText(StartupDelaySetting());
    RefreshAutoRunList();
}

void frmAutoRun::RefreshAutoRunList() {
    AutoRunList->clear();
    if (!m_program.databases.voice)
        return;
    const auto entries = AutoRunTable(*m_program.databases.voice).entries(m_program.edition.MaxPorts);
    for (const AutoRunEntry& e : entries) {
        QString device = QStringLiteral("Unkown");
        for (int i = 1; i < m_catalogue.size(); ++i)
            if (m_catalogue[i].AddressName == e.tapidevice) {
                device = m_catalogue[i].AddressName;
                break;
            }
        auto* item = new QTreeWidgetItem(
            AutoRunList, {ToFsPath(e.filename), device, yesNo(e.autoload), yesNo(e.autoactivate)});
        item->setData(0, kIdRole, e.autorunid);
    }
    // As the list view does, the first entry starts selected.
    if (AutoRunList->topLevelItemCount() > 0)
        AutoRunList->setCurrentItem(AutoRunList->topLevelItem(0));
}

qint64 frmAutoRun::selectedId() const {
    const QTreeWidgetItem* item = AutoRunList->currentItem();
    return item ? item->data(0, kIdRole).toLongLong() : 0;
}

void frmAutoRun::addEntry() {
    const int maxPorts = m_program.edition.MaxPorts;
    if (AutoRunList->topLevelItemCount() >= maxPorts) {
        MsgBox(QStringLiteral("You can only run ") + QString::number(maxPorts) + QStringLiteral(" ports"));
        return;
    }
    frmEditAutorun editor(m_program, m_catalogue, this);
    editor.NewAutoRun();
    Prompts().exec(editor);
    if (editor.Cancel == 0)
        RefreshAutoRunList();
}

void frmAutoRun::editEntry() {
    const qint64 id = selectedId();
    if (id == 0)
        return;
    frmEditAutorun editor(m_program, m_catalogue, this);
    editor.EditAutoRun(int32_t(id));
    Prompts().exec(editor);
    if (editor.Cancel == 0)
        RefreshAutoRunList();
}

void frmAutoRun::deleteEntry() {
    const qint64 id = selectedId();
    if (id == 0 || MsgBox(QStringLiteral("Are you sure?"), Buttons::YesNo) != Answer::Yes)
        return;
    AutoRunTable(*m_program.databases.voice).remove(id);
    RefreshAutoRunList();
}

void frmAutoRun::done(int result) {
    if (!m_stored) {
        m_stored = true;
        bool anyActive = false;
        for (int i = 0; i < AutoRunList->topLevelItemCount(); ++i)
            anyActive = anyActive || AutoRunList->topLevelItem(i)->text(3) == QLatin1String("yes");
        AutoRunDelay->setText(SaveStartupSettings(AutoRunDelay->text(), anyActive));
    }
    QDialog::done(result);
}

} // namespace calvora
