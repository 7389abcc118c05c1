/*
 * Runs the greeting editor's commands: each menu item and its toolbar button share one key, and
 * run dispatches that key to New, Open, Exit, the sound commands or help. Sound goes through
 * MediaControl on a scratch work copy, which Record refills from a template wave and Open fills
 * from the target. setState keeps the enabled buttons in step with NoFile, Idle, Playing or
 * Recording. AskSaveChanges runs from New, Open and closing whenever hasChanges holds, and it is
 * the only path that writes the recording to the target and the description to a .txt beside it.
 */
#include "ui/voicemail/RecorderInterfaceForm.h"

#include "base/Paths.h"
#include "base/Prompts.h"
#include "base/RegularFile.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/VoiceFileForm.h"
#include "ui/voicemail/MediaControl.h"
#include "voicemail/InfoFileText.h"
#include "voicemail/MessageStore.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace calvora {

namespace {

// One command as it appears twice: the menu caption, the menu item's object name and caption, the
// key that run dispatches on, and the toolbar button's caption.
struct CommandDef {
    const char* menu;
    const char* item;
    const char* caption;
    const char* key;
    const char* buttonCaption;
};

// Menus are created in the order their captions first appear here, which gives File, Edit, Help.
const CommandDef kCommands[] = {
    {"&File", "menufilenew", "&New", "new", "New"},
    {"&File", "menufileopen", "&Open", "open", "Open"},
    {"&File", "menufileexit", "&Exit", "exit", "Exit"},
    {"&Edit", "menuEditPause", "&Pause", "pause", "Pause"},
    {"&Edit", "menueditstop", "&Stop", "stop", "Stop"},
    {"&Edit", "menueditplay", "&Play", "play", "Play"},
    {"&Edit", "menuditrecord", "&Record", "record", "Record"},
    {"&Help", "mHelpHelp", "Help", "help", "Help"},
};

// The work copy is thrown away once saved; only the saved recording must survive a crash.
bool copyReplacing(const QString& from, const QString& to, FileUse use) {
    QFile source;
    // Returns false when the source cannot be opened as a regular file; otherwise it returns the
    // write's own result.
    if (!OpenRegularFile(source, from, QIODevice::ReadOnly))
        return false;
    return WriteWholeFile(to, source.readAll(), use);
}

QString descriptionFile(const QString& wave) {
    // Replaces the last three characters, so "hello.wav" gives "hello.txt". The wave's extension
    // is taken to be three letters long.
    return wave.left(wave.size() - 3) + QStringLiteral("txt");
}

} // namespace

