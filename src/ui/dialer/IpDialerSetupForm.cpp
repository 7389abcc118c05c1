/*
 * Builds the IP phone set-up as named frames stacked in one column, then moves values between its
 * controls and an IpPhoneSetup through the row tables kIpDialerRows and kDialerGeneralRows. Each
 * row finds its control by object name and visits its member pointer, so the names given in the
 * build methods must match the tables. Opening the window, or picking a connection type, fills the
 * address box from the directory service unless the address is marked fixed. OK reads the rows
 * into a new record and asks it to Confirm against the directory. The video frames are built in
 * every edition but hidden in the edition without video.
 */
#include "ui/dialer/IpDialerSetupForm.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "core/MessageBox.h"
#include "dialer/DirectoryService.h"
#include "dialer/IpPhoneSetup.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/VoiceFileForm.h"
#include "ui/dialer/FirewallForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <variant>

namespace calvora {

namespace {

// A slider from 1 (low) to 5 (high) in its frame, the ends named above it.
void Slider(QGroupBox* frame, const QString& name) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(name);
    // With a page step as large as the range, one page press from 1 is clamped at 5, so it jumps
    // end to end.
    s->setRange(1, 5);
    s->setPageStep(5);
    // One tick a position: left to itself the slider spaces its ticks by the large step.
    s->setTickInterval(1);
    s->setTickPosition(QSlider::TicksBelow);
    // The frame must have no layout yet, so each frame takes one slider only.
    auto* layout = new QVBoxLayout(frame);
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("56K Modem / Low")));
    ends->addStretch();
    ends->addWidget(new QLabel(QStringLiteral("Cable,DSL / High")));
    layout->addLayout(ends);
    layout->addWidget(s);
}

QGroupBox* Frame(const char* name, const char* caption) {
    auto* frame = new QGroupBox(QString::fromLatin1(caption));
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

template <class Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The control of a row: a text box, list or label for a text, a box to tick for a switch, a
// slider for a number.
template <class Rows, class Show> void ForEachRow(const QWidget& form, const Rows& rows, const Show& show) {
    for (const auto& row : rows) {
        // The search goes through all descendants by object name. The assertion holds only in
        // debug builds, so every row's name must be a control of the form.
        QWidget* control = form.findChild<QWidget*>(QLatin1String(row.control));
        Q_ASSERT(control);
        // The variant holds the member pointer; visit calls show with its exact type, so each
        // caller's lambda is compiled once per member type.
        std::visit([&](auto member) { show(control, member); }, row.field.member);
    }
}

template <class Record, class Rows> void ShowRows(const QWidget& form, const Rows& rows, const Record& r) {
    ForEachRow(form, rows, [&r](QWidget* control, auto member) {
        using M = decltype(member);
        // Only the branch matching the member's type is compiled. A member of a type other than
        // QString, bool or int is neither shown nor read.
        if constexpr (std::is_same_v<M, QString Record::*>) {
            if (auto* box = qobject_cast<QLineEdit*>(control))
                box->setText(r.*member);
            else if (auto* list = qobject_cast<QComboBox*>(control))
                list->setCurrentText(r.*member);
            else // a label of the rows shows a path, written as the system writes paths
                static_cast<QLabel*>(control)->setText(ToFsPath(r.*member));
        } else if constexpr (std::is_same_v<M, bool Record::*>) {
            // The cast takes the row's control to be of the kind its member type implies; nothing
            // checks it.
            static_cast<QCheckBox*>(control)->setChecked(r.*member);
        } else if constexpr (std::is_same_v<M, int Record::*>) {
            static_cast<QSlider*>(control)->setValue(r.*member);
        }
    });
}

template <class Record, class Rows> void ReadRows(const QWidget& form, const Rows& rows, Record& r) {
    ForEachRow(form, rows, [&r](QWidget* control, auto member) {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, QString Record::*>) {
            if (auto* box = qobject_cast<QLineEdit*>(control))
                r.*member = box->text();
            else if (auto* list = qobject_cast<QComboBox*>(control))
                r.*member = list->currentText();
            else
                r.*member = ToStoredPath(static_cast<QLabel*>(control)->text());
        } else if constexpr (std::is_same_v<M, bool Record::*>) {
            r.*member = static_cast<QCheckBox*>(control)->isChecked();
        } else if constexpr (std::is_same_v<M, int Record::*>) {
            r.*member = static_cast<QSlider*>(control)->value();
        }
    });
}

