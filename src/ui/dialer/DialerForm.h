#pragma once
// The dialer window: the one-line editions' telephone, the front panel of the fax, answer-phone and
// workstation editions, and the IP and video phone with its chat panel. It shows the panel of its
// DialerPhone and passes the user's clicks to it; the set-up, device, phone book, fax and message
// commands open their windows from here.
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "dialer/DialerPhone.h"
#include "dialer/DirectoryService.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QToolBar;
class QGroupBox;

namespace calvora {

class VideoWindowViews;
struct FaxSetupLinks;
namespace qtmedia {
class RingSound;
}

class DialerForm : public QMainWindow {
    Q_OBJECT
public:
    explicit DialerForm(ProgramContext& program, QWidget* parent = nullptr);
    ~DialerForm() override;

    DialerPhone& phone() { return *m_phone; }
    DirectoryRegistration& directoryTimer() { return *m_registration; }
    // Commands of the front panel that belong to the main window.
    std::function<void()> showMainWindow;
    std::function<void()> showMessages;
    std::function<void()> sendFax;
    std::function<void()> receiveFax;
    // The workstation edition logs in to its server (asks for the login, connects).
    std::function<void()> connectToServer;
    // The fax set-up as the main window opens it, with the links its buttons lead to, as a dialog
    // of the window it is given.
    std::function<void(QWidget* owner)> setupFax;

    // Brings the window to the front.
    void TakeControl();
    // The workstation has logged in to its server: it may send faxes and read its messages.
    void ConnectedToServer();

    // The directory address of the IP editions' phone book link.
    QString QueryDirectory(const QString& directoryId) { return m_directory.QueryDirectory(directoryId); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The panel's parts, each placed at its design place.
    void buildDisplay();
    void buildTopButtons();
    void buildLevels();
    void buildKeypad();
    void buildCommands();
    void buildChat();
    void buildVideo();
    void buildToolbar();
    void Form_Load();
    void Timer1_Timer();
    void DialButton_Click(int index);
    void BackButton_Click();
    void focusNumberEnd();
    void SendFaxButton_Click();
    void ReceiveFaxButton_Click();
    void refresh();
    // The new-message caption and the mail picture, in the editions whose dialer shows them.
    void showMessageCounts();
    void ModemButton_Click();
    // The window the set-up's dialogs open over: the dialer, or the window it belongs to while the
    // dialer is not shown (the first use's set-up, asked for at start).
    QWidget* dialogOwner();
    void mSetupSetup_Click();
    void Helpbutton_Click();
    void Phonebookbutton_Click();
    void AddThoPhoneBookButton_Click();
    // The IP set-up; the first use's opens with its help beside it.
    enum class SetupHelp { OnRequest, AsItOpens };
    void openIpSetup(SetupHelp help = SetupHelp::OnRequest);
    void fitIpWindow();
    QPushButton* button(const QString& name, const QString& text, int left, int top, int width, int height,
                        const QString& tip = QString());
    QLabel* label(const QString& name, const QString& text, int left, int top, int width, int height);
    void keypadLayout();
    // The telephone's design places suit a smaller font than the desktop's: they grow, across by
    // its widest caption and down by its line height, so that no label or status is cut.
    void fitToFont();
    void compactLayout();
    // The compact panel is as wide as its toolbar, so that no button hides behind "»".
    void fitCompactWidth();
    void ipLayout();

    ProgramContext& m_program;
    const Edition& m_edition;
    std::unique_ptr<DialerPhone> m_phone;
    DirectoryService m_directory;
    std::unique_ptr<DirectoryRegistration> m_registration;
    Timer m_timer1{this, 2000};
    QWidget* m_client = nullptr;
    QPlainTextEdit* m_numberToDial = nullptr;
    QLabel* m_dialStatus = nullptr;
    QPushButton* m_dialHangupButton = nullptr;
    QPushButton* m_recordButton = nullptr;
    QPushButton* m_speakerPhone = nullptr;
    QPushButton* m_speakerButton = nullptr;
    QPushButton* m_muteButton = nullptr;
    QLabel* m_volumeVolume = nullptr;
    QLabel* m_micVolume = nullptr;
    QPushButton* m_modemButton = nullptr;
    QPushButton* m_receiveFaxButton = nullptr;
    QPushButton* m_chatButton = nullptr;
    QGroupBox* m_chatFrame = nullptr;
    QTextBrowser* m_resultBox = nullptr;
    QPlainTextEdit* m_textBoxIn = nullptr;
    QGroupBox* m_previewFrame = nullptr;
    QGroupBox* m_otherPartyFrame = nullptr;
    QLabel* m_previewBox = nullptr;
    QLabel* m_otherPartyBox = nullptr;
    VideoWindowViews* m_videoViews = nullptr;
    QToolBar* m_toolbar = nullptr;
    QList<QWidget*> m_levelControls;
    // Made at the first ring, so Qt Multimedia loads only when a call rings.
    std::unique_ptr<qtmedia::RingSound> m_ring;
    bool m_refreshing = false;
    // How much the telephone's design places grew for the font.
    double m_across = 1.0;
    double m_down = 1.0;
};

} // namespace calvora
