#pragma once
// The computer's own sound output: plays line-format audio (16-bit mono) on the default device.
// Without a device the play is refused with a reason the caller shows; nothing else breaks.
#include <QBuffer>
#include <QObject>
#include <memory>
#include <vector>

class QAudioSink;

namespace calvora {

class SoundCard : public QObject {
    Q_OBJECT
public:
    explicit SoundCard(QObject* parent = nullptr);
    ~SoundCard() override;

    // Starts playing; false (with the reason) when there is no output device or it cannot play.
    bool play(const std::vector<int16_t>& samples, int sampleRate, QString* error = nullptr);
    // Stops what plays; finished() follows.
    void stop();
    bool playing() const { return m_sink != nullptr; }

signals:
    void finished();

private:
    void end();

    std::unique_ptr<QAudioSink> m_sink;
    QBuffer m_buffer;
};

} // namespace calvora
