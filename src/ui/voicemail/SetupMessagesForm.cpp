/*
 * Builds the Messages Setup dialog and its Advanced Settings sub-dialog. The constructor lays out
 * five group boxes. It loads them from the message policies in the voice database, from
 * SystemSettings and from the caller's disconnect-trim string, then hides the boxes the edition
 * does not use. OK writes the policies to the database first, then changes a freshly read
 * SystemSettings and stores it with saveChanged. The queue and recycle-bin buttons act at once
 * after confirmation. The advanced dialog builds and checks its edit boxes from the kAdvanced
 * table, one row per setting.
 */
#include "ui/voicemail/SetupMessagesForm.h"

#include "base/Text.h"
#include "core/MessageBox.h"
#include "network/MailFile.h"
#include "platform/db/Database.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "voicemail/MessageCommands.h"
#include "voicemail/SystemSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Caption of the plain message boxes in both dialogs.
const QString kPlain = QStringLiteral("Calvora");

// Runs the text through Val and back through Str, then trims it, so the box shows exactly the
// number that later Val comparisons and stored values use.
QString plainNumber(const QString& text) {
    return Str(Val(text)).trimmed();
}

QGroupBox* frame(const char* name, const char* caption) {
    auto* box = new QGroupBox(QString::fromLatin1(caption));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* button(const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromLatin1(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Builds the Ok/Cancel/Help row for both dialogs. Ok only calls the handler, which decides whether
// to accept. Cancel and Escape reject. Help opens `helpFile` beside the dialog.
QHBoxLayout* okCancelHelp(QDialog* dialog, const std::function<void()>& ok, const QString& helpFile) {
    auto* row = new QHBoxLayout;
    QPushButton* okButton = button("ButtonOk", "&Ok");
    QPushButton* cancel = button("ButtonCancel", "&Cancel");
    QPushButton* help = button("Helpbutton", "&Help");
    okButton->setDefault(true);
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    EscapePresses(dialog, cancel);
    QObject::connect(help, &QPushButton::clicked, dialog,
                     [dialog, helpFile] { ShowHtmlHelpBeside(*dialog, helpFile); });
    for (QPushButton* b : {okButton, cancel, help})
        row->addWidget(b);
    return row;
}

// One Advanced Settings row: the edit box's object name, its label, the SystemSettings string
// member it reads and writes, the lowest accepted value and the message shown below it.
struct AdvancedKey {
    const char* box;
    const char* label;
    QString SystemSettings::*field;
    double minimum;
    const char* refusal;
};

// Array order is box order: SetupMsgsAdvancedForm::ButtonOk_Click finds each row by the position
// of its box, so this table and m_boxes must stay in step.
const AdvancedKey kAdvanced[] = {
    {"MessageWaitingPredialTime", "Seconds delay after finishing call before dialing Msg Waiting",
     &SystemSettings::messageWaitingPredialTime, SystemSettings::kMinPredialTime,
     "Pre dialing time for Message waiting needs to be at least 3 seconds"},
    {"MessageWaitingPostDialTime", "Seconds delay after dialing Msg Waiting number",
     &SystemSettings::messageWaitingPostDialTime, SystemSettings::kMinPostDialTime,
     "Post dialing time for Message waiting needs to be at least 1 seconds"},
    {"PauseTime", "Pause Time ( Milliseconds)", &SystemSettings::pauseTime, SystemSettings::kMinPauseTime,
     "Pause time needs to be at least 1000 milli seconds"},
    {"DTMFDigitLength", "DTMF Digit Length ( Milliseconds)", &SystemSettings::dtmfDigitLength,
     SystemSettings::kMinDtmfDigitLength, "DTMF Digit length needs to be at least 100 milliseconds"},
    {"Interdigitdelay", "Interdigit Delay ( Milliseconds)", &SystemSettings::interDigitDelay,
     SystemSettings::kMinInterDigitDelay, "Interdigit Delay needs to be at least 50 milliseconds"},
};

} // namespace

// Only a reference to `disconnectRemoveSeconds` is kept, so the caller's string must outlive the
// dialog.
SetupMessagesForm::SetupMessagesForm(const VoiceMailContext& context, const PortList& ports,
                                     QString& disconnectRemoveSeconds, QWidget* parent)
    : QDialog(parent), m_context(context), m_disconnectRemoveSeconds(disconnectRemoveSeconds),
      m_volume(new QSlider(Qt::Horizontal)), m_device(new QComboBox),
      m_deleteDelete(new QRadioButton(QStringLiteral("Permanently delete the messages"))),
      m_deleteSave(new QRadioButton(QStringLiteral("Save Deleted Messages to Calvora Recycle bin"))),
      m_disconnectRemove(new QLineEdit),
      m_makePlayedOld(new QCheckBox(QStringLiteral("Make played messages old in Message Overview"))) {
    setObjectName(QStringLiteral("setup_msgs"));
    setWindowTitle(QStringLiteral("Messages Setup"));
    const Edition& e = m_context.edition;

    QGroupBox* volumeFrame = frame("frame0", "Incoming messages volume level");
    m_volume->setObjectName(QStringLiteral("VolumeSlider"));
    // Steps 1 to 10 match the 10% and 100% labels; incomingVolume in AviWave multiplies the stored
    // step by 10, so 7 plays at 70 percent.
    m_volume->setRange(1, 10);
    m_volume->setSingleStep(1);
    m_volume->setPageStep(2);
    m_volume->setTickPosition(QSlider::TicksBelow);
    m_volume->setTickInterval(1);
    auto* volumeRow = new QHBoxLayout(volumeFrame);
    volumeRow->addWidget(new QLabel(QStringLiteral("10%")));
    volumeRow->addWidget(m_volume);
    volumeRow->addWidget(new QLabel(QStringLiteral("100%")));

    QGroupBox* waitingFrame = frame("Frame2", "Message Waiting");
    auto* waiting = new QFormLayout(waitingFrame);
    // A copy, because replace changes the string in place and the edition is const.
    QString title = e.ProductTitle;
    auto* label5 =
        new QLabel(title.replace(u'&', QStringLiteral("&&")) +
                   QStringLiteral(" can turn on the message waiting light on the extension defined in the "
                                  "mailbox after a caller has left a message."));
    label5->setObjectName(QStringLiteral("Label5"));
    label5->setWordWrap(true);
    waiting->addRow(label5);
    m_device->setObjectName(QStringLiteral("MessageWaitingDevice"));
    waiting->addRow(QStringLiteral("Device to Use"), m_device);
    QPushButton* advanced = button("MsgWaitingAdvancedButton", "...");
    waiting->addRow(QStringLiteral("Advanced Options"), advanced);
    QPushButton* emptyQueue = button("EmptyQueueButton", "...");
    emptyQueue->setToolTip(QStringLiteral("Remove all Message waiting light requests"));
    waiting->addRow(QStringLiteral("Delete Queue"), emptyQueue);

    QGroupBox* deleteFrame = frame("Frame1", "Deleting Messages");
    auto* deleting = new QFormLayout(deleteFrame);
    m_deleteDelete->setObjectName(QStringLiteral("Delete_Delete"));
    m_deleteSave->setObjectName(QStringLiteral("Delete_Save"));
    deleting->addRow(m_deleteDelete);
    deleting->addRow(m_deleteSave);
    QPushButton* removeDeleted = button("RemoveDeletedButton", "...");
    deleting->addRow(QStringLiteral("Remove Messages from Calvora Recycle bin"), removeDeleted);

    QGroupBox* disconnectFrame = frame("Frame3", "Disconnect tone removal when Recording");
    auto* disconnect = new QFormLayout(disconnectFrame);
    m_disconnectRemove->setObjectName(QStringLiteral("DisconnectRemove"));
    disconnect->addRow(m_disconnectRemove, new QLabel(QStringLiteral(
                                               "Seconds removed from a message if the caller hangs up during "
                                               "recording a message/greeting")));

    QGroupBox* playbackFrame = frame("Frame6", "Message Playback");
    m_makePlayedOld->setObjectName(QStringLiteral("MakePlayedOld"));
    (new QVBoxLayout(playbackFrame))->addWidget(m_makePlayedOld);

    // The boxes are stacked in this order, then the failed-mail notice if there is one, then the
    // button row.
    auto* layout = new QVBoxLayout(this);
    for (QGroupBox* f : {volumeFrame, waitingFrame, deleteFrame, disconnectFrame, playbackFrame})
        layout->addWidget(f);
    // Forwarded messages the mail server did not take.
    if (const QString failedMail = FailedMailNotice(m_context.folders); !failedMail.isEmpty()) {
        auto* notice = new QLabel(failedMail);
        notice->setObjectName(QStringLiteral("FailedMail"));
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }
    layout->addLayout(okCancelHelp(
        this, [this] { ButtonOk_Click(); }, m_context.folders.file(e.HelpFile)));

    // Load.
    m_disconnectRemove->setText(Trim(m_disconnectRemoveSeconds));
    // Exactly one of the two radio buttons is checked on load, chosen by the stored policy.
    const MessagePolicies policies = ReadMessagePolicies(m_context.voiceDb);
    m_makePlayedOld->setChecked(policies.playedToOld);
    (policies.deletePermanently ? m_deleteDelete : m_deleteSave)->setChecked(true);
    // Port 0 is always listed and later ports only if they have voice, so the first entry is the
    // one the OK refusal names as the "no message waiting" choice.
    for (qsizetype i = 0; i < ports.size(); ++i)
        if (i == 0 || ports.at(i).HasVoice)
            m_device->addItem(ports.at(i).AddressName);
    const SystemSettings settings = SystemSettings::read();
    // With no stored device the first entry is assumed. A stored name that matches no entry
    // exactly, case included, or an empty list gives index -1 and no selection, which OK then
    // refuses.
    const QString stored =
        settings.messageWaitingDevice.value_or(m_device->count() > 0 ? m_device->itemText(0) : QString());
    m_originalDeviceIndex = m_device->findText(stored, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    m_device->setCurrentIndex(m_originalDeviceIndex);
    // A stored value outside 1 to 10 is clamped by the slider's range.
    m_volume->setValue(ValInt(settings.incomingVolume));
    // Without voice only the volume box stays visible; ISDN editions also lose the disconnect and
    // message-waiting boxes.
    if (!e.VoiceEnabled)
        for (QGroupBox* f : {waitingFrame, deleteFrame, disconnectFrame, playbackFrame})
            f->hide();
    if (e.isIsdn())
        for (QGroupBox* f : {disconnectFrame, waitingFrame})
            f->hide();

    // The advanced dialog saves its own values; nothing it does passes through this dialog's OK.
    connect(advanced, &QPushButton::clicked, this, [this] {
        SetupMsgsAdvancedForm dialog(m_context, this);
        Prompts().exec(dialog);
    });
    connect(emptyQueue, &QPushButton::clicked, this, &SetupMessagesForm::EmptyQueueButton_Click);
    connect(removeDeleted, &QPushButton::clicked, this, &SetupMessagesForm::RemoveDeletedButton_Click);
}

// The policies go to the database first. If that write fails, the method returns before any
// setting, the running trim value or the window changes.
void SetupMessagesForm::ButtonOk_Click() {
    // Normalised once, so the value checked and the text stored below are the same.
    m_disconnectRemove->setText(plainNumber(m_disconnectRemove->text()));
    MessagePolicies policies;
    policies.deletePermanently = m_deleteDelete->isChecked();
    policies.playedToOld = m_makePlayedOld->isChecked();
    if (!WriteMessagePolicies(m_context.voiceDb, policies)) {
        MsgBox(
            QStringLiteral("The message settings could not be saved: %1").arg(m_context.voiceDb.lastError()),
            Buttons::Ok, Icon::Exclamation);
        return;
    }
    SystemSettings settings = SystemSettings::read();
    const double seconds = Val(m_disconnectRemove->text());
    // Only 0 to under 10 seconds is taken. "12" is left in the box, but neither the saved nor the
    // running value changes, and no message says so.
    if (seconds >= 0 && seconds < 10) {
        settings.disconnectRemove = m_disconnectRemove->text();
        m_disconnectRemoveSeconds = m_disconnectRemove->text();
    }
    // One write a press: without a device the trim is kept and the window stays open.
    if (m_device->currentIndex() < 0) {
        // Saved before the refusal, so a valid trim and the changed policies stay stored while the
        // window remains open.
        settings.saveChanged(Refused::Dropped);
        Prompts().message(
            QStringLiteral("You need to select 1 option from the message waiting device list\r\nIf you "
                           "don't want to use message waiting, then select ") +
                m_device->itemText(0),
            Buttons::Ok, Icon::None, kPlain, Answer::Ok);
        return;
    }
    // Saved by name, which is how the constructor finds it again.
    settings.messageWaitingDevice = m_device->currentText();
    // Compared with the index found at load, so picking another device and then the first one
    // again gives no restart notice.
    if (m_device->currentIndex() != m_originalDeviceIndex) {
        const Edition& e = m_context.edition;
        Prompts().message(QStringLiteral("You need to restart ") + e.ProductTitle +
                              (e.ProductSubtitle.isEmpty() ? QString() : u' ' + e.ProductSubtitle) +
                              QStringLiteral(" for the Message waiting changes to take effect"),
                          Buttons::Ok, Icon::None, kPlain, Answer::Ok);
    }
    // The slider step 1 to 10 is stored as text.
    settings.incomingVolume = QString::number(m_volume->value());
    settings.saveChanged(Refused::Dropped);
    // Accepted only after both writes have been attempted.
    accept();
}

void SetupMessagesForm::EmptyQueueButton_Click() {
    // Declining the confirmation leaves the queue untouched.
    if (!ConfirmLoss(
            QStringLiteral("This will remove all outstanding Message Waiting Light requests from the "
                           "queue.\r\nDo you want to continue?"),
            Icon::None, kPlain))
        return;
    if (EmptyMessageWaitingQueue(m_context.voiceDb))
        Prompts().message(QStringLiteral("Queue emptied"), Buttons::Ok, Icon::None, kPlain, Answer::Ok);
    else
        MsgBox(QStringLiteral("The queue could not be emptied: %1").arg(m_context.voiceDb.lastError()),
               Buttons::Ok, Icon::Exclamation);
}

void SetupMessagesForm::RemoveDeletedButton_Click() {
    const QString title = m_context.edition.ProductTitle;
    if (!ConfirmLoss(QStringLiteral("This will remove all messages from the ") + title +
                         QStringLiteral(" Recycle bin permanently.\r\nAre you sure you want to continue?"),
                     Icon::None, kPlain))
        return;
    // The wait cursor is restored before any message box, so the boxes show the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int kept = EmptyRecycleBin(m_context.folders);
    QApplication::restoreOverrideCursor();
    // `kept` counts the files EmptyRecycleBin could not remove. Any nonzero count is reported
    // instead of the success message.
    if (kept != 0) {
        MsgBox(QStringLiteral("%1 files could not be removed from the %2 Recycle bin").arg(kept).arg(title),
               Buttons::Ok, Icon::Exclamation);
        return;
    }
    Prompts().message(QStringLiteral("All messages have been removed from the ") + title +
                          QStringLiteral(" Recycle bin"),
                      Buttons::Ok, Icon::None, kPlain, Answer::Ok);
}

// The boxes show the SystemSettings read at construction. OK reads the settings again before
// writing.
SetupMsgsAdvancedForm::SetupMsgsAdvancedForm(const VoiceMailContext& context, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("Setup_MsgsAdvanced"));
    setWindowTitle(QStringLiteral("Advanced Settings"));
    auto* form = new QFormLayout;
    const SystemSettings settings = SystemSettings::read();
    // Each kAdvanced row becomes one labelled edit box, appended to m_boxes in table order.
    for (const AdvancedKey& k : kAdvanced) {
        // The pointer to member picks this row's string out of the settings.
        auto* edit = new QLineEdit(settings.*k.field);
        edit->setObjectName(QString::fromLatin1(k.box));
        form->addRow(QString::fromLatin1(k.label), edit);
        m_boxes << edit;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelHelp(
        this, [this] { ButtonOk_Click(); }, context.folders.file(context.edition.HelpFile)));
}

void SetupMsgsAdvancedForm::ButtonOk_Click() {
    // The values before a refused one are stored; the refused one and those after it are not.
    SystemSettings settings = SystemSettings::read();
    // m_boxes was filled from kAdvanced, so index i names the same setting in both.
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        const AdvancedKey& k = kAdvanced[i];
        QLineEdit* edit = m_boxes.at(i);
        // Normalised before the check, and written back to the box so the user sees what was
        // judged.
        edit->setText(plainNumber(edit->text()));
        // A value below the row's minimum stops the loop: the earlier rows are saved, the refusal
        // is shown, and the dialog stays open for correction.
        if (Val(edit->text()) < k.minimum) {
            settings.saveChanged(Refused::Dropped);
            Prompts().message(QString::fromLatin1(k.refusal), Buttons::Ok, Icon::None, kPlain, Answer::Ok);
            return;
        }
        // Kept in the local copy only; saveChanged writes it.
        settings.*k.field = edit->text();
    }
    settings.saveChanged(Refused::Dropped);
    accept();
}

} // namespace calvora
