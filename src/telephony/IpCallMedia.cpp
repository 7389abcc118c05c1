/*
 * Puts the tapi media objects of an IP call to work: choosing an address's terminals, selecting
 * them on the call's streams, docking or floating its video windows, and setting speaker,
 * microphone, echo cancellation and camera controls. `selectTerminalsOnStreams` fills the
 * `CaptureStreams` that `SetSoundCard` and `SetCamera` later take. `ShowVideoWindowTerminals`
 * reads the terminal list `Call_GetTerminalsInUse` builds, and hands back the preview terminal for
 * `ShowPreviewWindow`. Functions that return int give 1 when done and 2 on failure; each failed
 * step goes through `Report`.
 */
#include "telephony/IpCallMedia.h"

#include "base/Text.h"
#include "core/IpDialerSettings.h"

#include <cmath>

namespace calvora {

using namespace tapi;

namespace {

// Every context gets the "Scriptform:" prefix; with an empty log, failures are dropped without a
// word.
void Report(const MediaErrorLog& log, const char* context, TapiResult result) {
    if (log)
        log(QStringLiteral("Scriptform:") + QLatin1String(context), result);
}

// The first stream of the media type and direction; null when none matches.
StreamPtr FindStream(const QList<StreamPtr>& streams, int32_t mediaType, int32_t direction) {
    // The first match wins, so a later stream with the same media type and direction is never
    // chosen here.
    for (const StreamPtr& s : streams)
        if (s->MediaType() == mediaType && s->Direction() == direction)
            return s;
    return nullptr;
}

// The window is parented to the box's handle and fills it from the box's top-left corner.
void Dock(VideoWindow& window, const VideoBox& box) {
    window.setWindowStyle(WS_BORDER);
    window.setOwner(box.handle);
    window.setLeft(0);
    window.setTop(0);
    window.setWidth(box.width);
    window.setHeight(box.height);
}

// Keeps first-seen order; `contains` compares the pointers, so the same terminal reached through
// several streams is listed once.
void AddOnce(QList<TerminalPtr>& list, const QList<TerminalPtr>& terminals) {
    for (const TerminalPtr& t : terminals)
        if (!list.contains(t))
            list.append(t);
}

// Only sub-streams that offer sub-stream control are descended, to whatever depth they nest.
void AddSubStreamTerminals(const QList<SubStreamPtr>& subStreams, QList<TerminalPtr>& list) {
    for (const SubStreamPtr& sub : subStreams) {
        AddOnce(list, sub->Terminals());
        if (sub->hasSubStreamControl())
            AddSubStreamTerminals(sub->SubStreams(), list);
    }
}

} // namespace

QList<TerminalPtr> ChooseTerminals(const AddressPtr& address, const Edition& edition) {
    QList<TerminalPtr> terminals;
    if (!address)
        return terminals;
    // Video needs both a video-phone edition and an address that reports video.
    const bool video = edition.isVideoPhone() && address->QueryMediaType(TAPIMEDIATYPE_VIDEO);
    const TerminalPtr camera =
        video ? address->GetDefaultStaticTerminal(TAPIMEDIATYPE_VIDEO, TD_CAPTURE) : nullptr;
    const TerminalPtr window =
        video ? address->CreateTerminal(kVideoWindowTerminalClass, TAPIMEDIATYPE_VIDEO, TD_RENDER) : nullptr;
    // The order is speaker, microphone, then the remote video window; null terminals are skipped,
    // and the camera is appended last only when the setting allows it.
    for (const TerminalPtr& t : {address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER),
                                 address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE), window})
        if (t)
            terminals << t;
    if (camera && IpDialerSettings::read().useCamera)
        terminals << camera;
    return terminals;
}

int selectTerminalsOnStreams(const CallPtr& call, const QList<TerminalPtr>& terminals,
                             CaptureStreams& streams, const MediaErrorLog& log) {
    if (!call || !call->hasStreamControl()) {
        Report(log, "selectTerminalsOnStreams", TAPI_E_NOTSUPPORTED);
        return 2;
    }
    const QList<StreamPtr> all = call->Streams();
    for (const TerminalPtr& terminal : terminals) {
        const StreamPtr found = FindStream(all, terminal->MediaType(), terminal->Direction());
        // A terminal without a matching stream stops the loop with TAPI_E_NOMEDIA, and the
        // terminals before it stay selected.
        const TapiResult selected = found ? found->SelectTerminal(terminal) : TAPI_E_NOMEDIA;
        if (selected != S_OK) {
            Report(log, "selectTerminalsOnStreams", selected);
            return 2;
        }
        // The names compare case-insensitively; any other stream name leaves both fields of
        // `streams` as they were.
        const QString name = found->Name().toLower();
        if (name == QLatin1String("audio capture stream"))
            streams.audio = found;
        else if (name == QLatin1String("video capture stream"))
            streams.video = found;
    }
    // The own camera's preview: a second video window, on the video capture stream.
    TapiResult r = S_OK;
    // The lambda lets `r` receive CreateTerminal's result. With no address, `r` stays S_OK, which
    // the next check turns into TAPI_E_FAIL.
    const TerminalPtr preview = [&] {
        const AddressPtr address = call->Address();
        return address
                   ? address->CreateTerminal(kVideoWindowTerminalClass, TAPIMEDIATYPE_VIDEO, TD_RENDER, &r)
                   : TerminalPtr();
    }();
    if (!preview) {
        Report(log, "createVideoWindowTerminal", r == S_OK ? TAPI_E_FAIL : r);
        return 2;
    }
    // The preview renders the own camera, so it goes on the video capture stream rather than a
    // render stream.
    const StreamPtr capture = FindStream(all, TAPIMEDIATYPE_VIDEO, TD_CAPTURE);
    r = capture ? capture->SelectTerminal(preview) : TAPI_E_NOMEDIA;
    if (r != S_OK) {
        Report(log, "SelectPreviewWindow", r);
        return 2;
    }
    return 1;
}

