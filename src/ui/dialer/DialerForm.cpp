/*
 * Runs the dialer window: a telephone panel laid out in twips on a client widget, driven by a
 * DialerPhone that holds the call state. Buttons forward to DialerPhone or to the owner's
 * callbacks (showMessages, sendFax, receiveFax, setupFax, connectToServer). DialerPhone emits
 * changed, and refresh copies its DialerPanel into the widgets, with m_refreshing stopping the
 * number box from echoing that text back. Form_Load chooses the IP, compact or keypad layout by
 * edition and enables Timer1, whose single run asks for the first set-up and connects a
 * workstation to its server. Set-up dialogs run modally through Prompts over dialogOwner.
 */
#include "ui/dialer/DialerForm.h"

#include "base/Text.h"
#include "core/IpDialerSettings.h"
#include "core/MessageBox.h"
#include "network/NetworkSetupSettings.h"
#include "telephony/DeviceCatalogue.h"
#include "ui/common/DialogParts.h"
#include "ui/common/HtmlHelp.h"
#include "ui/common/LimitedTextBox.h"
#include "ui/common/QtMediaLoader.h"
#include "ui/common/Splash.h"
#include "ui/devices/ModemSelectForm.h"
#include "ui/dialer/FirewallForm.h"
#include "ui/dialer/IpDialerSetupForm.h"
#include "ui/dialer/VideoWindowView.h"
#include "ui/phonebook/PhoneEntryForm.h"
#include "ui/phonebook/PhonebookForm.h"
#include "ui/voicemail/SetupAnswerPhoneForm.h"
#include "ui/voicemail/VoiceMailCommands.h"
#include "voicemail/NewMessages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace calvora {

namespace {

// Design places are in twips; a pixel is 15 twips.
int Px(int twips) {
    // Rounds to the nearest pixel: 440 twips give 447 / 15 = 29 px, 7 twips give 0, 8 give 1.
    return (twips + 7) / 15;
}

// The keypad captions by button index, the same index DialButton_Click hands to the phone.
const char* const kKeys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#", "!"};

constexpr int kChatLineLength = 1000;

// Enter in the chat input sends the line.
class ChatInput : public LimitedTextBox {
public:
    // The line goes out with CR LF between its lines, all of it within the length.
    explicit ChatInput(QWidget* parent) : LimitedTextBox(kChatLineLength, parent, LineBreak::TwoCharacters) {}
    std::function<void()> send;

protected:
    // Return and Enter are consumed whether or not send is set, so they never insert a line break.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (send)
                send();
            return;
        }
        LimitedTextBox::keyPressEvent(e);
    }
};

// The web image opens the product's web page on a click.
class WebImage : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Fires only for a left-button release inside the label, so pressing and dragging off does
        // nothing; the base handler runs in every case.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && clicked)
            clicked();
        QLabel::mouseReleaseEvent(e);
    }
};

} // namespace

