/*
 * Drives the media of an IP call. ChooseTerminals picks an address's default speaker, microphone
 * and, where allowed, camera. selectTerminalsOnStreams binds each of them to a stream of the call
 * and keeps the audio and video capture streams it meets in CaptureStreams. SetSoundCard and
 * SetCamera then work on those kept streams: the first sets a level and echo cancellation, the
 * second sets frame interval and bit rate through SliderValue. Choices come from section
 * "ipdialer", each with a default when unset.
 */
#include "dialer/IpCallMedia.h"

#include "platform/settings/Settings.h"

#include <cmath>

namespace calvora {

using namespace tapi;

namespace {
// Every setting here lives in section "ipdialer"; `def` is what comes back when the key is unset.
QString IpSetting(const char* key, const char* def) {
    return GetAppSetting(QStringLiteral("ipdialer"), QString::fromLatin1(key), QString::fromLatin1(def));
}
} // namespace

QList<TerminalPtr> ChooseTerminals(const AddressPtr& address, const Edition& edition) {
    QList<TerminalPtr> terminals;
    if (!address)
        return terminals;
    // The camera is looked up only when both the edition and the address allow video; otherwise it
    // stays null and is never added.
    const bool video = edition.isVideoPhone() && address->QueryMediaType(TAPIMEDIATYPE_VIDEO);
    const TerminalPtr camera =
        video ? address->GetDefaultStaticTerminal(TAPIMEDIATYPE_VIDEO, TD_CAPTURE) : nullptr;
    // Speaker comes before microphone, which comes before camera. A missing default terminal is
    // skipped rather than ending the list.
    for (const TerminalPtr& t : {address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER),
                                 address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE)})
        if (t)
            terminals << t;
    if (camera && IpSetting("usecamera", "1") == QLatin1String("1"))
        terminals << camera;
    return terminals;
}

int selectTerminalsOnStreams(const CallPtr& call, const QList<TerminalPtr>& terminals,
                             CaptureStreams& streams) {
    if (!call)
        return 2;
    const QList<StreamPtr> all = call->Streams();
    // Each terminal takes the first stream whose media type and direction match. The first failure
    // returns 2 at once, so terminals handled earlier stay selected.
    for (const TerminalPtr& terminal : terminals) {
        StreamPtr found;
        for (const StreamPtr& s : all)
            if (s->MediaType() == terminal->MediaType() && s->Direction() == terminal->Direction()) {
                found = s;
                break;
            }
        if (!found || found->SelectTerminal(terminal) != S_OK)
            return 2;
        // Streams are recognised by name in lower case. A terminal on a stream with any other name
        // leaves `streams` as it was.
        const QString name = found->Name().toLower();
        if (name == QLatin1String("audio capture stream"))
            streams.audio = found;
        else if (name == QLatin1String("video capture stream"))
            streams.video = found;
    }
    return 1;
}

std::optional<int32_t> LevelToVolume(int level) {
    if (level <= 0)
        return std::nullopt;
    // For example, level 10 gives 65535, level 2 gives 19728 and level 1 gives 0.
    return int32_t(std::lround(std::log10(double(level)) * 65535.0));
}

void SetSoundCard(const QString& what, const CallPtr& call, const AddressPtr& address,
                  const StreamPtr& audioCapture, const SoundLevels& levels) {
    if (!call || !address)
        return;
    // Speaker off, or a level of 0 or less, both set volume 0.
    if (what == QLatin1String("volume")) {
        if (const TerminalPtr speaker = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER))
            speaker->setVolume(levels.speakerOn ? LevelToVolume(levels.speaker).value_or(0) : 0);
    } else if (const TerminalPtr mic = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE)) {
        if (levels.muted) {
            call->UnselectTerminalOnCall(mic);
        } else {
            call->SelectTerminalOnCall(mic);
            // A microphone level of 0 or less leaves its volume as it was; only its selection on
            // the call happens.
            if (const std::optional<int32_t> volume = LevelToVolume(levels.microphone))
                mic->setVolume(*volume);
        }
    }
    // Echo cancellation is set whichever of speaker or microphone was changed, but only when the
    // capture stream reports a range for it.
    Stream::Range range;
    if (!audioCapture || audioCapture->GetRange(AudioDevice_AcousticEchoCancellation, &range) != S_OK)
        return;
    // Off is written only when the range allows 0, and on only when its maximum is 1; otherwise
    // the stream keeps its own value.
    if (IpSetting("enableechocancellation", "0") == QLatin1String("0")) {
        if (range.min == 0)
            audioCapture->Set(AudioDevice_AcousticEchoCancellation, 0, TAPIControl_Flags_Manual);
    } else if (range.max == 1) {
        audioCapture->Set(AudioDevice_AcousticEchoCancellation, 1, TAPIControl_Flags_Manual);
    }
}

int32_t SliderValue(const Stream::Range& range, int position) {
    if (position == 5)
        return range.max;
    if (position == 1)
        return range.min;
    // A stepping of 0 cannot divide: the middle positions give the minimum.
    if (range.delta == 0)
        return range.min;
    // Middle positions step in fifths of the span, rounded down to the control's stepping. For
    // example, min 0, max 100, delta 10 and position 3 give 0 + 10 × ((20 × 3) / 10) = 60.
    return range.min + range.delta * ((((range.max - range.min) / 5) * position) / range.delta);
}

void SetCamera(const StreamPtr& videoCapture) {
    if (!videoCapture)
        return;
    Stream::Range range;
    // A high refresh rate is a short frame interval.
    int refresh = IpSetting("camerarefresh", "3").toInt();
    // Setting 1 becomes position 5 and 2 becomes 4, and back the other way; 3 and any other value
    // pass unchanged.
    if (refresh == 1 || refresh == 2 || refresh == 4 || refresh == 5)
        refresh = 6 - refresh;
    if (videoCapture->GetRange(StreamQuality_MinFrameInterval, &range) == S_OK)
        videoCapture->Set(StreamQuality_MinFrameInterval, SliderValue(range, refresh),
                          TAPIControl_Flags_Manual);
    // Picture quality is used as the position directly, so a higher setting gives a higher bit
    // rate.
    if (videoCapture->GetRange(StreamQuality_MaxBitrate, &range) == S_OK)
        videoCapture->Set(StreamQuality_MaxBitrate,
                          SliderValue(range, IpSetting("picturequality", "3").toInt()),
                          TAPIControl_Flags_Manual);
}

} // namespace calvora
