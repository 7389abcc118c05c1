/*
 * Builds the answer-phone setup dialog as a grid of three action buttons, each beside its
 * explanation, plus Close, and handles the password and greeting buttons for one fixed mailbox.
 * The Device button only calls the callback given to the constructor and is disabled when none is
 * given. The password handler reduces the answer to a digit string, checks its length and writes
 * it through a MailboxTable. The greeting handler hands the same mailbox to RecordGreeting.
 */
#include "ui/voicemail/SetupAnswerPhoneForm.h"

#include "base/Text.h"
#include "core/MessageBox.h"
#include "ui/voicemail/RecorderInterfaceForm.h"
#include "voicemail/MailboxTable.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace calvora {

namespace {
// The one mailbox that both the remote password and the recorded greeting belong to.
const QString kAnswerPhoneMailbox = QStringLiteral("100");
// Checked after leading zeros are stripped, so a longer typed answer may still pass.
constexpr int kMaxPasswordDigits = 15;
} // namespace

SetupAnswerPhoneForm::SetupAnswerPhoneForm(const VoiceMailContext& context,
                                           std::function<void(QWidget* owner)> deviceSetup, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("frmSetupAnswerPhone"));
    setWindowTitle(QStringLiteral("AnswerPhone Setup"));
    auto* grid = new QGridLayout(this);
    // Puts one button in column 0 and its explanation in column 1 of grid row `at`, and returns
    // the button so the caller can connect it.
    auto row = [&](int at, const char* name, const char* caption, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        grid->addWidget(b, at, 0);
        grid->addWidget(new QLabel(QString::fromLatin1(text)), at, 1);
        return b;
    };
    QPushButton* device =
        row(0, "SetupDevice", "&Device", "Select the device and the options for the device. ");
    QPushButton* message = row(1, "SetupMessage", "&Record", "Record your main incoming greeting.");
    QPushButton* mailbox =
        row(2, "SetupMailbox", "&Mailbox", "Set the password for remote retrieval of your messages.");
    auto* close = new QPushButton(QStringLiteral("&Close"));
    close->setObjectName(QStringLiteral("Cancelbutton"));
    close->setDefault(true);
    grid->addWidget(close, 3, 1, Qt::AlignRight);
    // Disabled for an empty std::function; the lambda tests again because it holds its own copy of
    // the callback.
    device->setEnabled(bool(deviceSetup));
    connect(device, &QPushButton::clicked, this, [this, deviceSetup] {
        if (deviceSetup)
            deviceSetup(this);
    });
    connect(message, &QPushButton::clicked, this, &SetupAnswerPhoneForm::SetupMessage_Click);
    connect(mailbox, &QPushButton::clicked, this, &SetupAnswerPhoneForm::SetupMailbox_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void SetupAnswerPhoneForm::SetupMailbox_Click() {
    // The caller keys the password on a telephone: the box takes digits alone, so what it shows is
    // what is stored (a point or a letter typed would give a password no telephone can key).
    const std::optional<QString> answer =
        Prompts().input(QStringLiteral("Please enter the new password for remote message retrieval"),
                        QStringLiteral("Remote Password"), kAnswerPhoneMailbox, QStringLiteral("0123456789"));
    // A cancelled prompt (no value) or an empty answer leaves the stored password unchanged.
    if (!answer || answer->isEmpty())
        return;
    // Text that came otherwise than typed: the stored password is the number the answer begins with.
    const QString digits = Trim(*answer).section(QRegularExpression(QStringLiteral("[^0-9]")), 0, 0);
    // Leading zeros go but one digit always stays: "0042" becomes "42", and "000" becomes "0"
    // because the lookahead needs a digit after the zeros.
    QString value = digits;
    value.remove(QRegularExpression(QStringLiteral("^0+(?=\\d)")));
    // Empty only when the answer starts with a non-digit: " x5" trims to "x5", its first section
    // is "", and "0" is stored.
    if (value.isEmpty())
        value = QStringLiteral("0");
    // Measured after stripping, so sixteen characters such as "0000000000000001" pass as "1".
    if (value.size() > kMaxPasswordDigits) {
        MsgBox(QStringLiteral("A password may have at most %1 digits").arg(kMaxPasswordDigits), Buttons::Ok,
               Icon::Exclamation);
        return;
    }
    // A table is built for each press from the context. On failure lastError is shown and nothing
    // else changes.
    MailboxTable table(m_context.voiceDb, m_context.folders);
    if (!table.setPassword(kAnswerPhoneMailbox, value))
        MsgBox(QStringLiteral("The password could not be saved: %1").arg(table.lastError()), Buttons::Ok,
               Icon::Exclamation);
}

void SetupAnswerPhoneForm::SetupMessage_Click() {
    // The greeting recorder opens with this dialog as its parent.
    RecordGreeting(m_context, kAnswerPhoneMailbox, this);
}

} // namespace calvora
