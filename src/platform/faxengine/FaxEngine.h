#pragma once
// The fax engine control of a line: settings, methods and events addressed by number as the fax
// subsystem uses them. One engine sends or receives one fax at a time on the pass-through call
// whose modem handle it is given; its work runs on the call's 20 ms audio frames and its events
// arrive on the event loop: any number of Status, DebugMessage and RemoteId, then, for a
// reception that produced pages, ReceivedFile, and at the end exactly one CompletionStatus.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <map>
#include <memory>

namespace calvora::faxengine {

class FaxModem;
enum class FaxOutcome;
struct CoverPageData;

// Settings by number.
enum FaxEngineSetting : int {
    DialString = 1,
    RecipientName = 2,
    Subject = 3,
    SenderName = 4,
    PageHeaderFormat = 5,
    CoverPageFile = 6,
    Comments = 7,
    SenderCompany = 8,
    RecipientCompany = 9,
    SenderFax = 10,
    SenderPhone = 11,
    LocalStationId = 13,
    PageFiles = 14,
    ProtocolVersion = 17,
    ModemResetString = 18,
    ModemInitString = 19,
    FineResolution = 21,
    FaxFolder = 29,
    ModemHandle = 37,
};

// Methods by number.
enum FaxEngineMethod : int {
    StartSendingMethod = 16,
    AbortMethod = 28,
    StartReceivingMethod = 30,
    PrepareFaxImageMethod = 32,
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

    // A setting keeps its value until it is set again.
    void put(int setting, const QVariant& value);
    QVariant get(int setting) const;
    // Calls a method by number; false for an unknown number or a method that refused.
    bool invoke(int method, const QVariantList& args = {});

    // Dials the dial string on the call of the modem handle and sends the cover page of the cover
    // page file, drawn with the fax's values, then the page files, all at the resolution of the
    // fine setting and each with the expanded page header at its top (ComposeFax). Returns at
    // once; a fax that cannot start ends with its CompletionStatus all the same.
    void StartSending();
    // Answers as a fax machine on the call of the modem handle and receives into the fax folder.
    void StartReceiving();
    // Ends the transfer in progress (completion "Cancelled", which allows no retry).
    void Abort();
    // Writes the source's pages as a fax TIFF; false (and no output) when the source is unusable.
    bool PrepareFaxImage(const QString& outFsPath, const QString& sourceFsPath);
    // A transfer is in progress.
    bool busy() const { return bool(m_modem); }

signals:
    void Status(const calvora::faxengine::FaxEngineStatus& status);
    void DebugMessage(const QString& text, bool lineEnd);
    void RemoteId(const calvora::faxengine::FaxEngineStatus& status);
    void CompletionStatus(const calvora::faxengine::FaxEngineStatus& status);
    void ReceivedFile(const calvora::faxengine::FaxEngineStatus& status);

private:
    QString text(int setting) const;
    // The cover page's values from the settings of the fax.
    CoverPageData coverData() const;
    // Ends an attempt that never reached the line.
    void finishEarly(int32_t code, const QString& text);
    void status(int32_t code, const QString& text);
    void startModem(bool sending, const QString& file);
    void onNegotiated(const QString& remoteId);
    void onPageDone(int pages);
    void onFinished(FaxOutcome outcome, const QString& text);

    std::map<int, QVariant> m_settings;
    std::unique_ptr<FaxModem> m_modem;
    uint32_t m_callHandle = 0;
    bool m_sending = false;
    FaxEngineStatus m_status;
    // Sending: the joined page file. Receiving: the file being written, and its final name.
    QString m_workFile;
    QString m_finalFile;
};

} // namespace calvora::faxengine

Q_DECLARE_METATYPE(calvora::faxengine::FaxEngineStatus)
