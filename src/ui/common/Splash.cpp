/*
 * Builds one window that serves three uses: the start-up splash, the About box, and the dialer's
 * About box. The constructor lays out every widget, fills the texts from the edition through the
 * Splash*Text functions, and hides all four controls. A prepare method then shows the controls its
 * mode needs before the static Show method runs the window modally. In start-up mode the timer
 * counts DelayTicks down and closes the window. Every close, whether by tick, button, click or
 * key, goes through done, which acts only once and opens the tips window only in start-up mode,
 * recognised by the debug box still being hidden.
 */
#include "ui/common/Splash.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Timer.h"
#include "core/AutoRun.h"
#include "core/DebugLog.h"
#include "core/GeneralSettings.h"
#include "core/IpDialerSettings.h"
#include "core/ProgramContext.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/Tips.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Appended after a blank line to the about text of the network fax server, the fax server, the
// answering machine and the script editions; the workstation and IP phone texts do without it.
const char* const kKeepFolder =
    "Scripts, messages and faxes stay in the program folder on this computer. Keep a copy of that "
    "folder: it holds everything the program has recorded and received.";

// The picture beside the texts: a handset on the product's colour.
QPixmap productPicture() {
    // Drawn at run time on a transparent 96-pixel square: a filled circle, then a white arc and
    // two dots, which the thick round-capped pen turns into discs.
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawEllipse(QRectF(2, 2, 92, 92));
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap));
    // QPainter arc angles count in sixteenths of a degree, so this arc starts at 20 degrees and
    // sweeps 140.
    p.drawArc(QRectF(24, 30, 48, 48), 20 * 16, 140 * 16);
    p.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(28, 52));
    p.drawPoint(QPointF(68, 52));
    return pixmap;
}

} // namespace

// Worked through, an edition with MaxPorts 4 and NetworkUsers 3 gets "Version a.b.c, 4 Lines, 3
// users". Workstations and IP phones skip the line count, and a user count below 1 adds nothing.
QString SplashVersionText(const Edition& e) {
    QString text = QStringLiteral("Version %1.%2.%3")
                       .arg(CALVORA_VERSION_MAJOR)
                       .arg(CALVORA_VERSION_MINOR)
                       .arg(CALVORA_VERSION_PATCH);
    if (!e.isWorkstation() && !e.isIpPhone())
        text += e.MaxPorts == 1 ? QStringLiteral(", 1 Line") : QStringLiteral(", %1 Lines").arg(e.MaxPorts);
    if (e.NetworkUsers == 1)
        text += QStringLiteral(", 1 user");
    else if (e.NetworkUsers >= 2)
        text += QStringLiteral(", %1 users").arg(e.NetworkUsers);
    return text;
}

