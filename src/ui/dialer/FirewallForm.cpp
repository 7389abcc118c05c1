/*
 * Builds the firewall advice: a wrapped text, two "Here" buttons and a "Don't show this again"
 * box. One button starts the desktop's network connection editor as a detached process, and the
 * other opens the edition's firewall page beside the dialog. The help file and topic are chosen
 * once, from the edition, when the dialog is built. Every close, whether accepted, rejected or by
 * Return, goes through done, which stores the box's state; wanted reads that state back before the
 * next showing.
 */
#include "ui/dialer/FirewallForm.h"

#include "core/IpDialerSettings.h"
#include "core/MessageBox.h"
#include "ui/common/HtmlHelp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace calvora {

namespace {
const char* const kNetworkConnections = "nm-connection-editor";
} // namespace

void OpenNetworkConnections() {
    // Only a failure to start is reported; once started, the editor runs on its own and its exit
    // is not watched.
    if (!QProcess::startDetached(QString::fromLatin1(kNetworkConnections), {}))
        MsgBox(QStringLiteral("The network connections could not be opened: ") +
               QLatin1String(kNetworkConnections) + QStringLiteral(" is not installed on this computer."));
}

FirewallForm::FirewallForm(const Edition& edition, const ProgramFolders& folders, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmFirewall"));
    setWindowTitle(QStringLiteral("Firewall Settings of Your Computer"));
    const QString name =
        edition.isVideoPhone() ? QStringLiteral("Calvora Video Phone") : QStringLiteral("Calvora IP Phone");
    const QStringList lines = {
        QStringLiteral("Thank you for using ") + name + QLatin1Char('.'),
        QStringLiteral("In order to be able to use ") + name +
            QStringLiteral(" properly you need to make sure to have you firewall properly configured."),
        QStringLiteral("Our extensive help helps you configuring your firewall. "),
        QString(),
        QStringLiteral(
            "If you don't know if you have the Microsoft Firewall enabled on the connection you use to "
            "connect to the internet, you can press the button below to open the network connections "
            "screen."),
        QStringLiteral(
            "If after a connection the word 'Firewalled' appears, you need to follow the steps described "
            "in our help."),
        QString(),
        QStringLiteral("If you are using another firewall please read our help for more information.")};
    // Once joined, the empty entries of the list become blank lines between the paragraphs.
    auto* top = new QLabel(lines.join(QStringLiteral("\r\n")));
    top->setObjectName(QStringLiteral("TopLabel"));
    top->setWordWrap(true);
    top->setMinimumWidth(420);
    auto* connections = new QPushButton(QStringLiteral("Here"));
    connections->setObjectName(QStringLiteral("Command1"));
    auto* help = new QPushButton(QStringLiteral("Here"));
    help->setObjectName(QStringLiteral("Command2"));
    m_dontShow = new QCheckBox(QStringLiteral("Don't show this again"));
    m_dontShow->setObjectName(QStringLiteral("DontShow"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(top, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("To open up the window with your network connections, click")),
                    1, 0);
    grid->addWidget(connections, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("To open the help regarding setting up firewalls, click")), 2,
                    0);
    grid->addWidget(help, 2, 1);
    grid->addWidget(m_dontShow, 3, 0, 1, 2);
    // Without auto-default, Return on a focused "Here" button is not taken as a click of it. It
    // passes on to keyPressEvent, which closes the dialog.
    for (QPushButton* here : {connections, help})
        here->setAutoDefault(false);
    connect(connections, &QPushButton::clicked, this, &OpenNetworkConnections);
    const QString topic = edition.isVideoPhone() ? QStringLiteral("videophonefirewalls.htm")
                                                 : QStringLiteral("ipphonefirewalls.htm");
    const QString helpFile = folders.file(edition.HelpFile);
    // The lambda keeps its own copies of the file and topic, so it does not depend on the
    // constructor's locals.
    connect(help, &QPushButton::clicked, this,
            [this, helpFile, topic] { ShowHtmlHelpBeside(*this, helpFile, topic); });
}

bool FirewallForm::wanted() {
    // The settings are read on every call, so a tick saved by done counts at the next check.
    return !IpDialerSettings::read().dontShowFirewall;
}

void FirewallForm::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is masked out, so the keypad's Enter counts as a plain key, just like
    // Return.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FirewallForm::done(int result) {
    // Saved here because accept, reject and closing the window all end in done, so the tick is
    // kept however the advice is closed.
    SaveField<&IpDialerSettings::dontShowFirewall>(m_dontShow->isChecked(), Refused::Dropped);
    QDialog::done(result);
}

} // namespace calvora
