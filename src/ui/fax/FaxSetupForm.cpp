/*
 * Builds the fax set-up dialog and moves its values between the stored settings, the program's
 * sender identity and, on a workstation, the fax server. The constructor builds every group first,
 * then hides the ones the edition does not use, and only then calls loadSettings, because loading
 * writes into widgets that must already exist. Ok goes one of two ways. A workstation checks the
 * server address and port, stores the sender on the server through storeSender, and then saves
 * only the address and port. Every other edition gathers all fields into a single SettingsWrite
 * and saves it once. The device list keeps the catalogue position plus one as each item's data,
 * and the Advanced button and the strings dialog both rely on that.
 */
#include "ui/fax/FaxSetupForm.h"

#include "base/Prompts.h"
#include "base/Text.h"
#include "core/AnswerPhoneSettings.h"
#include "core/FaxSettings.h"
#include "core/GeneralSettings.h"
#include "core/MessageBox.h"
#include "fax/FaxJobs.h"
#include "line/FaxDevice.h"
#include "network/NetworkSetupSettings.h"
#include "network/WorkstationClient.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/QtPrintLoader.h"
#include "ui/fax/FaxSetupAdvanced.h"
#include "ui/network/NetworkDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Gives each edit an object name, so the widget can be found by that name.
QLineEdit* Edit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Stacks one radio button per caption in the frame. Each button is named after its position, for
// example "Speakermode0" to "Speakermode2", so an option's position is also the stored value it
// stands for.
QList<QRadioButton*> Options(QGroupBox* frame, const char* name, const QStringList& captions) {
    auto* rows = new QVBoxLayout(frame);
    QList<QRadioButton*> options;
    for (int i = 0; i < captions.size(); ++i) {
        auto* option = new QRadioButton(captions[i]);
        option->setObjectName(QString::fromLatin1(name) + QString::number(i));
        rows->addWidget(option);
        options << option;
    }
    return options;
}

// A stored option the window has none for leaves every option clear.
void Select(const QList<QRadioButton*>& options, int stored) {
    // The stored value is the option's position; a negative value, or one at or past the option
    // count, selects nothing.
    if (stored >= 0 && stored < options.size())
        options[stored]->setChecked(true);
}

// The answering values of the single-purpose editions, as stored: the answer-phone's own, or the
// fax server's in the fax options.
struct Answering {
    // Both values are kept as the stored strings. The answer flag is later read with toInt, and
    // the rings are compared as text.
    QString answer;
    QString rings;
};

// Says which settings own the answering values: the answer-phone's own, or the fax server fields
// in the fax options.
enum class AnsweringOwner { AnswerPhone, FaxServer };

// Edition code 11 takes the answer-phone's values, and codes 5 and 9 take the fax server fields.
// Any other edition has no answering group, so callers test the result before building, loading or
// saving that group.
std::optional<AnsweringOwner> AnsweringOf(const Edition& edition) {
    if (edition.code() == 11)
        return AnsweringOwner::AnswerPhone;
    if (edition.code() == 5 || edition.code() == 9)
        return AnsweringOwner::FaxServer;
    return std::nullopt;
}

// Reads the whole settings record of the owner and keeps only its two answering fields.
Answering ReadAnswering(AnsweringOwner owner) {
    if (owner == AnsweringOwner::AnswerPhone) {
        const AnswerPhoneSettings s = AnswerPhoneSettings::read();
        return {s.answer, s.rings};
    }
    const FaxSettings s = FaxSettings::read();
    return {s.onlyFaxAnswer, s.onlyFaxRings};
}

// Adds the answering values to the caller's write instead of saving them, so they are kept or
// dropped together with the rest of Ok. The answer-phone record is written whole, while only the
// two answering fields of the fax options are written.
void AddAnswering(SettingsWrite& write, AnsweringOwner owner, const Answering& answering) {
    if (owner == AnsweringOwner::AnswerPhone) {
        AnswerPhoneSettings s;
        s.answer = answering.answer;
        s.rings = answering.rings;
        write.all(s);
        return;
    }
    FaxSettings s;
    s.onlyFaxAnswer = answering.answer;
    s.onlyFaxRings = answering.rings;
    write.fields(s, {&FaxSettings::onlyFaxAnswer, &FaxSettings::onlyFaxRings});
}

} // namespace