int Call_GetTerminalsInUse(const CallPtr& objITBCC, std::optional<QList<TerminalPtr>>& rcollTerminals,
                           const MediaErrorLog& log) {
    // The list is set to empty first, so a call without stream control returns 1 with an empty
    // list, not with no list.
    rcollTerminals = QList<TerminalPtr>();
    if (!objITBCC || !objITBCC->hasStreamControl())
        return 1;
    for (const StreamPtr& stream : objITBCC->Streams()) {
        if (!stream) {
            Report(log, "StreamControl_AddTerminals", TAPI_E_FAIL);
            // On a null stream, the terminals gathered so far are dropped, so a caller never sees
            // a partial list.
            rcollTerminals.reset();
            return 2;
        }
        AddOnce(*rcollTerminals, stream->Terminals());
        if (stream->hasSubStreamControl())
            AddSubStreamTerminals(stream->SubStreams(), *rcollTerminals);
    }
    return 1;
}

TerminalPtr ShowVideoWindowTerminals(const CallPtr& call, const VideoBoxes& boxes,
                                     const OtherPartyCaption& caption, const MediaErrorLog& log) {
    std::optional<QList<TerminalPtr>> terminals;
    if (Call_GetTerminalsInUse(call, terminals, log) != 1 || !terminals)
        return nullptr;
    const bool floating = IpDialerSettings::read().floatingWindows;
    TerminalPtr preview;
    int k = 0;
    // `k` counts only video window terminals, because the `continue` skips `++k`. The first is the
    // other party, the second the preview, and any later ones are left alone.
    for (const TerminalPtr& t : *terminals) {
        VideoWindow* window = t->videoWindow();
        if (t->TerminalClass() != kVideoWindowTerminalClass || !window)
            continue;
        if (k == 0) {
            if (!floating) {
                if (caption.clearWhenDocked)
                    window->setCaption(QString());
                window->setWindowStyle(WS_BORDER);
                Dock(*window, boxes.otherParty);
            } else if (caption.floating) {
                window->setCaption(*caption.floating);
            }
            // Only the other party's window is shown here; the preview is left hidden for
            // `ShowPreviewWindow`.
            window->setAutoShow(true);
            window->setVisible(true);
        } else if (k == 1) {
            if (!floating) {
                window->setCaption(QString());
                Dock(*window, boxes.preview);
            }
            // The preview is returned even when the windows float, so the camera timer can still
            // show it.
            preview = t;
        }
        ++k;
    }
    return preview;
}

void ShowPreviewWindow(const TerminalPtr& preview, const VideoBox& box) {
    VideoWindow* window = preview ? preview->videoWindow() : nullptr;
    if (!window)
        return;
    window->setCaption(QStringLiteral("My Camera"));
    if (!IpDialerSettings::read().floatingWindows) {
        Dock(*window, box);
    }
    window->setAutoShow(true);
    window->setVisible(true);
}

std::optional<int32_t> LevelToVolume(int level) {
    if (level <= 0)
        return std::nullopt;
    // For example, level 5 gives log10(5) × 65535 ≈ 45807, level 1 gives 0, and level 10 gives
    // 65535.
    return int32_t(std::lround(std::log10(double(level)) * 65535.0));
}

int VolumeToLevel(int32_t volume) {
    // For example, 45807 gives 6.99, which rounds to 7, and 65535 gives 10, which is capped at 9.
    // This is therefore not the inverse of `LevelToVolume`: level 5 reads back as 7.
    return int(std::min<qint64>(9, RoundHalfEven(double(volume) / 65535.0 * 10.0)));
}

