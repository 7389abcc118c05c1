#pragma once
// "AnswerPhone Setup" (the answer-phone edition): the line device, the password for retrieving
// messages from a remote phone and the main greeting, both of mailbox 100.
#include "ui/voicemail/VoiceMailContext.h"

#include <QDialog>
#include <functional>

namespace calvora {

class SetupAnswerPhoneForm : public QDialog {
    Q_OBJECT
public:
    // `deviceSetup` opens the fax and device set-up as a dialog of the window it is given; without
    // it the Device button is disabled.
    SetupAnswerPhoneForm(const VoiceMailContext& context, std::function<void(QWidget* owner)> deviceSetup,
                         QWidget* parent = nullptr);

    void SetupMailbox_Click();
    void SetupMessage_Click();

private:
    VoiceMailContext m_context;
};

} // namespace calvora
