#include "ui/dialer/IpDialerSetupForm.h"

#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "dialer/DirectoryService.h"
#include "dialer/IpPhoneSetup.h"
#include "ui/common/HtmlHelp.h"
#include "ui/dialer/FirewallForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace calvora {

namespace {
// A slider from 1 (low) to 5 (high) in its frame, the ends named above it.
QSlider* Slider(QGroupBox* frame, const QString& name, int value) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(name);
    s->setRange(1, 5);
    s->setPageStep(5);
    s->setTickPosition(QSlider::TicksBelow);
    s->setValue(value);
    auto* layout = new QVBoxLayout(frame);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("56K Modem / Low")));
    ends->addStretch();
    ends->addWidget(new QLabel(QStringLiteral("Cable,DSL / High")));
    layout->addLayout(ends);
    layout->addWidget(s);
    return s;
}
} // namespace

IpDialerSetupForm::IpDialerSetupForm(const Edition& edition, const ProgramFolders& folders,
                                     DirectoryService& directory, QWidget* parent)
    : QDialog(parent), m_edition(edition), m_folders(folders), m_directory(directory) {
    setObjectName(QStringLiteral("frmIPDialerSetup"));
    const IpPhoneSetup s = IpPhoneSetup::Load();
    auto* layout = new QVBoxLayout(this);

    auto* video = new QGroupBox(QStringLiteral("Video"));
    auto* videoLayout = new QVBoxLayout(video);
    m_useCamera = new QCheckBox(QStringLiteral("Use My Camera"));
    m_useCamera->setObjectName(QStringLiteral("UseCamera"));
    m_useCamera->setChecked(s.useCamera);
    m_floating = new QCheckBox(QStringLiteral("Use Floating windows"));
    m_floating->setObjectName(QStringLiteral("FloatingWindows"));
    m_floating->setChecked(s.floatingWindows);
    videoLayout->addWidget(m_useCamera);
    videoLayout->addWidget(m_floating);
    auto* refresh = new QGroupBox(QStringLiteral("Video Refresh Rate"));
    m_refresh = Slider(refresh, QStringLiteral("RefreshSlider"), s.cameraRefresh);
    auto* quality = new QGroupBox(QStringLiteral("Picture Quality"));
    m_bitRate = Slider(quality, QStringLiteral("BitRateSlider"), s.pictureQuality);
    if (edition.isVideoPhone()) {
        layout->addWidget(video);
        layout->addWidget(refresh);
        layout->addWidget(quality);
    } else {
        video->hide();
        refresh->hide();
        quality->hide();
    }

    auto* directoryFrame = new QGroupBox(QStringLiteral("Global Directory Setup"));
    directoryFrame->setObjectName(QStringLiteral("FenmarkFrame"));
    auto* grid = new QGridLayout(directoryFrame);
    m_id = new QLineEdit(s.directoryId);
    m_id->setObjectName(QStringLiteral("FenmarkID"));
    m_id->setMaxLength(45);
    m_password = new QLineEdit(s.password);
    m_password->setObjectName(QStringLiteral("FenMarkPassword"));
    m_password->setMaxLength(20);
    m_password->setEchoMode(QLineEdit::Password);
    m_salutation = new QComboBox;
    m_salutation->setObjectName(QStringLiteral("FenMarkSalutation"));
    m_salutation->setEditable(true);
    m_salutation->addItems({"Dr.", "Miss.", "Mr.", "Mrs.", "Ms.", "Rev.", "Sir."});
    m_salutation->setCurrentText(s.salutation);
    m_firstName = new QLineEdit(s.firstName);
    m_firstName->setObjectName(QStringLiteral("FenMarkFirstName"));
    m_firstName->setMaxLength(25);
    m_lastName = new QLineEdit(s.lastName);
    m_lastName->setObjectName(QStringLiteral("FenMarkLastName"));
    m_lastName->setMaxLength(25);
    m_ipLabel = new QLabel(QStringLiteral("My IP Address"));
    m_ipLabel->setObjectName(QStringLiteral("IpLabel"));
    m_ipBox = new QLineEdit(s.ipAddress);
    m_ipBox->setObjectName(QStringLiteral("IPBox"));
    m_ipBox->setMaxLength(20);
    m_hasFixed = new QCheckBox(QStringLiteral("My IP Address is Fixed"));
    m_hasFixed->setObjectName(QStringLiteral("HasFixedIPAddress"));
    m_hasFixed->setChecked(s.hasFixedIpAddress);
    m_ipBox->setEnabled(s.hasFixedIpAddress);
    m_ipLabel->setEnabled(s.hasFixedIpAddress);
    auto* url = new QPushButton(QStringLiteral("Web Link"));
    url->setObjectName(QStringLiteral("urlButton"));
    auto* names = new QHBoxLayout;
    names->addWidget(m_salutation);
    names->addWidget(m_firstName);
    names->addWidget(m_lastName);
    grid->addWidget(new QLabel(QStringLiteral("Email:")), 0, 0);
    grid->addWidget(m_id, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password:")), 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Name:")), 2, 0);
    grid->addLayout(names, 2, 1);
    grid->addWidget(m_ipLabel, 3, 0);
    grid->addWidget(m_ipBox, 3, 1);
    grid->addWidget(m_hasFixed, 4, 0, 1, 2);
    grid->addWidget(url, 5, 1, Qt::AlignRight);
    layout->addWidget(directoryFrame);

    auto* connection = new QGroupBox(QStringLiteral("How do you connect to the internet?"));
    m_connectionType = new QComboBox;
    m_connectionType->setObjectName(QStringLiteral("ConnectionType"));
    m_connectionType->addItems(IpPhoneSetup::ConnectionTypes());
    m_connectionType->setCurrentText(s.connectionType);
    (new QVBoxLayout(connection))->addWidget(m_connectionType);
    layout->addWidget(connection);
    auto* screening = new QGroupBox(QStringLiteral("Incoming call Screening"));
    m_screenCalls = new QCheckBox(QStringLiteral("Reject calls if the ID is not the phonebook"));
    m_screenCalls->setObjectName(QStringLiteral("ScreenCalls"));
    m_screenCalls->setChecked(s.screenCalls);
    (new QVBoxLayout(screening))->addWidget(m_screenCalls);
    layout->addWidget(screening);
    auto* ring = new QGroupBox(QStringLiteral("Wavefile played on incoming call"));
    auto* ringLayout = new QHBoxLayout(ring);
    auto* ringButton = new QPushButton(QStringLiteral("..."));
    ringButton->setObjectName(QStringLiteral("RingButton"));
    m_ringLabel = new QLabel(s.ringFile);
    m_ringLabel->setObjectName(QStringLiteral("RingLabel"));
    ringLayout->addWidget(ringButton);
    ringLayout->addWidget(m_ringLabel, 1);
    layout->addWidget(ring);

    auto* firewall = new QGroupBox(QStringLiteral("Firewall Setup"));
    firewall->setObjectName(QStringLiteral("EchoCancellationFrame"));
    auto* firewallButton = new QPushButton(QStringLiteral("Click here to set up the firewall"));
    firewallButton->setObjectName(QStringLiteral("FirewallSetupButton"));
    (new QVBoxLayout(firewall))->addWidget(firewallButton);
    layout->addWidget(firewall);

    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("&Ok"));
    m_ok->setObjectName(QStringLiteral("ButtonOk"));
    // Return in a box confirms, as in every dialog; otherwise the first button after the boxes
    // (the web link) would take it.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"));
    m_cancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* help = new QPushButton(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &IpDialerSetupForm::ButtonOk_Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_hasFixed, &QCheckBox::toggled, this, [this](bool on) {
        m_ipBox->setEnabled(on);
        m_ipLabel->setEnabled(on);
    });
    connect(m_connectionType, &QComboBox::currentTextChanged, this, &IpDialerSetupForm::ConnectionType_Click);
    connect(url, &QPushButton::clicked, this, &IpDialerSetupForm::urlButton_Click);
    connect(ringButton, &QPushButton::clicked, this, &IpDialerSetupForm::RingButton_Click);
    connect(help, &QPushButton::clicked, this, &IpDialerSetupForm::Helpbutton_Click);
    connect(firewallButton, &QPushButton::clicked, this, &IpDialerSetupForm::FirewallSetupButton_Click);
    setWindowTitle(edition.isVideoPhone() ? QStringLiteral("DivazUraviz Setup")
                                          : QStringLiteral("IP Phone Setup"));
    // Opening the window finds the address of the chosen connection, as picking it does.
    ConnectionType_Click();
}

