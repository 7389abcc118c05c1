#pragma once
// What the dialer window shows, kept apart from its widgets so that the dialer's logic runs and is
// tested without a window: the status line, the number box, the call and record buttons, the
// level controls, the chat transcript and the other party's caption.
#include <QString>

namespace calvora {

struct DialerPanel {
    QString caption;
    QString status;    // DialStatus
    QString number;    // NumberToDial
    QString numberTag; // "1" once the caller of the current call is shown
    QString buttonState =
        QStringLiteral("Dial"); // DialButtonState: Dial, Hangup, Pickup, sendfax, receivefax
    bool buttonEnabled = true;
    bool modemEnabled = true;
    bool receiveFaxEnabled = false;
    bool cancelFaxEnabled = false;                   // the toolbar's "cancelfax" while a fax runs
    QString recordState = QStringLiteral("stopped"); // stopped, recording, pending
    bool recordEnabled = false;
    // Handset and sound controls.
    bool speakerPhoneEnabled = false;
    bool speakerPhoneChecked = false;
    QString speakerPhoneTag = QStringLiteral("0");
    bool levelsEnabled = false;
    QString volume = QStringLiteral("0");
    QString mic = QStringLiteral("0");
    bool speakerOn = false;
    bool muted = false;
    // Chat panel and video frame.
    bool chatShown = false;
    QString chatTranscript;
    QString otherPartyCaption = QStringLiteral("Other Party");
};

} // namespace calvora
