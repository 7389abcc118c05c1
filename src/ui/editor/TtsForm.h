#pragma once
// "Text To Speech": the text, voice, rate and volume of a spoken greeting, with a preview on the
// computer's sound output (8 kHz, 16-bit, one channel, as the lines hear it). While the preview
// speaks only Stop, the text and the voice controls can be used.
#include "base/ProgramFolders.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace calvora {

class SoundCard;

class frmTTS : public QDialog {
    Q_OBJECT
public:
    // `chooseVariable` shows the script's variables as a dialog of the window it is given and
    // returns the chosen name, nothing when cancelled; `helpFile` is the program's help, which
    // "&Help" opens.
    frmTTS(const ProgramFolders& folders,
           std::function<std::optional<QString>(QWidget* owner)> chooseVariable, QString helpFile,
           QWidget* parent = nullptr);
    ~frmTTS() override;

    bool Cancel = true;

    QString text() const;
    void setText(const QString& text);
    // Position in the voice list, -1 when none.
    int voiceIndex() const;
    void setVoiceIndex(int index);
    int rate() const;
    void setRate(int rate);
    int volume() const;
    void setVolume(int volume);

    void PLayButton_Click();
    void StopButton_Click();

private:
    void speaking(bool on);

    ProgramFolders m_folders;
    std::function<std::optional<QString>(QWidget* owner)> m_chooseVariable;
    QString m_helpFile;
    QPlainTextEdit* m_textToSpeak = nullptr;
    QComboBox* m_voiceCB = nullptr;
    QSlider* m_rateSldr = nullptr;
    QSlider* m_volumeSldr = nullptr;
    QList<QPushButton*> m_lockedWhileSpeaking;
    SoundCard* m_soundCard = nullptr;
};

} // namespace calvora
