#pragma once
// The computer's own sound output: plays line-format audio (16-bit mono) on the default device.
// Without a device, or without Qt Multimedia, the play is refused with a reason the caller shows;
// nothing else breaks.
#include <QObject>
#include <memory>
#include <vector>

namespace calvora {

template <class Face> class ModuleLoader;
struct QtMediaFace;
using QtMediaLoader = ModuleLoader<QtMediaFace>;
namespace qtmedia {
class AudioOutput;
}

class SoundCard : public QObject {
    Q_OBJECT
public:
    // Plays through the Qt Multimedia module beside the program.
    explicit SoundCard(QObject* parent = nullptr);
    SoundCard(QtMediaLoader& loader, QObject* parent = nullptr);
    ~SoundCard() override;

    // Starts playing; false (with the reason) when there is no output device or it cannot play.
    bool play(const std::vector<int16_t>& samples, int sampleRate, QString* error = nullptr);
    void pause();
    void resume();
    // Stops what plays; finished() follows.
    void stop();
    bool playing() const { return m_output != nullptr; }
    // Samples of the play's rate played since play().
    qint64 playedSamples() const;

signals:
    void finished();

private:
    void end(int play);

    QtMediaLoader& m_loader;
    std::unique_ptr<qtmedia::AudioOutput> m_output;
    int m_rate = 0;
    // Counts the plays, so that the end of a play stopped for the next one does not end that one.
    int m_play = 0;
};

} // namespace calvora
