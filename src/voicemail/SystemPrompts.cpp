#include "voicemail/SystemPrompts.h"

#include "base/Paths.h"
#include "base/ProgramFolder.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/WaveFile.h"
#include "platform/speech/SpeechEngine.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvora {

namespace {

SystemPrompt speech(const char* name, const char* wording) {
    return {QString::fromLatin1(name), PromptSound::Speech, QString::fromLatin1(wording)};
}

QList<SystemPrompt> buildCatalogue() {
    QList<SystemPrompt> c;
    // Number words: the spoken message counts of a mailbox (0 to 20, then the tens followed by a
    // unit) and, for 0 to 9, the characters of Play Digits.
    static const char* const units[] = {"zero",     "one",      "two",      "three",   "four",    "five",
                                        "six",      "seven",    "eight",    "nine",    "ten",     "eleven",
                                        "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                        "eighteen", "nineteen", "twenty"};
    for (int n = 0; n <= 20; ++n)
        c.append(
            {QStringLiteral("sysvox/%1.wav").arg(n), PromptSound::Speech, QString::fromLatin1(units[n])});
    static const char* const tens[] = {"thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    for (int t = 3; t <= 9; ++t)
        c.append({QStringLiteral("sysvox/%1.wav").arg(t * 10), PromptSound::Speech,
                  QString::fromLatin1(tens[t - 3])});
    // The other characters Play Digits speaks.
    c.append(speech("sysvox/comma.wav", "comma"));
    c.append(speech("sysvox/point.wav", "point"));

    // Played before every recording; a recording follows at its end.
    c.append({QStringLiteral("sysvox/beep.wav"), PromptSound::Beep, {}});

    // The mailbox summary of Process Mailbox: "You have" <new count> "new, and"
    // <old count> "old messages.", then the main menu lines that apply.
    c.append(speech("sysvox/pm_youhave.wav", "You have"));
    c.append(speech("sysvox/pm_new.wav", "new, and"));
    c.append(speech("sysvox/pm_oldmsgs.wav", "old messages."));
    c.append(speech("sysvox/pm_more.wav", "one hundred or more"));
    c.append(speech("sysvox/pm_main1.wav", "To listen to your new messages, press 1."));
    c.append(speech("sysvox/pm_main2.wav", "To listen to your old messages, press 2."));
    c.append(
        speech("sysvox/pm_main3.wav", "To change your greeting, press 3. To leave your mailbox, press 8."));
    // After each message: 1 again, 2 next, 3 delete, 8 back to the summary.
    c.append(speech("sysvox/pm_msgsmenu.wav",
                    "To hear this message again, press 1. For the next message, press 2. To delete this "
                    "message, press 3. To go back to the main menu, press 8."));
    // The greeting menu: 1 hear it, 2 record a new one, 8 back.
    c.append(speech("sysvox/pm_grtmainoptions.wav",
                    "To listen to your greeting, press 1. To record a new greeting, press 2. To go back "
                    "to the main menu, press 8."));
    // Before the greeting recording; a key ends the recording.
    c.append(speech("sysvox/pm_recinfo.wav",
                    "Please record your new greeting after the tone. Press any key when you have finished."));
    // After the new greeting: 1 hear, 2 again, 3 save; any other key or none throws it away.
    c.append(speech("sysvox/pm_grtsuboptions.wav",
                    "To listen to your new greeting, press 1. To record it again, press 2. To save it, "
                    "press 3. To keep your old greeting instead, press star."));
    c.append(speech("sysvox/pm_saved.wav", "Your new greeting has been saved."));
    c.append(speech("sysvox/pm_cancel.wav", "Your new greeting was not saved. Your old greeting stays."));

    // After a caller's message: 1 hear, 2 again, 3 cancel; any other key, none or a hang-up keeps it.
    c.append(speech("sysvox/rec_opt.wav",
                    "To listen to your message, press 1. To record it again, press 2. To cancel it, "
                    "press 3. To save it, press the pound key, or simply hang up."));
    c.append(speech("sysvox/rec_saved.wav", "Thank you. Your message has been saved."));
    c.append(speech("sysvox/rec_canc.wav", "Your message has been cancelled."));
    // After a greeting recorded with Record Greeting: 3 saves, anything else throws it away.
    c.append(speech("sysvox/grt_opt.wav",
                    "To listen to the greeting, press 1. To record it again, press 2. To save it, press "
                    "3. To cancel, press star."));
    c.append(speech("sysvox/grt_saved.wav", "The greeting has been saved."));
    c.append(speech("sysvox/grt_canc.wav", "The greeting has been cancelled."));

    // Played to the called party of a Modem Transfer, in a cycle: 1a (before the action's own
    // message) or 1b (without one), then 2 and 3. Key 9 refuses the call, any other key takes it.
    c.append(
        speech("sysvox/transfer1a.wav",
               "Hello, this is the telephone system with a call for you. Please listen to this message."));
    c.append(speech("sysvox/transfer1b.wav", "Hello, this is the telephone system with a call for you."));
    c.append(speech("sysvox/transfer2.wav", "To take the call, press any key other than 9."));
    c.append(speech("sysvox/transfer3.wav", "To refuse the call, press 9."));

    // Copied into every new mailbox as its greeting, and played before the beep of a message.
    c.append(speech("sysvox/grt.wav", "Hello. Your call cannot be taken right now. Please leave your name, "
                                      "your number and your message after the tone."));
    // Every recording of the greeting editor starts from this file, which gives it the line format.
    c.append({QStringLiteral("sysvox/base.wav"), PromptSound::Template, {}});

    // Defaults that new actions get when these files exist.
    c.append(speech("uservox/default/askcheckmailbox.wav",
                    "Please enter your mailbox number, followed by the pound key."));
    c.append(speech("uservox/default/askcheckpassword.wav",
                    "Please enter your password, followed by the pound key."));
    c.append(speech("uservox/default/get1digit.wav",
                    "Please make your choice now by pressing a key on your phone."));
    c.append(speech("uservox/default/get1digitinvalid.wav",
                    "Sorry, that is not a valid choice. Please try again."));
    c.append(speech("uservox/default/playdigitsnodigits.wav", "Sorry, there is no number to tell you."));
    // The dialer's ring sound, played in a loop.
    c.append({QStringLiteral("uservox/default/ring.wav"), PromptSound::Ring, {}});
    return c;
}

constexpr int kRate = media::kLineSampleRate;

// A sum of sines with raised-cosine fades at both ends; `level` is the peak of the sum.
void appendTone(std::vector<float>& out, std::initializer_list<double> hz, int ms, int fadeMs, float level) {
    const int count = kRate * ms / 1000;
    const int fade = kRate * fadeMs / 1000;
    const double part = double(level) / double(hz.size());
    for (int i = 0; i < count; ++i) {
        double v = 0;
        for (double f : hz)
            v += part * std::sin(2 * std::numbers::pi * f * i / kRate);
        const int edge = std::min(i, count - 1 - i);
        if (edge < fade)
            v *= 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fade);
        out.push_back(float(v));
    }
}

void appendSilence(std::vector<float>& out, int ms) {
    out.insert(out.end(), size_t(kRate * ms / 1000), 0.0f);
}

// One cycle of a double ring (400 + 450 Hz, two bursts and a pause), so that looping it rings on.
std::vector<float> ringCycle() {
    std::vector<float> out;
    appendTone(out, {400, 450}, 400, 10, 0.5f);
    appendSilence(out, 200);
    appendTone(out, {400, 450}, 400, 10, 0.5f);
    appendSilence(out, 2000);
    return out;
}

// The engine leaves silence around the words; prompts are joined with pauses of their own, so
// only a short margin stays. The level is brought to a common peak so that prompts played one
// after the other sound alike.
void shapeSpeech(std::vector<float>& samples, int rate) {
    constexpr float kQuiet = 0.01f; // about -40 dBFS
    constexpr float kPeak = 0.7f;   // about -3 dBFS
    const size_t margin = size_t(rate) * 40 / 1000;
    auto loud = [](float s) { return std::abs(s) >= kQuiet; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return;
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    const size_t begin =
        size_t(first - samples.begin()) > margin ? size_t(first - samples.begin()) - margin : 0;
    const size_t end = std::min(samples.size(), size_t(last - samples.begin()) + margin);
    samples = std::vector<float>(samples.begin() + qsizetype(begin), samples.begin() + qsizetype(end));
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    for (float& s : samples)
        s *= kPeak / peak;
}

// American English, as the menus speak of the pound key; the engine's first voice when it has none.
int promptVoice(const speech::SpeechEngine& engine) {
    const QList<speech::TtsVoice>& voices = engine.voices();
    for (int i = 0; i < voices.size(); ++i) {
        if (voices.at(i).language == QLatin1String("en-us"))
            return i;
    }
    return 0;
}

QString withSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

const QList<SystemPrompt>& SystemPromptCatalogue() {
    static const QList<SystemPrompt> catalogue = buildCatalogue();
    return catalogue;
}

const SystemPrompt* FindSystemPrompt(const QString& name) {
    const QString wanted = ToFsPath(name);
    for (const SystemPrompt& p : SystemPromptCatalogue()) {
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

bool WriteSystemPrompt(const SystemPrompt& prompt, const QString& rootFolder, QString* error) {
    const QString path = withSlash(rootFolder) + prompt.name;
    if (!MakeFolders(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder of %1").arg(path);
        return false;
    }
    std::vector<float> samples;
    int rate = kRate;
    switch (prompt.sound) {
    case PromptSound::Speech: {
        speech::SpeechEngine& engine = speech::SpeechEngine::instance();
        // A little slower than normal: prompts are heard over a telephone line.
        speech::SpeakRequest request{prompt.wording, promptVoice(engine), -1, 100, false};
        if (!engine.synthesize(request, samples, error))
            return false;
        rate = engine.nativeRate();
        if (samples.empty()) {
            if (error)
                *error = QStringLiteral("The speech engine said nothing for %1").arg(prompt.name);
            return false;
        }
        shapeSpeech(samples, rate);
        break;
    }
    case PromptSound::Beep:
        appendTone(samples, {double(kBeepFrequencyHz)}, kBeepMs, 10, 0.5f);
        break;
    case PromptSound::Ring:
        samples = ringCycle();
        break;
    case PromptSound::Template:
        break;
    }
    return media::WriteWave(path, samples, rate, media::LineWaveFormat::Pcm8k16Mono, FileUse::Kept, error);
}

bool WriteSystemPrompts(const QString& rootFolder, PromptWriteMode mode, QString* error) {
    for (const SystemPrompt& prompt : SystemPromptCatalogue()) {
        if (mode == PromptWriteMode::MissingOnly && QFileInfo::exists(withSlash(rootFolder) + prompt.name))
            continue;
        if (!WriteSystemPrompt(prompt, rootFolder, error))
            return false;
    }
    return true;
}

} // namespace calvora
