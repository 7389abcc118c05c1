/*
 * Keeps one wave file's audio in memory as 8 kHz 16-bit samples and drives it through the sound
 * devices. `open` reads the file into m_samples, `play` hands the samples from the position on to
 * a SoundOutput, `record` appends what a SoundInput delivers, and `save` writes the buffer back to
 * the file. A Timer calls `tick` every 100 ms; tick moves the position, emits StatusUpdate and,
 * once the device has finished or failed, stops the devices and emits Done. Each command first
 * clears the last error, and play and record are only accepted from the Stopped mode (play also
 * from Paused).
 */
#include "ui/voicemail/MediaControl.h"

#include "base/Timer.h"
#include "platform/media/WaveFile.h"

namespace calvora {

namespace {
// Samples per second, used to turn sample counts into milliseconds: 12000 samples give 12000 *
// 1000 / 8000 = 1500 ms.
constexpr int kRate = 8000;
constexpr int kStatusMs = 100;
constexpr int kNotifyFailure = 8;
} // namespace

MediaControl::MediaControl(const SoundDevices& devices, QObject* parent)
    : QObject(parent), m_devices(devices), m_timer(new Timer(this)) {
    // The timer is the only thing that moves the position or reports the end of a play or
    // recording.
    connect(m_timer, &Timer::timeout, this, &MediaControl::tick);
}

MediaControl::~MediaControl() {
    // Stops the timer and releases both devices, so none of them outlives the control.
    stopDevices();
}

bool MediaControl::fail(const QString& why) {
    m_error = why;
    return false;
}

qint64 MediaControl::positionMs() const {
    // Multiplying before dividing keeps the precision, and the integer division truncates: a
    // position of 4004 samples gives 500 ms.
    return m_position * 1000 / kRate;
}

qint64 MediaControl::lengthMs() const {
    return qint64(m_samples.size()) * 1000 / kRate;
}

bool MediaControl::command(const QString& command) {
    m_error.clear();
    // Commands are matched case-insensitively. An unknown one fails and is quoted as it was given.
    const QString c = command.toLower();
    if (c == QStringLiteral("open"))
        return open();
    if (c == QStringLiteral("close")) {
        stopDevices();
        m_samples.clear();
        m_position = 0;
        m_mode = Mode::NotOpen;
        return true;
    }
    if (c == QStringLiteral("play"))
        return play();
    if (c == QStringLiteral("record"))
        return record();
    if (c == QStringLiteral("save"))
        return save();
    if (c == QStringLiteral("pause")) {
        // Outside a play, pause does nothing and still reports success.
        if (m_mode == Mode::Playing) {
            m_output->pause();
            m_mode = Mode::Paused;
        }
        return true;
    }
    if (c == QStringLiteral("stop")) {
        // Stop keeps the position where it is. The form sends "prev" afterwards when it wants to
        // rewind.
        if (m_mode == Mode::Playing || m_mode == Mode::Paused || m_mode == Mode::Recording) {
            tick(); // keep what was recorded up to now
            stopDevices();
            m_mode = Mode::Stopped;
        }
        return true;
    }
    if (c == QStringLiteral("prev")) {
        // Prev only rewinds and does not stop a running play. During a play, the next tick
        // recomputes the position from m_playFrom.
        m_position = 0;
        emit StatusUpdate(0);
        return true;
    }
    return fail(QStringLiteral("Unknown media command \"%1\"").arg(command));
}

bool MediaControl::open() {
    // The old audio is stopped and emptied first, so a failed read leaves the control NotOpen with
    // no samples rather than with the previous file's audio.
    stopDevices();
    m_samples.clear();
    m_position = 0;
    QString why;
    if (!media::ReadLineAudio(m_fileName, m_samples, &why)) {
        m_mode = Mode::NotOpen;
        return fail(why);
    }
    m_mode = Mode::Stopped;
    return true;
}

bool MediaControl::play() {
    // Resuming keeps the same output device and m_playFrom, so positions continue from where the
    // pause left them.
    if (m_mode == Mode::Paused) {
        m_output->resume();
        m_mode = Mode::Playing;
        return true;
    }
    if (m_mode != Mode::Stopped)
        return fail(m_mode == Mode::NotOpen ? QStringLiteral("No sound file is open.") : QString());
    // A position at or past the end restarts the play from 0. A finished play leaves the position
    // there.
    if (m_position >= qint64(m_samples.size()))
        m_position = 0;
    m_output = m_devices.output();
    // Only the remainder from m_position is handed to the device, so playedSamples counts from
    // there and tick adds m_playFrom back.
    if (!m_output->start(std::vector<int16_t>(m_samples.begin() + m_position, m_samples.end()))) {
        const QString why = m_output->error();
        m_output.reset();
        return fail(why);
    }
    m_playFrom = m_position;
    m_mode = Mode::Playing;
    m_timer->start(kStatusMs);
    return true;
}

bool MediaControl::record() {
    if (m_mode != Mode::Stopped)
        return fail(m_mode == Mode::NotOpen ? QStringLiteral("No sound file is open.") : QString());
    // The device is started before the buffer is cut, so an input that fails to start leaves the
    // samples untouched.
    m_input = m_devices.input();
    if (!m_input->start()) {
        const QString why = m_input->error();
        m_input.reset();
        return fail(why);
    }
    // A recording replaces the file's audio from the position on.
    m_samples.resize(size_t(m_position));
    m_mode = Mode::Recording;
    m_timer->start(kStatusMs);
    return true;
}

bool MediaControl::save() {
    if (m_mode == Mode::NotOpen)
        return fail(QStringLiteral("No sound file is open."));
    QString why;
    // Save is also accepted while playing or recording and writes whatever m_samples holds at that
    // moment. `|| fail(why)` records the error and yields false only when the write failed.
    return media::WriteLineWave(m_fileName, m_samples, media::LineWaveFormat::Pcm8k16Mono, &why) || fail(why);
}

void MediaControl::stopDevices() {
    // The timer is stopped first, so no tick runs against devices that are being released.
    m_timer->stop();
    if (m_output)
        m_output->stop();
    if (m_input)
        m_input->stop();
    m_output.reset();
    m_input.reset();
}

void MediaControl::tick() {
    if (m_mode == Mode::Recording && m_input) {
        // take() returns the samples that arrived since the last call. The position follows the
        // end of the buffer, so StatusUpdate reports the recorded length.
        const std::vector<int16_t> more = m_input->take();
        m_samples.insert(m_samples.end(), more.begin(), more.end());
        m_position = qint64(m_samples.size());
        emit StatusUpdate(positionMs());
        // The sound card ended the recording: what was taken so far stays.
        if (const QString why = m_input->error(); !why.isEmpty()) {
            stopDevices();
            m_mode = Mode::Stopped;
            m_error = why;
            emit Done(kNotifyFailure);
        }
    } else if (m_mode == Mode::Playing && m_output) {
        // Clamped to the buffer size, so the reported position never passes the end of the audio.
        m_position = std::min<qint64>(m_playFrom + m_output->playedSamples(), qint64(m_samples.size()));
        emit StatusUpdate(positionMs());
        if (m_output->finished()) {
            stopDevices();
            // Leaving the position at the end makes the next play start over from 0.
            m_position = qint64(m_samples.size());
            m_mode = Mode::Stopped;
            emit Done(1);
        }
    }
}

} // namespace calvora
