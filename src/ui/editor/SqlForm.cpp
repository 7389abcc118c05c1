/*
 * Edits one SQL action. The constructor fills the connection fields from the exchange's connect
 * string and the given ODBC sources, and the two Browse-style buttons let the user pick variables
 * for the query and the result. On Ok the query's kind is checked, and a connect string is built
 * from the fields and written back with the query, field and variable. The exchange changes only
 * on that path; Cancel rejects and leaves it as it was. useCallerIdMode hides the result rows, and
 * the Ok check reads that hidden state to allow only write queries.
 */
#include "ui/editor/SqlForm.h"

#include "ui/common/DialogParts.h"

#include "core/MessageBox.h"
#include "ui/common/HtmlHelp.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

// The line edit belongs to `parent` and gets an object name so it can be found by name.
QLineEdit* edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// Finds the first occurrence of `key` anywhere in the string, case-sensitive, and returns the text
// up to the next ';' or to the end. For example, "ODBC;DSN=Calls;UID=sa;" with "DSN=" gives
// "Calls". It returns an empty string when the key is absent.
QString SQLForm::GetConnectStringValue(const QString& connect, const QString& key) {
    const qsizetype at = connect.indexOf(key);
    if (at < 0)
        return QString();
    const qsizetype start = at + key.size();
    const qsizetype end = connect.indexOf(u';', start);
    return end < 0 ? connect.mid(start) : connect.mid(start, end - start);
}

