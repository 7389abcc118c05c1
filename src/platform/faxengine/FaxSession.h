#pragma once
// One T.30 fax call carried as line audio (8 kHz, 16-bit): V.27ter, V.29 and V.17 as both ends
// allow, error correction where both ends offer it, pages read from and written to TIFF files.
// The calling side sends its calling tone and the pages; the answering side receives. Everything
// runs on the audio handed in, so the call's timers follow the audio clock, not the wall clock.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace calvora::faxengine {

struct FaxSessionSettings {
    bool sending = true;
    // Sending: the pages (one multi-page G3/G4 TIFF). Receiving: the TIFF to write.
    QString file;
    // Station identifier announced to the other end (printable, at most 20 characters).
    QByteArray localId;
    bool errorCorrection = true;
};

enum class FaxOutcome {
    Sent,         // every page went through (sending) or the call ended properly (receiving)
    NoConnection, // no fax machine answered: nothing was negotiated
    FileError,    // the page file could not be read or written
    Failed,       // the transfer broke off
    Cancelled,    // this station ended the call
};

struct FaxSessionEvents {
    // The two stations agreed on how to transfer; the other station's identifier.
    std::function<void(const QString& remoteId)> negotiated;
    // A page was sent or received completely; `pages` counts the pages done so far.
    std::function<void(int pages)> pageDone;
    // The call is over; `text` describes the outcome.
    std::function<void(FaxOutcome outcome, const QString& text)> finished;
};

class FaxSession {
public:
    FaxSession(const FaxSessionSettings& settings, FaxSessionEvents events);
    ~FaxSession();
    FaxSession(const FaxSession&) = delete;
    FaxSession& operator=(const FaxSession&) = delete;

    // Fills `count` samples of what this station sends.
    void transmit(int16_t* samples, int count);
    // Hands over `count` samples that the other station sent.
    void receive(const int16_t* samples, int count);
    // Ends the call at once (the finished event follows when it has not come yet).
    void abort();
    // The telephone call under the fax call ended.
    void callDropped();
    bool isFinished() const;
    // Lets go of the call's state and completes the file being received; the session takes no
    // audio afterwards.
    void close();
    int pagesDone() const;
    // How the call ended, once it is finished.
    FaxOutcome outcome() const;
    QString outcomeText() const;
    // Pages in the file being sent (0 when receiving or unknown).
    int pagesInFile() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace calvora::faxengine
