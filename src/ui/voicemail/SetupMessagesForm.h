#pragma once
// "Messages Setup": what a delete in the message overview does, whether playing marks a message
// old, the volume of incoming messages, the line that dials message-waiting call-outs, the seconds
// cut from a recording when the caller hangs up, and emptying the call-out queue and the recycle
// bin. "Advanced Settings" holds the dialling times.
#include "line/PortRecord.h"
#include "ui/voicemail/VoiceMailContext.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace calvora {

class SetupMessagesForm : public QDialog {
    Q_OBJECT
public:
    // `disconnectRemoveSeconds` is the running program's value, changed at once by OK.
    SetupMessagesForm(const VoiceMailContext& context, const PortList& ports,
                      QString& disconnectRemoveSeconds, QWidget* parent = nullptr);

private:
    void ButtonOk_Click();
    void EmptyQueueButton_Click();
    void RemoveDeletedButton_Click();

    VoiceMailContext m_context;
    QString& m_disconnectRemoveSeconds;
    int m_originalDeviceIndex = -1;
    QSlider* m_volume;
    QComboBox* m_device;
    QRadioButton* m_deleteDelete;
    QRadioButton* m_deleteSave;
    QLineEdit* m_disconnectRemove;
    QCheckBox* m_makePlayedOld;
};

class SetupMsgsAdvancedForm : public QDialog {
    Q_OBJECT
public:
    explicit SetupMsgsAdvancedForm(const VoiceMailContext& context, QWidget* parent = nullptr);

private:
    void ButtonOk_Click();
    QList<QLineEdit*> m_boxes;
};

} // namespace calvora