void IpDialerSetupForm::Helpbutton_Click() {
    const QString file = m_folders.file(m_edition.HelpFile);
    if (m_edition.isVideoPhone())
        ShowHtmlHelp(file, QStringLiteral("ipvideosetup.htm>sidewindow"));
    else if (m_edition.isIpPhone())
        ShowHtmlHelp(file, QStringLiteral("ipsetup.htm>sidewindow"));
    else
        ShowHtmlHelp(file);
}

void IpDialerSetupForm::FirewallSetupButton_Click() {
    OpenNetworkConnections();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ShowHtmlHelp(m_folders.file(m_edition.HelpFile),
                 m_edition.isVideoPhone() ? QStringLiteral("videophonefirewalls.htm>sidewindow")
                                          : QStringLiteral("ipphonefirewalls.htm>sidewindow"));
}

void IpDialerSetupForm::ConnectionType_Click() {
    if (!m_hasFixed->isChecked())
        m_ipBox->setText(m_directory.DiscoverPublicAddress(m_connectionType->currentText()));
}

void IpDialerSetupForm::ButtonOk_Click() {
    IpPhoneSetup s;
    s.directoryId = m_id->text();
    s.password = m_password->text();
    s.salutation = m_salutation->currentText();
    s.firstName = m_firstName->text();
    s.lastName = m_lastName->text();
    s.cameraRefresh = m_refresh->value();
    s.pictureQuality = m_bitRate->value();
    s.hasFixedIpAddress = m_hasFixed->isChecked();
    s.ipAddress = m_ipBox->text();
    s.ringFile = m_ringLabel->text();
    s.useCamera = m_useCamera->isChecked();
    s.floatingWindows = m_floating->isChecked();
    s.connectionType = m_connectionType->currentText();
    s.screenCalls = m_screenCalls->isChecked();
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    const std::optional<IpPhoneSetup::Refusal> refusal = s.Confirm(m_directory);
    m_id->setText(s.directoryId);
    m_password->setText(s.password);
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    if (refusal) {
        MsgBox(refusal->message);
        if (refusal->focus == IpPhoneSetup::Field::DirectoryId)
            m_id->setFocus();
        else if (refusal->focus == IpPhoneSetup::Field::Password)
            m_password->setFocus();
        return;
    }
    Cancel = 0;
    accept();
}

