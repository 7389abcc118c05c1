#pragma once
// Program-wide state, fixed by the start procedure and the main window's load, as a few small typed
// objects. Only start-up, the main window and the place that assembles a line read it; everything
// below gets what it needs handed down (a line gets a LineContext).
#include "base/Edition.h"
#include "base/ProgramFolders.h"
#include "platform/db/Database.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace calvora {

// voice.mdb and fax.mdb of the program folder; open while the program runs.
struct SystemDatabases {
    std::unique_ptr<Database> voice;
    std::unique_ptr<Database> fax;
};

// What the program knows of the caller-ID and speech engines the lines use, and how the lines
// treat a recording the caller ended.
struct CallOptions {
    // The speech recognition engine and its model are installed.
    bool speechRecAvailable = false;
    // -1 for the modem's own caller ID, else the index of the external caller-ID source.
    int32_t externalCidSource = -1;
    // The external caller-ID device answers for the lines.
    bool externalCallerId() const { return externalCidSource == 0; }
    // Seconds cut from the end of a recording that the caller ended by hanging up (0 to 9).
    int disconnectRemoveSeconds = 0;
};

// The sender of faxes and the fax mailboxes, read by the main window's load.
struct FaxIdentity {
    bool sendLogOpen = false;
    QString senderName;
    QString senderCompany;
    QString senderFax;
    QString senderPhone;
    int32_t retries = 0;
    // The mailbox that owns new fax jobs, and the one whose folder receives faxes on the lines.
    QString mailbox;
    QString defaultMailbox;
    // Prints a received fax TIFF on the printer of that name; set by the main window, since
    // printing needs the window system. False with a reason when it cannot print.
    std::function<bool(const QString& tiffFsPath, const QString& printer, QString* error)> printFax;
};

// The fax jobs the lines of this program are sending now: each job goes out on one line at a time.
using FaxJobsSending = QSet<qint64>;

// The program's end, however it is asked for (File, Exit; the close of the program's window; a
// signal; a start that cannot go on). QCoreApplication::exit ends only the event loops running
// when it is called, and the start runs loops of its own (its boxes, the splash, the placing of
// its windows) before the application's: an end asked meanwhile would end nothing, and the loop
// the start enters next would run on. So the ask is kept, and the start looks at it after each of
// its steps and never enters the application's loop once it is made.
class ProgramEnd {
public:
    // Asks the program to end with `exitCode` (the first ask's code stands): every box from now on
    // is answered as cancelled, and every event loop running returns.
    void ask(int exitCode);
    // The code the program was asked to end with; none until it was.
    std::optional<int> asked() const { return m_exitCode; }

private:
    std::optional<int> m_exitCode;
};

struct ProgramContext {
    Edition edition;
    ProgramFolders folders;
    SystemDatabases databases;
    CallOptions calls;
    FaxIdentity fax;
    FaxJobsSending faxJobsSending;
    // Nobody can see the screen (no display): nothing may wait for a click.
    bool unattended = false;
    ProgramEnd end;
};

// The program's context, for start-up, the main window and the line assembly only.
ProgramContext& G();
// Drops the context back to its initial state (tests, and a clean shutdown).
void ResetGlobals();

// What a line and its script may reach of the program: the edition, the folders, the voice
// database (a line cannot be built without it), the call options and the fax jobs being sent.
// Made by the place that assembles the line; the parts it refers to outlive the line.
class LineContext {
public:
    explicit LineContext(ProgramContext& program)
        : edition(program.edition), folders(program.folders), calls(program.calls),
          faxJobsSending(program.faxJobsSending), m_databases(program.databases) {}

    const Edition& edition;
    const ProgramFolders& folders;
    const CallOptions& calls;
    FaxJobsSending& faxJobsSending;
    Database& voiceDb() const { return *m_databases.voice; }
    // fax.mdb; null where an edition has none.
    Database* faxDb() const { return m_databases.fax.get(); }

private:
    SystemDatabases& m_databases;
};

} // namespace calvora