// The IP phone edition, which has no video.
bool WithoutVideo(const Edition& edition) {
    return edition.isIpPhone() && !edition.isVideoPhone();
}

} // namespace

// loadSettings comes after every build step, because the rows look up controls that must already
// exist. The edition without video hides its frames only after loading, so their values are still
// filled.
IpDialerSetupForm::IpDialerSetupForm(const Edition& edition, const ProgramFolders& folders,
                                     DirectoryService& directory, QWidget* parent)
    : QDialog(parent), m_edition(edition), m_folders(folders), m_directory(directory) {
    setObjectName(QStringLiteral("frmIPDialerSetup"));
    setWindowTitle(QStringLiteral("DivazUraviz Setup"));
    auto* layout = new QVBoxLayout(this);
    buildVideo(layout);
    layout->addWidget(buildDirectory());
    layout->addWidget(buildConnection());
    layout->addWidget(buildScreening());
    layout->addWidget(buildRing());
    layout->addWidget(buildFirewall());
    layout->addLayout(buildButtons());
    loadSettings();
    if (WithoutVideo(edition)) {
        layOutWithoutVideo(layout);
        setWindowTitle(QStringLiteral("IP Phone Setup"));
    }
}

void IpDialerSetupForm::buildVideo(QBoxLayout* layout) {
    QGroupBox* video = Frame("UseCameraFrame", "Video");
    auto* videoLayout = new QVBoxLayout(video);
    videoLayout->addWidget(Named(new QCheckBox(QStringLiteral("Use My Camera")), "UseCamera"));
    videoLayout->addWidget(Named(new QCheckBox(QStringLiteral("Use Floating windows")), "FloatingWindows"));
    QGroupBox* refresh = Frame("CameraFrame", "Video Refresh Rate");
    Slider(refresh, QStringLiteral("RefreshSlider"));
    QGroupBox* quality = Frame("PictureQualityFrame", "Picture Quality");
    Slider(quality, QStringLiteral("BitRateSlider"));
    // Kept so that layOutWithoutVideo can hide exactly these three frames.
    m_videoFrames = {video, refresh, quality};
    for (QGroupBox* frame : m_videoFrames)
        layout->addWidget(frame);
}

QGroupBox* IpDialerSetupForm::buildDirectory() {
    QGroupBox* frame = Frame("FenmarkFrame", "Global Directory Setup");
    auto* grid = new QGridLayout(frame);
    m_id = Named(new QLineEdit, "FenmarkID");
    HoldAtMost(m_id, 45);
    m_password = Named(new QLineEdit, "FenMarkPassword");
    HoldAtMost(m_password, 20);
    m_password->setEchoMode(QLineEdit::Password);
    m_salutation = Named(new QComboBox, "FenMarkSalutation");
    m_salutation->setEditable(true);
    // Editable, so a stored salutation that is not in the list still shows, and any salutation can
    // be typed.
    m_salutation->addItems({"Dr.", "Miss.", "Mr.", "Mrs.", "Ms.", "Rev.", "Sir."});
    m_firstName = Named(new QLineEdit, "FenMarkFirstName");
    HoldAtMost(m_firstName, 25);
    m_lastName = Named(new QLineEdit, "FenMarkLastName");
    HoldAtMost(m_lastName, 25);
    m_ipLabel = Named(new QLabel(QStringLiteral("My IP Address")), "IpLabel");
    m_ipBox = Named(new QLineEdit, "IPBox");
    HoldAtMost(m_ipBox, 20);
    // The address is typed only when it is fixed.
    m_ipBox->setEnabled(false);
    m_ipLabel->setEnabled(false);
    m_hasFixed = Named(new QCheckBox(QStringLiteral("My IP Address is Fixed")), "HasFixedIPAddress");
    auto* url = Named(new QPushButton(QStringLiteral("Web Link")), "urlButton");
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
    // Connected before loadSettings, and only the connection list is blocked there. Loading a
    // fixed address therefore fires toggled and enables the box and its label.
    connect(m_hasFixed, &QCheckBox::toggled, this, [this](bool on) {
        m_ipBox->setEnabled(on);
        m_ipLabel->setEnabled(on);
    });
    connect(url, &QPushButton::clicked, this, &IpDialerSetupForm::urlButton_Click);
    return frame;
}

