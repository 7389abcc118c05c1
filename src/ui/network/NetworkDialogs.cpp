/*
 * Provides the e-mail set-up, network set-up, login and server-progress dialogs, plus a helper
 * that waits for a workstation request. The set-up dialogs read their settings when built and save
 * only the fields they edit once OK passes its checks. The login dialog stores the mailbox and
 * password only when its box is ticked. frmWrkProgress closes when the client reports the request
 * finished or when its timer runs out, and AskFaxServer turns that into a true or false answer.
 */
#include "ui/network/NetworkDialogs.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "core/MessageBox.h"
#include "network/MailSettings.h"
#include "network/NetworkLoginSettings.h"
#include "network/NetworkSetupSettings.h"
#include "network/WorkstationClient.h"
#include "network/WorkstationServer.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace calvora {

namespace {

// The parent owns the button; the object name is set from a Latin-1 literal.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* Box(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

MailerSetupform::MailerSetupform(QString helpFile, QWidget* parent)
    : QDialog(parent), m_serverName(Box("ServerName", this)), m_serverPort(Box("ServerPort", this)),
      m_emailAddress(Box("emailaddress", this)), m_authenticate(new QCheckBox(this)),
      m_userName(Box("UserName", this)), m_password(Box("Password", this)),
      m_userLabel(new QLabel(QStringLiteral("User Name :"), this)),
      m_passwordLabel(new QLabel(QStringLiteral("Password :"), this)), m_helpFile(std::move(helpFile)) {
    setObjectName(QStringLiteral("MailerSetupform"));
    setWindowTitle(QStringLiteral("EMail Setup"));
    m_authenticate->setObjectName(QStringLiteral("Authenticate"));
    m_authenticate->setText(QStringLiteral("This Mail Server uses authentication:"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("SMTP Mail Server :"), m_serverName);
    form->addRow(QStringLiteral("Port :"), m_serverPort);
    form->addRow(QStringLiteral("Your Complete E-Mail Address :"), m_emailAddress);
    form->addRow(m_authenticate);
    form->addRow(m_userLabel, m_userName);
    form->addRow(m_passwordLabel, m_password);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button("Okbutton", QStringLiteral("&Ok"), this);
    QPushButton* cancel = Button("Cancelbutton", QStringLiteral("&Cancel"), this);
    QPushButton* help = Button("Helpbutton", QStringLiteral("&Help"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    const MailForwardingSettings mail = MailForwardingSettings::readForSetup();
    m_serverName->setText(mail.serverName);
    m_serverPort->setText(mail.serverPort);
    m_emailAddress->setText(mail.emailAddress);
    m_userName->setText(mail.userName);
    m_password->setText(mail.password);
    m_authenticate->setChecked(mail.authenticate);
    // Called once by hand before the toggled connection, so the user and password rows start
    // enabled or greyed to match the stored authenticate value.
    authenticateChanged();
    connect(m_authenticate, &QCheckBox::toggled, this, &MailerSetupform::authenticateChanged);
    connect(ok, &QPushButton::clicked, this, &MailerSetupform::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    connect(help, &QPushButton::clicked, this, [this] { ShowHtmlHelpBeside(*this, m_helpFile); });
}

// Only enables or disables the rows; text typed in them stays, and okClicked saves it even when
// authentication is off.
void MailerSetupform::authenticateChanged() {
    const bool on = m_authenticate->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_userName), static_cast<QWidget*>(m_password),
                       static_cast<QWidget*>(m_userLabel), static_cast<QWidget*>(m_passwordLabel)})
        w->setEnabled(on);
}

void MailerSetupform::okClicked() {
    MailForwardingSettings mail = MailForwardingSettings::readForSetup();
    // Each edited field is trimmed before saving, so an address pasted with a trailing space is
    // stored without it.
    mail.serverName = Trim(m_serverName->text());
    mail.serverPort = Trim(m_serverPort->text());
    mail.emailAddress = Trim(m_emailAddress->text());
    mail.authenticate = m_authenticate->isChecked();
    mail.userName = Trim(m_userName->text());
    mail.password = Trim(m_password->text());
    // The keys set by hand stay as stored.
    using M = MailForwardingSettings;
    mail.save(
        {&M::serverName, &M::serverPort, &M::emailAddress, &M::authenticate, &M::userName, &M::password},
        Refused::Dropped);
    accept();
}

// The server may be null; it is read only to decide whether to show the password note.
frmSetupNetwork::frmSetupNetwork(QString helpFile, QWidget* parent, const WorkstationServer* server)
    : QDialog(parent), m_portBox(Box("PortBox", this)), m_helpFile(std::move(helpFile)) {
    setObjectName(QStringLiteral("frmSetupNetwork"));
    setWindowTitle(QStringLiteral("Network Setup"));
    auto* listening = new QGroupBox(QStringLiteral("Listening Port"), this);
    auto* listenLayout = new QVBoxLayout(listening);
    auto* text =
        new QLabel(QStringLiteral("Please enter the portnumber below the server should use to listen on "
                                  "(you also need to enter this port on the workstations) :"),
                   listening);
    text->setWordWrap(true);
    listenLayout->addWidget(text);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Listen on port:"), listening));
    portRow->addWidget(m_portBox);
    listenLayout->addLayout(portRow);
    auto* mail = new QGroupBox(QStringLiteral("Email Forwarding"), this);
    auto* mailLayout = new QVBoxLayout(mail);
    auto* mailText = new QLabel(
        QStringLiteral("Click on the button to set up the forwarding of incoming messages via email"), mail);
    mailText->setWordWrap(true);
    mailLayout->addWidget(mailText);
    QPushButton* command1 = Button("Command1", QStringLiteral("Setup Email Forwarding"), mail);
    mailLayout->addWidget(command1);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button("CmdOk", QStringLiteral("&Ok"), this);
    QPushButton* cancel = Button("cmdCancel", QStringLiteral("&Cancel"), this);
    QPushButton* help = Button("HelpButton", QStringLiteral("&Help"), this);
    // Return in the port box confirms it; otherwise the first button after the box, the e-mail
    // set-up, would take it and the port typed would be neither checked nor kept.
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    // The warning appears only when a server is passed and reports that the installed password is
    // still in use.
    if (server && server->installedPasswordInUse()) {
        auto* note = new QLabel(
            QStringLiteral("Mailbox 100 still has the password it was installed with, which everybody can "
                           "know: workstations on other computers cannot log in to it until it has a "
                           "password of its own. Workstations on this computer log in as before."),
            this);
        note->setObjectName(QStringLiteral("InstalledPasswordNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(listening);
    layout->addWidget(mail);
    layout->addLayout(buttons);

    m_portBox->setText(NetworkSetupSettings::read().listenSock);
    connect(ok, &QPushButton::clicked, this, &frmSetupNetwork::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    connect(help, &QPushButton::clicked, this, [this] { ShowHtmlHelpBeside(*this, m_helpFile); });
    connect(command1, &QPushButton::clicked, this, [this] {
        // A new modal e-mail dialog is made on each click. It saves on its own OK, whatever this
        // dialog's OK or Cancel does later.
        MailerSetupform dialog(m_helpFile, this);
        Prompts().exec(dialog);
    });
}

void frmSetupNetwork::okClicked() {
    const QString text = m_portBox->text();
    // Text that IsNumeric rejects never reaches the range check or the settings.
    if (!IsNumeric(text)) {
        MsgBox(QStringLiteral("The port number must be numerical"));
        return;
    }
    const double port = Val(text);
    // 0 is no mistake here: the server then listens on any free port and says which.
    if (port < 0 || port > 65535) {
        MsgBox(QStringLiteral("The port number must be a value between 1 and 65535"));
        return;
    }
    NetworkSetupSettings network = NetworkSetupSettings::read();
    // Compared as numbers, so "080" against a stored "80" counts as unchanged: nothing is saved
    // and no restart is asked for. A changed port is stored as typed.
    if (port != Val(network.listenSock)) {
        network.listenSock = text;
        network.save({&NetworkSetupSettings::listenSock}, Refused::Dropped);
        MsgBox(QStringLiteral("You need to restart the program for the changes to take effect"));
    }
    accept();
}

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent), m_mailboxBox(Box("MailboxBox", this)), m_passwordBox(Box("PasswordBox", this)),
      m_saveStuff(new QCheckBox(QStringLiteral("Save Mailbox Number && Password"), this)) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    m_saveStuff->setObjectName(QStringLiteral("SaveStuff"));
    m_passwordBox->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Mailbox Number :"), m_mailboxBox);
    form->addRow(QStringLiteral("Password :"), m_passwordBox);
    form->addRow(m_saveStuff);
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button("CmdOk", QStringLiteral("&Ok"), this);
    QPushButton* cancel = Button("cmdCancel", QStringLiteral("&Cancel"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The stored mailbox and password fill the boxes only when remember was saved as on; the
    // checkbox then starts ticked.
    if (const NetworkLoginSettings login = NetworkLoginSettings::read(); login.remember) {
        m_mailboxBox->setText(login.mailbox);
        m_passwordBox->setText(login.password);
        m_saveStuff->setChecked(true);
    }
    connect(ok, &QPushButton::clicked, this, &frmLogin::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
}

// Returns the box text as typed, without the checks that okClicked makes.
QString frmLogin::mailbox() const {
    return m_mailboxBox->text();
}

QString frmLogin::password() const {
    return m_passwordBox->text();
}

void frmLogin::okClicked() {
    // A box whose text reads as a number below 1 keeps the dialog open.
    if (Val(m_mailboxBox->text()) < 1) {
        MsgBox(QStringLiteral("You must enter a mailbox number"));
        return;
    }
    // The password must pass the same test as the mailbox: read as a number of at least 1.
    if (Val(m_passwordBox->text()) < 1) {
        MsgBox(QStringLiteral("You must enter a password"));
        return;
    }
    // Not ticked, the mailbox and password stored before stay as they were.
    NetworkLoginSettings login;
    login.remember = m_saveStuff->isChecked();
    login.mailbox = m_mailboxBox->text();
    login.password = m_passwordBox->text();
    // When the box is unticked, only remember is saved, as false. A later dialog then starts with
    // empty boxes even though the old mailbox and password are still stored.
    if (login.remember)
        login.save({&NetworkLoginSettings::remember, &NetworkLoginSettings::mailbox,
                    &NetworkLoginSettings::password},
                   Refused::Dropped);
    else
        login.save({&NetworkLoginSettings::remember}, Refused::Dropped);
    // Cancel is cleared only here, just before accept; closing with Cancel or Escape leaves it as
    // it was.
    Cancel = false;
    accept();
}

frmWrkProgress::frmWrkProgress(WorkstationClient& client, const QString& label, QWidget* parent)
    : QDialog(parent), m_label1(new QLabel(label, this)), m_progressBar1(new QProgressBar(this)) {
    setObjectName(QStringLiteral("frmWrkProgress"));
    setWindowTitle(QStringLiteral("Communicating with Server"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar stays hidden until the client first reports upload progress, so requests without an
    // upload show only the label.
    m_progressBar1->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_progressBar1);
    connect(&client, &WorkstationClient::progressLabel, m_label1, &QLabel::setText);
    connect(&client, &WorkstationClient::uploadProgress, this, [this](int percent) {
        m_progressBar1->setVisible(true);
        m_progressBar1->setValue(percent);
        m_timeout.setInterval(AnswerTimeoutMs);
    });
    connect(&client, &WorkstationClient::requestFinished, this, &QDialog::accept);
    // The dialog ends one of two ways: requestFinished accepts it and the timer's timeout rejects
    // it.
    connect(&m_timeout, &Timer::timeout, this, &QDialog::reject);
    // The timer runs from construction on, before exec shows the dialog.
    m_timeout.setEnabled(true);
}

bool AskFaxServer(WorkstationClient& client, const QString& label, const std::function<void()>& request,
                  QWidget* parent) {
    // Without a connection, no request is sent and no progress dialog is shown.
    if (!client.isConnected()) {
        MsgBox(QStringLiteral("There is currently no connection with the Fax Server"));
        return false;
    }
    frmWrkProgress progress(client, label, parent);
    bool answered = false;
    // Connected before request() runs, so a request that finishes inside that call is still
    // caught.
    QObject::connect(&client, &WorkstationClient::requestFinished, &progress,
                     [&answered] { answered = true; });
    request();
    // A request that ends at once (a file that cannot be read) needs no wait.
    if (!answered)
        Prompts().exec(progress);
    // If no answer came by the time exec returns, the dialog was closed another way, by the
    // timeout or by the user. The client then abandons the request and the user is told.
    if (!answered) {
        client.Abandon();
        MsgBox(QStringLiteral("The Fax Server did not answer in time. The connection to it is closed."));
    }
    return answered;
}

} // namespace calvora