QString SplashProductName(const Edition& e) {
    // A label takes "&" as a mnemonic mark: doubled, it shows as itself.
    QString title = e.ProductTitle;
    // QString::replace works in place, which is why the const edition's title is copied first;
    // "Fax & Voice" becomes "Fax && Voice" and shows as "Fax & Voice".
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString SplashProgramModel(const Edition& e) {
    return e.ProductSubtitle + (e.ExternalCallerIdEnabled ? QStringLiteral(" (+ECID)") : QString());
}

QString SplashKindText(const Edition& e) {
    if (e.isWorkstation())
        return QStringLiteral("Workstation of a network fax server");
    if (e.isIpPhone())
        return QStringLiteral("Telephone for the internet");
    return QStringLiteral("Telephony server for one PC");
}

// The checks run in this order and the first that holds picks the text; an edition matching none
// of them falls through to the script editions' text below.
QString SplashAboutText(const Edition& e) {
    const QString keepFolder = QString::fromUtf8(kKeepFolder);
    if (e.isWorkstation())
        return QStringLiteral(
            "This program is a workstation of a network fax server and has no telephone line of its "
            "own: it logs in to the server with your mailbox and password, sends your faxes through "
            "the server's line and reads the messages of your mailbox there.\n\n"
            "Your messages and the faxes you send are kept by the server.");
    if (e.isNetworkFaxServer())
        return QStringLiteral("This program is a network fax server on one telephone line: it sends and "
                              "receives faxes, and the workstations of your network log in to it to send "
                              "their faxes through its line and read the messages of their mailboxes.\n\n") +
               keepFolder;
    if (e.isFaxServer())
        return QStringLiteral("This program is a fax server on one telephone line: it receives faxes into "
                              "mailboxes and sends the faxes you compose or print to its fax printer.\n\n") +
               keepFolder;
    if (e.isAnswerPhone())
        return QStringLiteral("This program is the answering machine of your telephone line: it plays "
                              "your greeting, takes messages, receives faxes and dials your calls from "
                              "its front panel.\n\n") +
               keepFolder;
    if (e.isIpPhone())
        return QStringLiteral("This program is a telephone for the internet: it calls other IP phones by "
                              "their directory ID or address, with a text chat beside the call") +
               (e.isVideoPhone() ? QStringLiteral(" and the pictures of both cameras") : QString()) +
               QStringLiteral(".\n\nThe phone book and the settings stay on this computer.");
    // The script editions.
    const QString lines = e.MaxPorts == 1   ? QString()
                          : e.MaxPorts == 4 ? QStringLiteral(", on up to four lines at once")
                                            : QStringLiteral(", on up to %1 lines at once").arg(e.MaxPorts);
    // For MaxPorts 8 with fax on, %1 is "lines", %2 is " and receives faxes" and %3 is ", on up to
    // 8 lines at once". With MaxPorts 1, %1 is "line" and %3 is empty. The dialer sentence is
    // added after the closing period.
    return QStringLiteral("This program answers your telephone %1 with call-flow scripts: it plays "
                          "greetings, takes messages into mailboxes, collects touch-tone choices, "
                          "transfers callers%2%3.")
               .arg(e.MaxPorts == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                    e.FaxEnabled ? QStringLiteral(" and receives faxes") : QString(), lines) +
           (e.DialerEnabled ? QStringLiteral(" Its dialer places your own calls on the line.") : QString()) +
           QStringLiteral("\n\n") + keepFolder;
}

// The labels, bar, box and buttons are made without a parent and become the dialog's children when
// the layouts below take them. m_program is a reference, so the ProgramContext must outlive the
// window.
frmSplash::frmSplash(const ProgramContext& program, QWidget* parent)
    : QDialog(parent), m_frame1(new QFrame(this)), m_productName(new QLabel), m_programModel(new QLabel),
      m_version(new QLabel), m_aboutText(new QLabel), m_label1(new QLabel(QStringLiteral("Starting :"))),
      m_delayBar(new QProgressBar), m_timer1(new Timer(this, 500)),
      m_enableDebug(new QCheckBox(QStringLiteral("Enable Debug"))),
      m_okButton(new QPushButton(QStringLiteral("Skip Delay"))),
      m_helpButton(new QPushButton(QStringLiteral("&Help"))),
      m_webButton(new QPushButton(QStringLiteral("Go To Web"))), m_program(program) {
    m_productName->setObjectName(QStringLiteral("lblProductName"));
    m_programModel->setObjectName(QStringLiteral("ProgramModel"));
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_aboutText->setObjectName(QStringLiteral("AboutText"));
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_delayBar->setObjectName(QStringLiteral("DelayBar"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_enableDebug->setObjectName(QStringLiteral("mEnableDebug"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_helpButton->setObjectName(QStringLiteral("HelpButton"));
    m_webButton->setObjectName(QStringLiteral("WebButton"));
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(program.edition.ProductTitle);
    // Frameless for the splash; both prepare methods reset the flags to a plain dialog so the
    // About boxes get a title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->setLineWidth(2);
    QPalette framePalette = m_frame1->palette();
    framePalette.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfb));
    framePalette.setColor(QPalette::WindowText, QColor(0x1f, 0x4e, 0x79));
    m_frame1->setPalette(framePalette);
    // Without auto-fill the frame would not paint the Window colour set in its palette just above.
    m_frame1->setAutoFillBackground(true);

    auto* picture = new QLabel;
    picture->setPixmap(productPicture());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont titleFont = m_productName->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    m_productName->setFont(titleFont);
    m_productName->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    QFont modelFont = m_programModel->font();
    modelFont.setPointSizeF(modelFont.pointSizeF() * 1.2);
    m_programModel->setFont(modelFont);
    auto* staticLabel = new QLabel(SplashKindText(program.edition));
    staticLabel->setObjectName(QStringLiteral("KindLabel"));
    staticLabel->setStyleSheet(QStringLiteral("color: #555;"));
    // A label, not a text box: the notice is short and only read, and a label lays it out at a
    // fraction of the cost on the way to the lines answering.
    m_aboutText->setTextFormat(Qt::PlainText);
    m_aboutText->setWordWrap(true);
    m_aboutText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_aboutText->setFixedHeight(130);
    m_delayBar->setTextVisible(false);
    m_delayBar->setFixedHeight(14);
    // Ok is the default button, so Return presses it in the About box; prepareDialerAbout hands
    // that role to Go To Web.
    m_okButton->setDefault(true);
    m_okButton->setAutoDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_productName);
    texts->addWidget(m_programModel);
    texts->addWidget(m_version);
    texts->addWidget(staticLabel);
    texts->addSpacing(6);
    texts->addWidget(m_aboutText);
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_label1);
    bar->addWidget(m_delayBar, 1);
    texts->addLayout(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_enableDebug);
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_helpButton);
    buttons->addWidget(m_webButton);
    texts->addLayout(buttons);
    auto* inner = new QHBoxLayout(m_frame1);
    inner->setContentsMargins(18, 18, 18, 14);
    inner->setSpacing(18);
    inner->addWidget(picture);
    // Stretch 1 gives the texts column all spare width, and the picture keeps only its own.
    inner->addLayout(texts, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame1);
    setFixedWidth(560);

    // All four controls start hidden, so the start-up splash shows none: the user can only wait,
    // click the background, or press Escape, which keyPressEvent swallows there. Each prepare
    // method shows its own set.
    for (QWidget* w : std::initializer_list<QWidget*>{m_enableDebug, m_okButton, m_helpButton, m_webButton})
        w->hide();

    connect(m_timer1, &Timer::timeout, this, &frmSplash::tick);
    connect(m_okButton, &QPushButton::clicked, this, &frmSplash::pressOk);
    connect(m_helpButton, &QPushButton::clicked, this, &frmSplash::pressHelp);
    // OpenWeb is set before done so ShowDialerAbout can read it once exec returns; the page itself
    // opens there, after the window is gone.
    connect(m_webButton, &QPushButton::clicked, this, [this] {
        OpenWeb = -1;
        done(QDialog::Accepted);
    });

    // The load step.
    m_enableDebug->setChecked(TracingOn());
    m_version->setText(SplashVersionText(program.edition));
    m_productName->setText(SplashProductName(program.edition));
    m_programModel->setText(SplashProgramModel(program.edition));
    m_aboutText->setText(SplashAboutText(program.edition));
    // The bar's maximum is one above the tick count. With DelayTicks 2 the maximum is 3: ticks
    // take the bar to 1 and 2, and the third drops DelayTicks to -1 and closes the window with the
    // bar at 2.
    DelayTicks = StartupDelayTicks();
    m_delayBar->setMaximum(DelayTicks + 1);
    m_delayBar->setMinimum(0);
    m_delayBar->setValue(0);
    OpenWeb = 0;
}