RecorderInterfaceForm::RecorderInterfaceForm(const VoiceMailContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_media(new MediaControl(context.sound, this)),
      m_description(new QPlainTextEdit), m_timebox(new QLabel), m_notice(NoticeLabel("soundnotice")) {
    setObjectName(QStringLiteral("recorderinterfaceform"));
    setWindowTitle(QStringLiteral("Greeting Editor"));
    auto* menus = new QMenuBar;
    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("Toolbar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QHash<QString, QMenu*> byCaption;
    // The item and the button of one key share one m_commands entry, so enabling or disabling a
    // key changes both together.
    for (const CommandDef& def : kCommands) {
        const QString menuCaption = QString::fromLatin1(def.menu);
        if (!byCaption.contains(menuCaption))
            byCaption.insert(menuCaption, menus->addMenu(menuCaption));
        QAction* item = byCaption.value(menuCaption)->addAction(QString::fromLatin1(def.caption));
        item->setObjectName(QString::fromLatin1(def.item));
        QAction* button = toolBar->addAction(QString::fromLatin1(def.buttonCaption));
        button->setObjectName(QString::fromLatin1(def.key));
        const QString key = QString::fromLatin1(def.key);
        m_commands[key] = {item, button};
        for (QAction* a : {item, button})
            connect(a, &QAction::triggered, this, [this, key] { run(key); });
    }
    m_description->setObjectName(QStringLiteral("VoxFileInfo"));
    m_description->setPlaceholderText(
        QStringLiteral("Text entered here will be saved with a .txt extension"));
    // The text is saved beside a file: until one is new or open there is nowhere to keep it.
    m_description->setEnabled(false);
    auto* frame = new QGroupBox(QStringLiteral("Voice File Text"));
    frame->setObjectName(QStringLiteral("Frame1"));
    (new QVBoxLayout(frame))->addWidget(m_description);
    auto* status = new QStatusBar;
    status->setObjectName(QStringLiteral("topbar"));
    m_timebox->setObjectName(QStringLiteral("timebox"));
    status->addWidget(m_timebox);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->addWidget(toolBar);
    layout->addWidget(frame);
    // Above the status bar, where the window can give it the lines a long notice takes.
    layout->addWidget(m_notice);
    layout->addWidget(status);
    resize(460, 300);

    // New and Open stay off until ShowEditOptions is called. RecordGreeting never calls it, so
    // that editor works on its one greeting only.
    for (const char* key : {"new", "open"})
        for (QAction* a : m_commands.value(QString::fromLatin1(key)))
            a->setEnabled(false);
    // NoFile turns off pause, stop, play and record alike.
    setState(State::NoFile);
    connect(m_media, &MediaControl::Done, this, &RecorderInterfaceForm::Completion);
    connect(m_media, &MediaControl::StatusUpdate, this,
            [this](qint64 ms) { m_timebox->setText(QString::number(ms / 1000)); });
}

QString RecorderInterfaceForm::workCopy() const {
    return m_context.folders.temp(QStringLiteral("rec.wav"));
}

QString RecorderInterfaceForm::templateWave() const {
    return m_context.folders.sysvox(QStringLiteral("base.wav"));
}

void RecorderInterfaceForm::setState(State state) {
    auto enable = [this](const char* key, bool on) {
        for (QAction* a : m_commands.value(QString::fromLatin1(key)))
            a->setEnabled(on);
    };
    // Idle enables play and record; Playing enables pause and stop; Recording enables stop only.
    enable("pause", state == State::Playing);
    enable("stop", state == State::Playing || state == State::Recording);
    enable("play", state == State::Idle);
    enable("record", state == State::Idle);
}

void RecorderInterfaceForm::send(const QString& command) {
    // A failed command with empty error text changes nothing on screen. A successful one leaves
    // the notice as run cleared it.
    if (m_media->command(command) || m_media->error().isEmpty())
        return;
    m_notice->setText(m_media->error());
}

void RecorderInterfaceForm::run(const QString& key) {
    // Cleared first, so the notice only ever reports on the command just given.
    m_notice->clear();
    if (key == QStringLiteral("new"))
        NewFile();
    else if (key == QStringLiteral("open"))
        OpenFile(QString());
    else if (key == QStringLiteral("exit"))
        reject();
    else if (key == QStringLiteral("pause"))
        send(QStringLiteral("pause"));
    else if (key == QStringLiteral("stop"))
        Stop();
    else if (key == QStringLiteral("play"))
        Play();
    else if (key == QStringLiteral("record"))
        Record();
    else if (key == QStringLiteral("help"))
        ShowHtmlHelpBeside(*this, m_context.folders.file(m_context.edition.HelpFile));
}

void RecorderInterfaceForm::ShowEditOptions() {
    for (const char* key : {"new", "open"})
        for (QAction* a : m_commands.value(QString::fromLatin1(key)))
            a->setEnabled(true);
}

void RecorderInterfaceForm::Record() {
    // The state is set before the sound commands so the buttons show recording while they run;
    // start puts it back to Idle if the control refuses.
    setState(State::Recording);
    send(QStringLiteral("stop"));
    // The work copy is closed in the control before the template is copied over it.
    send(QStringLiteral("close"));
    // Every recording starts from the template and replaces the one before.
    if (!copyReplacing(templateWave(), workCopy(), FileUse::Scratch)) {
        m_notice->setText(QStringLiteral("The template %1 could not be copied.").arg(templateWave()));
        setState(State::Idle);
        return;
    }
    m_media->setFileName(workCopy());
    send(QStringLiteral("open"));
    start(QStringLiteral("record"));
    // Without a microphone nothing was recorded that could be saved.
    if (m_media->mode() == MediaControl::Mode::Recording)
        m_unsaved = true;
}

// Play and Record say in the window why the sound card could not start, and fall back to idle.
void RecorderInterfaceForm::start(const QString& command) {
    if (!m_media->command(command)) {
        m_notice->setText(m_media->error());
        setState(State::Idle);
    }
}

void RecorderInterfaceForm::Play() {
    setState(State::Playing);
    // Play follows the same stop-then-prev sequence that Stop and Completion use.
    send(QStringLiteral("stop"));
    send(QStringLiteral("prev"));
    start(QStringLiteral("play"));
}

void RecorderInterfaceForm::Stop() {
    send(QStringLiteral("stop"));
    send(QStringLiteral("prev"));
    setState(State::Idle);
}

void RecorderInterfaceForm::Completion(int notifyCode) {
    // The sound card ended the recording: the window says why.
    if (notifyCode == 8) {
        m_notice->setText(m_media->error());
        setState(State::Idle);
        return;
    }
    // Codes other than 8 and 1 are ignored. Code 1 stops the control, sets Idle and then sends
    // prev, as Stop does.
    if (notifyCode != 1)
        return;
    send(QStringLiteral("stop"));
    setState(State::Idle);
    send(QStringLiteral("prev"));
}

bool RecorderInterfaceForm::AskSaveChanges() {
    // Playing or recording ends before the question is asked.
    send(QStringLiteral("stop"));
    send(QStringLiteral("prev"));
    const Answer answer =
        Prompts().message(QStringLiteral("Save Changes to ") + Filename + u'?', Buttons::YesNoCancel,
                          Icon::None, QStringLiteral("Calvora"), Answer::Yes);
    // Returns false to keep the caller where it is and true to let it go on. No goes on without
    // writing anything.
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    // A recording that could not be written stays unsaved, and the file keeps what it held. A
    // changed description alone leaves the wave as it is.
    if (m_unsaved &&
        (!m_media->command(QStringLiteral("save")) || !copyReplacing(workCopy(), Filename, FileUse::Kept))) {
        // Reached when the save command or the copy failed; the copy is tried only after "save"
        // succeeded. Returning false stops New, Open or closing.
        Prompts().message(
            QStringLiteral("%1 could not be written: the recording is not saved.").arg(Filename), Buttons::Ok,
            Icon::Exclamation, QStringLiteral("Calvora"), Answer::Ok);
        return false;
    }
    // The description is written after the wave, on every Yes, even when only the text changed.
    SaveDescription();
    m_unsaved = false;
    return true;
}

bool RecorderInterfaceForm::hasChanges() const {
    // Without a file the description box is disabled, so its text counts only once Filename is
    // set.
    return m_unsaved || (!Filename.isEmpty() && m_description->toPlainText() != m_savedDescription);
}

// The start of New and Open: nothing plays any more, and an unsaved recording is offered for saving.
bool RecorderInterfaceForm::leaveCurrentFile() {
    send(QStringLiteral("stop"));
    // Pause and stop go off before the question; New or Open sets the state again if it goes on.
    for (const char* key : {"pause", "stop"})
        for (QAction* a : m_commands.value(QString::fromLatin1(key)))
            a->setEnabled(false);
    // Unchanged work needs no question; otherwise the answer from AskSaveChanges decides.
    return !hasChanges() || AskSaveChanges();
}

// The voice file picker in the user prompts folder; "" when cancelled.
QString RecorderInterfaceForm::pickWave(const QString& openMode) {
    VoiceFileForm picker(m_context.folders, this);
    picker.DisplayOptions(openMode, QStringLiteral("wav"), m_context.folders.uservox());
    Prompts().exec(picker);
    // When picker.Cancel is true the result is "", which New and Open treat as giving up and keep
    // the current file.
    return picker.Cancel ? QString() : picker.VoiceFile;
}

void RecorderInterfaceForm::NewFile() {
    if (!leaveCurrentFile())
        return;
    const QString chosen = pickWave(QStringLiteral("new"));
    if (chosen.isEmpty())
        return;
    // Filename changes only after a wave was actually chosen.
    Filename = chosen;
    send(QStringLiteral("close"));
    // A new file starts as a copy of the template; its wave reaches Filename only through a save.
    copyReplacing(templateWave(), workCopy(), FileUse::Scratch);
    m_media->setFileName(workCopy());
    send(QStringLiteral("open"));
    // Any description already beside the chosen name is loaded into the box.
    LoadDescription();
    setState(State::Idle);
    setCaptionFromFile();
}

void RecorderInterfaceForm::OpenFile(const QString& fName) {
    if (!leaveCurrentFile())
        return;
    // A given name skips the picker, which is what RecordGreeting relies on.
    if (!fName.isEmpty()) {
        Filename = fName;
    } else {
        const QString chosen = pickWave(QStringLiteral("open"));
        if (chosen.isEmpty())
            return;
        Filename = chosen;
    }
    send(QStringLiteral("close"));
    // Removed first, so nothing of the previous file stays in the work copy if the copy below
    // fails.
    QFile::remove(workCopy());
    if (copyReplacing(Filename, workCopy(), FileUse::Scratch)) {
        m_media->setFileName(workCopy());
        send(QStringLiteral("open"));
    } else {
        // On failure the control stays closed, but the state, caption and description still follow
        // the new Filename.
        m_notice->setText(QStringLiteral("%1 could not be opened.").arg(ToFsPath(Filename)));
    }
    setState(State::Idle);
    setCaptionFromFile();
    LoadDescription();
}

void RecorderInterfaceForm::setCaptionFromFile() {
    setWindowTitle(QStringLiteral("Greeting Editor - ") + QFileInfo(Filename).fileName());
}

void RecorderInterfaceForm::LoadDescription() {
    QFile file;
    // A missing or unreadable .txt gives an empty box.
    m_description->setPlainText(OpenRegularFile(file, descriptionFile(Filename), QIODevice::ReadOnly)
                                    ? BoxTextOfFile(file.readAll())
                                    : QString());
    // Read back from the box, so hasChanges is false right after loading.
    m_savedDescription = m_description->toPlainText();
    m_description->setEnabled(true);
}

void RecorderInterfaceForm::SaveDescription() {
    const QString text = m_description->toPlainText();
    // Recorded even when nothing is written, so an emptied box counts as saved while an existing
    // .txt stays as it was.
    m_savedDescription = text;
    if (text.isEmpty() || Filename.isEmpty())
        return;
    WriteFileAtomically(descriptionFile(Filename), FileOfBoxText(text));
}

void RecorderInterfaceForm::done(int result) {
    // Closing asks about an unsaved recording or description; Cancel, or a save that failed,
    // keeps the window open.
    if (hasChanges() && !AskSaveChanges())
        return;
    // The control is closed only once the window is really going.
    m_media->command(QStringLiteral("close"));
    QDialog::done(result);
}

void RecordGreeting(const VoiceMailContext& context, const QString& number, QWidget* parent) {
    RecorderInterfaceForm editor(context, parent);
    // The target is the mailbox's greeting file in the store, and passing it to OpenFile opens it
    // without a picker.
    editor.Filename = MessageStore::GreetingFile(context.folders, number);
    editor.setWindowTitle(QStringLiteral("Record greeting for mailbox ") + number);
    editor.OpenFile(editor.Filename);
    Prompts().exec(editor);
}

} // namespace calvora