// The edition and identity are kept by reference, so both must outlive the dialog; Ok writes the
// typed sender straight into the identity.
FaxSetupForm::FaxSetupForm(const Edition& edition, FaxIdentity& identity, const PortList& ports,
                           QWidget* parent, FaxSetupLinks links)
    : QDialog(parent), m_edition(edition), m_identity(identity), m_links(std::move(links)) {
    setObjectName(QStringLiteral("FaxSetupForm"));
    setWindowTitle(QStringLiteral("Fax Setup"));
    // Whether this is a workstation is worked out once and decides the intro text, which groups
    // are hidden and which Ok handler runs.
    const bool workstation = edition.isWorkstation();
    auto* root = new QVBoxLayout(this);
    auto* info = new QLabel(
        workstation
            ? QStringLiteral(
                  "The information entered below will show up on the fax cover sheets. Contact your "
                  "network supervisor if you don't know the IP address or Computer Name of the "
                  "computer where the Fax Server is installed.")
            : QStringLiteral(
                  "The information entered below will show up on the fax cover sheets and on top of the fax. "
                  "\r\n You only need to enter the Outside Line option if you need to dial a prefix to get "
                  "an "
                  "outside line. \r\n You only need to enter Calling Card if you use a Calling Card."));
    info->setObjectName(QStringLiteral("Label2"));
    info->setWordWrap(true);
    root->addWidget(info);

    auto* columns = new QHBoxLayout;
    root->addLayout(columns);
    columns->addLayout(buildSender());
    columns->addLayout(buildSending());
    QGroupBox* print = buildAutoPrint();
    root->addWidget(print);
    QGroupBox* device = buildDevice(ports);
    root->addWidget(device);
    // The answering group exists only for editions that have an answering owner, and then the
    // device title names what the line is also used for. loadSettings and Okbutton_Click test the
    // same condition before they touch m_autoStart and m_rings.
    if (AnsweringOf(edition)) {
        root->addWidget(buildAnswering());
        device->setTitle(
            edition.code() == 11
                ? QStringLiteral("Tapi Device Used for Answerphone, Sending && Manual Receiving Faxes")
                : QStringLiteral("Tapi Device Used for Sending && Receiving Faxes"));
    }
    // With one line the fax device is that line's own.
    if (edition.code() == 4 && edition.MaxPorts == 1)
        device->hide();
    // Only the network fax server gets the network and users buttons.
    if (edition.isNetworkFaxServer())
        root->addLayout(buildServerLinks());
    // A workstation sends through its server, so it has no printer or device of its own to pick.
    if (workstation) {
        print->hide();
        device->hide();
    }
    root->addLayout(buildButtons());
    loadSettings(ports);
    // With groups hidden, the window shrinks to what is left.
    if (workstation)
        adjustSize();
}