void frmSplash::prepareAbout() {
    // The delay bar and its label go, and the timer was never started (only ShowStartUp enables
    // it), so no tick closes the About box.
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("About ") + m_program.edition.ProductTitle);
    m_enableDebug->show();
    m_okButton->show();
    m_okButton->setText(QStringLiteral("Ok"));
    m_delayBar->hide();
    m_label1->hide();
}

void frmSplash::prepareDialerAbout() {
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("About ") + m_program.edition.ProductTitle);
    m_okButton->show();
    m_okButton->setText(QStringLiteral("Ok"));
    // Ok is made at least as wide as Help's preferred width, so the row of buttons lines up.
    m_okButton->setMinimumWidth(m_helpButton->sizeHint().width());
    m_delayBar->hide();
    m_helpButton->show();
    m_webButton->show();
    // Return presses Go To Web here; Escape still presses Ok.
    m_okButton->setDefault(false);
    m_okButton->setAutoDefault(false);
    m_webButton->setDefault(true);
    m_webButton->setAutoDefault(true);
    m_enableDebug->show();
    const int code = m_program.edition.code();
    // For edition codes other than 1 and 5, the label that read "Starting :" shows the local IP
    // address last stored in the dialer settings; for those two codes it is hidden.
    if (code != 1 && code != 5) {
        m_label1->setText(QStringLiteral("IP Address of this computer: ") +
                          IpDialerSettings::read().lastLocalIp);
        m_label1->setAlignment(Qt::AlignCenter);
    } else {
        m_label1->hide();
    }
}

