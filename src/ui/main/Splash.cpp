/*
 * Builds both the start-up splash and the About windows from one frameless dialog. The constructor
 * lays out the picture, the product texts, the delay bar and the buttons, which start hidden, and
 * fills them from the edition. ShowStartUp runs the delay bar by timer, while ShowAbout and
 * ShowDialerAbout reshape the same dialog with prepareAbout or prepareDialerAbout before running
 * it modally. Every way out ends in done, which closes only once: the delay running out, Ok, Help,
 * the web button, a click on the background, or Escape. When the About check box shows, Ok stores
 * and applies the tracing switch.
 */
#include "ui/main/Splash.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/Timer.h"
#include "core/AutoRun.h"
#include "core/DebugLog.h"
#include "core/ProgramContext.h"
#include "platform/settings/Settings.h"
#include "ui/common/HtmlHelp.h"
#include "ui/main/Tips.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace calvora {

namespace {

const char* const kNotice =
    "This program answers your telephone lines with call-flow scripts: it plays greetings, takes "
    "messages into mailboxes, collects touch-tone choices, transfers callers and receives faxes, "
    "on up to four lines at once.\n\n"
    "Scripts, messages and faxes stay in the program folder on this computer. Keep a copy of that "
    "folder: it holds everything the program has recorded and received.";

// The picture beside the texts: a handset on the product's colour.
QPixmap productPicture() {
    // Painted at run time on a transparent 96-pixel square: a filled circle, a thick white arc for
    // the handset and two heavy round points for its ends.
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.drawEllipse(QRectF(2, 2, 92, 92));
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arc angles in sixteenths of a degree, so this arc starts at 20° and sweeps 140°
    // counter-clockwise, ending at 160°.
    p.drawArc(QRectF(24, 30, 48, 48), 20 * 16, 140 * 16);
    p.setPen(QPen(Qt::white, 18, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(28, 52));
    p.drawPoint(QPointF(68, 52));
    return pixmap;
}

} // namespace

QString SplashVersionText(const Edition& e) {
    QString text = QStringLiteral("Version %1.%2.%3")
                       .arg(CALVORA_VERSION_MAJOR)
                       .arg(CALVORA_VERSION_MINOR)
                       .arg(CALVORA_VERSION_PATCH);
    // Workstation and IP phone editions show no line count. For example, MaxPorts 4 with
    // NetworkUsers 2 gives "Version x.y.z, 4 Lines, 2 users"; a NetworkUsers of 0 or below adds
    // nothing.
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
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString SplashProgramModel(const Edition& e) {
    // The " (+ECID)" suffix follows the subtitle only when the edition has external caller ID on.
    return e.ProductSubtitle + (e.ExternalCallerIdEnabled ? QStringLiteral(" (+ECID)") : QString());
}

frmSplash::frmSplash(const ProgramContext& program, QWidget* parent)
    : QDialog(parent), Frame1(new QFrame(this)), lblProductName(new QLabel), ProgramModel(new QLabel),
      lblVersion(new QLabel), AboutText(new QPlainTextEdit), Label1(new QLabel(QStringLiteral("Starting :"))),
      DelayBar(new QProgressBar), Timer1(new Timer(this, 500)),
      mEnableDebug(new QCheckBox(QStringLiteral("Enable Debug"))),
      OkButton(new QPushButton(QStringLiteral("Skip Delay"))),
      HelpButton(new QPushButton(QStringLiteral("&Help"))),
      WebButton(new QPushButton(QStringLiteral("Go To Web"))), m_program(program) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(program.edition.ProductTitle);
    // Frameless while it is the start-up splash; the About variants bring the title bar back by
    // setting Qt::Dialog alone.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setLineWidth(2);
    QPalette framePalette = Frame1->palette();
    framePalette.setColor(QPalette::Window, QColor(0xf4, 0xf7, 0xfb));
    framePalette.setColor(QPalette::WindowText, QColor(0x1f, 0x4e, 0x79));
    Frame1->setPalette(framePalette);
    // Without auto-fill the frame would not paint the Window colour set in its palette.
    Frame1->setAutoFillBackground(true);

    auto* picture = new QLabel;
    picture->setPixmap(productPicture());
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    QFont titleFont = lblProductName->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    lblProductName->setFont(titleFont);
    lblProductName->setStyleSheet(QStringLiteral("color: #1f4e79;"));
    QFont modelFont = ProgramModel->font();
    modelFont.setPointSizeF(modelFont.pointSizeF() * 1.2);
    ProgramModel->setFont(modelFont);
    auto* staticLabel = new QLabel(QStringLiteral("Telephony server for one PC"));
    staticLabel->setStyleSheet(QStringLiteral("color: #555;"));
    AboutText->setReadOnly(true);
    AboutText->setFixedHeight(130);
    AboutText->setFrameShape(QFrame::NoFrame);
    AboutText->setStyleSheet(QStringLiteral("background: transparent;"));
    DelayBar->setTextVisible(false);
    DelayBar->setFixedHeight(14);
    OkButton->setDefault(true);
    OkButton->setAutoDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(lblProductName);
    texts->addWidget(ProgramModel);
    texts->addWidget(lblVersion);
    texts->addWidget(staticLabel);
    texts->addSpacing(6);
    texts->addWidget(AboutText);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Label1);
    // Stretch factor 1 gives the bar whatever width the label leaves in the row.
    bar->addWidget(DelayBar, 1);
    texts->addLayout(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(mEnableDebug);
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(HelpButton);
    buttons->addWidget(WebButton);
    texts->addLayout(buttons);
    auto* inner = new QHBoxLayout(Frame1);
    inner->setContentsMargins(18, 18, 18, 14);
    inner->setSpacing(18);
    inner->addWidget(picture);
    inner->addLayout(texts, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Frame1);
    setFixedWidth(560);

    // The check box and the buttons stay hidden on the start-up splash. A hidden check box is also
    // how pressOk and done tell the splash apart from an About window.
    for (QWidget* w : std::initializer_list<QWidget*>{mEnableDebug, OkButton, HelpButton, WebButton})
        w->hide();

    connect(Timer1, &Timer::timeout, this, &frmSplash::tick);
    connect(OkButton, &QPushButton::clicked, this, &frmSplash::pressOk);
    connect(HelpButton, &QPushButton::clicked, this, &frmSplash::pressHelp);
    // The web button only marks OpenWeb as -1 and accepts; ShowDialerAbout opens the edition's web
    // address after exec returns.
    connect(WebButton, &QPushButton::clicked, this, [this] {
        OpenWeb = -1;
        done(QDialog::Accepted);
    });

    // The load step.
    mEnableDebug->setChecked(TracingOn());
    lblVersion->setText(SplashVersionText(program.edition));
    lblProductName->setText(SplashProductName(program.edition));
    ProgramModel->setText(SplashProgramModel(program.edition));
    AboutText->setPlainText(QString::fromUtf8(kNotice));
    // The maximum is one more than the tick count. With DelayTicks 3 the maximum is 4: three ticks
    // raise the bar to 3, and the fourth takes DelayTicks below zero and closes the splash.
    DelayTicks = StartupDelayTicks();
    DelayBar->setMaximum(DelayTicks + 1);
    DelayBar->setMinimum(0);
    DelayBar->setValue(0);
    OpenWeb = 0;
}

void frmSplash::prepareAbout() {
    // Replacing the flags drops the frameless hint; Qt hides a widget whose flags change, and exec
    // shows it again.
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("About ") + m_program.edition.ProductTitle);
    mEnableDebug->show();
    OkButton->show();
    OkButton->setText(QStringLiteral("Ok"));
    DelayBar->hide();
    Label1->hide();
}

