#pragma once
// The fax engine of a line. One engine sends or receives one fax at a time, as a typed request
// asks, on the pass-through call whose modem handle the request gives; its work runs on the call's 20 ms
// audio frames and its events arrive on the event loop: any number of Status, DebugMessage and RemoteId,
// then, for a reception that produced pages, ReceivedFile, and at the end exactly one CompletionStatus.
#include "base/RegularFile.h"
#include "platform/faxengine/CoverPage.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace calvora::faxengine {

class FaxModem;
enum class FaxOutcome;

// The call a transfer runs on and what the line gives with it.
struct FaxCallSetup {
    // The modem handle of the pass-through call.
    uint32_t modemHandle = 0;
    // The modem's reset and init strings, the init string with the speaker codes when sending.
    QString modemResetString;
    QString modemInitString;
    // The mailbox folder (stored form): a reception is written there, a fax to send is composed
    // there.
    QString faxFolder;
    // This station's identifier in the handshake, and the header's fax number when the sender
    // gives none.
    QString localStationId;
};

// A fax to send: its number, its cover page and pages, and the values drawn on them.
struct FaxSendRequest {
    FaxCallSetup call;
    // Outside line, calling card and number, each "," a pause of the modem's dialling.
    QString dialString;
    // "kx1.cpe", "kx2.cpe" or "kx3.cpe"; empty for no cover page.
    QString coverPageFile;
    QStringList pageFiles; // stored paths
    bool fine = true;      // false: standard resolution
    // The header stamped on each page, with its placeholders (ComposeFax); empty: none.
    QString pageHeaderFormat;
    // The sender, the recipient, the subject and comments, for the cover page and the header
    // (which takes the sender's name, company and fax). The date, the page count and the number,
    // the one the dial string ends with, are the engine's.
    CoverPageData cover;
};

// Progress codes of the Status event.
enum FaxEngineStatusCode : int32_t {
    FaxStatusDialing = 5,
    FaxStatusConnected = 8,
    FaxStatusSendingPage = 10,
    FaxStatusEndOfPage = 11,
    FaxStatusReceiveStarted = 21,
    FaxStatusReceiveHandshake = 22,
    FaxStatusReceivingPage = 23,
};

// Result codes of the CompletionStatus event.
enum FaxEngineResultCode : int32_t {
    FaxResultOk = 0,
    FaxResultTransferFailed = 2,
    FaxResultNoConnection = 13,
    FaxResultCancelled = 14,
    FaxResultImageError = 1001,
};

// What the events carry; read only for the handlers.
struct FaxEngineStatus {
    QString RemoteStationId;
    int32_t StatusCode = 0;
    QString ReceivedFileName; // file-system path
    int16_t PageTotal = 0;
    int32_t ResultCode = 0;
    QString ResultText;
    // During a transfer the zero-based page in progress; after a reception the pages received.
    int16_t PageCounter = 0;
    QString StatusText;
};

class FaxEngine : public QObject {
    Q_OBJECT
public:
    explicit FaxEngine(QObject* parent = nullptr);
    ~FaxEngine() override;

    // Dials the request's number on its call and sends the cover page of its cover page file,
    // drawn with its values, then its page files, all at its resolution and each with the expanded
    // page header at its top (ComposeFax). Returns at once; a fax that cannot start ends with its
    // CompletionStatus all the same.
    void StartSending(const FaxSendRequest& request);
    // Answers as a fax machine on the call and receives into its fax folder.
    void StartReceiving(const FaxCallSetup& call);
    // Ends the transfer in progress (completion "Cancelled", which allows no retry).
    void Abort();
    // A transfer is in progress.
    bool busy() const { return bool(m_modem); }
    // The call of the transfer started last, kept after its end for the handlers of its events.
    const FaxCallSetup& call() const { return m_call; }
    // The number the send started last dialled.
    const QString& dialString() const { return m_dialString; }

signals:
    void Status(const calvora::faxengine::FaxEngineStatus& status);
    void DebugMessage(const QString& text, bool lineEnd);
    void RemoteId(const calvora::faxengine::FaxEngineStatus& status);
    void CompletionStatus(const calvora::faxengine::FaxEngineStatus& status);
    void ReceivedFile(const calvora::faxengine::FaxEngineStatus& status);

private:
    // Begins a transfer on `call`; false while another is in progress.
    bool begin(const FaxCallSetup& call, bool sending);
    // Ends an attempt that never reached the line.
    void finishEarly(int32_t code, const QString& text);
    void status(int32_t code, const QString& text);
    void startModem(bool sending, const QString& file);
    void onNegotiated(const QString& remoteId);
    void onPageDone(int pages);
    void onFinished(FaxOutcome outcome, const QString& text);

    FaxCallSetup m_call;
    QString m_dialString;
    std::unique_ptr<FaxModem> m_modem;
    bool m_sending = false;
    FaxEngineStatus m_status;
    // Sending: the joined page file. Receiving: the file being written, and its final name.
    QString m_workFile;
    QString m_finalFile;
    // The work file of a fax being received, as it was made.
    FileIdentity m_workIdentity;
    // The work file, open while the transfer runs: the session reads or writes it through this
    // descriptor, never through its name, which anyone who may write in the folder could change.
    QFile m_work;
};

} // namespace calvora::faxengine

Q_DECLARE_METATYPE(calvora::faxengine::FaxEngineStatus)