// All seven sender edits are built for every edition, so loadSettings and Okbutton_Click can fill
// and read them without checking. A workstation hides three of the rows and adds the server
// address, the port, the forwarding e-mail address and a note shown while it is not connected.
QLayout* FaxSetupForm::buildSender() {
    auto* left = new QVBoxLayout;
    auto* sender = new QFormLayout;
    left->addLayout(sender);
    m_name = Edit("FaxName");
    m_company = Edit("FaxCompany");
    m_localId = Edit("FaxLocalID");
    m_faxNumber = Edit("FaxNumber");
    m_telephone = Edit("Telephone");
    m_outsideLine = Edit("OutsideLine");
    m_callingCard = Edit("CallingCard");
    sender->addRow(QStringLiteral("Name : "), m_name);
    sender->addRow(QStringLiteral("Company Name : "), m_company);
    sender->addRow(QStringLiteral("Local ID : "), m_localId);
    sender->addRow(QStringLiteral("Fax Number : "), m_faxNumber);
    sender->addRow(QStringLiteral("Telephone : "), m_telephone);
    sender->addRow(QStringLiteral("Outside Line : "), m_outsideLine);
    sender->addRow(QStringLiteral("Calling Card : "), m_callingCard);
    if (!m_edition.isWorkstation())
        return left;
    // The workstation's sender lives on the fax server; the line options are the server's.
    for (QLineEdit* lineOption : {m_localId, m_outsideLine, m_callingCard})
        sender->setRowVisible(lineOption, false);
    auto* server = new QGroupBox(QStringLiteral("IP Address or Computer Name of Fax Server"));
    server->setObjectName(QStringLiteral("ServerFrame"));
    auto* serverRows = new QFormLayout(server);
    m_serverAddress = Edit("ServerAddress");
    m_talkPort = Edit("TalkPort");
    serverRows->addRow(QStringLiteral("Address/Name :"), m_serverAddress);
    serverRows->addRow(QStringLiteral("Port :"), m_talkPort);
    left->addWidget(server);
    auto* email = new QGroupBox(QStringLiteral("Email Address used to forward incoming faxes"));
    email->setObjectName(QStringLiteral("EmailFrame"));
    auto* emailRow = new QVBoxLayout(email);
    m_emailForwardAddress = Edit("EmailForwardAddress");
    // Only the characters of an e-mail address can be typed.
    m_emailForwardAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x27*+\\-./0-9=@A-Z^_a-{}~]*")), m_emailForwardAddress));
    emailRow->addWidget(m_emailForwardAddress);
    left->addWidget(email);
    m_senderNote = new QLabel(
        QStringLiteral("Name, Company Name, Fax, Email and Phone Number are kept by the Fax Server: they can "
                       "be changed here while the Workstation is connected to it."));
    m_senderNote->setObjectName(QStringLiteral("SenderNote"));
    m_senderNote->setWordWrap(true);
    left->addWidget(m_senderNote);
    return left;
}

// The retries spin box and the two speaker option groups are built for every edition and read by
// Ok. A workstation only hides them.
QLayout* FaxSetupForm::buildSending() {
    auto* right = new QVBoxLayout;
    auto* retries = new QGroupBox(QStringLiteral("Fax resend retries"));
    retries->setObjectName(QStringLiteral("RetriesFrame"));
    auto* retriesRow = new QFormLayout(retries);
    m_retries = new QSpinBox;
    m_retries->setObjectName(QStringLiteral("Retries"));
    // The spin box cannot go below 0 or above kMaxFaxRetries.
    m_retries->setRange(0, kMaxFaxRetries);
    retriesRow->addRow(QStringLiteral("Number of Retries : "), m_retries);
    right->addWidget(retries);
    auto* mode = new QGroupBox(QStringLiteral("Speakermode when sending a Fax"));
    mode->setObjectName(QStringLiteral("SpeakermodeFrame"));
    m_speakerMode = Options(mode, "Speakermode",
                            {QStringLiteral("Speaker always off"), QStringLiteral("Speaker always on"),
                             QStringLiteral("Speaker on till fax starts")});
    right->addWidget(mode);
    auto* volume = new QGroupBox(QStringLiteral("Speaker Volume when sending a Fax"));
    volume->setObjectName(QStringLiteral("SpeakervolumeFrame"));
    m_speakerVolume = Options(
        volume, "Speakervolume",
        {QStringLiteral("Low volume"), QStringLiteral("Medium Volume"), QStringLiteral("High volume")});
    right->addWidget(volume);
    // The workstation sends through its server, whose line options these are.
    if (m_edition.isWorkstation())
        for (QWidget* frame :
             {static_cast<QWidget*>(retries), static_cast<QWidget*>(mode), static_cast<QWidget*>(volume)})
            frame->hide();
    return right;
}