DialerForm::DialerForm(ProgramContext& program, QWidget* parent)
    : QMainWindow(parent), m_program(program), m_edition(program.edition) {
    setObjectName(QStringLiteral("DialerForm"));
    // The phone exists before the build methods run, because they connect buttons straight to its
    // slots.
    m_phone = std::make_unique<DialerPhone>(m_edition, program.folders, *program.databases.voice, this);
    m_registration = std::make_unique<DirectoryRegistration>(m_directory, this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    m_client->setPalette(pal);
    setCentralWidget(m_client);
    QMenu* setup = menuBar()->addMenu(QStringLiteral("Setup"));
    setup->setObjectName(QStringLiteral("mSetup"));
    QAction* setupItem = setup->addAction(QStringLiteral("Setup "));
    setupItem->setObjectName(QStringLiteral("mSetupSetup"));
    connect(setupItem, &QAction::triggered, this, &DialerForm::mSetupSetup_Click);
    // Built in this order so every named widget exists before Form_Load's layout looks them up
    // with findChild.
    buildDisplay();
    buildTopButtons();
    buildLevels();
    buildKeypad();
    buildCommands();
    buildChat();
    buildVideo();
    buildToolbar();
    connect(m_phone.get(), &DialerPhone::ringSound, this, [this](const QString& file) {
        // Any sound already playing stops on every signal; an empty file name only stops it.
        if (m_ring)
            m_ring->stop();
        if (file.isEmpty())
            return;
        // Without Qt Multimedia the call rings in the window alone.
        if (const qtmedia::Factories* module = QtMediaLoader::program().table(); module && !m_ring)
            m_ring = module->ring();
        if (m_ring)
            m_ring->play(file);
    });
    connect(m_phone.get(), &DialerPhone::changed, this, &DialerForm::refresh);
    connect(&m_timer1, &Timer::timeout, this, &DialerForm::Timer1_Timer);
    // Form_Load runs after all the build methods because each layout moves, hides or measures
    // their widgets.
    Form_Load();
    connect(&NewMessages::instance(), &NewMessages::captionsUpdated, this, &DialerForm::showMessageCounts);
    // Called once here so the counts already known show without waiting for the next update.
    showMessageCounts();
}

void DialerForm::buildDisplay() {
    auto* number = new QPlainTextEdit(m_client);
    number->setObjectName(QStringLiteral("NumberToDial"));
    number->setGeometry(Px(90), Px(105), Px(2130), Px(870));
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    number->setStyleSheet(QStringLiteral("background:#C0FFC0"));
    AcceptTypedKeys(number, [this](QChar key) { return m_phone->NumberToDial_KeyPress(key); });
    connect(number, &QPlainTextEdit::textChanged, this, [this, number] {
        // During refresh the box is written from the phone itself; forwarding that text back is
        // skipped. Line breaks go out as CR LF, so "12\n34" becomes "12\r\n34", the reverse of
        // refresh's conversion.
        if (!m_refreshing)
            m_phone->setNumber(number->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    });
    m_numberToDial = number;
    m_dialStatus = label(QStringLiteral("DialStatus"), QString(), 90, 975, 2130, 285);
    m_dialStatus->setFrameShape(QFrame::Box);
    m_dialStatus->setStyleSheet(QStringLiteral("background:#C0FFC0"));
    auto* image = new WebImage(QStringLiteral("<b>Calvora</b>"), m_client);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(Px(315), Px(1290), Px(1680), Px(435));
    image->clicked = [this] { OpenOnDesktop(QUrl(m_edition.WebUrl), QStringLiteral("the web page")); };
    image->setAlignment(Qt::AlignCenter);
    image->setToolTip(QStringLiteral("Opens the Calvora Website"));
    image->setCursor(Qt::PointingHandCursor);
}

void DialerForm::buildTopButtons() {
    connect(button(QStringLiteral("Phonebookbutton"), QStringLiteral("P.Book"), 75, 1770, 440, 440,
                   QStringLiteral("Opens the Phonebook")),
            &QPushButton::clicked, this, &DialerForm::Phonebookbutton_Click);
    connect(button(QStringLiteral("AddThoPhoneBookButton"), QStringLiteral("Add"), 930, 1770, 440, 440,
                   QStringLiteral("Add current number to phonebook")),
            &QPushButton::clicked, this, &DialerForm::AddThoPhoneBookButton_Click);
    connect(button(QStringLiteral("BackButton"), QStringLiteral("Back"), 1810, 1770, 440, 440, "Backspace"),
            &QPushButton::clicked, this, &DialerForm::BackButton_Click);
    // Placed over the phone-book button; keypadLayout spreads the four top buttons out, and
    // ipLayout hides this one.
    m_modemButton = button(QStringLiteral("ModemButton"), QStringLiteral("Dev"), 60, 1830, 440, 440,
                           QStringLiteral("Select Device"));
    connect(m_modemButton, &QPushButton::clicked, this, &DialerForm::ModemButton_Click);
    QPushButton* help =
        button(QStringLiteral("HelpButton"), QStringLiteral("?"), 1020, 1710, 440, 440, "Help");
    // Hidden here; ipLayout moves it to the bottom row and shows it.
    help->hide();
    connect(help, &QPushButton::clicked, this, &DialerForm::Helpbutton_Click);
}

void DialerForm::buildLevels() {
    m_speakerButton = button(QStringLiteral("SpeakerButton"), QStringLiteral("Spk"), 60, 2535, 435, 435,
                             QStringLiteral("Turn Speaker on/off when making a call"));
    m_speakerButton->setCheckable(true);
    connect(m_speakerButton, &QPushButton::clicked, m_phone.get(), &DialerPhone::SpeakerButton_Click);
    QPushButton* volUp = button(QStringLiteral("VolumeUpButton"), "+", 555, 2520, 225, 225);
    QPushButton* volDown = button(QStringLiteral("VolumeDownButton"), "-", 555, 2760, 225, 225);
    connect(volUp, &QPushButton::clicked, m_phone.get(), &DialerPhone::VolumeUpButton_Click);
    connect(volDown, &QPushButton::clicked, m_phone.get(), &DialerPhone::VolumeDownButton_Click);
    QLabel* spk = label(QStringLiteral("Label3"), QStringLiteral("Spk"), 795, 2505, 300, 200);
    m_volumeVolume = label(QStringLiteral("VolumeVolume"), QStringLiteral("0"), 810, 2715, 300, 200);
    QLabel* mic = label(QStringLiteral("Label1"), QStringLiteral("Mic"), 1080, 2490, 300, 200);
    m_micVolume = label(QStringLiteral("MicVolume"), QStringLiteral("0"), 1200, 2715, 300, 200);
    QPushButton* micUp = button(QStringLiteral("MicupButton"), "+", 1530, 2520, 225, 225);
    QPushButton* micDown = button(QStringLiteral("MicDownButton"), "-", 1530, 2760, 225, 225);
    connect(micUp, &QPushButton::clicked, m_phone.get(), &DialerPhone::MicupButton_Click);
    connect(micDown, &QPushButton::clicked, m_phone.get(), &DialerPhone::MicDownButton_Click);
    m_muteButton = button(QStringLiteral("MuteButton"), QStringLiteral("Mute"), 1815, 2535, 435, 435,
                          QStringLiteral("Mute when making a call"));
    m_muteButton->setCheckable(true);
    connect(m_muteButton, &QPushButton::clicked, m_phone.get(), &DialerPhone::MuteButton_Click);
    // refresh enables or disables all ten controls together from the panel's levelsEnabled.
    m_levelControls = {m_speakerButton, volUp, volDown, spk,         m_volumeVolume, mic,
                       m_micVolume,     micUp, micDown, m_muteButton};
}

void DialerForm::buildKeypad() {
    const int tops[] = {3060, 3540, 4020, 4515};
    const int lefts[] = {420, 924, 1440};
    const int lastRow[] = {405, 922, 1440};
    // Twelve keys in four rows of three: i = 4 gives row 1, column 1, left 924, top 3540, "5"; i =
    // 10 gives row 3, column 1, left 922 from lastRow, top 4515, "0".
    for (int i = 0; i < 12; ++i) {
        const int row = i / 3;
        const int left = row == 3 ? lastRow[i % 3] : lefts[i % 3];
        QPushButton* key = button(QStringLiteral("DialButton_%1").arg(i), QString::fromLatin1(kKeys[i]), left,
                                  tops[row], 440, 440);
        connect(key, &QPushButton::clicked, this, [this, i] { DialButton_Click(i); });
    }
    // The recall key takes index 12, after the twelve keypad keys.
    connect(button(QStringLiteral("DialButton_12"), QStringLiteral("R"), 60, 5040, 440, 440, "Flash/Recall"),
            &QPushButton::clicked, this, [this] { DialButton_Click(12); });
    m_dialHangupButton = button(QStringLiteral("DialHangupButton"), QStringLiteral("Dial"), 643, 5040, 440,
                                440, QStringLiteral("Dial the number entered/Picks up the phone"));
    connect(m_dialHangupButton, &QPushButton::clicked, m_phone.get(), &DialerPhone::DialHangupButton_Click);
    m_recordButton = button(QStringLiteral("RecordConversationButton"), QStringLiteral("Rec"), 1226, 5040,
                            440, 440, QStringLiteral("Record Conversation"));
    connect(m_recordButton, &QPushButton::clicked, m_phone.get(),
            &DialerPhone::RecordConversationButton_Click);
    m_speakerPhone = button(QStringLiteral("SpeakerPhone"), QStringLiteral("SP"), 1810, 5040, 440, 440,
                            QStringLiteral("Use Speakerphone when making/answering a call"));
    m_speakerPhone->setCheckable(true);
    connect(m_speakerPhone, &QPushButton::clicked, m_phone.get(), &DialerPhone::SpeakerPhone_Click);
    auto* line1 = new QFrame(m_client);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    // Only the top and width are converted; the line stays 2 px high.
    line1->setGeometry(0, Px(5520), Px(2304), 2);
}

void DialerForm::buildCommands() {
    connect(button(QStringLiteral("SendFaxButton"), QStringLiteral("Fax"), 30, 5565, 500, 500, "Send a Fax"),
            &QPushButton::clicked, this, &DialerForm::SendFaxButton_Click);
    m_receiveFaxButton = button(QStringLiteral("ReceiveFaxButton"), QStringLiteral("Recv"), 615, 5565, 500,
                                500, QStringLiteral("Receive a Fax"));
    connect(m_receiveFaxButton, &QPushButton::clicked, this, &DialerForm::ReceiveFaxButton_Click);
    connect(
        button(QStringLiteral("MailButton"), QStringLiteral("Mail"), 1200, 5565, 500, 500, "View Messages"),
        &QPushButton::clicked, this, [this] {
            if (showMessages)
                showMessages();
        });
    connect(button(QStringLiteral("MainButton"), QStringLiteral("Main"), 1770, 5565, 500, 500,
                   QStringLiteral("Opens Main Screen")),
            &QPushButton::clicked, this, [this] {
                if (showMainWindow)
                    showMainWindow();
            });
    // These captions stay hidden unless ipLayout shows them.
    label(QStringLiteral("Label8"), QStringLiteral("Dial"), 30, 5535, 500, 200)->hide();
    label(QStringLiteral("Label7"), QStringLiteral("Chat"), 975, 5535, 500, 200)->hide();
    label(QStringLiteral("Label6"), QStringLiteral("Help"), 1815, 5535, 500, 200)->hide();
    // Placed at the corner and hidden; ipLayout moves it into the bottom row and shows it.
    m_chatButton = button(QStringLiteral("ChatButton"), QStringLiteral("Chat"), 0, 0, 440, 440,
                          QStringLiteral("Shows/Hides the text chat window"));
    m_chatButton->hide();
    connect(m_chatButton, &QPushButton::clicked, m_phone.get(), &DialerPhone::ChatButton_Click);
}

void DialerForm::buildChat() {
    m_chatFrame = new QGroupBox(QStringLiteral("Chat"), m_client);
    m_chatFrame->setObjectName(QStringLiteral("ChatFrame"));
    m_chatFrame->setGeometry(Px(5745), Px(30), Px(5235), Px(5430));
    m_chatFrame->setAutoFillBackground(true);
    m_resultBox = new QTextBrowser(m_chatFrame);
    m_resultBox->setObjectName(QStringLiteral("ResultBox"));
    // Pixel geometry inside the frame: the frame is Px(5235) = 349 by Px(5430) = 362, so the
    // transcript is 333 by 252 with 8 px margins, leaving the bottom strip for the input.
    m_resultBox->setGeometry(8, 18, Px(5235) - 16, Px(5430) - 110);
    auto* input = new ChatInput(m_chatFrame);
    input->setObjectName(QStringLiteral("TextBoxIn"));
    // The input starts at y = 276 and is 259 px wide, ending at x = 267; the Send button starts at
    // x = 271.
    input->setGeometry(8, Px(5430) - 86, Px(5235) - 90, 78);
    m_textBoxIn = input;
    auto* transmit = new QPushButton(QStringLiteral("Send"), m_chatFrame);
    transmit->setObjectName(QStringLiteral("TransmitButton"));
    transmit->setGeometry(Px(5235) - 78, Px(5430) - 86, 70, 78);
    const auto send = [this] {
        const QString text = m_textBoxIn->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        // The input is cleared only when the phone takes the line, so a refused line stays for
        // another try.
        if (!m_phone->TransmitButton_Click(text))
            return;
        m_textBoxIn->clear();
        m_textBoxIn->setFocus();
    };
    input->send = send;
    connect(transmit, &QPushButton::clicked, this, send);
    // Hidden here; refresh shows it for IP phones when the panel says the chat is shown.
    m_chatFrame->hide();
}

void DialerForm::buildVideo() {
    m_previewFrame = new QGroupBox(QStringLiteral("My Camera"), m_client);
    m_previewFrame->setObjectName(QStringLiteral("PreviewFrame"));
    m_previewFrame->setGeometry(Px(2565), Px(30), Px(3090), Px(2505));
    m_previewBox = new QLabel(m_previewFrame);
    m_previewBox->setObjectName(QStringLiteral("PreviewBox"));
    m_previewBox->setGeometry(6, 18, Px(3090) - 12, Px(2505) - 24);
    m_previewFrame->hide();
    m_otherPartyFrame = new QGroupBox(QStringLiteral("Other Party"), m_client);
    m_otherPartyFrame->setObjectName(QStringLiteral("OtherPartyFrame"));
    m_otherPartyFrame->setGeometry(Px(2580), Px(2955), Px(3090), Px(2505));
    m_otherPartyBox = new QLabel(m_otherPartyFrame);
    m_otherPartyBox->setObjectName(QStringLiteral("OtherPartyBox"));
    m_otherPartyBox->setGeometry(6, 18, Px(3090) - 12, Px(2505) - 24);
    m_otherPartyFrame->hide();
    for (QLabel* box : {m_previewBox, m_otherPartyBox})
        box->setStyleSheet(QStringLiteral("background:black"));
    m_videoViews = new VideoWindowViews(this);
    m_videoViews->addBox(m_previewBox);
    m_videoViews->addBox(m_otherPartyBox);
    // The phone receives a callback rather than the boxes, so it gets them from m_videoViews each
    // time it calls it.
    m_phone->setVideoBoxes([this] {
        return VideoBoxes{m_videoViews->box(m_otherPartyBox), m_videoViews->box(m_previewBox)};
    });
}

void DialerForm::buildToolbar() {
    m_toolbar = addToolBar(QStringLiteral("Toolbar1"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    // The second string of each pair becomes the action's object name, the key refresh,
    // compactLayout, Timer1_Timer and showMessageCounts use to find it.
    const QList<QPair<QString, QString>> tools = {{"ViewMsg", "messages"},    {"Send Fax", "sendfax"},
                                                  {"Recv Fax", "receivefax"}, {"Cancel", "cancelfax"},
                                                  {"PhoneBk", "phonebook"},   {"Setup", "setup"},
                                                  {"Manual", "help"}};
    for (const auto& [caption, key] : tools) {
        QAction* a = m_toolbar->addAction(caption);
        a->setObjectName(key);
        // Cancel starts disabled; refresh enables it from the panel's cancelFaxEnabled.
        a->setEnabled(key != QLatin1String("cancelfax"));
        // The key is copied into the lambda because a structured binding cannot be captured before
        // C++20.
        connect(a, &QAction::triggered, this, [this, key = key] {
            if (key == QLatin1String("messages") && showMessages)
                showMessages();
            else if (key == QLatin1String("sendfax"))
                SendFaxButton_Click();
            else if (key == QLatin1String("receivefax"))
                ReceiveFaxButton_Click();
            else if (key == QLatin1String("cancelfax"))
                m_phone->DialHangupButton_Click();
            else if (key == QLatin1String("phonebook"))
                Phonebookbutton_Click();
            else if (key == QLatin1String("setup"))
                ModemButton_Click();
            else if (key == QLatin1String("help"))
                Helpbutton_Click();
        });
    }
    // Hidden here; compactLayout shows it.
    m_toolbar->hide();
}

void DialerForm::showMessageCounts() {
    const NewMessages& counts = NewMessages::instance();
    if (counts.dialerTakesCaption()) {
        // The short caption is used while the window is minimised; an empty caption leaves the
        // title unchanged.
        const QString caption = isMinimized() ? counts.ShortCaption : counts.LongCaption;
        if (!caption.isEmpty())
            m_phone->setCaption(caption);
    }
    // A picture is set only when the counts name one.
    if (counts.dialerShowsPicture() && !counts.ImageKey.isEmpty()) {
        const QIcon picture = MailPicture(counts.ImageKey);
        // A picture button: the picture takes the place of its text.
        if (auto* mail = findChild<QPushButton*>(QStringLiteral("MailButton"))) {
            mail->setText(QString());
            mail->setIcon(picture);
            mail->setIconSize(QSize(Px(360), Px(270)));
        }
        if (QAction* messages = m_toolbar->findChild<QAction*>(QStringLiteral("messages"))) {
            messages->setIcon(picture);
            // The other buttons are text only; this one shows its picture beside the text.
            if (auto* tool = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(messages)))
                tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // The picture widens the toolbar, so the compact window's fixed width is worked out
            // again, but only where the toolbar is in use.
            if (!m_toolbar->isHidden())
                fitCompactWidth();
        }
    }
}

DialerForm::~DialerForm() = default;

QPushButton* DialerForm::button(const QString& name, const QString& text, int left, int top, int width,
                                int height, const QString& tip) {
    auto* b = new QPushButton(text, m_client);
    b->setObjectName(name);
    // Every place and size is given in twips and converted with Px.
    b->setGeometry(Px(left), Px(top), Px(width), Px(height));
    b->setToolTip(tip);
    return b;
}

QLabel* DialerForm::label(const QString& name, const QString& text, int left, int top, int width,
                          int height) {
    auto* l = new QLabel(text, m_client);
    l->setObjectName(name);
    l->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return l;
}

void DialerForm::Form_Load() {
    m_phone->AddPorts(DeviceCatalogue::instance().ports());
    const int code = m_edition.code();
    // The IP phone check comes first; editions with code 5 or 9 and workstations get the compact
    // layout, all others the keypad.
    if (m_edition.isIpPhone())
        ipLayout();
    else if (code == 5 || code == 9 || m_edition.isWorkstation())
        compactLayout();
    else
        keypadLayout();
    // Timer1_Timer stops the timer as it starts, so its work runs once.
    m_timer1.setEnabled(true);
    refresh();
}

void DialerForm::keypadLayout() {
    // The answer-phone has no main-window button, and its device button opens the set-up.
    if (m_edition.isAnswerPhone()) {
        findChild<QPushButton*>(QStringLiteral("MainButton"))->hide();
        m_modemButton->setToolTip(QStringLiteral("Setup"));
    }
    // The design lays the device button over the phone-book button; the row holds the four side
    // by side, from the phone-book button's left to the backspace button's.
    const char* const row[] = {"ModemButton", "Phonebookbutton", "AddThoPhoneBookButton", "BackButton"};
    // The lefts are spaced evenly between 75 and 1810 twips: 75, 653, 1231 and 1810, that is 5,
    // 44, 82 and 121 px.
    for (int i = 0; i < 4; ++i)
        m_client->findChild<QPushButton*>(QString::fromLatin1(row[i]))
            ->move(Px(75 + (1810 - 75) * i / 3), Px(1770));
    // Widgets must be in their final places before fitToFont scales them, and the window size
    // below uses the factors it stores.
    fitToFont();
    // The design's 2415 by 6360 twips, grown by the font factors, plus the menu bar's height.
    setFixedSize(qRound(Px(2415) * m_across), qRound(Px(6360) * m_down) + menuBar()->sizeHint().height());
}

void DialerForm::fitToFont() {
    // Works out one horizontal factor, the largest ratio of needed text width to widget width but
    // at least 1, and one vertical factor, then scales every direct child's edges by them.
    const QFontMetrics metrics(m_client->font());
    const int buttonMargin = style()->pixelMetric(QStyle::PM_ButtonMargin) +
                             2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    double across = 1.0;
    const auto fit = [&](const QWidget* w, const QString& text, int margin) {
        // A 29 px button whose text needs 35 px with margins gives 35 / 29, about 1.21, if that is
        // the largest ratio so far.
        across = qMax(across, double(metrics.horizontalAdvance(text) + margin) / w->width());
    };
    // Hidden buttons do not widen the layout.
    for (const QPushButton* b : m_client->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (!b->isHidden())
            fit(b, b->text(), buttonMargin);
    // The captions the call and record buttons change to.
    for (const char* text : {"Hang", "Pick"})
        fit(m_dialHangupButton, QString::fromLatin1(text), buttonMargin);
    fit(m_recordButton, QStringLiteral("Stop"), buttonMargin);
    fit(m_dialStatus, QStringLiteral("Waiting for Incoming Call"), 2 * m_dialStatus->frameWidth() + 2);
    // The level labels are the lowest that hold a line of text.
    const double down = qMax(1.0, double(metrics.height()) / Px(200));
    for (QWidget* w : m_client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = w->geometry();
        const int left = qRound(r.left() * across);
        const int top = qRound(r.top() * down);
        // The chat and video frames keep their size: only the telephone beside them grows.
        if (qobject_cast<QGroupBox*>(w))
            w->move(left, top);
        else
            w->setGeometry(left, top, qRound(r.right() * across) - left + 1,
                           qRound(r.bottom() * down) - top + 1);
    }
    // Kept for the window sizes in keypadLayout and fitIpWindow.
    m_across = across;
    m_down = down;
}

void DialerForm::compactLayout() {
    findChild<QLabel*>(QStringLiteral("Image1"))->hide();
    m_toolbar->show();
    // The keypad's controls stay alive behind the panel: the phone still reads and writes them.
    takeCentralWidget();
    // takeCentralWidget leaves the client without a parent; making the window its parent again
    // keeps it deleted with the window.
    m_client->setParent(this);
    m_client->hide();
    auto* panel = new QLabel(QStringLiteral("Not Active"), this);
    panel->setObjectName(QStringLiteral("CompactStatus"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Box);
    setCentralWidget(panel);
    connect(m_phone.get(), &DialerPhone::changed, panel, [this, panel] {
        // Redrawn on each change; an empty status shows "Not Active".
        panel->setText(m_phone->panel().status.isEmpty() ? QStringLiteral("Not Active")
                                                         : m_phone->panel().status);
    });
    if (m_edition.isWorkstation()) {
        // No line of its own: the workstation sends and reads through its server, once logged in.
        for (const char* key : {"receivefax", "cancelfax", "phonebook"})
            m_toolbar->findChild<QAction*>(QString::fromLatin1(key))->setVisible(false);
        for (const char* key : {"sendfax", "messages"})
            m_toolbar->findChild<QAction*>(QString::fromLatin1(key))->setEnabled(false);
    }
    fitCompactWidth();
}

void DialerForm::fitCompactWidth() {
    // At least Px(5600) = 373 px, or wider if the toolbar needs it.
    setFixedWidth(qMax(Px(5600), m_toolbar->sizeHint().width()));
}

void DialerForm::ConnectedToServer() {
    m_phone->setDialStatus(QStringLiteral("Connected to Server"));
    for (const char* key : {"sendfax", "messages"})
        m_toolbar->findChild<QAction*>(QString::fromLatin1(key))->setEnabled(true);
}

void DialerForm::ipLayout() {
    m_modemButton->setToolTip(QStringLiteral("Setup"));
    m_modemButton->hide();
    // Each name is looked up and checked, so a widget not found is passed over.
    for (const char* name : {"SendFaxButton", "ReceiveFaxButton", "MailButton", "MainButton", "Line1",
                             "SpeakerPhone", "RecordConversationButton", "DialButton_12"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(name)))
            w->hide();
    QPushButton* help = findChild<QPushButton*>(QStringLiteral("HelpButton"));
    // The bottom row in this layout is help at 1815, chat at 922 and dial at 60 twips.
    help->move(Px(1815), Px(5040));
    help->show();
    m_chatButton->move(Px(922), Px(5040));
    m_chatButton->show();
    m_dialHangupButton->move(Px(60), Px(5040));
    for (const char* name : {"Label8", "Label7", "Label6"})
        findChild<QLabel*>(QString::fromLatin1(name))->show();
    findChild<QLabel*>(QStringLiteral("Label8"))->move(Px(60), Px(5535));
    findChild<QLabel*>(QStringLiteral("Label7"))->move(Px(922), Px(5535));
    if (m_edition.isVideoPhone()) {
        m_previewFrame->show();
        m_otherPartyFrame->show();
    }
    // fitToFont must run first: fitIpWindow reads the factors it stores.
    fitToFont();
    fitIpWindow();
    // ChatButton_Click is called only when the chat is not shown yet.
    if (IpDialerSettings::read().showChat && !m_phone->panel().chatShown)
        m_phone->ChatButton_Click();
}

void DialerForm::fitIpWindow() {
    // Px(2415) = 161 px times the horizontal factor, unless the docked video frames or the chat
    // reach further.
    int width = qRound(Px(2415) * m_across);
    const bool docked = !IpDialerSettings::read().floatingWindows;
    // The docked video frames end 225 twips short of the window's edge.
    if (m_edition.isVideoPhone() && docked)
        width = m_previewFrame->x() + m_previewFrame->width() + Px(225);
    if (m_phone->panel().chatShown) {
        // With floating pictures the chat takes the place of the empty video frames, over them.
        const int left = m_edition.isVideoPhone() && !docked ? m_previewFrame->x() : width;
        m_chatFrame->move(left, m_chatFrame->y());
        m_chatFrame->raise();
        // 13 px of margin follows the chat frame.
        width = left + m_chatFrame->width() + Px(200);
    }
    // The design's 6550 twips of height, grown by the vertical factor, plus the menu bar.
    setFixedSize(width, qRound(Px(6550) * m_down) + menuBar()->sizeHint().height());
}

void DialerForm::refresh() {
    // Set for the whole copy, so textChanged on the number box does not send the number back to
    // the phone.
    m_refreshing = true;
    const DialerPanel& p = m_phone->panel();
    setWindowTitle(p.caption);
    const QString number = QString(p.number).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Written only when different, so the caret is not moved to the end while the user edits.
    if (m_numberToDial->toPlainText() != number) {
        m_numberToDial->setPlainText(number);
        m_numberToDial->moveCursor(QTextCursor::End);
    }
    m_dialStatus->setText(p.status);
    // Any state other than Dial or Pickup shows the hang-up caption.
    const bool hangup = p.buttonState != QLatin1String("Dial") && p.buttonState != QLatin1String("Pickup");
    m_dialHangupButton->setText(hangup                                     ? QStringLiteral("Hang")
                                : p.buttonState == QLatin1String("Pickup") ? QStringLiteral("Pick")
                                                                           : QStringLiteral("Dial"));
    m_dialHangupButton->setEnabled(p.buttonEnabled);
    m_recordButton->setEnabled(p.recordEnabled);
    m_recordButton->setText(p.recordState == QLatin1String("recording") ? QStringLiteral("Stop")
                                                                        : QStringLiteral("Rec"));
    m_modemButton->setEnabled(p.modemEnabled);
    m_receiveFaxButton->setEnabled(p.receiveFaxEnabled);
    m_toolbar->findChild<QAction*>(QStringLiteral("receivefax"))->setEnabled(p.receiveFaxEnabled);
    m_toolbar->findChild<QAction*>(QStringLiteral("cancelfax"))->setEnabled(p.cancelFaxEnabled);
    m_speakerPhone->setEnabled(p.speakerPhoneEnabled);
    m_speakerPhone->setChecked(p.speakerPhoneChecked);
    for (QWidget* w : m_levelControls)
        w->setEnabled(p.levelsEnabled);
    m_volumeVolume->setText(p.volume);
    m_micVolume->setText(p.mic);
    m_speakerButton->setChecked(p.speakerOn);
    m_muteButton->setChecked(p.muted);
    m_otherPartyFrame->setTitle(p.otherPartyCaption);
    // Only an IP phone follows the panel's chat flag here; each change refits the window, and a
    // shown chat takes the focus.
    if (m_edition.isIpPhone() && m_chatFrame->isVisible() != p.chatShown) {
        m_chatFrame->setVisible(p.chatShown);
        fitIpWindow();
        if (p.chatShown)
            m_textBoxIn->setFocus();
    }
    // The transcript is replaced only on a difference, so an unchanged one keeps its scroll
    // position.
    if (m_resultBox->toHtml() != p.chatTranscript) {
        m_resultBox->setHtml(p.chatTranscript);
        m_resultBox->moveCursor(QTextCursor::End);
    }
    m_refreshing = false;
}

void DialerForm::Timer1_Timer() {
    m_timer1.stop();
    // A voice/fax modem edition does none of this.
    if (m_edition.isVoiceFaxModem())
        return;
    const auto enableTool = [this](const char* key, bool enabled) {
        if (QAction* a = m_toolbar->findChild<QAction*>(QString::fromLatin1(key)))
            a->setEnabled(enabled);
    };
    // Once the program has said it ends nothing is asked, and the question waits for the next start.
    if (!IpDialerSettings::read().setupShown && !PromptsCancelled()) {
        // Asked once: a file that refuses the mark must not have it asked again in this run.
        SaveField<&IpDialerSettings::setupShown>(true, Refused::KeptForThisRun);
        if (MsgBox(QStringLiteral("Please configure ") + m_edition.ProductTitle +
                       QStringLiteral(" before your first use"),
                   Buttons::OkCancel) == Answer::Ok) {
            // The set-up's help is its own: it stands beside it and closes with it.
            if (m_edition.isIpPhone())
                openIpSetup(SetupHelp::AsItOpens);
            else
                ModemButton_Click();
        } else {
            MsgBox(QStringLiteral(
                "You can always open the setup by pressing on the Setup Button (left top corner)"));
        }
    }
    // From here on only a workstation continues.
    if (!m_edition.isWorkstation())
        return;
    // The workstation connects to its server, its first start too: one with the server set logs
    // in, one without says what is missing.
    enableTool("setup", true);
    enableTool("help", true);
    const NetworkSetupSettings network = NetworkSetupSettings::read();
    // A port of 0 counts as none given, and sending stays off.
    if (int(Val(network.talkPort)) == 0) {
        MsgBox(QStringLiteral("You have not specified a port. Please enter a port in setup"));
        enableTool("sendfax", false);
    } else if (network.serverName.isEmpty()) {
        MsgBox(
            QStringLiteral("You have not specified a IP address or computer name.\r\nPlease enter a computer "
                           "name or IP address in Setup"));
        enableTool("sendfax", false);
    } else if (connectToServer) {
        connectToServer();
    }
}

void DialerForm::DialButton_Click(int index) {
    m_phone->DialButton_Click(index);
    // The focus returns to the end of the number, so typed keys keep extending it.
    focusNumberEnd();
}

void DialerForm::BackButton_Click() {
    // The focus moves to the number's end before the phone removes its last character.
    focusNumberEnd();
    m_phone->BackButton_Click();
}

void DialerForm::focusNumberEnd() {
    // The keys the user types next (End, Backspace, digits) reach the number, not the button.
    m_numberToDial->setFocus();
    m_numberToDial->moveCursor(QTextCursor::End);
}

void DialerForm::SendFaxButton_Click() {
    if (sendFax)
        sendFax();
}

void DialerForm::ReceiveFaxButton_Click() {
    if (receiveFax)
        receiveFax();
    // The line's window that takes the fax may have come up: the panel stays in front.
    raise();
}

void DialerForm::TakeControl() {
    raise();
    activateWindow();
    // Pending events are handled so the raise and activation take effect before returning.
    QCoreApplication::processEvents();
}

void DialerForm::ModemButton_Click() {
    // The device button opens a different set-up per edition: IP set-up, answer-phone set-up, the
    // owner's fax set-up for codes 5, 9 and 1, or else the device chooser.
    if (m_edition.isIpPhone()) {
        openIpSetup();
        return;
    }
    if (m_edition.isAnswerPhone()) {
        // The answer-phone's one set-up window; its Device button leads to the fax set-up, which
        // holds the line device and the answering options in this edition.
        SetupAnswerPhoneForm setup(
            VoiceMailContext{*m_program.databases.voice, m_program.folders, m_edition, QtSoundDevices()},
            [this](QWidget* owner) {
                if (setupFax)
                    setupFax(owner);
            },
            dialogOwner());
        Prompts().exec(setup);
        return;
    }
    const int code = m_edition.code();
    if (code == 5 || code == 9 || code == 1) {
        if (setupFax)
            setupFax(dialogOwner());
        return;
    }
    // The device cannot change while the panel's button reads "Hangup".
    if (m_phone->panel().buttonState == QLatin1String("Hangup")) {
        MsgBox(QStringLiteral("You need to hangup first"));
        return;
    }
    ModemSelectForm dialog(m_edition, dialogOwner());
    dialog.setWindowTitle(QStringLiteral("Select Device to Use"));
    // The chooser opens on the device the phone dials with now; a confirmed choice is handed to
    // the phone with the catalogue.
    dialog.SelectedPortIndex = m_phone->DialAddressIndex();
    dialog.LoadTapiDevices();
    Prompts().exec(dialog);
    if (!dialog.Cancel)
        m_phone->chooseDevice(DeviceCatalogue::instance().ports(), int32_t(dialog.SelectedPortIndex));
}

QWidget* DialerForm::dialogOwner() {
    // Over a window never shown a dialog would open at that window's place, the screen's corner.
    return isVisible() || !parentWidget() ? this : parentWidget()->window();
}

void DialerForm::mSetupSetup_Click() {
    openIpSetup();
}

void DialerForm::openIpSetup(SetupHelp help) {
    // Registration stops while the set-up runs and starts again afterwards, cancelled or not.
    m_registration->stop();
    IpDialerSetupForm setup(m_edition, m_program.folders, m_directory, dialogOwner());
    if (help == SetupHelp::AsItOpens)
        setup.showHelpAsItOpens();
    Prompts().exec(setup);
    if (!setup.Cancel && m_edition.isVideoPhone())
        fitIpWindow();
    // Calls from outside reach the phone only through the firewall: say how, until the user has
    // had enough of it.
    if (!setup.Cancel && m_edition.isIpPhone() && FirewallForm::wanted()) {
        FirewallForm advice(m_edition, m_program.folders, dialogOwner());
        Prompts().exec(advice);
    }
    m_registration->start();
}

void DialerForm::Helpbutton_Click() {
    // The about panel offers the help file and the web page.
    frmSplash::ShowDialerAbout(m_program);
}

void DialerForm::Phonebookbutton_Click() {
    PhonebookForm picker(m_edition, *m_program.databases.voice, this);
    const int code = m_edition.code();
    // Editions with code 5, 9 or 1 get the picker's Ok caption.
    if (code == 5 || code == 9 || code == 1) {
        picker.setOkCaption(QStringLiteral("&Ok"));
    }
    if (m_phone->panel().buttonState != QLatin1String("Dial"))
        picker.setOkEnabled(false);
    Prompts().exec(picker);
    // Closing without a choice, or a key with no entry, leaves the dialer as it was.
    if (picker.SelectedItem.isEmpty())
        return;
    const std::optional<PhoneListEntry> entry = picker.entry(picker.SelectedItem);
    if (!entry)
        return;
    m_phone->Phonebookbutton_Picked({entry->name, entry->phone, entry->ipAddress, entry->email},
                                    [this](const QString& id) { return QueryDirectory(id); });
}

void DialerForm::AddThoPhoneBookButton_Click() {
    const std::optional<DialerPhone::NewContact> c = m_phone->AddThoPhoneBookButton_Click();
    // When the phone offers no contact the focus goes back to the number and no editor opens.
    if (!c) {
        m_numberToDial->setFocus();
        return;
    }
    PhoneEntryForm editor(*m_program.databases.voice, QString(), this);
    editor.prefill(c->phone, c->ipAddress, c->salutation, c->firstName, c->lastName, c->email);
    Prompts().exec(editor);
}

void DialerForm::closeEvent(QCloseEvent* event) {
    if (m_edition.hasFrontPanel()) {
        // The front panel stands for the program: closing it ends the program.
        event->accept();
        m_program.end.ask(0);
        return;
    }
    // A window close by the user only hides the dialer; a close from the program is accepted.
    if (event->spontaneous()) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

} // namespace calvora
