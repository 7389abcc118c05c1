/*
 * Implements the MediaEngine ports with thin adapters, each wrapping one media block and
 * translating its calls. Play lists read their files through a cache owned by the engine, which
 * every play list it opens shares. The open and create methods check their input up front. They
 * return null, with a message where an error pointer is given, when a file is unreadable, the list
 * is empty, a writer cannot open or the DTMF detector reports an error.
 */
#include "platform/tapi/LineMediaEngine.h"

#include "platform/media/Dtmf.h"
#include "platform/media/PlayList.h"
#include "platform/media/SilenceDetector.h"
#include "platform/media/WaveFile.h"

#include <QFileInfo>
#include <algorithm>

namespace calvora::tapi {

namespace {

class PlayListSource : public FrameSource {
public:
    PlayListSource(media::LineAudioCache& cache, const QStringList& files) : m_list(cache, files) {}
    bool readFrame(Frame& frame) override { return m_list.nextFrame(frame); }

private:
    media::PlayList m_list;
};

class RecordingSink : public FrameSink {
public:
    explicit RecordingSink(std::unique_ptr<media::AudioFileWriter> writer) : m_writer(std::move(writer)) {}
    ~RecordingSink() override { close(); }
    void writeFrame(const Frame& frame) override {
        if (m_writer)
            m_ok = m_writer->write(frame.data(), int(frame.size())) && m_ok;
    }
    // close may run twice, explicitly and then from the destructor; after the first run the writer
    // is gone and the stored result is returned.
    bool close() override {
        if (!m_writer)
            return m_ok;
        m_ok = m_writer->finish() && m_ok;
        m_writer.reset();
        return m_ok;
    }

private:
    std::unique_ptr<media::AudioFileWriter> m_writer;
    bool m_ok = true;
};

class DtmfDigitDetector : public DigitDetector {
public:
    QString process(const Frame& frame) override {
        m_detector.process(frame);
        // Returns only the digits found since the previous call, or an empty string when there are
        // none.
        return m_detector.takeDigits();
    }
    QString error() const { return m_detector.error(); }

private:
    media::DtmfDetector m_detector;
};

class DtmfDigitGenerator : public DigitGenerator {
public:
    void queue(const QString& digits) override {
        // Characters that are not DTMF keys are dropped, so "12-3" queues "123".
        QString keys;
        for (QChar c : digits)
            if (media::DtmfGenerator::isDtmfDigit(c))
                keys.append(c);
        m_generator.queue(keys);
    }
    bool mix(Frame& frame) override {
        Frame tones;
        // With no tone pending, the frame is left untouched and false is returned.
        if (!m_generator.fill(tones))
            return false;
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = int16_t(std::clamp(int(frame[i]) + int(tones[i]), -32768, 32767));
        return true;
    }
    bool busy() const override { return m_generator.busy(); }
    void cancel() override { m_generator.cancel(); }

private:
    media::DtmfGenerator m_generator;
};

class SilenceToneDetector : public ToneDetector {
public:
    explicit SilenceToneDetector(int ms) : m_detector(ms) {}
    bool process(const Frame& frame) override { return m_detector.process(frame); }

private:
    media::SilenceDetector m_detector;
};

class FaxToneDetector : public ToneDetector {
public:
    explicit FaxToneDetector(media::LineTone tone) : m_detector(tone) {}
    bool process(const Frame& frame) override {
        const bool before = m_detector.detected();
        m_detector.process(frame);
        // Reports only the frame on which detection first turns true, so a lasting tone is
        // announced once.
        return !before && m_detector.detected();
    }

private:
    media::ToneDetector m_detector;
};

} // namespace

std::unique_ptr<FrameSource> LineMediaEngine::openPlayList(const QStringList& files, QString* error) {
    for (const QString& f : files) {
        // Every file is checked before any is opened, so one unreadable file fails the whole list.
        if (!QFileInfo(f).isReadable()) {
            if (error)
                *error = QStringLiteral("Cannot read the wave file %1.").arg(f);
            return nullptr;
        }
    }
    // An empty list passes the loop above and is refused here.
    if (files.isEmpty()) {
        if (error)
            *error = QStringLiteral("The play list is empty.");
        return nullptr;
    }
    return std::make_unique<PlayListSource>(m_playedAudio, files);
}

std::unique_ptr<FrameSink> LineMediaEngine::openRecording(const QString& path, QString* error) {
    std::unique_ptr<media::AudioFileWriter> writer = media::WriterForPath(path);
    if (!writer || !writer->open(error))
        return nullptr;
    return std::make_unique<RecordingSink>(std::move(writer));
}

std::unique_ptr<DigitDetector> LineMediaEngine::createDigitDetector(QString* error) {
    auto detector = std::make_unique<DtmfDigitDetector>();
    // The detector reports a setup failure through error() right after it is constructed.
    if (const QString why = detector->error(); !why.isEmpty()) {
        if (error)
            *error = why;
        return nullptr;
    }
    return detector;
}

std::unique_ptr<DigitGenerator> LineMediaEngine::createDigitGenerator() {
    return std::make_unique<DtmfDigitGenerator>();
}

std::unique_ptr<ToneDetector> LineMediaEngine::createToneDetector(int frequencyHz, int durationMs) {
    // Only 0, 1100 and 2100 Hz are recognised, and durationMs is used only for silence.
    if (frequencyHz == 0)
        return std::make_unique<SilenceToneDetector>(durationMs);
    if (frequencyHz == 1100)
        return std::make_unique<FaxToneDetector>(media::LineTone::FaxCalling);
    if (frequencyHz == 2100)
        return std::make_unique<FaxToneDetector>(media::LineTone::FaxAnswer);
    return nullptr;
}

} // namespace calvora::tapi
