#pragma once
// "Greeting Editor": records, plays and describes one wave at a time. Everything is done on the
// work copy "temp/rec.wav"; the target is replaced only when the user says Yes to saving, which
// New, Open and closing ask about while a recording or the description is unsaved.
#include "ui/voicemail/VoiceMailContext.h"

#include <QDialog>
#include <QHash>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace calvora {

class MediaControl;

class RecorderInterfaceForm : public QDialog {
    Q_OBJECT
public:
    explicit RecorderInterfaceForm(const VoiceMailContext& context, QWidget* parent = nullptr);

    // The target wave; "" while none is chosen.
    QString Filename;
    // Offers New and Open (the main window's use).
    void ShowEditOptions();
    void NewFile();
    // Opens `fName`, or asks for a wave when it is "".
    void OpenFile(const QString& fName);

    void done(int result) override;

private:
    enum class State { NoFile, Idle, Playing, Recording };
    void setState(State state);
    void run(const QString& key);
    void Record();
    void Play();
    void Stop();
    void start(const QString& command);
    bool leaveCurrentFile();
    QString pickWave(const QString& openMode);
    void Completion(int notifyCode);
    bool AskSaveChanges();
    // An unsaved recording, or a description typed since it was loaded or saved.
    bool hasChanges() const;
    void LoadDescription();
    void SaveDescription();
    void send(const QString& command);
    void setCaptionFromFile();
    QString workCopy() const;
    QString templateWave() const;

    VoiceMailContext m_context;
    MediaControl* m_media;
    QHash<QString, QList<QAction*>> m_commands; // by key: menu item and toolbar button
    QPlainTextEdit* m_description;
    QLabel* m_timebox;
    QLabel* m_notice;
    bool m_unsaved = false;
    // The description as loaded or last saved.
    QString m_savedDescription;
};

// Opens the editor on the greeting of a mailbox, modally.
void RecordGreeting(const VoiceMailContext& context, const QString& number, QWidget* parent = nullptr);

} // namespace calvora
