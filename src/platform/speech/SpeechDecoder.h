#pragma once
// Recognition of a caller's short answer: pocketsphinx with its US English model, against a
// grammar of the words the script listens for. Line audio (8 kHz) is brought up to the model's
// 16 kHz first. A sound without a voice in it (noise, a click) is no answer; a word outside the
// grammar is taken for the word of the grammar that sounds most like it.
// pocketsphinx is not thread-safe: one decoder, used from the thread that made it.
#include "platform/media/AudioFormat.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace calvora::speech {

class SpeechDecoder {
public:
    static SpeechDecoder& instance();
    ~SpeechDecoder();

    // False when the model could not be loaded (lastError() says why).
    bool available() const { return m_decoder != nullptr; }
    const QString& lastError() const { return m_error; }

    // The word of `words` that was said (as given there), or "" when none fits. Words the model's
    // dictionary does not know are left out of the grammar.
    QString recognizeWord(const std::vector<media::Sample>& lineAudio, const QStringList& words);
    // Spoken digits ("one two three", "oh") as "123"; "" when no digit was heard.
    QString recognizeDigits(const std::vector<media::Sample>& lineAudio);

private:
    SpeechDecoder();
    // Decodes line audio under the grammar `jsgf`: the words heard, "" for a sound without a voice.
    QString decode(const std::vector<media::Sample>& lineAudio, const QString& jsgf);
    bool known(const QString& word) const;

    struct Decoder;
    Decoder* m_decoder = nullptr;
    QString m_error;
    int m_grammarCount = 0;
};

} // namespace calvora::speech
