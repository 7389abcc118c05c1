#pragma once
#include <QString>
#include <cstdint>

namespace calvora {

// What the start procedure does with the main window at the end of start-up.
enum class MainWindowMode { Shown, LoadedHidden, HiddenThenDialer };

// The edition configuration: fixed once at start-up from the build's edition code.
struct Edition {
    QString EditionCode;
    int16_t MaxPorts = 0;
    QString ProductTitle;
    QString ProductSubtitle;
    QString HelpFile;
    QString TipFile;
    QString WebUrl;
    QString RegAppName;
    bool VoiceEnabled = false;
    bool VoiceMessagesEnabled = false;
    bool FaxEnabled = false;
    bool PhoneBookEnabled = false;
    bool DialerEnabled = false;
    bool EditorDisabled = false;
    bool ExternalCallerIdEnabled = false;
    int32_t NetworkUsers = 0;
    MainWindowMode mainWindow = MainWindowMode::Shown;

    int code() const { return EditionCode.toInt(); }
    // The editions by what they are.
    bool isWorkstation() const { return code() == 1; }
    bool isDialogic() const { return code() == 2; }
    bool isVoiceFaxModem() const { return code() == 4; }
    bool isFaxServer() const { return code() == 5 || code() == 9; }
    bool isNetworkFaxServer() const { return code() == 9; }
    bool isVideoPhone() const { return code() == 6; }
    bool isIpPhone() const { return code() == 6 || code() == 7; }
    bool isIsdn() const { return code() == 10; }
    bool isAnswerPhone() const { return code() == 11; }
    // The dialer window is the program's front panel and stands for it: the main window stays
    // hidden, and closing the panel ends the program.
    bool hasFrontPanel() const { return isWorkstation() || isFaxServer() || isIpPhone() || isAnswerPhone(); }
    // Every line sends and receives its own faxes: the one-line voice/fax modem edition, the fax
    // servers and the answer-phone. Elsewhere the fax line is the device the fax set-up names.
    bool linesAreFaxLines() const {
        return (isVoiceFaxModem() && MaxPorts == 1) || isFaxServer() || isAnswerPhone();
    }
    // Fills the configuration of one edition code ("1" to "11"); unknown codes give edition 4.
    // `maxPorts` is the configured number of lines of editions that allow 1 to 4.
    static Edition forCode(const QString& code, int maxPorts = 4);
};

} // namespace calvora
