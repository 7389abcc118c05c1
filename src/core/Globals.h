#pragma once
// Program-wide state fixed by the start procedure and read by every subsystem.
#include "base/Edition.h"
#include "platform/db/Database.h"
#include <QString>
#include <memory>

namespace calvora {

struct Globals {
    Edition edition;
    // Program folder in file-system form, always ending in "/".
    QString AppFolder;
    // AppFolder + "messages/".
    QString MessagesFolder;
    std::unique_ptr<Database> VoiceDb;
    std::unique_ptr<Database> FaxDb;
    int16_t DebugLines = 0;
    int32_t SpeechRecAvailable = 0;
    int32_t ExternalCidSource = -1;
    // Nobody can see the screen (no display): nothing may wait for a click.
    bool Unattended = false;

    // Fixed by the main window's load.
    int16_t FaxSendLogOpen = 0;
    QString SenderName;
    QString SenderCompany;
    QString SenderFax;
    QString SenderPhone;
    int32_t FaxRetries = 0;
    // The mailbox that owns new fax jobs, and the one whose folder receives faxes on the lines.
    QString FaxMailbox;
    QString DefaultFaxMailbox;
    // Seconds cut from the end of a recording that the caller ended by hanging up ("0" to "9").
    QString DisconnectRemoveSeconds = QStringLiteral("0");
};

Globals& G();
// Drops every global back to its initial state (tests, and a clean shutdown).
void ResetGlobals();

} // namespace calvora
