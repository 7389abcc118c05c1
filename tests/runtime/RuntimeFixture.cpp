/*
 * Implements the runtime fixture. LineDouble stands in for the line services: it records each
 * request in requests and passes far-end actions straight to the line's LineEvents. A stopped
 * playback, sent digits and a disconnect are posted as queued Qt calls, so they arrive only when
 * events are processed, for example by settle(). RuntimeTest builds a ScriptLine around a new
 * double, keeps the panel history of status texts, and offers helpers that build script actions
 * and bring a call to the connected state.
 */
#include "RuntimeFixture.h"

#include "base/Paths.h"
#include "base/Timer.h"
#include "core/ProgramContext.h"
#include "line/LineStatus.h"
#include "script/ActionCodes.h"
#include "script/ActionCreators.h"
#include "telephony/CoordinationTables.h"

namespace calvora::test {

// Defaults to a voice modem line at address index 1; tests change ServiceProvider and HasFax as
// needed.
LineDouble::LineDouble(ScriptLine& line) : m_line(line), m_events(line.events()) {
    device.AddressName = QStringLiteral("Simulated Line 1");
    device.ServiceProvider = QStringLiteral("unimdm.tsp");
    device.AddressIndex = 1;
    device.HasVoice = true;
}

// Every store is appended, repeats included, so tests can check the order of statuses.
void LineDouble::SetStatus(int32_t status) {
    m_status = status;
    statuses << status;
}

void LineDouble::endPrompt() {
    playing = false;
    m_events.PlaybackEnded();
}

void LineDouble::press(const QString& keys) {
    for (QChar key : keys)
        m_events.VoiceEventDTMFDigit(key.unicode());
}

void LineDouble::hangUp() {
    call = false;
    playing = false;
    m_events.VoiceEventHangup();
}

// With no call, nothing is recorded. With a call, the play request is listed first; a non-empty
// name of a missing file then returns false and playing stays false.
bool LineDouble::Tapiplaywavestart(const QString& file, int16_t allowDigits, int32_t) {
    if (!call)
        return false;
    requests << QStringLiteral("play ") + FileNameOfPath(ToStoredPath(file));
    if (allowDigits > 0)
        requests << QStringLiteral("detect digits");
    if (!file.isEmpty() && !FileExistsB(file))
        return false;
    playing = true;
    return true;
}

bool LineDouble::TapiSpeakStart(const SpokenGreeting& greeting, int16_t allowDigits) {
    if (!call)
        return false;
    requests << QStringLiteral("speak %1 voice %2 rate %3 volume %4")
                    .arg(greeting.text)
                    .arg(greeting.voiceIndex)
                    .arg(greeting.rate)
                    .arg(greeting.volume);
    if (allowDigits > 0)
        requests << QStringLiteral("detect digits");
    playing = true;
    return true;
}

// Only records the request and returns false, so a recording never starts on this double.
bool LineDouble::TapiRecordWaveStart(const QString& file, int32_t, media::CommittedFile::Replace) {
    requests << QStringLiteral("record ") + FileNameOfPath(ToStoredPath(file));
    return false;
}

// "stop play" is listed even when nothing plays, but only a playing prompt queues a PlaybackEnded
// event.
void LineDouble::TapiPlayWavestop() {
    requests << QStringLiteral("stop play");
    if (!playing)
        return;
    playing = false;
    // The end of a stopped playback arrives as an event of its own, as on a real line.
    QMetaObject::invokeMethod(
        this, [this] { m_events.PlaybackEnded(); }, Qt::QueuedConnection);
}

void LineDouble::TapiGenerateDigits(const QString& digits) {
    requests << QStringLiteral("digits ") + digits;
    QMetaObject::invokeMethod(
        this, [this] { m_events.VoiceEventDTMFSent(); }, Qt::QueuedConnection);
}

// Unlike hangUp(), which delivers the hang-up at once, this queues it, and only while a call
// exists.
void LineDouble::TapiDisconnect(int32_t) {
    requests << QStringLiteral("disconnect");
    if (!call)
        return;
    call = false;
    playing = false;
    QMetaObject::invokeMethod(
        this, [this] { m_events.VoiceEventHangup(); }, Qt::QueuedConnection);
}

// Besides the request, sets the off-hook row for this line's tag, which the coordination tables of
// other lines can see.
void LineDouble::TapiAnswer() {
    requests << QStringLiteral("answer");
    dbsSetHookstatus(true);
}

// Builds the tables for the line's tag over the program's voice database on each call.
void LineDouble::dbsSetHookstatus(bool offHook) {
    CoordinationTables(m_line.Tag(), *G().databases.voice).dbsSetHookstatus(offHook);
}

bool LineDouble::dbsRequestPickup() {
    return CoordinationTables(m_line.Tag(), *G().databases.voice).dbsRequestPickup();
}

// The base set-up runs before startCore, and the core before newLine, which reads G().
void RuntimeTest::SetUp() {
    CalvoraTest::SetUp();
    startCore();
    newLine();
}

// The old line goes first, taking its double with it; the new ScriptLine owns the new double, and
// m_far points at it until the next reset. The panel slot appends a status text only when it
// differs from the last one, so repeated changed signals with the same text add one entry.
void RuntimeTest::newLine() {
    m_line.reset();
    m_panel.clear();
    m_line = std::make_unique<ScriptLine>(1, LineContext(G()));
    auto far = std::make_unique<LineDouble>(*m_line);
    m_far = far.get();
    m_line->attachLine(std::move(far));
    doc().InitScript({});
    QObject::connect(&m_line->view(), &LineView::changed, [this] {
        if (m_panel.isEmpty() || m_panel.last() != m_line->view().statusText)
            m_panel << m_line->view().statusText;
    });
}

// Reads the debug error file of the "Index 1" line under the root folder as Latin-1.
QString RuntimeTest::errorLog() const {
    return QString::fromLatin1(readFile(G().folders.root() + QStringLiteral("debug/debugerrIndex 1.txt")));
}

// The line is destroyed before the base tear-down runs.
void RuntimeTest::TearDown() {
    m_line.reset();
    CalvoraTest::TearDown();
}

// Returns the first child node of the action whose ActionType equals code; when none matches, the
// test is marked failed and 0 is returned.
int RuntimeTest::outcome(int actionIndex, int16_t code) {
    for (const QString& key : doc().tree().childKeys(action(actionIndex).Key)) {
        const int index = doc().tree().tag(key);
        if (action(index).ActionType == code)
            return index;
    }
    ADD_FAILURE() << "no outcome " << code;
    return 0;
}

// A delay is created with the argument "1"; other types try the plain creator first and fall back
// to the branching creator when it returns 0.
int RuntimeTest::add(int anchorIndex, int16_t type) {
    if (type == ActionCode::Delay)
        return CreateDelay(doc(), anchorIndex, QStringLiteral("1"));
    const int index = CreatePlainAction(doc(), anchorIndex, type);
    return index ? index : CreateBranchingAction(doc(), anchorIndex, type);
}

// The ticks follow the fixed key order 1 to 0, then *, # and N; for example "1#" ticks positions 0
// and 11.
int RuntimeTest::addGet1Digit(int anchorIndex, const QString& acceptedKeys) {
    const QString order = QStringLiteral("1234567890*#N");
    QList<bool> ticked;
    for (QChar c : order)
        ticked << acceptedKeys.contains(c);
    return MakeGet1Digit(doc(), anchorIndex, ticked);
}

void RuntimeTest::addVariable(const QString& name) {
    // Starts with an empty value and 1 as its third field.
    doc().Variables.append(ScriptVariable{name, QString(), 1});
}

// Stores the waiting status, then asks the events to display it, which puts the waiting text first
// in the panel history.
void RuntimeTest::listen() {
    m_far->SetStatus(Status_WaitingForCall);
    m_line->events().DisplayStatus();
}

// Counts the answers already requested so a second call on the same double also works; rings up to
// ten times, and the assertion ends the test before connect if no answer came.
void RuntimeTest::answerCall() {
    const QString answer = QStringLiteral("answer");
    const qsizetype before = m_far->requests.count(answer);
    m_far->offer();
    for (int ring = 0; ring < 10 && m_far->requests.count(answer) == before; ++ring)
        m_far->ring();
    ASSERT_GT(m_far->requests.count(answer), before);
    m_far->connect();
}

} // namespace calvora::test