// The window lives on the stack and goes when this returns. The tips window that done made has no
// parent, so the returned QPointer still holds it unless the user has already closed it.
QPointer<frmTip> frmSplash::ShowStartUp(const ProgramContext& program) {
    frmSplash splash(program);
    splash.m_timer1->setEnabled(true);
    Prompts().exec(splash);
    return splash.m_tips;
}

void frmSplash::ShowAbout(const ProgramContext& program) {
    frmSplash about(program);
    about.prepareAbout();
    Prompts().exec(about);
}

bool frmSplash::ShowDialerAbout(const ProgramContext& program) {
    frmSplash about(program);
    about.prepareDialerAbout();
    Prompts().exec(about);
    if (about.OpenWeb == -1)
        OpenOnDesktop(QUrl(program.edition.WebUrl), QStringLiteral("the web page"));
    // OpenWeb is -1 only when Go To Web closed the window; Ok, Help, Escape and background clicks
    // leave it at 0.
    return about.OpenWeb == -1;
}

void frmSplash::tick() {
    // The timer is stopped at once and restarted only when the window stays open, so the closing
    // tick leaves it off.
    m_timer1->setEnabled(false);
    --DelayTicks;
    if (DelayTicks < 0) {
        done(QDialog::Accepted);
        return;
    }
    m_delayBar->setValue(m_delayBar->value() + 1);
    m_timer1->setEnabled(true);
}

void frmSplash::pressOk() {
    // Stopped first, so no tick can arrive while the setting is stored.
    m_timer1->setEnabled(false);
    // The box shows only in the two About modes; at start-up Ok stores nothing.
    if (!m_enableDebug->isHidden()) {
        const bool on = m_enableDebug->isChecked();
        SaveField<&GeneralSettings::debugLines>(on, Refused::Dropped);
        SetTracing(on);
    }
    done(QDialog::Accepted);
}

void frmSplash::pressHelp() {
    const Edition& edition = m_program.edition;
    // The video phone is checked before the IP phone; any other edition opens its help file with
    // no topic.
    const QString topic = edition.isVideoPhone() ? QStringLiteral("ipdivazuraviz.htm")
                          : edition.isIpPhone()  ? QStringLiteral("ipdialer.htm")
                                                 : QString();
    ShowHtmlHelp(m_program.folders.file(edition.HelpFile), topic);
    done(QDialog::Rejected);
}

void frmSplash::done(int result) {
    // A click during the tips window, or a late tick, must not close twice.
    if (m_closing)
        return;
    m_closing = true;
    m_timer1->setEnabled(false);
    // The tips stay open beside the program: the lines start while the user reads them.
    if (m_enableDebug->isHidden() && frmTip::ShowAtStartup(m_program))
        m_tips = frmTip::OpenAtStartUp(m_program);
    QDialog::done(result);
}

void frmSplash::mousePressEvent(QMouseEvent* event) {
    // Clicks on the background (the labels and the bar pass theirs on) close the window.
    event->accept();
    // This works in every mode; in the dialer's About box it leaves OpenWeb at 0, so no web page
    // opens.
    done(QDialog::Rejected);
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    // Ok is also the cancel button: Escape presses it, and so stores the tracing switch.
    if (event->key() == Qt::Key_Escape) {
        // When Ok is hidden, as at start-up, Escape is eaten here and the window stays open.
        if (!m_okButton->isHidden())
            m_okButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace calvora