QGroupBox* IpDialerSetupForm::buildConnection() {
    QGroupBox* frame = Frame("Frame1", "How do you connect to the internet?");
    m_connectionType = Named(new QComboBox, "ConnectionType");
    (new QVBoxLayout(frame))->addWidget(m_connectionType);
    // This signal also fires when the text is set from code, which is why loadSettings blocks it
    // while filling the list.
    connect(m_connectionType, &QComboBox::currentTextChanged, this, &IpDialerSetupForm::ConnectionType_Click);
    return frame;
}

QGroupBox* IpDialerSetupForm::buildScreening() {
    QGroupBox* frame = Frame("CallScreenFrame", "Incoming call Screening");
    (new QVBoxLayout(frame))
        ->addWidget(Named(new QCheckBox(QStringLiteral("Reject calls if the ID is not the phonebook")),
                          "ScreenCalls"));
    return frame;
}

QGroupBox* IpDialerSetupForm::buildRing() {
    QGroupBox* frame = Frame("RingFrame", "Wavefile played on incoming call");
    auto* ringLayout = new QHBoxLayout(frame);
    auto* ringButton = Named(new QPushButton(QStringLiteral("...")), "RingButton");
    m_ringLabel = Named(new QLabel, "RingLabel");
    ringLayout->addWidget(ringButton);
    ringLayout->addWidget(m_ringLabel, 1);
    connect(ringButton, &QPushButton::clicked, this, &IpDialerSetupForm::RingButton_Click);
    return frame;
}

QGroupBox* IpDialerSetupForm::buildFirewall() {
    QGroupBox* frame = Frame("EchoCancellationFrame", "Firewall Setup");
    auto* button =
        Named(new QPushButton(QStringLiteral("Click here to set up the firewall")), "FirewallSetupButton");
    (new QVBoxLayout(frame))->addWidget(button);
    connect(button, &QPushButton::clicked, this, &IpDialerSetupForm::FirewallSetupButton_Click);
    return frame;
}

QLayout* IpDialerSetupForm::buildButtons() {
    m_ok = NamedButton("ButtonOk", "&Ok", this);
    // Return in a box confirms, as in every dialog; otherwise the first button after the boxes
    // (the web link) would take it.
    m_ok->setDefault(true);
    m_cancel = NamedButton("ButtonCancel", "&Cancel", this);
    QPushButton* help = NamedButton("HelpButton", "&Help", this);
    connect(m_ok, &QPushButton::clicked, this, &IpDialerSetupForm::ButtonOk_Click);
    // Cancel closes without reading the controls, so nothing typed is kept.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &IpDialerSetupForm::Helpbutton_Click);
    EscapePresses(this, m_cancel);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {m_ok, m_cancel, help})
        row->addWidget(b);
    return row;
}

void IpDialerSetupForm::loadSettings() {
    const IpPhoneSetup s = IpPhoneSetup::Load();
    {
        // The list is filled and its entry chosen before the address is looked for, once.
        const QSignalBlocker quiet(m_connectionType);
        // The types must be in the list before ShowRows, since setCurrentText on a list that
        // cannot be edited only picks an existing entry. A stored type not in the list leaves the
        // choice unchanged.
        m_connectionType->addItems(IpPhoneSetup::ConnectionTypes());
        ShowRows(*this, kIpDialerRows, s.ipDialer);
        ShowRows(*this, kDialerGeneralRows, s.general);
    }
    // Opening the window finds the address of the chosen connection, as picking it does.
    ConnectionType_Click();
}

