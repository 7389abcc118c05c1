#pragma once
// The dialogs of the workstation network and e-mail forwarding: the mail settings, the network
// set-up, the workstation login and the progress window of a request to the server.
#include "base/Timer.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace calvora {

class WorkstationClient;
class WorkstationServer;

// "EMail Setup": the settings of section "netmailing".
class MailerSetupform : public QDialog {
    Q_OBJECT
public:
    // `helpFile` is opened by "&Help".
    explicit MailerSetupform(QString helpFile, QWidget* parent = nullptr);

private:
    void authenticateChanged();
    void okClicked();

    QLineEdit* m_serverName;
    QLineEdit* m_serverPort;
    QLineEdit* m_emailAddress;
    QCheckBox* m_authenticate;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QLabel* m_userLabel;
    QLabel* m_passwordLabel;
    QString m_helpFile;
};

// "Network Setup": the server's listening port and the way to the mail settings. With the
// workstation server running it also says when mailbox 100 cannot be reached from other computers.
class frmSetupNetwork : public QDialog {
    Q_OBJECT
public:
    explicit frmSetupNetwork(QString helpFile, QWidget* parent = nullptr,
                             const WorkstationServer* server = nullptr);

private:
    void okClicked();

    QLineEdit* m_portBox;
    QString m_helpFile;
};

// "Login": the mailbox and password a workstation logs in with.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    // True until the dialog is confirmed.
    bool Cancel = true;
    QString mailbox() const;
    QString password() const;

private:
    void okClicked();

    QLineEdit* m_mailboxBox;
    QLineEdit* m_passwordBox;
    QCheckBox* m_saveStuff;
};

// "Communicating with Server": shown while one request waits for its answer; closes itself when
// the client has the answer, and gives up (rejected) when the server stays silent too long.
class frmWrkProgress : public QDialog {
    Q_OBJECT
public:
    frmWrkProgress(WorkstationClient& client, const QString& label, QWidget* parent = nullptr);

    // Silence after which the wait ends; each piece of an upload starts it again.
    static constexpr int AnswerTimeoutMs = 60 * 1000;

private:
    QLabel* m_label1;
    QProgressBar* m_progressBar1;
    Timer m_timeout{this, AnswerTimeoutMs};
};

// Sends one request to the fax server through `request` and waits in the progress window, labelled
// `label`, until the client has handled the answer. False, after telling the user, when there is
// no connection or the server did not answer in time (the connection is then closed).
bool AskFaxServer(WorkstationClient& client, const QString& label, const std::function<void()>& request,
                  QWidget* parent = nullptr);

} // namespace calvora
