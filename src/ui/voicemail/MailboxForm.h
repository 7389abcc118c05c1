#pragma once
// "Mailbox Form": creates a mailbox (its row, folder and greeting) or edits one. The password is
// never shown: the box starts empty, an untouched box keeps the stored password, and whatever is
// typed there becomes the new password.
#include "ui/voicemail/VoiceMailContext.h"
#include "voicemail/MailboxTable.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace calvora {

class MailboxForm : public QDialog {
    Q_OBJECT
public:
    explicit MailboxForm(const VoiceMailContext& context, QWidget* parent = nullptr);

    QString MailboxNumber;
    // "edit" opens `MailboxNumber`; anything else starts a new mailbox.
    void ShowOptions(const QString& optionType);

private:
    void CreateMailBoxButton_Click();
    void ButtonOk_Click();
    void ButtonRecordGreeting_Click();
    Mailbox fromBoxes() const;
    void LoadMailboxRecord(const Mailbox& m);
    void refuse(const MailboxProblem& problem);
    QLineEdit* box(const char* name) const;

    VoiceMailContext m_context;
    MailboxTable m_table;
    QTabWidget* m_tabs;
    QHash<QString, QLineEdit*> m_boxes;
    QPlainTextEdit* m_notes;
    QCheckBox* m_leaveMessage;
    QCheckBox* m_retrieveMessage;
    QPushButton* m_ok;
    QPushButton* m_create;
    QPushButton* m_recordGreeting;
    MailboxForwarding m_forwarding;
    QString m_extra1;
    bool m_useMapi = false;
    bool m_passwordTyped = false;
};

} // namespace calvora