// The auto-print check box is disabled when no printer is listed. loadPrinter and Ok then leave
// the stored printer and auto-print alone.
QGroupBox* FaxSetupForm::buildAutoPrint() {
    auto* print = new QGroupBox(QStringLiteral("Automatically print incoming faxes"));
    print->setObjectName(QStringLiteral("AutoPrintFrame"));
    auto* printRow = new QHBoxLayout(print);
    m_enableAutoPrint = new QCheckBox(QStringLiteral("Enable Autoprint"));
    m_enableAutoPrint->setObjectName(QStringLiteral("EnableAutoPrint"));
    m_printerList = new QComboBox;
    m_printerList->setObjectName(QStringLiteral("PrinterList"));
    m_printerList->addItems(
        InstalledPrinterNames(m_links.printing ? *m_links.printing : QtPrintLoader::program()));
    if (m_printerList->count() == 0)
        m_enableAutoPrint->setEnabled(false);
    printRow->addWidget(m_enableAutoPrint);
    printRow->addWidget(new QLabel(QStringLiteral("Printer :")));
    printRow->addWidget(m_printerList, 1);
    return print;
}

// Each item's data is the catalogue position plus one. The first port is always offered, and later
// ports only when they have fax. Example: ports A, B (fax), C and D (fax) give A=1, B=2 and D=4.
QGroupBox* FaxSetupForm::buildDevice(const PortList& ports) {
    auto* device = new QGroupBox(QStringLiteral("Tapi Device Used for Sending && Manually Receiving Faxes"));
    device->setObjectName(QStringLiteral("DeviceFrame"));
    auto* deviceRow = new QHBoxLayout(device);
    m_useForFax = new QComboBox;
    m_useForFax->setObjectName(QStringLiteral("UseForFax"));
    if (!ports.isEmpty())
        m_useForFax->addItem(ports[0].AddressName, 1);
    for (int i = 1; i < ports.size(); ++i)
        if (ports[i].HasFax)
            m_useForFax->addItem(ports[i].AddressName, i + 1);
    // When any fax port is listed, the first port is taken off. The example above becomes B=2 and
    // D=4, and that list has no item with data 1.
    if (m_useForFax->count() > 1)
        m_useForFax->removeItem(0);
    auto* advanced = new QPushButton(QStringLiteral("Advanced"));
    advanced->setObjectName(QStringLiteral("Advancedbutton"));
    advanced->setToolTip(QStringLiteral("Advanced Options"));
    m_advanced = advanced;
    // A change of device turns the Advanced button on or off.
    connect(m_useForFax, &QComboBox::currentIndexChanged, this, [this] { UseForFax_Click(); });
    connect(advanced, &QPushButton::clicked, this, [this] { AdvancedButton_Click(); });
    deviceRow->addWidget(m_useForFax, 1);
    deviceRow->addWidget(advanced);
    return device;
}

// The rings spin box allows 1 to 10, so a stored value outside that range is shown clamped.
QGroupBox* FaxSetupForm::buildAnswering() {
    auto* answer = new QGroupBox(QStringLiteral("Answering Calls"));
    answer->setObjectName(QStringLiteral("StartUpFrame"));
    auto* answerRow = new QHBoxLayout(answer);
    m_autoStart = new QCheckBox(QStringLiteral("Answer Incoming Calls."));
    m_autoStart->setObjectName(QStringLiteral("mAutoStart"));
    m_rings = new QSpinBox;
    m_rings->setObjectName(QStringLiteral("xRings"));
    m_rings->setRange(1, 10);
    answerRow->addWidget(m_autoStart);
    answerRow->addWidget(new QLabel(QStringLiteral("Answer after : ")));
    answerRow->addWidget(m_rings);
    answerRow->addWidget(new QLabel(QStringLiteral("rings")));
    return answer;
}

// The frame lambda is called straight away, so capturing frames by reference is enough. Each
// button's handler keeps only this.
QLayout* FaxSetupForm::buildServerLinks() {
    auto* frames = new QHBoxLayout;
    const auto frame = [&](const char* name, const char* title, const char* button, const char* text,
                           auto handler) {
        auto* box = new QGroupBox(QString::fromLatin1(title));
        box->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout(box);
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QString::fromLatin1(button));
        b->setToolTip(QStringLiteral("Advanced Options"));
        connect(b, &QPushButton::clicked, this, handler);
        auto* label = new QLabel(QString::fromLatin1(text));
        label->setWordWrap(true);
        row->addWidget(b);
        row->addWidget(label, 1);
        frames->addWidget(box);
    };
    frame("NetworkSetupFrame", "Network Setup", "SetupNetworkButton",
          "Press here to adjust the settings for the network parameters.", [this] {
              // The network dialog gets the help file and the workstation server from the links.
              frmSetupNetwork network(m_links.helpFile, this, m_links.workstationServer);
              Prompts().exec(network);
          });
    frame("UserSetupFrame", "Users Setup", "SetupUsersButton", "Press here to add/edit/delete users", [this] {
        // Nothing happens when no users dialog was given.
        if (m_links.setupUsers)
            m_links.setupUsers(this);
    });
    return frames;
}