void SetSoundCard(const QString& what, const CallPtr& call, const AddressPtr& address,
                  const StreamPtr& audioCapture, const SoundLevels& levels, ZeroSpeakerLevel zero,
                  const MediaErrorLog& log) {
    if (!call)
        return;
    const auto setVolume = [&](const TerminalPtr& terminal, std::optional<int32_t> volume) {
        const TapiResult r = volume ? terminal->setVolume(*volume) : TAPI_E_INVALIDARG;
        if (r != S_OK)
            Report(log, "SetSoundcard", r);
    };
    if (!address) {
        Report(log, "SetSoundcard", TAPI_E_NOTSUPPORTED);
    } else if (what == QLatin1String("volume")) {
        if (const TerminalPtr speaker = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_RENDER)) {
            // A speaker that is off is set to 0 directly. A speaker that is on with a level not
            // above 0 yields nullopt, which `setVolume` reports as TAPI_E_INVALIDARG unless the
            // dialer's `Silences` turns it into 0.
            std::optional<int32_t> volume = levels.speakerOn ? LevelToVolume(levels.speaker) : 0;
            if (!volume && zero == ZeroSpeakerLevel::Silences)
                volume = 0;
            setVolume(speaker, volume);
        } else {
            Report(log, "SetSoundcard", TAPI_E_NOTSUPPORTED);
        }
    } else if (const TerminalPtr mic = address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, TD_CAPTURE)) {
        // Muting takes the microphone off the call and leaves its volume untouched.
        if (levels.muted) {
            if (const TapiResult r = call->UnselectTerminalOnCall(mic); r != S_OK)
                Report(log, "SetSoundcard", r);
        } else {
            if (const TapiResult r = call->SelectTerminalOnCall(mic); r != S_OK)
                Report(log, "SetSoundcard", r);
            // Unmuting reselects the microphone before setting its volume; a level not above 0 is
            // reported as an invalid argument.
            setVolume(mic, LevelToVolume(levels.microphone));
        }
    } else {
        Report(log, "SetSoundcard", TAPI_E_NOTSUPPORTED);
    }
    // The echo cancellation step runs after either branch, even one that reported a failure.
    Stream::Range range;
    const TapiResult r =
        audioCapture ? audioCapture->GetRange(AudioDevice_AcousticEchoCancellation, &range) : TAPI_E_NOMEDIA;
    if (r != S_OK) {
        Report(log, "SetSoundcard", r);
        return;
    }
    // A value is written only when the control's range admits it: off needs a minimum of 0, and on
    // needs a maximum of 1.
    if (!IpDialerSettings::read().echoCancellation) {
        if (range.min == 0)
            audioCapture->Set(AudioDevice_AcousticEchoCancellation, 0, TAPIControl_Flags_Manual);
    } else if (range.max == 1) {
        audioCapture->Set(AudioDevice_AcousticEchoCancellation, 1, TAPIControl_Flags_Manual);
    }
}

ShownSoundLevels ReadSoundLevels(const AddressPtr& address, const MediaErrorLog& log) {
    ShownSoundLevels shown;
    // A missing terminal reads as volume 0, so its fields keep their defaults and no level text is
    // set.
    const auto read = [&](int32_t direction) -> int32_t {
        const TerminalPtr t =
            address ? address->GetDefaultStaticTerminal(TAPIMEDIATYPE_AUDIO, direction) : nullptr;
        if (!t)
            Report(log, "SetSoundcard", TAPI_E_NOTSUPPORTED);
        return t ? t->Volume() : 0;
    };
    if (const int32_t volume = read(TD_RENDER); volume != 0) {
        shown.speakerOn = true;
        shown.volume = QString::number(VolumeToLevel(volume));
    }
    if (const int32_t volume = read(TD_CAPTURE); volume != 0) {
        shown.muted = false;
        shown.mic = QString::number(VolumeToLevel(volume));
    }
    return shown;
}

int32_t SliderValue(const Stream::Range& range, int position) {
    if (position == 5)
        return range.max;
    if (position == 1)
        return range.min;
    // A stepping of 0 cannot divide: the middle positions give the minimum.
    if (range.delta == 0)
        return range.min;
    // The result is rounded down to a step above the minimum. For example, with min 0, max 100,
    // delta 10 and position 3: (100/5)×3 = 60, 60/10 = 6, 6×10 = 60.
    return range.min + range.delta * ((((range.max - range.min) / 5) * position) / range.delta);
}

void SetCamera(const StreamPtr& videoCapture, const MediaErrorLog& log) {
    if (!videoCapture)
        return;
    Stream::Range range;
    // A high refresh rate is a short frame interval.
    const IpDialerSettings ip = IpDialerSettings::read();
    int refresh = ip.cameraRefresh;
    // This swaps 1↔5 and 2↔4, so a high refresh setting becomes a short frame interval; 3 and
    // other values pass through unchanged.
    if (refresh == 1 || refresh == 2 || refresh == 4 || refresh == 5)
        refresh = 6 - refresh;
    // If GetRange fails, Set is skipped and the failure is reported; `range` is shared by both
    // properties and refilled for each.
    const auto set = [&](int32_t property, int position) {
        TapiResult r = videoCapture->GetRange(property, &range);
        if (r == S_OK)
            r = videoCapture->Set(property, SliderValue(range, position), TAPIControl_Flags_Manual);
        if (r != S_OK)
            Report(log, "SetCamera", r);
    };
    set(StreamQuality_MinFrameInterval, refresh);
    set(StreamQuality_MaxBitrate, ip.pictureQuality);
}

} // namespace calvora
