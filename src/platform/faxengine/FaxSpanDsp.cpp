// The one source file of the fax engine that talks to spandsp (T.30 over audio).
#include "platform/faxengine/FaxSession.h"
#include "platform/media/SpanDspApi.h"

#include <algorithm>

namespace calvora::faxengine {

using media::SpanDspApi;

// The call's state, handed to spandsp's phase callbacks as their user pointer. FaxSession's
// unique_ptr keeps its address fixed for as long as fax lives.
struct FaxSession::State {
    // Null when spandsp cannot be loaded; the constructor then finishes at once and fax stays
    // null.
    const SpanDspApi* api = media::SpanDsp();
    fax_state_t* fax = nullptr;
    FaxSessionEvents events;
    bool sending = true;
    bool negotiated = false;
    bool finished = false;
    // Stays Failed until finish() records the real outcome.
    FaxOutcome outcome = FaxOutcome::Failed;
    QString outcomeText;
    int pages = 0;
    int pagesInFile = 0;

    // Valid only while fax is not null.
    t30_state_t* t30() const { return api->fax_get_t30_state(fax); }

    // The first report wins. Later ones, such as spandsp's end report after abort() or
    // callDropped(), change nothing and raise no second event.
    void finish(FaxOutcome outcome, const QString& text) {
        if (finished)
            return;
        finished = true;
        this->outcome = outcome;
        outcomeText = text;
        if (events.finished)
            events.finished(outcome, text);
    }

    // Marks that the machines got as far as agreeing on the transfer. onPhaseE and callDropped use
    // this flag to tell a broken transfer from no connection at all.
    static int onPhaseB(t30_state_t* t30, void* user, int) {
        auto* s = static_cast<State*>(user);
        s->negotiated = true;
        const char* ident = s->api->t30_get_rx_ident(t30);
        if (s->events.negotiated)
            s->events.negotiated(QString::fromLatin1(ident ? ident : ""));
        return T30_ERR_OK;
    }

    // Runs after each page. The count comes from spandsp's statistics, taken as sent or received
    // pages by direction.
    static int onPhaseD(t30_state_t* t30, void* user, int) {
        auto* s = static_cast<State*>(user);
        t30_stats_t stats;
        s->api->t30_get_transfer_statistics(t30, &stats);
        s->pages = s->sending ? stats.pages_tx : stats.pages_rx;
        // A 0 from the statistics keeps the last known total, which callDropped compares with the
        // pages done.
        s->pagesInFile = stats.pages_in_file > 0 ? stats.pages_in_file : s->pagesInFile;
        if (s->events.pageDone)
            s->events.pageDone(s->pages);
        return T30_ERR_OK;
    }

    // Maps spandsp's completion code: T30_ERR_OK is Sent on both sides, a bad TIFF tag is
    // FileError, and any other code before onPhaseB ran is NoConnection.
    static void onPhaseE(t30_state_t* t30, void* user, int code) {
        auto* s = static_cast<State*>(user);
        t30_stats_t stats;
        s->api->t30_get_transfer_statistics(t30, &stats);
        s->pages = s->sending ? stats.pages_tx : stats.pages_rx;
        if (stats.pages_in_file > 0)
            s->pagesInFile = stats.pages_in_file;
        const QString text = QString::fromLatin1(s->api->t30_completion_code_to_str(code));
        FaxOutcome outcome = FaxOutcome::Failed;
        if (code == T30_ERR_OK)
            outcome = FaxOutcome::Sent;
        else if (code == T30_ERR_FILEERROR || code == T30_ERR_NOPAGE || code == T30_ERR_BADTIFF ||
                 code == T30_ERR_BADPAGE || code == T30_ERR_BADTAG || code == T30_ERR_BADTIFFHDR)
            outcome = FaxOutcome::FileError;
        else if (!s->negotiated)
            outcome = FaxOutcome::NoConnection;
        // Has no effect when abort() or callDropped() already finished the session.
        s->finish(outcome, text);
    }
};

FaxSession::FaxSession(const FaxSessionSettings& settings, FaxSessionEvents events)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    s.events = std::move(events);
    s.sending = settings.sending;
    if (!s.api) {
        // The finished event runs before the constructor returns.
        s.finish(FaxOutcome::Failed, media::SpanDspError());
        return;
    }
    const SpanDspApi& api = *s.api;
    // With nullptr, spandsp allocates the state that fax_free releases in close(); the second
    // argument makes the sending side the calling party.
    s.fax = api.fax_init(nullptr, settings.sending ? 1 : 0);
    // Full frames all the time: the line carries silence between the modem's bursts.
    api.fax_set_transmit_on_idle(s.fax, 1);
    api.fax_set_tep_mode(s.fax, 0);
    api.span_log_set_level(api.fax_get_logging_state(s.fax), SPAN_LOG_NONE);
    t30_state_t* t30 = s.t30();
    api.span_log_set_level(api.t30_get_logging_state(t30), SPAN_LOG_NONE);
    // A longer identifier is cut: one of 24 characters keeps its first 20.
    const QByteArray id = settings.localId.left(20);
    api.t30_set_tx_ident(t30, id.constData());
    api.t30_set_supported_modems(t30, T30_SUPPORT_V27TER | T30_SUPPORT_V29 | T30_SUPPORT_V17);
    api.t30_set_supported_compressions(t30, T30_SUPPORT_T4_1D_COMPRESSION | T30_SUPPORT_T4_2D_COMPRESSION |
                                                T30_SUPPORT_T6_COMPRESSION);
    api.t30_set_supported_resolutions(t30, T30_SUPPORT_STANDARD_RESOLUTION | T30_SUPPORT_FINE_RESOLUTION |
                                               T30_SUPPORT_SUPERFINE_RESOLUTION);
    api.t30_set_supported_image_sizes(t30, T30_SUPPORT_215MM_WIDTH | T30_SUPPORT_255MM_WIDTH |
                                               T30_SUPPORT_303MM_WIDTH | T30_SUPPORT_UNLIMITED_LENGTH |
                                               T30_SUPPORT_A4_LENGTH | T30_SUPPORT_B4_LENGTH |
                                               T30_SUPPORT_US_LETTER_LENGTH | T30_SUPPORT_US_LEGAL_LENGTH);
    api.t30_set_ecm_capability(t30, settings.errorCorrection ? 1 : 0);
    const QByteArray file = settings.file.toLocal8Bit();
    if (settings.sending)
        api.t30_set_tx_file(t30, file.constData(), -1, -1);
    else
        api.t30_set_rx_file(t30, file.constData(), -1);
    // Every handler gets &s, the heap State, which outlives the fax state freed in close().
    api.t30_set_phase_b_handler(t30, &State::onPhaseB, &s);
    api.t30_set_phase_d_handler(t30, &State::onPhaseD, &s);
    api.t30_set_phase_e_handler(t30, &State::onPhaseE, &s);
}