void IpDialerSetupForm::layOutWithoutVideo(QBoxLayout* layout) {
    for (QGroupBox* frame : m_videoFrames)
        frame->hide();
    layout->setSpacing(7); // 100 twips between the frames
}

void IpDialerSetupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once the dialog stands where it shows, so that the page goes beside it.
    if (std::exchange(m_helpAsItOpens, false))
        QMetaObject::invokeMethod(this, &IpDialerSetupForm::Helpbutton_Click, Qt::QueuedConnection);
}

void IpDialerSetupForm::Helpbutton_Click() {
    const QString file = m_folders.file(m_edition.HelpFile);
    // The video edition is checked first because it also counts as an IP edition; any other
    // edition opens the help file without a topic.
    if (m_edition.isVideoPhone())
        ShowHtmlHelpBeside(*this, file, QStringLiteral("ipvideosetup.htm>sidewindow"));
    else if (m_edition.isIpPhone())
        ShowHtmlHelpBeside(*this, file, QStringLiteral("ipsetup.htm>sidewindow"));
    else
        ShowHtmlHelpBeside(*this, file);
}

void IpDialerSetupForm::FirewallSetupButton_Click() {
    // The firewall page opens whether or not the editor could be started.
    OpenNetworkConnections();
    ShowHtmlHelpBeside(*this, m_folders.file(m_edition.HelpFile),
                       m_edition.isVideoPhone() ? QStringLiteral("videophonefirewalls.htm>sidewindow")
                                                : QStringLiteral("ipphonefirewalls.htm>sidewindow"));
}

void IpDialerSetupForm::ConnectionType_Click() {
    // A fixed address keeps what was typed; otherwise the box takes the address found for the
    // chosen connection, replacing any earlier text.
    if (!m_hasFixed->isChecked())
        m_ipBox->setText(m_directory.DiscoverPublicAddress(m_connectionType->currentText()));
}

void IpDialerSetupForm::ButtonOk_Click() {
    // A new record, filled only from the rows; a field that no row names keeps its default value.
    IpPhoneSetup s;
    ReadRows(*this, kIpDialerRows, s.ipDialer);
    ReadRows(*this, kDialerGeneralRows, s.general);
    // Both buttons stay disabled while Confirm runs and are enabled again whatever its result.
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    const std::optional<IpPhoneSetup::Refusal> refusal = s.Confirm(m_directory);
    // The boxes show the ID and password as Confirm left them in the record, which may differ from
    // what was typed.
    m_id->setText(s.ipDialer.directoryId);
    m_password->setText(s.ipDialer.password);
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    if (refusal) {
        MsgBox(refusal->message);
        if (refusal->focus == IpPhoneSetup::Field::DirectoryId)
            m_id->setFocus();
        else if (refusal->focus == IpPhoneSetup::Field::Password)
            m_password->setFocus();
        // On refusal the dialog stays open, with the focus on the field the refusal names, if any.
        return;
    }
    // Cancel is cleared only for a confirmed set-up.
    Cancel = false;
    accept();
}

void IpDialerSetupForm::urlButton_Click() {
    // The link is built from the ID, so there is nothing to copy without one.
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
    // The label holds the path below the user prompts folder; the chooser takes only a wave there.
    VoiceFileForm picker(m_folders, this);
    // The label holds a path below the prompts folder; the chooser is given the full path.
    picker.VoiceFile = m_folders.uservox(m_ringLabel->text());
    // The folder is passed without its final character.
    picker.DisplayOptions(QStringLiteral("select"), QStringLiteral("wav"), m_folders.uservox().chopped(1));
    Prompts().exec(picker);
    if (!picker.Cancel)
        m_ringLabel->setText(picker.VoiceFile.mid(m_folders.uservox().size()));
}

} // namespace calvora