void IpDialerSetupForm::urlButton_Click() {
    if (m_id->text().isEmpty()) {
        MsgBox(QStringLiteral("You need to set up your own ID first"));
        return;
    }
    QApplication::clipboard()->setText(DirectoryService::CallMeLink(
        m_id->text(), QString(), m_salutation->currentText(), m_firstName->text(), m_lastName->text()));
    MsgBox(QStringLiteral(
        "You have copied a link to the clipboard that you can paste into an email or any program "
        "of your choice.\r\nWhen your friend or colleague clicks on this link they will be able to "
        "call you from their computer via the web even if they do not own the Calvora IP or Video "
        "Software.\r\nThey must however be running Windows XP or higher, they will need a "
        "soundcard, microphone and speakers. A webcam is optional.\r\nYour IP or Video Phone needs "
        "to be running in the background in order to receive the calls."));
}

void IpDialerSetupForm::RingButton_Click() {
    const QString root = QDir::cleanPath(m_folders.uservox());
    const QString file = Prompts().openFile(QStringLiteral("Select the ring sound"), root,
                                            QStringLiteral("Wave files (*.wav)"), QStringLiteral("wav"));
    if (file.isEmpty())
        return;
    const QString chosen = QDir::cleanPath(file);
    if (!chosen.startsWith(root + QLatin1Char('/'))) {
        MsgBox(QStringLiteral("You can only select wave files in ") + root +
               QStringLiteral("/ and its subdirectories"));
        return;
    }
    m_ringLabel->setText(chosen.mid(root.size() + 1).replace(QLatin1Char('/'), QLatin1Char('\\')));
}

} // namespace calvora