FaxSession::~FaxSession() {
    close();
}

// close() raises no finished event: the flag is set directly, so a call closed before its end
// reports nothing further.
void FaxSession::close() {
    if (!m_state->fax)
        return;
    // Set first, so an end report that arrives from here on is dropped by finish().
    m_state->finished = true;
    // The file being received is completed and closed by the release.
    m_state->api->fax_release(m_state->fax);
    m_state->api->fax_free(m_state->fax);
    m_state->fax = nullptr;
}

void FaxSession::transmit(int16_t* samples, int count) {
    // After close(), or without spandsp, the line carries silence.
    if (!m_state->fax) {
        std::fill(samples, samples + count, int16_t(0));
        return;
    }
    // fax_tx may make fewer samples than asked. With 100 of 160, samples 100 to 159 become zero; a
    // negative result zeroes all 160.
    const int made = m_state->api->fax_tx(m_state->fax, samples, count);
    std::fill(samples + std::max(0, made), samples + count, int16_t(0));
}

void FaxSession::receive(const int16_t* samples, int count) {
    if (!m_state->fax)
        return;
    // fax_rx does not change the samples; its interface is not const.
    m_state->api->fax_rx(m_state->fax, const_cast<int16_t*>(samples), count);
}

void FaxSession::abort() {
    if (m_state->finished || !m_state->fax)
        return;
    // Finished first: the termination's own end report is then not passed on.
    m_state->finish(FaxOutcome::Cancelled, QStringLiteral("Cancelled"));
    // Only the T.30 exchange ends; the session still takes audio until close().
    m_state->api->t30_terminate(m_state->t30());
}

void FaxSession::callDropped() {
    if (m_state->finished || !m_state->fax)
        return;
    // Decided from what the phase handlers recorded: sending, with pagesInFile 3 and pages 3,
    // counts as Sent.
    State& s = *m_state;
    // Every page confirmed: the other machine hung up during the goodbye, the fax is through.
    if (s.sending && s.pagesInFile > 0 && s.pages == s.pagesInFile)
        s.finish(FaxOutcome::Sent, QStringLiteral("OK"));
    else if (s.negotiated)
        s.finish(FaxOutcome::Failed, QStringLiteral("The call dropped prematurely"));
    else
        s.finish(FaxOutcome::NoConnection, QStringLiteral("The call ended before a fax machine answered"));
    // The end report that termination causes comes after finish() and is dropped.
    m_state->api->t30_terminate(m_state->t30());
}

bool FaxSession::isFinished() const {
    return m_state->finished;
}

int FaxSession::pagesDone() const {
    return m_state->pages;
}

// Failed until the session finishes.
FaxOutcome FaxSession::outcome() const {
    return m_state->outcome;
}

QString FaxSession::outcomeText() const {
    return m_state->outcomeText;
}

int FaxSession::pagesInFile() const {
    return m_state->pagesInFile;
}

} // namespace calvora::faxengine