SQLForm::SQLForm(SqlExchange& exchange, const QList<OdbcDataSource>& sources, ChooseVariable chooseVariable,
                 QString helpFile, QWidget* parent)
    : QDialog(parent), m_exchange(exchange), m_chooseVariable(std::move(chooseVariable)),
      m_helpFile(std::move(helpFile)), m_cboDSNList(new QComboBox(this)), m_cboDrivers(new QComboBox(this)),
      m_txtUID(edit("txtUID", this)), m_txtPWD(edit("txtPWD", this)),
      m_txtDatabase(edit("txtDatabase", this)), m_txtServer(edit("txtServer", this)),
      m_sqlQuery(edit("SqlQuery", this)), m_fieldToGet(edit("FieldToGet", this)),
      m_label2(new QLabel(QStringLiteral("Field to Get : "), this)),
      m_label3(new QLabel(QStringLiteral("Variable : "), this)), m_varStored(new QLabel(this)),
      m_varbutton(NamedButton("Varbutton", "Browse", this)) {
    setObjectName(QStringLiteral("SQLForm"));
    setWindowTitle(QStringLiteral("Edit SQL Action"));
    m_cboDSNList->setObjectName(QStringLiteral("cboDSNList"));
    m_cboDrivers->setObjectName(QStringLiteral("cboDrivers"));
    // The password goes into the script file for the line; the screen does not show it.
    m_txtPWD->setEchoMode(QLineEdit::Password);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_varStored->setObjectName(QStringLiteral("VarStored"));
    auto* frame = new QGroupBox(QStringLiteral("Connection Values"), this);
    frame->setObjectName(QStringLiteral("fraStep3"));
    auto* connection = new QFormLayout(frame);
    connection->addRow(QStringLiteral("&DSN:"), m_cboDSNList);
    connection->addRow(QStringLiteral("&UID:"), m_txtUID);
    connection->addRow(QStringLiteral("&Password:"), m_txtPWD);
    connection->addRow(QStringLiteral("Data&base:"), m_txtDatabase);
    connection->addRow(QStringLiteral("Dri&ver:"), m_cboDrivers);
    connection->addRow(QStringLiteral("&Server:"), m_txtServer);

    auto* insertVar = NamedButton("InsertVarButton", "Insert Var", this);
    auto* queryRow = new QHBoxLayout;
    queryRow->addWidget(m_sqlQuery, 1);
    queryRow->addWidget(insertVar);
    auto* variableRow = new QHBoxLayout;
    variableRow->addWidget(m_varStored, 1);
    variableRow->addWidget(m_varbutton);
    auto* statement = new QFormLayout;
    statement->addRow(new QLabel(QStringLiteral("SQL Query : "), this), queryRow);
    statement->addRow(m_label2, m_fieldToGet);
    statement->addRow(m_label3, variableRow);

    auto* ok = NamedButton("CmdOk", "&Ok", this);
    auto* cancel = NamedButton("cmdCancel", "&Cancel", this);
    auto* help = NamedButton("HelpButton", "&Help", this);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(statement);
    layout->addLayout(ButtonRow({ok, cancel, help}));

    // Index 0 is the "(None)" row and -1 means nothing is selected. In both cases driver and
    // server become editable, while a named DSN disables them. The slot is connected before the
    // list is filled, so filling it sets the first enable state.
    connect(m_cboDSNList, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool none = index <= 0;
        m_cboDrivers->setEnabled(none);
        m_txtServer->setEnabled(none);
    });
    connect(ok, &QPushButton::clicked, this, &SQLForm::CmdOk_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { ShowHtmlHelpBeside(*this, m_helpFile); });
    // The chooser is offered the stored variable's text. The chosen name is appended to the query
    // wrapped in tildes, for example "~Caller~", and a cancelled choice changes nothing.
    connect(insertVar, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> name = m_chooseVariable(m_varStored->text(), this))
            m_sqlQuery->setText(m_sqlQuery->text() + u'~' + *name + u'~');
    });
    connect(m_varbutton, &QPushButton::clicked, this, [this] {
        if (const std::optional<QString> name = m_chooseVariable(m_varStored->text(), this))
            m_varStored->setText(*name);
    });

    // The lists must be filled before the DSN and driver lookups below, or those lookups would
    // find no rows.
    GetDSNsAndDrivers(sources);
    m_sqlQuery->setText(m_exchange.query);
    m_fieldToGet->setText(m_exchange.field);
    m_varStored->setText(m_exchange.variable);
    const QString& text = m_exchange.connect;
    // An unknown or differently cased DSN leaves "(None)" selected, so the driver and server stay
    // enabled.
    if (const QString dsn = GetConnectStringValue(text, QStringLiteral("DSN=")); !dsn.isEmpty()) {
        const int at = m_cboDSNList->findText(dsn, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            m_cboDSNList->setCurrentIndex(at);
    }
    m_txtUID->setText(GetConnectStringValue(text, QStringLiteral("UID=")));
    m_txtPWD->setText(GetConnectStringValue(text, QStringLiteral("PWD=")));
    m_txtDatabase->setText(GetConnectStringValue(text, QStringLiteral("Database=")));
    const QString driver = GetConnectStringValue(text, QStringLiteral("Driver="));
    // A driver that is not in the list gives index -1, which leaves no driver selected.
    m_cboDrivers->setCurrentIndex(
        driver.isEmpty() ? -1 : m_cboDrivers->findText(driver, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_txtServer->setText(GetConnectStringValue(text, QStringLiteral("Server=")));
}

// Sources with blank names are skipped. Names and drivers are sorted separately, so their rows do
// not correspond. Only drivers are de-duplicated, because several sources can share one driver.
void SQLForm::GetDSNsAndDrivers(const QList<OdbcDataSource>& sources) {
    QStringList names;
    QStringList drivers;
    for (const OdbcDataSource& s : sources) {
        if (s.name.trimmed().isEmpty())
            continue;
        names << s.name;
        drivers << s.driver;
    }
    names.sort();
    drivers.sort();
    drivers.removeDuplicates();
    m_cboDSNList->addItem(QStringLiteral("(None)"));
    m_cboDSNList->addItems(names);
    m_cboDrivers->addItems(drivers);
    m_cboDSNList->setCurrentIndex(0);
}

// Hiding Label2 is what CmdOk_Click reads as caller-id mode. The variable and field then are
// neither required nor written back.
void SQLForm::useCallerIdMode() {
    for (QWidget* w : {static_cast<QWidget*>(m_label2), static_cast<QWidget*>(m_fieldToGet),
                       static_cast<QWidget*>(m_label3), static_cast<QWidget*>(m_varStored),
                       static_cast<QWidget*>(m_varbutton)})
        w->hide();
}

void SQLForm::CmdOk_Click() {
    // The kind is the query's first six characters in lower case, so "Select * from t" gives
    // "select" and a query with leading spaces matches no kind.
    const QString kind = m_sqlQuery->text().left(6).toLower();
    const bool callerId = m_label2->isHidden();
    const bool writes =
        kind == QLatin1String("insert") || kind == QLatin1String("update") || kind == QLatin1String("delete");
    const bool select = kind == QLatin1String("select");
    // In caller-id mode only insert, update and delete are accepted, so a select query is refused
    // with a message.
    if (callerId && !writes) {
        MsgBox(QStringLiteral("You can only perform an Insert, Update or Delete Query"));
        return;
    }
    if (!callerId) {
        if (!writes && !select) {
            MsgBox(QStringLiteral("You can only perform an Insert, Select, Update or Delete Query"));
            return;
        }
        if (select && m_varStored->text().isEmpty()) {
            MsgBox(QStringLiteral(
                "If you do a select query you need to select a variable to store the information in"));
            return;
        }
        if (select && m_fieldToGet->text().trimmed().isEmpty()) {
            MsgBox(
                QStringLiteral("If you do a selecte query you need to select which field you want to get the "
                               "information from"));
            return;
        }
    }
    // Without a DSN the string names the driver and server, for example "ODBC;DSN=;Driver=SQL
    // Server;Server=db1;UID=sa;PWD=x;". With DSN "Calls" it gives "ODBC;DSN=Calls;UID=sa;PWD=x;".
    // UID and PWD are always written, even when they are empty.
    QString connect = QStringLiteral("ODBC;DSN=");
    if (m_cboDSNList->currentIndex() < 1)
        connect += QStringLiteral(";Driver=") + m_cboDrivers->currentText() + QStringLiteral(";Server=") +
                   m_txtServer->text() + u';';
    else
        connect += m_cboDSNList->currentText() + u';';
    connect += QStringLiteral("UID=") + m_txtUID->text() + QStringLiteral(";PWD=") + m_txtPWD->text() + u';';
    // Database is added only when it is non-empty, so reopening the form yields an empty Database
    // field in either case.
    if (!m_txtDatabase->text().isEmpty())
        connect += QStringLiteral("Database=") + m_txtDatabase->text() + u';';
    m_exchange.connect = connect;
    m_exchange.query = m_sqlQuery->text();
    // In caller-id mode the exchange keeps its earlier field and variable.
    if (!callerId) {
        m_exchange.field = m_fieldToGet->text();
        m_exchange.variable = m_varStored->text();
    }
    // Cancel is cleared only here, on the path that accepts the dialog.
    Cancel = false;
    accept();
}

} // namespace calvora
