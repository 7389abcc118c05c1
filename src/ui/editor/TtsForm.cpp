/*
 * Builds the text-to-speech dialog and its preview. The constructor fills the voice list from the
 * speech engine, sets rate 0 and volume 100, and wires the buttons. Play renders the text to a
 * temporary wave file, reads it back as samples and hands them to the sound card. It locks the
 * buttons in m_lockedWhileSpeaking until the sound card emits ended. The getters and setters let
 * the caller load and read back the text, voice, rate and volume; OK clears Cancel before
 * accepting.
 */
#include "ui/editor/TtsForm.h"

#include "ui/common/DialogParts.h"

#include "base/Text.h"
#include "core/DebugLog.h"
#include "core/MessageBox.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechEngine.h"
#include "telephony/SpokenText.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/SoundCard.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace calvora {

namespace {

// Builds a horizontal slider with the given object name, inclusive range and tooltip. Rate uses
// -10..10 and volume 0..100.
QSlider* slider(const char* name, int low, int high, const char* tip, QWidget* parent) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setToolTip(QString::fromLatin1(tip));
    return s;
}

} // namespace

frmTTS::frmTTS(const ProgramFolders& folders,
               std::function<std::optional<QString>(QWidget* owner)> chooseVariable, QString helpFile,
               QWidget* parent)
    : QDialog(parent), m_folders(folders), m_chooseVariable(std::move(chooseVariable)),
      m_helpFile(std::move(helpFile)), m_textToSpeak(new QPlainTextEdit(this)),
      m_voiceCB(new QComboBox(this)),
      m_rateSldr(slider("RateSldr", -10, 10, "Changes voice playback rate", this)),
      m_volumeSldr(slider("VolumeSldr", 0, 100, "Changes voice playback volume", this)),
      m_soundCard(new SoundCard(this)) {
    setObjectName(QStringLiteral("frmTTS"));
    setWindowTitle(QStringLiteral("Text To Speech"));
    m_textToSpeak->setObjectName(QStringLiteral("TextToSpeak"));
    m_voiceCB->setObjectName(QStringLiteral("VoiceCB"));
    auto* insertVar = NamedButton("InsertVarButton", "Insert Var", this);
    auto* play = NamedButton("PLayButton", "&Play", this);
    auto* stop = NamedButton("StopButton", "&Stop", this);
    auto* ok = NamedButton("CmdOk", "&Ok", this);
    ok->setDefault(true);
    auto* cancel = NamedButton("cmdCancel", "&Cancel", this);
    auto* help = NamedButton("HelpButton", "&Help", this);
    // Stop is left out of this list, so it stays usable while the preview speaks; speaking()
    // enables or disables these five together.
    m_lockedWhileSpeaking = {play, ok, cancel, help, insertVar};

    for (const speech::TtsVoice& voice : speech::SpeechEngine::instance().voices())
        m_voiceCB->addItem(voice.name);
    // With no voices installed the index is -1, which voiceIndex reports and Play raises to 0.
    m_voiceCB->setCurrentIndex(m_voiceCB->count() > 0 ? 0 : -1);
    m_rateSldr->setValue(0);
    m_volumeSldr->setValue(100);

    auto* side = new QVBoxLayout;
    side->addWidget(insertVar);
    side->addWidget(play);
    side->addWidget(stop);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_textToSpeak, 1);
    top->addLayout(side);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Text"), top);
    form->addRow(QStringLiteral("Voice"), m_voiceCB);
    form->addRow(QStringLiteral("Rate"), m_rateSldr);
    form->addRow(QStringLiteral("Volume"), m_volumeSldr);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(ButtonRow({ok, cancel, help}));
    resize(460, 340);

    connect(play, &QPushButton::clicked, this, &frmTTS::PLayButton_Click);
    connect(stop, &QPushButton::clicked, this, &frmTTS::StopButton_Click);
    connect(ok, &QPushButton::clicked, this, [this] {
        Cancel = false;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    EscapePresses(this, cancel);
    connect(help, &QPushButton::clicked, this, [this] { ShowHtmlHelpBeside(*this, m_helpFile); });
    connect(insertVar, &QPushButton::clicked, this, [this] {
        // The chosen name goes between tildes at the end of the text, not at the cursor. A
        // cancelled choice changes nothing.
        if (const std::optional<QString> name = m_chooseVariable(this))
            m_textToSpeak->setPlainText(m_textToSpeak->toPlainText() + u'~' + *name + u'~');
    });
    // speaking(false) is called only here, so the buttons unlock only when the sound card emits
    // ended.
    connect(m_soundCard, &SoundCard::ended, this, [this] { speaking(false); });
}

frmTTS::~frmTTS() = default;

QString frmTTS::text() const {
    return m_textToSpeak->toPlainText();
}
void frmTTS::setText(const QString& text) {
    m_textToSpeak->setPlainText(text);
}
int frmTTS::voiceIndex() const {
    return m_voiceCB->currentIndex();
}
void frmTTS::setVoiceIndex(int index) {
    // A position the list does not hold keeps the first voice.
    if (index >= 0 && index < m_voiceCB->count())
        m_voiceCB->setCurrentIndex(index);
}
int frmTTS::rate() const {
    return m_rateSldr->value();
}
void frmTTS::setRate(int rate) {
    // QSlider clamps a value outside -10..10 to the nearer end.
    m_rateSldr->setValue(rate);
}
int frmTTS::volume() const {
    return m_volumeSldr->value();
}
void frmTTS::setVolume(int volume) {
    m_volumeSldr->setValue(volume);
}

void frmTTS::speaking(bool on) {
    for (QPushButton* b : m_lockedWhileSpeaking)
        b->setEnabled(!on);
}

void frmTTS::PLayButton_Click() {
    // Text of only whitespace plays nothing and shows no message.
    if (Trim(text()).isEmpty())
        return;
    // Variable tokens are spoken as written: the preview has no call to take values from.
    speech::SpeakRequest request;
    request.text = SpellFirstPart(text());
    // Raises -1 (no voice chosen) to the first voice.
    request.voiceIndex = qMax(0, voiceIndex());
    request.rate = rate();
    request.volume = volume();
    const QString wave = m_folders.temp(QStringLiteral("ttspreview.wav"));
    QString error;
    std::vector<int16_t> samples;
    // The file is read only when rendering succeeded. `error` holds the message of whichever step
    // failed.
    const bool rendered = speech::SpeechEngine::instance().renderToWave(
                              request, wave, media::LineWaveFormat::Pcm8k16Mono, &error) &&
                          media::ReadLineAudio(wave, samples, &error);
    // The temporary file is removed whether or not either step worked; by this point the samples
    // are in memory.
    QFile::remove(wave);
    // start runs only after a good render. Its failure message comes from the sound card;
    // otherwise the message comes from rendering or reading.
    if (!rendered || !m_soundCard->start(std::move(samples))) {
        MsgBox(QStringLiteral("The text cannot be played: ") + (rendered ? m_soundCard->error() : error),
               Buttons::Ok, Icon::Exclamation);
        return;
    }
    if (TracingOn())
        DebugLog(QStringLiteral("ttsform"), QStringLiteral("start of stream"));
    // Buttons lock only after start succeeded, so a failure leaves them usable.
    speaking(true);
}

void frmTTS::StopButton_Click() {
    // This does not unlock the buttons itself; that waits for the ended signal.
    m_soundCard->stop();
}

} // namespace calvora
