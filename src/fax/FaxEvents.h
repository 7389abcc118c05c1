#pragma once
// What the fax engine's events of one line do: progress on the line's status panel and line
// button, the outcome of a sent fax in its job row, a received fax filed into the mailbox as a
// message with its side files, and the hand-back of the line about a second later.
#include "base/ProgramFolders.h"
#include "base/Timer.h"
#include "line/CallData.h"
#include "line/DialerLink.h"
#include "line/LineView.h"
#include "platform/db/Database.h"
#include "platform/faxengine/FaxEngine.h"

#include <QObject>
#include <functional>

namespace calvora {

// Prints a fax TIFF on the printer of that device name (the current printer when none has it);
// false with a reason when it cannot.
using FaxPrinter = std::function<bool(const QString& tiffFsPath, const QString& printerName, QString* error)>;

// The line button while a fax is dialled or received ("Cancel Fax") and after it ("Active").
void ShowFaxRunning(LineView& view);
void ShowFaxFinished(LineView& view);

// The dialer window of a one-line edition, which shows the fax of its line and cancels it: the
// dialer when the line has one (null otherwise), and how the fax in progress is ended.
struct FaxDialer {
    std::function<DialerLink*()> link;
    std::function<void()> cancel;
    DialerLink* operator()() const { return link ? link() : nullptr; }
};

class FaxSendEvents : public QObject {
    Q_OBJECT
public:
    // `currentJob` gives the faxid of the job whose call the line opened.
    FaxSendEvents(LineView& view, Database* faxDb, std::function<qint64()> currentJob, FaxDialer dialer = {},
                  QObject* parent = nullptr);

    void SenditMan_Status(const faxengine::FaxEngineStatus& status, const QString& dialString);
    void SenditMan_DebugMessage(const QString& text, bool lineEnd);
    void SenditMan_RemoteId(const faxengine::FaxEngineStatus& status);
    void SenditMan_CompletionStatus(const faxengine::FaxEngineStatus& status);

signals:
    // The attempt is over and charged: the line may be handed back.
    void completed();

private:
    LineView& m_view;
    Database* m_faxDb;
    std::function<qint64()> m_currentJob;
    FaxDialer m_dialer;
};

class FaxReceiveEvents : public QObject {
    Q_OBJECT
public:
    FaxReceiveEvents(LineView& view, const CallData& run, Database& voiceDb, FaxPrinter printer,
                     FaxDialer dialer = {}, QObject* parent = nullptr);

    void ReceiveItMan_Status(const faxengine::FaxEngineStatus& status, const QString& folder);
    void ReceiveItMan_DebugMessage(const QString& text, bool lineEnd);
    void ReceiveItMan_RemoteId(const faxengine::FaxEngineStatus& status);
    void ReceiveItMan_ReceivedFile(const faxengine::FaxEngineStatus& status);
    // Files the reported fax into `mailbox` (the mailbox whose folder received it).
    void ReceiveItMan_CompletionStatus(const faxengine::FaxEngineStatus& status, const QString& mailbox);

signals:
    void completed();
    // A received fax is filed as a new message of `mailbox`.
    void faxFiled(const QString& mailbox);

private:
    void fileFax(const QString& tiff, const faxengine::FaxEngineStatus& status, const QString& mailbox);
    // Prints a received fax; "" when printed, else why not.
    QString printFax(const QString& tiff, const QString& printer);

    LineView& m_view;
    const CallData& m_run;
    Database& m_voiceDb;
    FaxPrinter m_printer;
    FaxDialer m_dialer;
    QString m_receivedFaxFile;
};

} // namespace calvora