QLayout* FaxSetupForm::buildButtons() {
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("Okbutton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("Command1"));
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpButton"));
    // The workstation keeps only the way to its server here; its sender is the server's.
    connect(ok, &QPushButton::clicked, this,
            [this] { m_edition.isWorkstation() ? workstationOk() : Okbutton_Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    connect(help, &QPushButton::clicked, this,
            [this] { ShowHtmlHelpBeside(*this, m_links.helpFile, QStringLiteral("fax setup.htm")); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    return buttons;
}

// The sender comes from the identity the program holds, and the line options come from the stored
// fax settings. Fields hidden on a workstation are still filled, so nothing in the widgets is left
// unset.
void FaxSetupForm::loadSettings(const PortList& ports) {
    const FaxSettings fax = FaxSettings::read();
    m_name->setText(m_identity.senderName);
    m_company->setText(m_identity.senderCompany);
    m_localId->setText(fax.localId);
    m_faxNumber->setText(m_identity.senderFax);
    m_telephone->setText(m_identity.senderPhone);
    m_outsideLine->setText(fax.outsideLine);
    m_callingCard->setText(fax.callingCard);
    if (m_edition.isWorkstation()) {
        const NetworkSetupSettings network = NetworkSetupSettings::read();
        m_serverAddress->setText(network.serverName);
        m_talkPort->setText(network.talkPort);
        // The forwarding address is the connection's copy; with no connection object it is empty.
        m_emailForwardAddress->setText(m_links.server ? m_links.server->FaxForwardEmail : QString());
        // Without a connection (the first use among others) nothing typed here could reach the
        // server, so the sender is shown and not asked for.
        const bool connected = m_links.server && m_links.server->isConnected();
        for (QLineEdit* sender : {m_name, m_company, m_faxNumber, m_telephone, m_emailForwardAddress})
            sender->setEnabled(connected);
        m_senderNote->setVisible(!connected);
    }
    // Speaker values are stored as digit strings and select the option at that position.
    m_retries->setValue(fax.retriesShown());
    Select(m_speakerMode, fax.speakerMode.toInt());
    Select(m_speakerVolume, fax.speakerVolume.toInt());
    loadPrinter(fax);
    // Selects the device in effect first. For edition 11 the stored answer-phone device is
    // selected over it.
    selectDevice(FaxDeviceInEffect(ports));
    if (const std::optional<AnsweringOwner> owner = AnsweringOf(m_edition)) {
        const Answering answering = ReadAnswering(*owner);
        m_autoStart->setChecked(answering.answer.toInt() != 0);
        m_rings->setValue(answering.rings.toInt());
        if (m_edition.code() == 11) {
            selectDevice(GeneralSettings::read().answerPhoneDevice);
            // Records the device as shown after selection, which is the first item when the stored
            // name is not listed. Ok compares against this to decide whether to ask for a restart.
            m_answerPhoneDevice = m_useForFax->currentText();
        }
    }
}

// Runs after the printer list has been filled in buildAutoPrint.
void FaxSetupForm::loadPrinter(const FaxSettings& fax) {
    if (m_printerList->count() == 0)
        return; // auto-print stays off and disabled
    const QString& stored = fax.defaultPrinter;
    // An empty stored name is never looked up, so the first listed printer stays selected.
    const int listed =
        stored.isEmpty() ? -1 : m_printerList->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0) {
        m_printerList->setCurrentIndex(listed);
    } else if (!stored.isEmpty()) {
        // A stored printer the service does not list now (switched off, its queue stopped) stays the
        // choice until the user picks another: Ok never moves received faxes to another printer.
        m_printerList->addItem(stored);
        m_printerList->setCurrentIndex(m_printerList->count() - 1);
    }
    // The tick is set only after a printer is selected, and it is never set when the list is
    // empty.
    m_enableAutoPrint->setChecked(fax.autoPrintTicked());
}

// Resets to the first item before searching, so a name that is not listed leaves the first item
// selected.
void FaxSetupForm::selectDevice(const QString& name) {
    m_useForFax->setCurrentIndex(0);
    const int found = m_useForFax->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        m_useForFax->setCurrentIndex(found);
    // Called even when the index did not change, because then currentIndexChanged does not fire
    // and the Advanced button would keep its previous state.
    UseForFax_Click();
}

// The checks run in order and each one that fails keeps the window open: the port must be numeric,
// it must be within 1 to 65535, and the address must not be empty. Example: "0" passes the numeric
// check and fails the range check.
void FaxSetupForm::workstationOk() {
    const QString port = m_talkPort->text();
    if (!IsNumeric(port)) {
        MsgBox(QStringLiteral("The port number must be numerical"));
        return;
    }
    if (Val(port) < 1 || Val(port) > 65535) {
        MsgBox(QStringLiteral("The port number must be a value between 1 and 65535"));
        return;
    }
    const QString address = m_serverAddress->text();
    if (address.isEmpty()) {
        MsgBox(QStringLiteral("You must enter the address of the Network Fax Server"));
        return;
    }
    WorkstationClient* client = m_links.server;
    const QString name = m_name->text().trimmed(), company = m_company->text().trimmed(),
                  fax = m_faxNumber->text().trimmed(), phone = m_telephone->text().trimmed(),
                  email = m_emailForwardAddress->text().trimmed();
    const QString forwardEmail = client ? client->FaxForwardEmail : QString();
    // Compares the trimmed text against the identity and the connection's forwarding address. Only
    // a real difference contacts the server.
    const bool senderChanged = m_identity.senderCompany != company || m_identity.senderFax != fax ||
                               m_identity.senderName != name || m_identity.senderPhone != phone ||
                               forwardEmail != email;
    // The sender goes first: while it is not stored the window stays open with what was typed, and
    // nothing else is saved either.
    if (senderChanged && !storeSender(name, company, fax, phone, email))
        return;
    const NetworkSetupSettings used = NetworkSetupSettings::read();
    // Compares against the address and port the live connection uses when there is one, or else
    // against the stored settings. Any difference asks for a restart before the new values are
    // saved.
    const QString usedName = client ? client->ServerName : used.serverName;
    const QString usedPort = client ? client->ServerPort : used.talkPort;
    if (usedName != address || usedPort != port)
        MsgBox(QStringLiteral("Please restart the Workstation for the network settings to take effect"));
    NetworkSetupSettings network;
    network.talkPort = port;
    network.serverName = address;
    // Only the port and address fields of the network settings are written.
    network.save({&NetworkSetupSettings::talkPort, &NetworkSetupSettings::serverName}, Refused::Dropped);
    accept();
}

bool FaxSetupForm::storeSender(const QString& name, const QString& company, const QString& fax,
                               const QString& phone, const QString& email) {
    // Returns true or false to workstationOk, which stops on false and leaves the window open with
    // what was typed.
    WorkstationClient* client = m_links.server;
    // The connection went while the window was open: the user says whether the changes go.
    if (!client || !client->isConnected())
        return MsgBoxConfirmLoss(QStringLiteral(
            "The changes made to Name, Company Name, Fax, Email or Phone Number cannot be stored "
            "because there is currently no connection with the Fax Server.\r\nClose the setup "
            "without storing them?"));
    // A server that stayed silent has been told of already; one that refused the settings, or
    // closed the connection before it answered, gave no "OK".
    if (!AskFaxServer(
            *client, QStringLiteral("Storing Settings"),
            [&] { client->StoreSettings(name, company, fax, phone, email); }, this))
        return false;
    // Anything other than the exact text "OK" counts as a refusal.
    if (client->LastAnswer != "OK") {
        MsgBox(
            QStringLiteral("The Fax Server did not store the changes made to Name, Company Name, Fax, Email "
                           "or Phone Number"));
        return false;
    }
    // The identity and the forwarding address change only after the server has confirmed. The next
    // Ok then finds no difference and does not ask the server again.
    m_identity.senderName = name;
    m_identity.senderCompany = company;
    m_identity.senderFax = fax;
    m_identity.senderPhone = phone;
    client->FaxForwardEmail = email;
    return true;
}

void FaxSetupForm::UseForFax_Click() {
    // The data holds the catalogue position plus one, so the button is off for the first port
    // (data 1) and on for any other.
    m_advanced->setEnabled(m_useForFax->currentData().toInt() > 1);
}

void FaxSetupForm::AdvancedButton_Click() {
    FaxSetupAdvanced strings(this);
    // Converts the item data back to the catalogue position, for example D=4 gives position 3.
    strings.ShowStrings(m_useForFax->currentData().toInt() - 1);
    Prompts().exec(strings);
}

void FaxSetupForm::Okbutton_Click() {
    // The identity is updated from the trimmed text, and the same values then go into the fax
    // settings write.
    m_identity.senderName = m_name->text().trimmed();
    m_identity.senderCompany = m_company->text().trimmed();
    m_identity.senderFax = m_faxNumber->text().trimmed();
    m_identity.senderPhone = m_telephone->text().trimmed();
    using F = FaxSettings;
    F fax;
    fax.name = m_identity.senderName;
    fax.company = m_identity.senderCompany;
    fax.fax = m_identity.senderFax;
    fax.phone = m_identity.senderPhone;
    fax.localId = m_localId->text().trimmed();
    fax.outsideLine = m_outsideLine->text().trimmed();
    fax.callingCard = m_callingCard->text().trimmed();
    // Retries are stored as a decimal string of the spin box value.
    fax.retries = QString::number(m_retries->value());
    fax.defaultPrinter = m_printerList->currentText();
    fax.enableAutoPrint = m_enableAutoPrint->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // The whole Ok is one write, kept whole or not at all.
    SettingsWrite write;
    write.fields(fax, {&F::name, &F::company, &F::fax, &F::phone, &F::localId, &F::outsideLine,
                       &F::callingCard, &F::retries});
    // With no printer to list, the printer and auto-print stay as stored for when printers return.
    if (m_printerList->count() > 0)
        write.fields(fax, {&F::defaultPrinter, &F::enableAutoPrint});
    // A stored option the window has none for is not set, and stays as stored.
    for (int i = 0; i < 3; ++i) {
        if (m_speakerVolume[i]->isChecked())
            fax.speakerVolume = QString::number(i);
        if (m_speakerMode[i]->isChecked())
            fax.speakerMode = QString::number(i);
    }
    if (!fax.speakerVolume.isEmpty())
        write.fields(fax, {&F::speakerVolume});
    if (!fax.speakerMode.isEmpty())
        write.fields(fax, {&F::speakerMode});
    const QString restart = QStringLiteral("Please restart the program for the changes to take effect");
    const QString device = m_useForFax->currentText();
    if (const std::optional<AnsweringOwner> owner = AnsweringOf(m_edition)) {
        const Answering stored = ReadAnswering(*owner);
        const Answering chosen{m_autoStart->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                               QString::number(m_rings->value())};
        // The answer flags are compared as numbers and the rings as text. For example, stored
        // rings "4" against a chosen 5 shows the restart message.
        if (stored.answer.toInt() != chosen.answer.toInt() || stored.rings != chosen.rings)
            MsgBox(restart);
        AddAnswering(write, *owner, chosen);
    }
    GeneralSettings general;
    // Edition 11 stores the selected device as the answer-phone's line and asks for a restart when
    // it differs from the one shown at opening. Every other edition stores it as the fax device.
    if (m_edition.code() == 11) {
        general.answerPhoneDevice = device;
        write.fields(general, {&GeneralSettings::answerPhoneDevice});
        if (device != m_answerPhoneDevice)
            MsgBox(restart);
    } else {
        general.faxDevice = device;
        write.fields(general, {&GeneralSettings::faxDevice});
    }
    // Everything added above goes in this one save. The dialog is accepted afterwards in any case.
    write.save(Refused::Dropped);
    accept();
}

} // namespace calvora