void frmSplash::prepareDialerAbout() {
    setWindowFlags(Qt::Dialog);
    setWindowTitle(QStringLiteral("About ") + m_program.edition.ProductTitle);
    OkButton->show();
    OkButton->setText(QStringLiteral("Ok"));
    // Ok is made at least as wide as Help's preferred size, so the two buttons look alike.
    OkButton->setMinimumWidth(HelpButton->sizeHint().width());
    DelayBar->hide();
    HelpButton->show();
    WebButton->show();
    // Enter presses the web button here instead of Ok.
    OkButton->setDefault(false);
    OkButton->setAutoDefault(false);
    WebButton->setDefault(true);
    WebButton->setAutoDefault(true);
    mEnableDebug->show();
    const int code = m_program.edition.code();
    // Edition codes 1 and 5 hide the label; every other edition shows the last local IP stored
    // under "ipdialer" / "lastlocalip".
    if (code != 1 && code != 5) {
        Label1->setText(QStringLiteral("IP Address of this computer: ") +
                        GetAppSetting(QStringLiteral("ipdialer"), QStringLiteral("lastlocalip")));
        Label1->setAlignment(Qt::AlignCenter);
    } else {
        Label1->hide();
    }
}

void frmSplash::ShowStartUp(const ProgramContext& program) {
    frmSplash splash(program);
    // Only the start-up splash enables the timer; the About windows wait for a button.
    splash.Timer1->setEnabled(true);
    Prompts().exec(splash);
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
    // The page opens only after the dialog has closed, and the return value tells the caller
    // whether it was asked for.
    if (about.OpenWeb == -1)
        QDesktopServices::openUrl(QUrl(program.edition.WebUrl));
    return about.OpenWeb == -1;
}

