#pragma once
#include <QString>
#include <cstdint>

namespace calvora {

// What the start procedure does with the main window at the end of start-up.
enum class MainWindowMode { Shown, LoadedHidden, HiddenThenDialer };

// The edition configuration: fixed once at start-up from the build's edition code.
// Flags are stored as the system stores them: -1 true, 0 false.
struct Edition {
    QString EditionCode;
    int16_t MaxPorts = 0;
    QString ProductTitle;
    QString ProductSubtitle;
    QString HelpFile;
    QString TipFile;
    QString WebUrl;
    QString RegAppName;
    int16_t VoiceEnabled = 0;
    int16_t VoiceMessagesEnabled = 0;
    int16_t FaxEnabled = 0;
    int16_t PhoneBookEnabled = 0;
    int16_t DialerEnabled = 0;
    int16_t EditorDisabled = 0;
    int16_t ExternalCallerIdEnabled = 0;
    int32_t NetworkUsers = 0;
    MainWindowMode mainWindow = MainWindowMode::Shown;

    int code() const { return EditionCode.toInt(); }
    // Fills the configuration of one edition code ("1" to "11"); unknown codes give edition 4.
    // `maxPorts` is the configured number of lines of editions that allow 1 to 4.
    static Edition forCode(const QString& code, int maxPorts = 4);
};

} // namespace calvora
