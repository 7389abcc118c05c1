#pragma once
// The media control of the greeting editor and the message overview: one wave file opened at a
// time and worked by the commands "open", "close", "play", "record", "pause", "stop", "prev" (back
// to the start) and "save" (write what was recorded into the open file). A finished play reports
// `Done` with the notify code 1, a recording the sound card ended the code 8 with error(); the
// position (in milliseconds) is reported while it moves.
#include "ui/common/SoundCard.h"

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace calvora {

class Timer;

class MediaControl : public QObject {
    Q_OBJECT
public:
    explicit MediaControl(const SoundDevices& devices, QObject* parent = nullptr);
    ~MediaControl() override;

    enum class Mode { NotOpen, Stopped, Playing, Paused, Recording };

    void setFileName(const QString& fsPath) { m_fileName = fsPath; }
    QString fileName() const { return m_fileName; }
    // Runs one command; false with error() when it could not be carried out.
    bool command(const QString& command);
    Mode mode() const { return m_mode; }
    qint64 positionMs() const;
    qint64 lengthMs() const;
    // Why the last command failed ("" after one that worked).
    QString error() const { return m_error; }

signals:
    void Done(int notifyCode);
    void StatusUpdate(qint64 positionMs);

private:
    bool open();
    bool play();
    bool record();
    bool save();
    void stopDevices();
    void tick();
    bool fail(const QString& why);

    const SoundDevices& m_devices;
    std::unique_ptr<SoundOutput> m_output;
    std::unique_ptr<SoundInput> m_input;
    Timer* m_timer;
    QString m_fileName;
    QString m_error;
    Mode m_mode = Mode::NotOpen;
    std::vector<int16_t> m_samples;
    qint64 m_position = 0; // in samples
    qint64 m_playFrom = 0; // where the current play started
};

} // namespace calvora