void frmSplash::tick() {
    // The timer is re-enabled only while the splash stays open, so a closing splash gets no
    // further ticks.
    Timer1->setEnabled(false);
    --DelayTicks;
    if (DelayTicks < 0) {
        done(QDialog::Accepted);
        return;
    }
    DelayBar->setValue(DelayBar->value() + 1);
    Timer1->setEnabled(true);
}

void frmSplash::pressOk() {
    Timer1->setEnabled(false);
    // Only the About windows show the check box. There the switch is saved as "1" or "0" and
    // tracing follows at once; the start-up splash saves nothing.
    if (!mEnableDebug->isHidden()) {
        const bool on = mEnableDebug->isChecked();
        SaveAppSetting(QStringLiteral("settings"), QStringLiteral("debuglines"),
                       on ? QStringLiteral("1") : QStringLiteral("0"));
        SetTracing(on);
    }
    done(QDialog::Accepted);
}

void frmSplash::pressHelp() {
    const Edition& edition = m_program.edition;
    // Video phone and IP phone editions open their own topic; every other edition opens the help
    // file with an empty topic.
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
    // The flag is set before the tips window is shown, so a click or tick that arrives during it
    // returns at the guard above.
    m_closing = true;
    Timer1->setEnabled(false);
    // Tips are offered only when the start-up splash closes, and only if frmTip's start-up setting
    // asks for them, before the dialog itself closes.
    if (mEnableDebug->isHidden() && frmTip::ShowAtStartup(m_program))
        frmTip::ShowTips(m_program);
    QDialog::done(result);
}

void frmSplash::mousePressEvent(QMouseEvent* event) {
    // Clicks on the background (the labels and the bar pass theirs on) close the window.
    event->accept();
    done(QDialog::Rejected);
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    // Ok is also the cancel button: Escape presses it, and so stores the tracing switch.
    if (event->key() == Qt::Key_Escape) {
        if (!OkButton->isHidden())
            OkButton->click();
        event->accept();
        return;
    }
    // Other keys keep QDialog's handling, so Enter still presses the default button.
    QDialog::keyPressEvent(event);
}

} // namespace calvora
